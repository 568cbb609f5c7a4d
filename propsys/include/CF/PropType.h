// The value types of reflected properties. The number of a type decides how a value is
// sized, byte-swapped, compared, written and read; it is also the System::Int2Type tag
// that selects a property type in the reflection templates. The enumeration is
// registered with the enums manager as "PropType" when the library loads.
#pragma once

#include "System/ClassId.h"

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

// Reverses in place the byte order of every 32-bit word of a fixed-size value of the
// type; PRT_Bool and types 13 and up are left as they are.
void ReversePropEndianness(unsigned char* bytes, PropType type);

} // namespace CF
