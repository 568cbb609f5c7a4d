// In-place images (skeleton, constraints) are made of 32-bit words only: read them in either byte order,
// turn them over, and check where their arrays lie.
#pragma once

#include "System/TString.h"
#include "System/TVector.h"

#include <cstddef>
#include <cstdint>

namespace Anim
{

// Image states kept in the header's first word (the writer leaves 0: not checked).
enum ImageState : std::uint32_t
{
    ImageUnchecked = 0,
    ImageReady = 0x59444552,   // accepted, in this machine's byte order
    ImageSwapped = 0x50415753, // accepted, in the other byte order
};

std::uint32_t SwapWord(std::uint32_t word);
// The word at `offset` bytes into `image`, turned over when `swap`.
std::uint32_t WordAt(const void* image, std::size_t offset, bool swap);
float FloatAt(const void* image, std::size_t offset, bool swap);
// Turns over `count` words from `offset` bytes into `image`.
void SwapWords(void* image, std::size_t offset, std::size_t count);

struct ImageArray
{
    const char* Name;
    std::uint64_t Offset;
    std::uint64_t Bytes;
};

// Empty when every array lies past the header and inside the image, aligned to 4, apart from the others;
// else what is wrong.
System::TString CheckArrays(const System::TVector<ImageArray>& arrays, std::size_t headerSize,
                            std::size_t size);

} // namespace Anim
