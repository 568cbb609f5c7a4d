// The value types of reflected properties. The number of a type decides how a value is
// sized, byte-swapped, compared, written and read; it is also the System::Int2Type tag
// that selects a property type in the reflection templates. The enumeration is
// registered with the enums manager as "PropType" when the library loads.
#pragma once

#include "System/ClassId.h"

#include <cstdint>
#include <type_traits>

namespace CF
{

enum PropType
{
    PRT_Bool = 0,
    PRT_Int = 1,
    PRT_Enum = 2,
    PRT_UInt = 3,
    PRT_Float = 4,
    PRT_ClassId = 5,
    PRT_EntityId = 6,
    PRT_Color = 7,
    PRT_Vec2 = 8,
    PRT_Vec3 = 9,
    PRT_Vec4 = 10,
    PRT_Mat3 = 11,
    PRT_Mat4 = 12,
    PRT_LastBinaryType = 12, // last type with a fixed binary size
    PRT_String = 13,
    PRT_ManagedPtr = 14,
    PRT_LastStdType = 14, // last type that is not an object
    PRT_PropContainer = 15,
    PRT_PropContainerPtr = 16,
    PRT_Last = 17
};

// Enum id of "PropType" in System::EnumsManager.
constexpr System::ClassId PropTypeEnumId = 0xB14EC256;

// "No fixed size": strings, resource pointers and embedded objects.
constexpr unsigned NoFixedPropSize = 0xFFFFFFFFu;

// Size of a value in the object files: 1 for PRT_Bool, 16 for PRT_Vec3 (four words),
// NoFixedPropSize for types 13 to 15, 0 for a number outside 0 to 16.
// PRT_PropContainerPtr reports 4, the width of a pointer in the files: in memory the
// pointer is native, so never copy a pointer value by this size.
unsigned GetPropSize(PropType type);

// Names the "PropType" enumeration (aliases 12 and 14 kept); also run when the library loads.
void RegisterPropTypeEnum();

namespace Detail
{
template <typename T, typename = void> struct HasFixedUnderlyingType : std::false_type
{
};
// Only an enumeration with a fixed underlying type can be list-initialised from an integer.
template <typename T>
struct HasFixedUnderlyingType<T, std::void_t<decltype(T{std::underlying_type_t<T>{}})>> : std::true_type
{
};
} // namespace Detail

// Whether T may hold a PRT_Enum value: a signed 32-bit integer, or an enumeration whose
// underlying type is fixed as one. Files and texts give any number for an enum, and
// every such number is then a value of the enumeration; code that indexes a table or
// switches with it checks its range.
template <typename T> constexpr bool IsEnumPropertyValue()
{
    if constexpr (std::is_enum_v<T>)
        return Detail::HasFixedUnderlyingType<T>::value &&
               std::is_same_v<std::underlying_type_t<T>, std::int32_t>;
    else
        return std::is_same_v<T, std::int32_t>;
}

// Reverses in place the byte order of every 32-bit word of a fixed-size value of the
// type; PRT_Bool and types 13 and up are left as they are.
void ReversePropEndianness(unsigned char* bytes, PropType type);

} // namespace CF
