// The typed property descriptor: one property of class Class, of value type T in memory
// and of CF::PropType N (a System::Int2Type), reached through member functions of Class
// or of one of its bases: a getter returning a reference to the stored value, a setter
// and a default-setter (usually the setter) taking T const&.
//
// Value forms of the generic interface (GetValue, SetValue, GetDefault), by type:
//   types 0 to 13   the value itself (T; a System::TString for PRT_String; an enum is a
//                   32-bit int);
//   PRT_ManagedPtr  GetValue writes the address of the object's managed pointer (a
//                   System::IManagedPointer*) to *out and SetValue reads that form back;
//                   GetDefault assigns the default to the ManagedPointer at out;
//   PRT_PropContainer  GetValue writes the embedded object's address (an
//                   IPropContainer*) to *out; SetValue and GetDefault take the address
//                   (as an IPropContainer*) of an object of the embedded class;
//   PRT_PropContainerPtr  GetValue writes the pointer (an IPropContainer*) to *out;
//                   SetValue takes the object pointer itself and hands ownership to the
//                   property. The pointed-to object is owned: its setter destroys the
//                   object it replaces, and the default is always null.
#pragma once

#include "CF/ClassFactory.h"
#include "CF/IPropContainer.h"
#include "CF/IPropertyJoinDesc.h"
#include "CF/StringConverter.h"
#include "System/IManagedPointer.h"
#include "System/Int2Type.h"
#include "System/Log.h"

#include <cstring>
#include <type_traits>

namespace CF
{

template <typename T, typename Class, typename N> class PropertyDesc : public IPropertyJoinDesc
{
public:
    static constexpr PropType Type = static_cast<PropType>(N::Value);
    using Getter = const T& (Class::*)() const;
    using Setter = void (Class::*)(const T&);

    static_assert(Type >= PRT_Bool && Type < PRT_Last, "not a property type");
    static_assert(Type > PRT_LastBinaryType || std::is_trivially_copyable_v<T>,
                  "fixed-size values are copied as bytes");
    static_assert(Type != PRT_Enum || sizeof(T) == 4, "enum properties are 32-bit");
    static_assert(Type != PRT_Enum || IsEnumPropertyValue<T>(),
                  "an enum property's enumeration has the fixed underlying type std::int32_t");
    static_assert(Type != PRT_PropContainerPtr || std::is_pointer_v<T>,
                  "an object pointer property holds a pointer");

    PropertyDesc(const char* name, Getter getter, Setter setter, Setter defaultSetter, const T& defaultValue)
        : IPropertyJoinDesc(name), m_Default(defaultValue), m_Getter(getter), m_Setter(setter),
          m_DefaultSetter(defaultSetter)
    {
    }

    System::IClonable* Clone() const override { return new PropertyDesc(*this); }
    PropType GetType() const override { return Type; }

    void GetValue(const IPropContainer* object, void* out) const override
    {
        const T& value = Get(object);
        if constexpr (Type <= PRT_LastBinaryType)
            std::memcpy(out, &value, sizeof(T));
        else if constexpr (Type == PRT_String)
            *static_cast<System::TString*>(out) = value;
        else if constexpr (Type == PRT_ManagedPtr)
            *static_cast<System::IManagedPointer**>(out) = const_cast<T*>(&value);
        else if constexpr (Type == PRT_PropContainer)
            *static_cast<IPropContainer**>(out) = const_cast<T*>(&value);
        else
            *static_cast<IPropContainer**>(out) = value;
    }

    void GetValueString(const IPropContainer* object, System::TString& out) const override
    {
        WriteText(Get(object), out);
    }

    void SetValue(IPropContainer* object, const void* value) const override
    {
        if constexpr (Type == PRT_Bool)
            Set(object, *static_cast<const unsigned char*>(value) != 0); // a file byte may be any value
        else if constexpr (Type <= PRT_LastBinaryType)
        {
            T typed;
            std::memcpy(&typed, value, sizeof(T));
            Set(object, typed);
        }
        else if constexpr (Type == PRT_String)
            Set(object, *static_cast<const System::TString*>(value));
        else if constexpr (Type == PRT_ManagedPtr)
            Set(object, static_cast<const T&>(**static_cast<System::IManagedPointer* const*>(value)));
        else if constexpr (Type == PRT_PropContainer)
            Set(object, static_cast<const T&>(*static_cast<const IPropContainer*>(value)));
        else
            SetOwned(object, static_cast<IPropContainer*>(const_cast<void*>(value)));
    }

    void SetValueString(IPropContainer* object, const System::TString& text) const override
    {
        if constexpr (Type == PRT_Enum)
        {
            int value = 0;
            GetEnumValue(text, GetMeta(), &value);
            Set(object, static_cast<T>(value));
        }
        else if constexpr (Type <= PRT_String)
        {
            // Starts from the current value: a vector text that matches only partly keeps the rest.
            T value = Get(object);
            StringConverter::ToVal(text, &value, Tag());
            Set(object, value);
        }
        else if constexpr (Type == PRT_ManagedPtr)
        {
            T& pointer = const_cast<T&>(Get(object));
            ClassFactory::LoadResource(&pointer, text.c_str());
            Set(object, pointer);
        }
        else if constexpr (Type == PRT_PropContainer)
        {
            // A text that does not parse leaves the copy, and so the property, as it was.
            T copy(Get(object));
            StringConverter::ToVal(text, static_cast<IPropContainer*>(&copy), Tag());
            Set(object, copy);
            copy.Destruct(false);
        }
        else
        {
            IPropContainer* current = Get(object);
            IPropContainer* read = current;
            StringConverter::ToVal(text, &read, Tag());
            if (read != current)
                SetOwned(object, read);
        }
    }

    bool IsEqual(const IPropContainer* a, const IPropContainer* b) const override
    {
        const T& left = Get(a);
        const T& right = Get(b);
        if constexpr (Type == PRT_Color || Type == PRT_Vec3 || Type == PRT_Vec4 || Type == PRT_Mat3 ||
                      Type == PRT_Mat4)
            return std::memcmp(&left, &right, sizeof(T)) == 0;
        else if constexpr (Type == PRT_ManagedPtr)
            return (left.GetId() != 0) == (right.GetId() != 0);
        else if constexpr (Type == PRT_PropContainer)
        {
            System::TString leftText, rightText;
            WriteText(left, leftText);
            WriteText(right, rightText);
            return leftText == rightText;
        }
        else
            return left == right;
    }

    void ResetToDefault(IPropContainer* object) const override
    {
        (static_cast<Class*>(object)->*m_DefaultSetter)(m_Default);
    }

    void GetDefault(void* out) const override
    {
        if constexpr (Type <= PRT_LastBinaryType)
            std::memcpy(out, &m_Default, sizeof(T));
        else if constexpr (Type == PRT_String)
            *static_cast<System::TString*>(out) = m_Default;
        else if constexpr (Type == PRT_ManagedPtr)
            *static_cast<T*>(out) = m_Default;
        else if constexpr (Type == PRT_PropContainer)
            static_cast<IPropContainer*>(out)->CopyFrom(m_Default);
        else
            *static_cast<IPropContainer**>(out) = nullptr;
    }

    void GetDefaultString(System::TString& out) const override { WriteText(m_Default, out); }

    void CopyValue(IPropContainer* destination, const IPropContainer* source) const override
    {
        if constexpr (Type == PRT_PropContainerPtr)
        {
            // Never shares the pointed-to object: each owner gets its own copy.
            const T original = Get(source);
            SetOwned(destination, original ? CloneObject(*original) : nullptr);
        }
        else
            Set(destination, Get(source));
    }

    void DestroyValue(IPropContainer* object) const override
    {
        if constexpr (Type == PRT_PropContainerPtr)
            Set(object, nullptr);
    }

    IPropContainer* GetContainer(const IPropContainer* object) const override
    {
        if constexpr (Type == PRT_PropContainer)
            return const_cast<T*>(&Get(object));
        else if constexpr (Type == PRT_PropContainerPtr)
            return Get(object);
        else
            return nullptr;
    }

    bool IsOwnedPointer() const override { return Type == PRT_PropContainerPtr; }

private:
    static constexpr System::Int2Type<N::Value>* Tag() { return nullptr; }

    const T& Get(const IPropContainer* object) const
    {
        return (static_cast<const Class*>(object)->*m_Getter)();
    }
    void Set(IPropContainer* object, const T& value) const
    {
        (static_cast<Class*>(object)->*m_Setter)(value);
    }

    void WriteText(const T& value, System::TString& out) const
    {
        if constexpr (Type == PRT_Enum)
        {
            const int number = static_cast<int>(value);
            StringConverter::FromVal(&number, &out, Tag());
        }
        else if constexpr (Type <= PRT_String)
            StringConverter::FromVal(&value, &out, Tag());
        else if constexpr (Type == PRT_ManagedPtr)
            StringConverter::FromVal(static_cast<const System::IManagedPointer*>(&value), &out, Tag());
        else if constexpr (Type == PRT_PropContainer)
            StringConverter::FromVal(static_cast<const IPropContainer*>(&value), &out, Tag());
        else
            StringConverter::FromVal(static_cast<const IPropContainer*>(value), &out, Tag());
    }

    // Hands an object to the pointer property; an object of another class than the
    // property holds is destroyed, and the property keeps its value.
    void SetOwned(IPropContainer* object, IPropContainer* pointed) const
    {
        using Pointee = std::remove_pointer_t<T>;
        Pointee* typed = dynamic_cast<Pointee*>(pointed);
        if (pointed && !typed)
        {
            Tprintf("ERROR> Property %s cannot hold an object of class %s\n", GetName(),
                    ClassFactory::Inst().GetClassNameFromId(pointed->GetClassId()));
            pointed->Destruct(true);
            return;
        }
        Set(object, typed);
    }

    T m_Default;
    Getter m_Getter;
    Setter m_Setter;
    Setter m_DefaultSetter;
};

} // namespace CF
