// Array properties of one element type: ArrayPropertyImpl<T, N> holds elements of type
// T and CF::PropType N (a System::Int2Type) and answers the reflected-object interface
// from them, so that property handles, copies, defaults, dumps and both object formats
// treat its elements as properties named "0", "1", ... . An owner holds one as a member
// and declares it as a PRT_PropContainer property (pass an array with another element
// default as the property's default when new elements should start elsewhere):
//
//     c.Property<CF::PRT_PropContainer>("Heights", &Hill::GetHeights, &Hill::SetHeights);
//
// This library registers fifteen instantiations, "ArrayOfBools" to
// "ArrayOfPropContainerPtrs", under the class ids 0xFFFFFF00 + N; other libraries
// instantiate the template for their own element types and register each with an
// ArrayTemplateRegistry: the first registration of an id wins. "ArrayOfBools" keeps its
// elements as 32-bit 0 or 1 and exchanges them as one byte. The object-pointer array
// (N = PRT_PropContainerPtr) owns its element objects and keeps its element default
// null: copies clone the objects, and a default never read from a file.
//
// The embedded array (N = PRT_PropContainer) holds reflected objects by value, each
// written as an embedded object record, under the class id its instantiation gives:
//
//     using ArrayOfSlots = CF::ArrayPropertyImpl<Slot, System::Int2Type<CF::PRT_PropContainer>, 0x5107A001>;
//
// Its elements are copied with their copy constructor and assigned with CopyFrom, so a
// copy is as deep as the element class's copy (owned sub-objects cloned); an element
// class releases what it owns in its destructor, since elements end by destruction. The
// element class registers before an array of it is made (the factory's Inst does it).
#pragma once

#include "CF/ClassFactory.h"
#include "CF/IArrayProperty.h"
#include "CF/ILoader.h"
#include "CF/ISerializer.h"
#include "CF/StringConverter.h"
#include "Math/Color.h"
#include "Math/Mat3.h"
#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "Math/Vec4.h"
#include "System/IDataStream.h"
#include "System/IManagedPointer.h"
#include "System/Int2Type.h"
#include "System/Log.h"
#include "System/MemoryStream.h"
#include "System/TVector.h"
#include "System/Tokenizer.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace CF
{

template <typename T, typename N, System::ClassId Id = 0xFFFFFF00u + N::Value> class ArrayPropertyImpl;

// The property handle of one element: an index on an array. It holds no reference on
// the array, which must outlive it; after a Resize or an erase it names whatever element
// then has its index. Reading never grows the array; writing grows it to the index first.
template <typename T, typename N, System::ClassId Id = 0xFFFFFF00u + N::Value>
class ArrayPropertyDesc : public IPropertyDesc
{
public:
    using Array = ArrayPropertyImpl<T, N, Id>;

    ArrayPropertyDesc(Array* array, unsigned index)
        : m_Meta(array->GetElementMeta()), m_Array(array), m_Index(index)
    {
    }

    System::IClonable* Clone() const override { return new ArrayPropertyDesc(*this); }

    void GetValueString(System::TString& out) override { m_Array->GetElementString(m_Index, out); }
    void SetValueString(const System::TString& text) override
    {
        EnsureElement();
        m_Array->SetElementString(m_Index, text);
    }
    bool IsArrayElement() const override { return true; }
    void RemoveElement() override { m_Array->EraseAt(m_Index); }
    void EnsureElement() override
    {
        if (m_Index >= m_Array->GetSize() && m_Index < IArrayProperty::MaxElements)
            m_Array->Resize(m_Index + 1);
    }
    void GetValue(void* out) override { m_Array->GetElement(m_Index, out); }
    void SetValue(const void* value) override
    {
        EnsureElement();
        m_Array->SetElement(m_Index, value);
    }
    void ResetToDefault() override
    {
        EnsureElement();
        m_Array->ResetElement(m_Index);
    }
    void GetDefault(void* out) override { m_Array->GetElementDefault(out); }
    void GetDefaultString(System::TString& out) override { m_Array->GetElementDefaultString(out); }
    PropType GetType() const override { return Array::Type; }
    // Points into one text per element type, which the next GetName of any handle of
    // the same type overwrites.
    const char* GetName() const override
    {
        static System::TString name;
        name = System::TString::FromUInt(m_Index);
        return name.c_str();
    }
    IPropContainer* GetContainer() override { return m_Array->GetElementContainer(m_Index); }
    bool IsOwnedPointer() const override { return Array::Type == PRT_PropContainerPtr; }

    // The array's element meta data when the handle was made; not owned.
    Meta* GetMeta() const { return m_Meta; }
    unsigned GetIndex() const { return m_Index; }

private:
    Meta* m_Meta;
    Array* m_Array;
    unsigned m_Index;
};

template <typename A> class ArrayTemplateRegistry;

template <typename T, typename N, System::ClassId Id> class ArrayPropertyImpl : public IArrayProperty
{
public:
    static constexpr PropType Type = static_cast<PropType>(N::Value);
    static constexpr System::ClassId StaticClassId = Id;
    static constexpr bool OwnsObjects = Type == PRT_PropContainerPtr;
    static constexpr bool Embedded = Type == PRT_PropContainer;
    using Desc = ArrayPropertyDesc<T, N, Id>;

    static_assert(Type >= PRT_Bool && Type < PRT_Last, "an array holds values of a property type");
    static_assert(!OwnsObjects || std::is_pointer_v<T>, "an object-pointer array holds pointers");
    static_assert(!Embedded || std::is_base_of_v<IPropContainer, T>,
                  "an embedded array holds reflected objects by value");
    static_assert(Type != PRT_Bool || std::is_same_v<T, int>, "booleans are kept as 32-bit 0 or 1");
    static_assert(Type != PRT_Enum || IsEnumPropertyValue<T>(),
                  "an enum array's enumeration has the fixed underlying type std::int32_t");

    // Registers the class under the name its ArrayTemplateRegistry gave, unless its id is
    // registered already.
    static void RegClass()
    {
        IArrayProperty::RegClass();
        ClassFactory& classes = ClassFactory::CreateInst();
        if (s_ClassName && !classes.Exists(StaticClassId))
            classes.RegClass(StaticClassId, IArrayProperty::StaticClassId, 1, &Inst, s_ClassName, nullptr,
                             nullptr, nullptr, nullptr, false, &IArrayProperty::CanBeCopied,
                             &IArrayProperty::CanBeTested);
    }
    static void UnRegClass()
    {
        if (ClassFactory::IsAlive())
            ClassFactory::Inst().UnRegClass(StaticClassId);
    }
    // A new empty array; null when memory ran out.
    static IPropContainer* Inst()
    {
        if constexpr (Embedded)
            T::RegClass();
        return new ArrayPropertyImpl();
    }

    ArrayPropertyImpl() : m_Default() {}
    explicit ArrayPropertyImpl(const T& elementDefault) : m_Default(elementDefault) {}
    // The element meta data is not copied.
    ArrayPropertyImpl(const ArrayPropertyImpl& source)
        : IArrayProperty(source), m_Elements(CloneElements(source.m_Elements)), m_Default(source.m_Default)
    {
    }
    ArrayPropertyImpl& operator=(const ArrayPropertyImpl& source)
    {
        Assign(source);
        return *this;
    }
    ~ArrayPropertyImpl() override { DestroyElements(0, GetSize()); }

    System::IClonable* Clone() const override { return new ArrayPropertyImpl(*this); }

    System::ClassId GetClassId() const override { return StaticClassId; }
    unsigned Size() const override { return sizeof(ArrayPropertyImpl); }
    System::ClassId GetBaseId() const override { return IArrayProperty::StaticClassId; }

    // The "Default" custom record, then one record per element, the highest index first,
    // so that reading grows the array to its size with the first record.
    void Serialize(ISerializer* serializer, SerializeCallback*) override
    {
        unsigned char byte = 0;
        serializer->SerializeCustom("Default", ValuePointer(m_Default, byte), Type, nullptr);
        for (unsigned index = GetSize(); index-- > 0;)
            serializer->Serialize(System::TString::FromInt(static_cast<int>(index)),
                                  ValuePointer(m_Elements[index], byte), Type, nullptr);
    }

    void SerializeIn(ILoader* loader) override
    {
        if constexpr (Type == PRT_Bool)
        {
            unsigned char byte = m_Default ? 1 : 0;
            if (loader->SerializeInCustom("Default", &byte, Type))
                m_Default = byte != 0 ? 1 : 0;
        }
        else if constexpr (OwnsObjects)
        {
            // One object cannot stand for several owned elements: the default stays.
            IPropContainer* read = nullptr;
            loader->SerializeInCustom("Default", &read, Type);
            if (read)
                read->Destruct(true);
        }
        else if constexpr (Type == PRT_ManagedPtr)
            loader->SerializeInCustom("Default", static_cast<System::IManagedPointer*>(&m_Default), Type);
        else if constexpr (Embedded)
            loader->SerializeInCustom("Default", static_cast<IPropContainer*>(&m_Default), Type);
        else
            loader->SerializeInCustom("Default", &m_Default, Type);
    }

    // An array of another instantiation is ignored.
    void CopyFrom(const IPropContainer& source) override
    {
        if (const auto* same = dynamic_cast<const ArrayPropertyImpl*>(&source))
            Assign(*same);
    }
    void CopyProperties(const IPropContainer& source) override { CopyFrom(source); }

    // By name: the name read as an index. Every name answers true.
    using IArrayProperty::GetProperty;
    using IArrayProperty::SetProperty;
    bool GetProperty(const System::TString& name, void* out) override
    {
        GetElement(ReadIndex(name.c_str()), out);
        return true;
    }
    bool GetProperty(const System::TString& name, System::TString* out) override
    {
        GetElementString(ReadIndex(name.c_str()), *out);
        return true;
    }
    bool SetProperty(const System::TString& name, const void* value) override
    {
        SetElement(ReadIndex(name.c_str()), value);
        return true;
    }
    bool SetProperty(const System::TString& name, const System::TString& text) override
    {
        SetElementString(ReadIndex(name.c_str()), text);
        return true;
    }

    PropertyMap GetProperties() override
    {
        auto* map = new MapPropertiesDescImpl;
        for (unsigned index = 0; index < GetSize(); ++index)
            map->Properties.emplace(System::TString::FromInt(static_cast<int>(index)), new Desc(this, index));
        return PropertyMap(map);
    }
    PropertyList GetOrderedProperties() override
    {
        auto* list = new VectorPropertiesDescImpl;
        for (unsigned index = 0; index < GetSize(); ++index)
            list->Properties.push_back(new Desc(this, index));
        return PropertyList(list);
    }

    // Every element to the element default, the size kept; element objects then get
    // their own defaults.
    void SetDefaults(bool onlyOwnedPointers) override
    {
        Fill(0, GetSize(), m_Default);
        if constexpr (OwnsObjects)
        {
            for (T element : m_Elements)
            {
                if (element)
                    element->SetDefaults(onlyOwnedPointers);
            }
        }
    }
    // The object-pointer array destroys its element objects; the size stays.
    void DestroyProperties() override { DestroyElements(0, GetSize()); }

    // "3", "+3", "[3]": the handle of element 3, inside the array or not (up to
    // MaxElements). A path that goes on ("[3].Name") reaches into element 3's object;
    // on an array of plain values the rest is ignored. A path that does not begin with the index
    // begins with the array's own name, which is passed over.
    using IArrayProperty::FindProperty;
    PropertyHandle FindProperty(const char* path, const char* fullPath) override
    {
        System::MemoryStream stream(const_cast<char*>(path), std::strlen(path), false);
        System::Tokenizer tokenizer(stream, "[", ".]");
        System::TString token;
        if (!IsNumberLike(path))
            tokenizer.GetNextToken(token);
        tokenizer.GetNextToken(token);
        const unsigned index = ReadIndex(token.c_str());
        if (index >= MaxElements)
            return {};
        const char* rest = path + stream.Tell();
        while (*rest == ']' || *rest == '.')
            ++rest;
        if (*rest)
        {
            if (IPropContainer* element = GetElementContainer(index))
                return element->FindProperty(rest, fullPath);
        }
        return PropertyHandle(new Desc(this, index));
    }

    void DumpProperties(System::IDataStream& stream, const System::TString& indent,
                        const System::TString& label) override
    {
        if (m_Elements.empty())
        {
            stream.Printf("%sEMPTY\n", indent.c_str());
            return;
        }
        stream.Printf("\n%sArray of type %d size %u\n", indent.c_str(), static_cast<int>(Type), GetSize());
        for (unsigned index = 0; index < GetSize(); ++index)
        {
            if constexpr (OwnsObjects || Embedded)
            {
                stream.Printf("%s[%u] = ", indent.c_str(), index);
                if (IPropContainer* element = GetElementContainer(index))
                {
                    stream.Printf("\n");
                    element->DumpProperties(stream, indent + "\t", label);
                }
                else
                    stream.Printf("NULL\n");
            }
            else
            {
                System::TString text;
                WriteText(m_Elements[index], text);
                stream.Printf("%s[%u] = %s\n", indent.c_str(), index, text.c_str());
            }
        }
        if constexpr (OwnsObjects || Embedded)
            stream.Printf("\n");
    }

    void ResetElement(unsigned index) override { Fill(index, index + 1, m_Default); }

    void SetElementString(unsigned index, const System::TString& text) override
    {
        if (index >= GetSize())
            return;
        if constexpr (OwnsObjects)
        {
            // Text that yields no object stores null.
            IPropContainer* read = nullptr;
            StringConverter::ToVal(text, &read, Tag());
            SetElement(index, read);
        }
        else if constexpr (Type == PRT_Bool)
        {
            bool value = false;
            StringConverter::ToVal(text, &value, Tag());
            m_Elements[index] = value ? 1 : 0;
        }
        else if constexpr (Type == PRT_ManagedPtr)
            StringConverter::ToVal(text, static_cast<System::IManagedPointer*>(&m_Elements[index]), Tag());
        else if constexpr (Embedded)
            StringConverter::ToVal(text, static_cast<IPropContainer*>(&m_Elements[index]), Tag());
        else
        {
            // From the element as it is: a vector text that matches partly keeps the rest.
            T value = m_Elements[index];
            StringConverter::ToVal(text, &value, Tag());
            m_Elements[index] = value;
        }
    }

    void SetElement(unsigned index, const void* value) override
    {
        if constexpr (OwnsObjects)
        {
            IPropContainer* object = static_cast<IPropContainer*>(const_cast<void*>(value));
            if (index >= GetSize())
            {
                // The object was handed over with nowhere to keep it.
                if (object)
                    object->Destruct(true);
                return;
            }
            T typed = dynamic_cast<T>(object);
            if (object && !typed)
            {
                Tprintf("ERROR> An array element cannot hold an object of class %s\n",
                        ClassFactory::Inst().GetClassNameFromId(object->GetClassId()));
                object->Destruct(true);
                return;
            }
            if (typed != m_Elements[index])
            {
                DestroyElements(index, index + 1);
                m_Elements[index] = typed;
            }
        }
        else if constexpr (Embedded)
        {
            if (index < GetSize())
                m_Elements[index].CopyFrom(*static_cast<const IPropContainer*>(value));
        }
        else if (index < GetSize())
            m_Elements[index] = FromValue(value);
    }

    void GetElementString(unsigned index, System::TString& out) override
    {
        if (index < GetSize())
            WriteText(m_Elements[index], out);
    }
    void GetElement(unsigned index, void* out) override
    {
        if (index < GetSize())
            ToValue(m_Elements[index], out);
    }
    unsigned GetSize() const override { return static_cast<unsigned>(m_Elements.size()); }
    void GetElementDefault(void* out) override
    {
        if constexpr (Embedded)
            static_cast<IPropContainer*>(out)->CopyFrom(m_Default);
        else
            ToValue(m_Default, out);
    }
    void GetElementDefaultString(System::TString& out) override { WriteText(m_Default, out); }
    IPropContainer* GetElementContainer(unsigned index) override
    {
        if constexpr (OwnsObjects)
            return index < GetSize() ? m_Elements[index] : nullptr;
        else if constexpr (Embedded)
            return index < GetSize() ? &m_Elements[index] : nullptr;
        else
            return nullptr;
    }

    void Resize(unsigned count) override
    {
        const unsigned old = GetSize();
        if (count > old)
        {
            m_Elements.resize(count);
            Fill(old, count, m_Default);
        }
        else if (count < old)
        {
            DestroyElements(count, old);
            m_Elements.resize(count);
        }
    }

    void EraseAt(unsigned index) override { EraseRange(index, index + 1); }
    void EraseRange(unsigned first, unsigned last) override
    {
        last = std::min(last, GetSize());
        if (first >= last)
            return;
        DestroyElements(first, last);
        if constexpr (Embedded)
        {
            // Elements cannot be assigned: the kept ones are copied into a new vector.
            System::TVector<T> kept;
            kept.reserve(GetSize() - (last - first));
            for (unsigned index = 0; index < GetSize(); ++index)
            {
                if (index < first || index >= last)
                    kept.push_back(m_Elements[index]);
            }
            m_Elements.swap(kept);
        }
        else
            m_Elements.erase(m_Elements.begin() + first, m_Elements.begin() + last);
    }

    Meta* GetElementMeta() const override { return m_ElementMeta; }
    void SetElementMeta(Meta* meta) override { m_ElementMeta = meta; }

    // The elements in index order, as the owner reads them.
    const System::TVector<T>& GetElements() const { return m_Elements; }
    // Appends an element; the object-pointer array owns the object from then on.
    void Append(const T& element) { m_Elements.push_back(element); }
    // Takes element index out without destroying it: the array shrinks by one and the
    // caller owns the object of an object-pointer element from then on. Past the end,
    // nothing is taken and T's own default value (null for objects) is returned.
    T Release(unsigned index)
    {
        if (index >= GetSize())
            return T{};
        T element = m_Elements[index];
        m_Elements.erase(m_Elements.begin() + index);
        return element;
    }

    // With the flag set, destroys the array.
    virtual void DeleteSelf(bool destroy)
    {
        if (destroy)
            delete this;
    }
    // Elements first to last - 1 take the value (a value of the element type; one byte
    // for "ArrayOfBools"; for the object-pointer array a pointer to the object pointer,
    // whose object each element gets a clone of).
    virtual void FillElements(unsigned first, unsigned last, const void* value)
    {
        if constexpr (OwnsObjects || Embedded)
            Fill(first, last, *static_cast<const T*>(value));
        else
            Fill(first, last, FromValue(value));
    }
    // The object-pointer array destroys the objects of elements first to last - 1 and
    // leaves them null; value arrays do nothing.
    virtual void DestroyElements(unsigned first, unsigned last)
    {
        if constexpr (OwnsObjects)
        {
            last = std::min(last, GetSize());
            for (unsigned index = first; index < last; ++index)
            {
                if (T element = m_Elements[index])
                {
                    m_Elements[index] = nullptr;
                    element->Destruct(true);
                }
            }
        }
    }

private:
    friend class ArrayTemplateRegistry<ArrayPropertyImpl>;

    static constexpr System::Int2Type<N::Value>* Tag() { return nullptr; }

    // The element from a value pointer, and back.
    static T FromValue(const void* value)
    {
        if constexpr (Type == PRT_Bool)
            return *static_cast<const unsigned char*>(value) != 0 ? 1 : 0;
        else
            return *static_cast<const T*>(value);
    }
    static void ToValue(const T& element, void* out)
    {
        if constexpr (Type == PRT_Bool)
            *static_cast<unsigned char*>(out) = element != 0 ? 1 : 0;
        else if constexpr (OwnsObjects)
            *static_cast<IPropContainer**>(out) = element;
        else if constexpr (Embedded)
            *static_cast<IPropContainer**>(out) = const_cast<T*>(&element);
        else
            *static_cast<T*>(out) = element;
    }
    // What a serializer takes for the element (`byte` holds a boolean).
    static const void* ValuePointer(const T& element, unsigned char& byte)
    {
        if constexpr (Type == PRT_Bool)
        {
            byte = element != 0 ? 1 : 0;
            return &byte;
        }
        else if constexpr (OwnsObjects)
            return static_cast<const IPropContainer*>(element);
        else if constexpr (Type == PRT_ManagedPtr)
            return static_cast<const System::IManagedPointer*>(&element);
        else if constexpr (Embedded)
            return static_cast<const IPropContainer*>(&element);
        else
            return &element;
    }
    static void WriteText(const T& element, System::TString& out)
    {
        if constexpr (Type == PRT_Bool)
        {
            const bool value = element != 0;
            StringConverter::FromVal(&value, &out, Tag());
        }
        else if constexpr (OwnsObjects)
            StringConverter::FromVal(static_cast<const IPropContainer*>(element), &out, Tag());
        else if constexpr (Type == PRT_ManagedPtr)
            StringConverter::FromVal(static_cast<const System::IManagedPointer*>(&element), &out, Tag());
        else if constexpr (Embedded)
            StringConverter::FromVal(static_cast<const IPropContainer*>(&element), &out, Tag());
        else
            StringConverter::FromVal(&element, &out, Tag());
    }

    static T CloneElement(T element)
    {
        if constexpr (OwnsObjects)
            return element ? dynamic_cast<T>(CloneObject(*element)) : nullptr;
        else
            return element;
    }
    static System::TVector<T> CloneElements(const System::TVector<T>& elements)
    {
        if constexpr (OwnsObjects)
        {
            System::TVector<T> clones;
            clones.reserve(elements.size());
            for (T element : elements)
                clones.push_back(CloneElement(element));
            return clones;
        }
        else
            return elements;
    }

    void Fill(unsigned first, unsigned last, const T& value)
    {
        last = std::min(last, GetSize());
        DestroyElements(first, last);
        for (unsigned index = first; index < last; ++index)
        {
            if constexpr (Embedded)
                m_Elements[index].CopyFrom(value);
            else
                m_Elements[index] = CloneElement(value);
        }
    }

    void Assign(const ArrayPropertyImpl& source)
    {
        if (&source == this)
            return;
        System::TVector<T> elements = CloneElements(source.m_Elements);
        DestroyElements(0, GetSize());
        m_Elements.swap(elements);
        if constexpr (Embedded)
            m_Default.CopyFrom(source.m_Default);
        else
            m_Default = source.m_Default;
    }

    inline static const char* s_ClassName = nullptr;

    System::TVector<T> m_Elements;
    T m_Default;
    Meta* m_ElementMeta = nullptr;
};

// Registers an array class when its library loads and unregisters it when the library
// unloads, under a name that must stay alive as long (a literal). When another library
// registered the class id first, its class stays and this registry does nothing.
template <typename A> class ArrayTemplateRegistry
{
public:
    explicit ArrayTemplateRegistry(const char* className)
        : m_Registered(!ClassFactory::CreateInst().Exists(A::StaticClassId))
    {
        if (m_Registered)
            A::s_ClassName = className;
        A::RegClass();
    }
    virtual ~ArrayTemplateRegistry()
    {
        if (m_Registered)
            A::UnRegClass();
    }
    ArrayTemplateRegistry(const ArrayTemplateRegistry&) = delete;
    ArrayTemplateRegistry& operator=(const ArrayTemplateRegistry&) = delete;

private:
    bool m_Registered;
};

// Instantiated wherever used: declared `extern template`, their virtual calls look
// target-less to GCC 12's devirtualisation, which then drops them as unreachable.
using ArrayOfBools = ArrayPropertyImpl<int, System::Int2Type<PRT_Bool>>;
using ArrayOfInts = ArrayPropertyImpl<int, System::Int2Type<PRT_Int>>;
using ArrayOfEnums = ArrayPropertyImpl<int, System::Int2Type<PRT_Enum>>;
using ArrayOfUInts = ArrayPropertyImpl<unsigned, System::Int2Type<PRT_UInt>>;
using ArrayOfFloats = ArrayPropertyImpl<float, System::Int2Type<PRT_Float>>;
using ArrayOfClassIds = ArrayPropertyImpl<System::ClassId, System::Int2Type<PRT_ClassId>>;
using ArrayOfEntityIds = ArrayPropertyImpl<System::EntityId, System::Int2Type<PRT_EntityId>>;
using ArrayOfColors = ArrayPropertyImpl<Math::Color, System::Int2Type<PRT_Color>>;
using ArrayOfVec2s = ArrayPropertyImpl<Math::Vec2, System::Int2Type<PRT_Vec2>>;
using ArrayOfVec3s = ArrayPropertyImpl<Math::Vec3, System::Int2Type<PRT_Vec3>>;
using ArrayOfVec4s = ArrayPropertyImpl<Math::Vec4, System::Int2Type<PRT_Vec4>>;
using ArrayOfMat3s = ArrayPropertyImpl<Math::Mat3, System::Int2Type<PRT_Mat3>>;
using ArrayOfMat4s = ArrayPropertyImpl<Math::Mat4, System::Int2Type<PRT_Mat4>>;
using ArrayOfStrings = ArrayPropertyImpl<System::TString, System::Int2Type<PRT_String>>;
using ArrayOfPropContainerPtrs = ArrayPropertyImpl<IPropContainer*, System::Int2Type<PRT_PropContainerPtr>>;

} // namespace CF
