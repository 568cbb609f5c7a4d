/*
 * Gives the byte size of each property type, reverses the byte order of binary values and
 * registers the type names as an enum. The size table is indexed by the enum value, so its rows
 * must stand in enum order. Registration runs from the constructor of a static object.
 */
#include "CF/PropType.h"

#include "System/EnumsManager.h"

#include <algorithm>

namespace CF
{

namespace
{

constexpr unsigned PropSizes[] = {
    1,               // PRT_Bool
    4,               // PRT_Int
    4,               // PRT_Enum
    4,               // PRT_UInt
    4,               // PRT_Float
    4,               // PRT_ClassId
    4,               // PRT_EntityId
    16,              // PRT_Color
    8,               // PRT_Vec2
    16,              // PRT_Vec3
    16,              // PRT_Vec4
    48,              // PRT_Mat3
    64,              // PRT_Mat4
    NoFixedPropSize, // PRT_String
    NoFixedPropSize, // PRT_ManagedPtr
    NoFixedPropSize, // PRT_PropContainer
    4,               // PRT_PropContainerPtr
};
// Catches a type added without a size, but not two rows in the wrong order.
static_assert(sizeof(PropSizes) / sizeof(PropSizes[0]) == PRT_Last);

// Registered while the library loads, so every user of the enums manager sees the names.
struct PropTypeEnumRegistration
{
    PropTypeEnumRegistration() { RegisterPropTypeEnum(); }
};

const PropTypeEnumRegistration propTypeEnumRegistration;

} // namespace

void RegisterPropTypeEnum()
{
    // 20 is the number of name and value pairs that follow, markers such as PRT_Last included;
    // change it together with the list.
    System::EnumsManager::Inst().RegisterEnum(
        "PropType", PropTypeEnumId, 20, "PRT_Bool", PRT_Bool, "PRT_Int", PRT_Int, "PRT_Enum", PRT_Enum,
        "PRT_UInt", PRT_UInt, "PRT_Float", PRT_Float, "PRT_ClassId", PRT_ClassId, "PRT_EntityId",
        PRT_EntityId, "PRT_Color", PRT_Color, "PRT_Vec2", PRT_Vec2, "PRT_Vec3", PRT_Vec3, "PRT_Vec4",
        PRT_Vec4, "PRT_Mat3", PRT_Mat3, "PRT_Mat4", PRT_Mat4, "PRT_LastBinaryType", PRT_LastBinaryType,
        "PRT_String", PRT_String, "PRT_ManagedPtr", PRT_ManagedPtr, "PRT_LastStdType", PRT_LastStdType,
        "PRT_PropContainer", PRT_PropContainer, "PRT_PropContainerPtr", PRT_PropContainerPtr, "PRT_Last",
        PRT_Last);
}

// A type outside the enum gives 0, while strings, managed pointers and embedded containers give
// NoFixedPropSize, which must not be used as a byte count.
unsigned GetPropSize(PropType type)
{
    if (type < PRT_Bool || type >= PRT_Last)
        return 0;
    return PropSizes[type];
}

// Reverses within each 4-byte word and keeps the words in place: the 8 bytes of a Vec2 become 3 2
// 1 0 7 6 5 4, so x stays before y. A bool is one byte and needs no change.
void ReversePropEndianness(unsigned char* bytes, PropType type)
{
    if (type <= PRT_Bool || type > PRT_LastBinaryType)
        return;
    const unsigned words = GetPropSize(type) / 4;
    for (unsigned i = 0; i < words; ++i)
        std::reverse(bytes + i * 4, bytes + i * 4 + 4);
}

} // namespace CF
