// The tags and limits of the binary object format (BinSerializer, BinLoader). A tag is
// four bytes that spell it; readers take it as a 32-bit number, first byte lowest.
#pragma once

#include "System/FourCC.h"

#include <cstdint>

namespace CF
{

constexpr std::uint32_t BinObjectTag = System::FourCC("OCLA").GetValue();
// Ends a property record that another of the same object follows.
constexpr std::uint32_t BinPropertyTag = System::FourCC("CPRP").GetValue();
// Ends an object's last property record, and with it the object.
constexpr std::uint32_t BinLastPropertyTag = System::FourCC("CCLA").GetValue();
// A custom-data block after an object record: the tag, a 32-bit length, the bytes.
constexpr std::uint32_t BinCustomDataTag = System::FourCC("HaCD").GetValue();
constexpr std::uint32_t BinNoCustomDataTag = System::FourCC("NoCD").GetValue();

// The longest name or text a reader takes in whole.
constexpr unsigned BinMaxTextLength = 1023;

} // namespace CF
