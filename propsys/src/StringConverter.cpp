/*
 * Converts property values to and from text, with one ToVal and FromVal pair for each type handled
 * here. The Tag argument picks the pair at compile time, and ToValDyn and FromValDyn pick it from
 * a PropType at run time. Values travel as untyped pointers, so the tag must match the type that
 * really lies behind the pointer. Vectors, colours and matrices are written by WriteComponents as
 * "(a,b,c)", and all but colours are read by ReadComponents. Class ids and managed pointers accept
 * a number or a name, told apart by IsNumberLike.
 */
#include "CF/StringConverter.h"

#include "CF/ClassFactory.h"
#include "CF/Meta.h"
#include "CF/MetaData.h"
#include "Math/Color.h"
#include "Math/Mat3.h"
#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "Math/Vec4.h"
#include "System/EnumsManager.h"
#include "System/IManagedPointer.h"
#include "System/IResourceManager.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace CF
{

namespace
{

// As atol reads it, held to the 32-bit range.
int ReadInt(const System::TString& text)
{
    // Reading stops at the first character that is no digit, so "12abc" gives 12 and "abc" gives
    // 0. Where long has 64 bits the clamp does the work, and "3000000000" gives 2147483647; where
    // it has 32, strtol already stops at the limit.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value < INT_MIN ? INT_MIN : (value > INT_MAX ? INT_MAX : static_cast<int>(value));
}

// As "%u" reads it: a minus sign wraps around, a text without a number gives 0.
unsigned ReadUInt(const System::TString& text)
{
    // The cast keeps the low 32 bits: "-1" gives 4294967295 and, where unsigned long has 64 bits,
    // "4294967297" gives 1.
    return static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10));
}

// A vector, colour or matrix component: "%d" when the float holds an integer, else the shortest text
// that reads back as the same float (at most nine significant digits), so a saved level reopens unmoved.
void AppendComponent(float value, System::TString& out)
{
    const double wide = value;
    // The range test must come before the cast, since converting a float that does not fit an int
    // is undefined. The upper bound is exclusive because 2147483648 itself does not fit. NaN fails
    // the comparisons and goes to FromFloat. -0.0f equals 0 and is written as "0", without its
    // sign.
    if (wide >= -2147483648.0 && wide < 2147483648.0 && value == static_cast<float>(static_cast<int>(value)))
        out += System::TString::FromInt(static_cast<int>(value));
    else
        out += System::TString::FromFloat(value);
}

// Takes pointers to the components so that the caller sets the order, which lets matrices be
// written by columns. The old text is replaced; 1 and 0.5 give "(1,0.5)".
void WriteComponents(const float* const* components, int count, System::TString* text)
{
    text->assign("(");
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            *text += ',';
        AppendComponent(*components[i], *text);
    }
    *text += ')';
}

// Reads "(%f,%f,...)" into the components in order (at most 16); those the text does not
// reach keep their values. Returns how many were read.
int ReadComponents(const System::TString& text, float* const* components, int count)
{
    // For three components the pattern is "(%f,%f,%f". The closing bracket is left out because it
    // could not change the count. "%f" skips blanks before a number, so "(1, 2)" reads both, but a
    // blank before a comma stops the scan after the first.
    System::TString pattern = "(%f";
    for (int i = 1; i < count; ++i)
        pattern += ",%f";
    float read[16];
    // All sixteen addresses are passed whatever the count; sscanf ignores arguments beyond those
    // the pattern uses. Scanning into read keeps the caller's components untouched until the count
    // is known.
    const int matched = std::sscanf(text.c_str(), pattern.c_str(), &read[0], &read[1], &read[2], &read[3],
                                    &read[4], &read[5], &read[6], &read[7], &read[8], &read[9], &read[10],
                                    &read[11], &read[12], &read[13], &read[14], &read[15]);
    // sscanf returns a negative value for an empty text, which counts as no numbers read.
    const int numbers = matched < 0 ? 0 : matched;
    for (int i = 0; i < numbers; ++i)
        *components[i] = read[i];
    return numbers;
}

} // namespace

// Looks only at which characters occur, not at their order. The empty text and "-" therefore count
// as numbers, while "1e5" does not because of its letter.
bool IsNumberLike(const System::TString& text)
{
    return text.find_first_not_of("0123456789+-.") == System::TString::npos;
}

// A name is looked up only when meta holds a MetaEnumId. A number, or any text without that meta
// data, goes through ReadInt, so an enum name without it gives 0. The exact lookup is what permits
// the cast to MetaEnumId.
void GetEnumValue(const System::TString& text, const Meta* meta, int* out)
{
    const MetaData* enumMeta =
        meta && !IsNumberLike(text) ? meta->FindFirstMeta(MetaEnumId::StaticClassId, true) : nullptr;
    if (!enumMeta)
        *out = ReadInt(text);
    else
        *out = System::EnumsManager::Inst().GetValue(static_cast<const MetaEnumId*>(enumMeta)->GetEnumId(),
                                                     text);
}

// The empty text, "false" and "0" are false and everything else is true. The comparison minds
// case, so "False" gives true.
void StringConverter::ToVal(const System::TString& text, void* value, Tag<PRT_Bool>)
{
    *static_cast<bool*>(value) = !(text.empty() || text == "false" || text == "0");
}
void StringConverter::FromVal(const void* value, System::TString* text, Tag<PRT_Bool>)
{
    text->assign(*static_cast<const bool*>(value) ? "true" : "false");
}

void StringConverter::ToVal(const System::TString& text, void* value, Tag<PRT_Int>)
{
    *static_cast<int*>(value) = ReadInt(text);
}
void StringConverter::FromVal(const void* value, System::TString* text, Tag<PRT_Int>)
{
    *text = System::TString::FromInt(*static_cast<const int*>(value));
}

void StringConverter::ToVal(const System::TString& text, void* value, Tag<PRT_Enum>)
{
    // No meta data reaches this point, so only numbers work here and a name reads as 0;
    // GetEnumValue is the one that resolves names.
    ToVal(text, value, Tag<PRT_Int>());
}
void StringConverter::FromVal(const void* value, System::TString* text, Tag<PRT_Enum>)
{
    FromVal(value, text, Tag<PRT_Int>());
}

void StringConverter::ToVal(const System::TString& text, void* value, Tag<PRT_UInt>)
{
    *static_cast<unsigned*>(value) = ReadUInt(text);
}
void StringConverter::FromVal(const void* value, System::TString* text, Tag<PRT_UInt>)
{
    *text = System::TString::FromUInt(*static_cast<const unsigned*>(value));
}

void StringConverter::ToVal(const System::TString& text, void* value, Tag<PRT_Float>)
{
    *static_cast<float*>(value) = static_cast<float>(std::atof(text.c_str()));
}
void StringConverter::FromVal(const void* value, System::TString* text, Tag<PRT_Float>)
{
    *text = System::TString::FromFloat(*static_cast<const float*>(value));
}

// The empty text counts as a number and gives id 0 without asking the factory.
void StringConverter::ToVal(const System::TString& text, void* value, Tag<PRT_ClassId>)
{
    *static_cast<System::ClassId*>(value) =
        IsNumberLike(text) ? ReadUInt(text) : ClassFactory::Inst().GetClassId(text);
}
void StringConverter::FromVal(const void* value, System::TString* text, Tag<PRT_ClassId>)
{
    // Writes the number and not the class name; ToVal takes it back without a name lookup.
    FromVal(value, text, Tag<PRT_UInt>());
}

void StringConverter::ToVal(const System::TString& text, void* value, Tag<PRT_EntityId>)
{
    ToVal(text, value, Tag<PRT_UInt>());
}
void StringConverter::FromVal(const void* value, System::TString* text, Tag<PRT_EntityId>)
{
    FromVal(value, text, Tag<PRT_UInt>());
}

void StringConverter::ToVal(const System::TString& text, void* value, Tag<PRT_Color>)
{
    // Colours are read by their own parser but written by WriteComponents, so the parser has to
    // accept the "(r,g,b,a)" form for a saved colour to load again.
    static_cast<Math::Color*>(value)->Parse(text.c_str());
}
void StringConverter::FromVal(const void* value, System::TString* text, Tag<PRT_Color>)
{
    const auto& color = *static_cast<const Math::Color*>(value);
    const float* components[] = {&color.r, &color.g, &color.b, &color.a};
    WriteComponents(components, 4, text);
}

void StringConverter::ToVal(const System::TString& text, void* value, Tag<PRT_Vec2>)
{
    auto& vector = *static_cast<Math::Vec2*>(value);
    // Only an empty text resets the vector; ReadComponents then finds nothing and the reset value
    // stands. Any other text overwrites just the components it reaches.
    if (text.empty())
        vector = Math::Vec2();
    float* components[] = {&vector.x, &vector.y};
    ReadComponents(text, components, 2);
}
void StringConverter::FromVal(const void* value, System::TString* text, Tag<PRT_Vec2>)
{
    const auto& vector = *static_cast<const Math::Vec2*>(value);
    const float* components[] = {&vector.x, &vector.y};
    WriteComponents(components, 2, text);
}

void StringConverter::ToVal(const System::TString& text, void* value, Tag<PRT_Vec3>)
{
    auto& vector = *static_cast<Math::Vec3*>(value);
    if (text.empty())
        vector = Math::Vec3();
    // Only x, y and z appear in the text, although GetPropSize counts 16 bytes for this type.
    float* components[] = {&vector.x, &vector.y, &vector.z};
    ReadComponents(text, components, 3);
}
void StringConverter::FromVal(const void* value, System::TString* text, Tag<PRT_Vec3>)
{
    const auto& vector = *static_cast<const Math::Vec3*>(value);
    const float* components[] = {&vector.x, &vector.y, &vector.z};
    WriteComponents(components, 3, text);
}

void StringConverter::ToVal(const System::TString& text, void* value, Tag<PRT_Vec4>)
{
    auto& vector = *static_cast<Math::Vec4*>(value);
    // Reading "(1,2)" into (5,6,7,8) gives (1,2,7,8), while an empty text discards all four old
    // values.
    if (text.empty())
        vector = Math::Vec4();
    float* components[] = {&vector.x, &vector.y, &vector.z, &vector.w};
    ReadComponents(text, components, 4);
}
void StringConverter::FromVal(const void* value, System::TString* text, Tag<PRT_Vec4>)
{
    const auto& vector = *static_cast<const Math::Vec4*>(value);
    const float* components[] = {&vector.x, &vector.y, &vector.z, &vector.w};
    WriteComponents(components, 4, text);
}

// Matrix texts run down the columns: (0,0), (1,0), (2,0), (0,1), ...
void StringConverter::ToVal(const System::TString& text, void* value, Tag<PRT_Mat3>)
{
    auto& matrix = *static_cast<Math::Mat3*>(value);
    // An empty text gives the identity. A shorter text than nine numbers changes only the leading
    // elements, unlike a Mat4, which takes a text in full or not at all.
    if (text.empty())
        matrix = Math::Mat3::Identity;
    float* components[9];
    // The remainder is the row and the quotient the column: i = 5 gives (2, 1). FromVal must use
    // the same mapping, or a saved matrix would come back transposed.
    for (int i = 0; i < 9; ++i)
        components[i] = &matrix(i % 3, i / 3);
    ReadComponents(text, components, 9);
}
void StringConverter::FromVal(const void* value, System::TString* text, Tag<PRT_Mat3>)
{
    const auto& matrix = *static_cast<const Math::Mat3*>(value);
    const float* components[9];
    for (int i = 0; i < 9; ++i)
        components[i] = &matrix.m[i % 3][i / 3];
    WriteComponents(components, 9, text);
}

// Accepts sixteen numbers by columns or twelve by rows, and the identity for an empty text.
void StringConverter::ToVal(const System::TString& text, void* value, Tag<PRT_Mat4>)
{
    auto& matrix = *static_cast<Math::Mat4*>(value);
    if (text.empty())
    {
        matrix = Math::Mat4::Identity;
        return;
    }
    // Read aside first: any count but 16 or 12 leaves the matrix as it was.
    float read[16];
    float* components[16];
    for (int i = 0; i < 16; ++i)
        components[i] = &read[i];
    // The count returned selects the layout. ReadComponents writes into read, so a text that stops
    // after, say, seven numbers has not touched the matrix.
    const int numbers = ReadComponents(text, components, 16);
    if (numbers == 16)
    {
        // The two layouts run in different directions: the sixth number (i = 5) goes to (1, 1)
        // here, but to (1, 2) in the twelve-number form.
        for (int i = 0; i < 16; ++i)
            matrix(i % 4, i / 4) = read[i];
    }
    else if (numbers == 12)
    {
        // A 4x3 transform, row by row; the last column becomes (0, 0, 0, 1).
        for (int i = 0; i < 12; ++i)
            matrix(i / 3, i % 3) = read[i];
        // The twelve numbers cover columns 0 to 2 of the four rows, the last three filling row 3.
        // Without these two lines column 3 would keep values from the old matrix.
        matrix(0, 3) = matrix(1, 3) = matrix(2, 3) = 0.0f;
        matrix(3, 3) = 1.0f;
    }
}
// Writes all sixteen elements by columns, so a text made here takes the sixteen-number branch of
// ToVal; the twelve-number form is accepted for reading only.
void StringConverter::FromVal(const void* value, System::TString* text, Tag<PRT_Mat4>)
{
    const auto& matrix = *static_cast<const Math::Mat4*>(value);
    const float* components[16];
    for (int i = 0; i < 16; ++i)
        components[i] = &matrix.m[i % 4][i / 4];
    WriteComponents(components, 16, text);
}

void StringConverter::ToVal(const System::TString& text, void* value, Tag<PRT_String>)
{
    *static_cast<System::TString*>(value) = text;
}
void StringConverter::FromVal(const void* value, System::TString* text, Tag<PRT_String>)
{
    *text = *static_cast<const System::TString*>(value);
}

// The text names a resource, by id or by name, while the pointer stores the id of an instance.
// Without a manager, or for the text "NULL", the pointer is set to 0.
void StringConverter::ToVal(const System::TString& text, void* value, Tag<PRT_ManagedPtr>)
{
    auto* pointer = static_cast<System::IManagedPointer*>(value);
    System::IResourceManager* manager = pointer->GetManager();
    if (!manager || text == "NULL")
    {
        pointer->SetId(0);
        return;
    }
    const System::EntityId resourceId =
        IsNumberLike(text) ? ReadUInt(text) : manager->GetResourceIdFromName(text);
    // Instanciate turns the resource id into the instance id to store. Resource id 0, which an
    // empty text also gives, creates no instance and clears the pointer.
    pointer->SetId(resourceId == 0 ? 0 : manager->Instanciate(resourceId));
}
// Goes the other way: from the instance id to its resource, then to the resource's name. The name
// is written rather than the id, so ToVal finds the resource again through GetResourceIdFromName.
void StringConverter::FromVal(const void* value, System::TString* text, Tag<PRT_ManagedPtr>)
{
    const auto* pointer = static_cast<const System::IManagedPointer*>(value);
    if (System::IResourceManager* manager = pointer->GetManager())
    {
        const System::EntityId resourceId = manager->GetResource(pointer->GetId());
        System::ResourceInfos infos;
        if (resourceId != 0 && manager->GetResourceInfos(resourceId, &infos))
        {
            *text = infos.Name;
            return;
        }
    }
    // Reached when there is no manager, no resource or no information about it. The spelling must
    // match the text that ToVal tests for, or it would be looked up as a resource name.
    text->assign("NULL");
}

// Overloads on Tag are chosen at compile time, so a type known only at run time needs this switch.
// A new property type needs a case both here and in FromValDyn, or its values are skipped without
// notice.
void StringConverter::ToValDyn(const System::TString& text, void* value, PropType type)
{
    switch (type)
    {
    case PRT_Bool:
        return ToVal(text, value, Tag<PRT_Bool>());
    case PRT_Int:
        return ToVal(text, value, Tag<PRT_Int>());
    case PRT_Enum:
        return ToVal(text, value, Tag<PRT_Enum>());
    case PRT_UInt:
        return ToVal(text, value, Tag<PRT_UInt>());
    case PRT_Float:
        return ToVal(text, value, Tag<PRT_Float>());
    case PRT_ClassId:
        return ToVal(text, value, Tag<PRT_ClassId>());
    case PRT_EntityId:
        return ToVal(text, value, Tag<PRT_EntityId>());
    case PRT_Color:
        return ToVal(text, value, Tag<PRT_Color>());
    case PRT_Vec2:
        return ToVal(text, value, Tag<PRT_Vec2>());
    case PRT_Vec3:
        return ToVal(text, value, Tag<PRT_Vec3>());
    case PRT_Vec4:
        return ToVal(text, value, Tag<PRT_Vec4>());
    case PRT_Mat3:
        return ToVal(text, value, Tag<PRT_Mat3>());
    case PRT_Mat4:
        return ToVal(text, value, Tag<PRT_Mat4>());
    case PRT_String:
        return ToVal(text, value, Tag<PRT_String>());
    case PRT_ManagedPtr:
        return ToVal(text, value, Tag<PRT_ManagedPtr>());
    case PRT_PropContainer:
        return ToVal(text, value, Tag<PRT_PropContainer>());
    case PRT_PropContainerPtr:
        return ToVal(text, value, Tag<PRT_PropContainerPtr>());
    default:
        // A type without a case leaves value as it was, and the caller gets no sign of it.
        return;
    }
}

// Mirrors ToValDyn: value must point to an object of the type that type states, since each
// overload casts without a check.
void StringConverter::FromValDyn(const void* value, System::TString* text, PropType type)
{
    switch (type)
    {
    case PRT_Bool:
        return FromVal(value, text, Tag<PRT_Bool>());
    case PRT_Int:
        return FromVal(value, text, Tag<PRT_Int>());
    case PRT_Enum:
        return FromVal(value, text, Tag<PRT_Enum>());
    case PRT_UInt:
        return FromVal(value, text, Tag<PRT_UInt>());
    case PRT_Float:
        return FromVal(value, text, Tag<PRT_Float>());
    case PRT_ClassId:
        return FromVal(value, text, Tag<PRT_ClassId>());
    case PRT_EntityId:
        return FromVal(value, text, Tag<PRT_EntityId>());
    case PRT_Color:
        return FromVal(value, text, Tag<PRT_Color>());
    case PRT_Vec2:
        return FromVal(value, text, Tag<PRT_Vec2>());
    case PRT_Vec3:
        return FromVal(value, text, Tag<PRT_Vec3>());
    case PRT_Vec4:
        return FromVal(value, text, Tag<PRT_Vec4>());
    case PRT_Mat3:
        return FromVal(value, text, Tag<PRT_Mat3>());
    case PRT_Mat4:
        return FromVal(value, text, Tag<PRT_Mat4>());
    case PRT_String:
        return FromVal(value, text, Tag<PRT_String>());
    case PRT_ManagedPtr:
        return FromVal(value, text, Tag<PRT_ManagedPtr>());
    case PRT_PropContainer:
        return FromVal(value, text, Tag<PRT_PropContainer>());
    case PRT_PropContainerPtr:
        return FromVal(value, text, Tag<PRT_PropContainerPtr>());
    default:
        // The text keeps its earlier content here, so a caller that reuses a string would see the
        // previous value.
        return;
    }
}

} // namespace CF
