// Text forms of property values, one overload pair per CF::PropType, selected by a null
// System::Int2Type pointer. ToVal reads a text into a value, FromVal writes a value as
// text. Texts that do not parse give the type's fallback (false, 0, a zero vector) or
// leave the parts they do not cover as they were; nothing is reported.
//
// The value pointer points to the value for types 0 to 13, to a System::IManagedPointer
// for 14 and to the embedded IPropContainer for 15. For 16, FromVal takes the object
// pointer itself (null allowed) and ToVal the IPropContainer* variable that receives the
// new object (the caller owns it).
#pragma once

#include "CF/PropType.h"
#include "System/Int2Type.h"
#include "System/TString.h"

namespace CF
{

class StringConverter
{
public:
    template <int N> using Tag = System::Int2Type<N>*;

    // "true" or "false"; reads false for "false", "0" and the empty text, true otherwise.
    static void ToVal(const System::TString& text, void* value, Tag<PRT_Bool>);
    static void FromVal(const void* value, System::TString* text, Tag<PRT_Bool>);
    // Signed decimal; reads the leading number as atol does.
    static void ToVal(const System::TString& text, void* value, Tag<PRT_Int>);
    static void FromVal(const void* value, System::TString* text, Tag<PRT_Int>);
    static void ToVal(const System::TString& text, void* value, Tag<PRT_Enum>);
    static void FromVal(const void* value, System::TString* text, Tag<PRT_Enum>);
    // Unsigned decimal; reads as "%u" does (a minus sign wraps around, no number gives 0).
    static void ToVal(const System::TString& text, void* value, Tag<PRT_UInt>);
    static void FromVal(const void* value, System::TString* text, Tag<PRT_UInt>);
    static void ToVal(const System::TString& text, void* value, Tag<PRT_Float>);
    static void FromVal(const void* value, System::TString* text, Tag<PRT_Float>);
    // Unsigned decimal; reads a number-like text as a number, any other as a class name.
    static void ToVal(const System::TString& text, void* value, Tag<PRT_ClassId>);
    static void FromVal(const void* value, System::TString* text, Tag<PRT_ClassId>);
    static void ToVal(const System::TString& text, void* value, Tag<PRT_EntityId>);
    static void FromVal(const void* value, System::TString* text, Tag<PRT_EntityId>);
    // "(r,g,b,a)" in stored channel order; read by Math::Color::Parse.
    static void ToVal(const System::TString& text, void* value, Tag<PRT_Color>);
    static void FromVal(const void* value, System::TString* text, Tag<PRT_Color>);
    // "(x,y)", "(x,y,z)", "(x,y,z,w)"; the empty text reads as zero.
    static void ToVal(const System::TString& text, void* value, Tag<PRT_Vec2>);
    static void FromVal(const void* value, System::TString* text, Tag<PRT_Vec2>);
    static void ToVal(const System::TString& text, void* value, Tag<PRT_Vec3>);
    static void FromVal(const void* value, System::TString* text, Tag<PRT_Vec3>);
    static void ToVal(const System::TString& text, void* value, Tag<PRT_Vec4>);
    static void FromVal(const void* value, System::TString* text, Tag<PRT_Vec4>);
    // Nine, respectively sixteen numbers with the first index running fastest; the empty
    // text reads as the identity. A Mat4 also reads twelve numbers, the second index
    // running fastest, as a 4x3 transform.
    static void ToVal(const System::TString& text, void* value, Tag<PRT_Mat3>);
    static void FromVal(const void* value, System::TString* text, Tag<PRT_Mat3>);
    static void ToVal(const System::TString& text, void* value, Tag<PRT_Mat4>);
    static void FromVal(const void* value, System::TString* text, Tag<PRT_Mat4>);
    static void ToVal(const System::TString& text, void* value, Tag<PRT_String>);
    static void FromVal(const void* value, System::TString* text, Tag<PRT_String>);
    // The resource's name, or "NULL" when the pointer holds none.
    static void ToVal(const System::TString& text, void* value, Tag<PRT_ManagedPtr>);
    static void FromVal(const void* value, System::TString* text, Tag<PRT_ManagedPtr>);
    // The object's text in the XML object format, or "NULL".
    static void ToVal(const System::TString& text, void* value, Tag<PRT_PropContainer>);
    static void FromVal(const void* value, System::TString* text, Tag<PRT_PropContainer>);
    static void ToVal(const System::TString& text, void* value, Tag<PRT_PropContainerPtr>);
    static void FromVal(const void* value, System::TString* text, Tag<PRT_PropContainerPtr>);

    // The overload of the type number; a number outside 0 to 16 leaves the value, or the
    // text, as it was.
    static void ToValDyn(const System::TString& text, void* value, PropType type);
    static void FromValDyn(const void* value, System::TString* text, PropType type);
};

// Reads an enum property's text: a number-like text (digits, "+", "-", "."), or any text
// when `meta` is null or names no enum, as a decimal number; otherwise the value of the
// entry of that name in the enum that the exact MetaEnumId of `meta` names.
class Meta;
void GetEnumValue(const System::TString& text, const Meta* meta, int* out);

// True when the text is made only of the characters 0-9, "+", "-" and "." (or is empty).
bool IsNumberLike(const System::TString& text);

} // namespace CF
