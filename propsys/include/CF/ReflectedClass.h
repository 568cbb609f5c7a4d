// The per-class pattern: what every reflected class carries. A class X with base B (a
// reflected class, or CF::IPropContainer for a root class) writes one line in its class
// body and one in its source file, and describes its properties, handlers, events and
// class meta data in one static function:
//
//     // Door.h
//     class Door : public Piece
//     {
//         CF_DECLARE_CLASS(Door, Piece, 0x5A11D00A)
//     public:
//         const float& GetSpeed() const { return m_Speed; }
//         void SetSpeed(const float& speed) { m_Speed = speed; }
//         void OnOpen(System::EntityId sender, const Msg::Message& message);
//     private:
//         float m_Speed = 0.0f;
//     };
//
//     // Door.cpp
//     CF_IMPLEMENT_CLASS(Door, "Door", 1)
//
//     void Door::Describe(CF::ClassBuilder<Door>& c)
//     {
//         c.Property<CF::PRT_Float>("Speed", &Door::GetSpeed, &Door::SetSpeed, 2.0f)
//             .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
//         c.Response(MSG_OPEN, &Door::OnOpen, "OnOpen");
//         c.Event(EVT_OPENED, "Opened");
//         c.ClassMeta<CF::MetaCanBeCopied>(false);
//     }
//
// Describe is required (empty when X adds nothing). Property forms: (name, getter,
// setter[, default-setter][, default]); without a default a property starts at T's own
// default value. Accessors take and return const T&. An embedded object (PRT_PropContainer)
// is a member whose setter copies into it (CopyFrom); an owned object pointer
// (PRT_PropContainerPtr) always defaults to null and its setter destroys the object it
// replaces (Destruct(true)).
//
// The macros give X: the statics m_ClassDesc, m_Properties, m_ResponseTable,
// m_EventTable and m_ClassMeta; RegClass (registers B first, then X once), UnRegClass,
// GetClassDescriptorStatic, GetPropertyDescriptor, GetResponseTableStatic, Inst (a new
// object with defaults, after which OnCreated runs), Default (an object by value, with
// defaults, without OnCreated), CanBeCopied and CanBeTested; every per-level override of
// IPropContainer; the constructors and Clone. Operations that combine levels run from the
// root class down (defaults, copying, serialization, dumps); look-ups run from X up.
//
// The generated constructors are X's only ones besides value constructors a class adds
// (unless it writes its own, below):
// per level from the root down, default construction runs the level's member
// initialisers, then sets the level's properties to their defaults; copy construction
// runs the member initialisers, resets the level's owned pointers, then copies the
// level's properties (cloning owned sub-objects). Members outside the property table are
// not copied. Clone calls neither OnCreated nor OnCopied. A class must have registered
// (RegClass) before an object of it is made. CF_DECLARE_ABSTRACT_CLASS and
// CF_IMPLEMENT_ABSTRACT_CLASS make a class the factory cannot instance (no Inst, Default
// or Clone).
//
// A class that needs its own constructors, Serialize or CopyFrom implements itself with
// CF_IMPLEMENT_CLASS_CUSTOM (CF_IMPLEMENT_ABSTRACT_CLASS_CUSTOM), which generates
// everything else, then takes each generated part it keeps with one line and writes
// the others. Its own constructors run its level's step of the pattern first
// (CF::ClassLevel<X>::ConstructDefaults, ConstructCopy); its own Serialize and CopyFrom
// decide themselves which levels they pass on to:
//
//     // Lamp.cpp: its own constructors and Serialize, the generated CopyFrom.
//     CF_IMPLEMENT_CLASS_CUSTOM(Lamp, "Lamp", 1)
//     CF_GENERATE_COPY_FROM(Lamp)
//
//     Lamp::Lamp() : Piece()
//     {
//         CF::ClassLevel<Lamp>::ConstructDefaults(*this);
//         SetBrightness(LightManager::Inst().GetAmbient());
//     }
//     Lamp::Lamp(const Lamp& source) : Piece(source)
//     {
//         CF::ClassLevel<Lamp>::ConstructCopy(*this, source);
//         m_Wear = source.m_Wear; // not a property
//     }
//     void Lamp::Serialize(CF::ISerializer* serializer, CF::SerializeCallback* callback)
//     {
//         Piece::Serialize(serializer, callback);
//         GetPropertyDescriptor()->Serialize(this, serializer, callback);
//         serializer->SerializeCustom("Wear", &m_Wear, CF::PRT_Float, nullptr);
//     }
//
// The generated parts are CF_GENERATE_CONSTRUCTORS (both constructors),
// CF_GENERATE_SERIALIZE and CF_GENERATE_COPY_FROM.
#pragma once

#include "CF/ClassFactory.h"
#include "CF/IPropContainer.h"
#include "CF/Meta.h"
#include "CF/PropContainer.h"
#include "CF/PropertyDesc.h"
#include "CF/ResponseTable.h"
#include "System/ClassId.h"
#include "System/Failure.h"
#include "System/Int2Type.h"
#include "System/TString.h"

#include <type_traits>
#include <utility>

namespace System
{
class IDataStream;
}

namespace CF
{

class ISerializer;
class MetaData;
class SerializeCallback;

// False when the class meta data holds an exact MetaCanBeCopied (MetaCanBeTested) whose
// "Val" is false.
bool ClassMetaAllowsCopy(const Meta* classMeta);
bool ClassMetaAllowsTest(const Meta* classMeta);

// Adds meta data to one property while its class registers.
class PropertyMetaBuilder
{
public:
    explicit PropertyMetaBuilder(IPropertyJoinDesc& desc) : m_Desc(desc) {}

    // Registers the meta-data class M, then adds an M made from the arguments.
    template <typename M, typename... Args> PropertyMetaBuilder& AddMeta(Args&&... args)
    {
        M::RegClass();
        m_Desc.AccessMeta().AddMeta(new M(std::forward<Args>(args)...));
        return *this;
    }

private:
    IPropertyJoinDesc& m_Desc;
};

// What a class's Describe fills: its own properties in declaration order, its response
// and event tables and its class meta data.
template <typename X> class ClassBuilder
{
public:
    ClassBuilder(PropContainer& properties, ResponseTable& responses, EventTable& events, Meta& classMeta)
        : m_Properties(properties), m_Responses(responses), m_Events(events), m_ClassMeta(classMeta)
    {
    }

    // A property of type N whose setter also resets it to `defaultValue`. The accessors
    // may be members of a base of X.
    template <int N, typename T, typename G, typename S>
    PropertyMetaBuilder Property(const char* name, const T& (G::*getter)() const, void (S::*setter)(const T&),
                                 const std::common_type_t<T>& defaultValue)
    {
        static_assert(N != PRT_PropContainerPtr, "an owned object pointer defaults to null: give no default");
        return Add<N, T>(name, getter, setter, setter, defaultValue);
    }

    // The same with a separate default-setter.
    template <int N, typename T, typename G, typename S, typename D>
    PropertyMetaBuilder Property(const char* name, const T& (G::*getter)() const, void (S::*setter)(const T&),
                                 void (D::*defaultSetter)(const T&),
                                 const std::common_type_t<T>& defaultValue)
    {
        static_assert(N != PRT_PropContainerPtr, "an owned object pointer defaults to null: give no default");
        return Add<N, T>(name, getter, setter, defaultSetter, defaultValue);
    }

    // A property whose default is T's default value: zero, false, an empty text, the
    // identity, a null pointer, an embedded object with its own defaults.
    template <int N, typename T, typename G, typename S>
    PropertyMetaBuilder Property(const char* name, const T& (G::*getter)() const, void (S::*setter)(const T&))
    {
        return Property<N>(name, getter, setter, setter);
    }

    // The same with a separate default-setter.
    template <int N, typename T, typename G, typename S, typename D>
    PropertyMetaBuilder Property(const char* name, const T& (G::*getter)() const, void (S::*setter)(const T&),
                                 void (D::*defaultSetter)(const T&))
    {
        // Objects of the class the property holds are made from that class's table.
        if constexpr (N == PRT_PropContainer)
            T::RegClass();
        else if constexpr (N == PRT_PropContainerPtr)
            std::remove_pointer_t<T>::RegClass();
        return Add<N, T>(name, getter, setter, defaultSetter, T{});
    }

    // Messages of `messageType` reach `handler` (a member of X or of a base); a type is
    // handled once per class.
    template <typename H>
    void Response(unsigned messageType, void (H::*handler)(System::EntityId, const Msg::Message&),
                  const char* name)
    {
        static_assert(std::is_base_of_v<H, X>, "the handler must be a member of the class or of a base");
        m_Responses.emplace(messageType, ResponseEntry{static_cast<MessageHandler>(handler), name});
    }

    void Event(unsigned eventId, const char* label) { m_Events.emplace(eventId, label); }

    // Registers the meta-data class M, then adds an M made from the arguments to the
    // class meta data.
    template <typename M, typename... Args> void ClassMeta(Args&&... args)
    {
        M::RegClass();
        m_ClassMeta.AddMeta(new M(std::forward<Args>(args)...));
    }

private:
    template <int N, typename T, typename G, typename S, typename D>
    PropertyMetaBuilder Add(const char* name, const T& (G::*getter)() const, void (S::*setter)(const T&),
                            void (D::*defaultSetter)(const T&), const T& defaultValue)
    {
        static_assert(std::is_base_of_v<G, X> && std::is_base_of_v<S, X> && std::is_base_of_v<D, X>,
                      "accessors are members of the class or of a base");
        auto* desc =
            new PropertyDesc<T, X, System::Int2Type<N>>(name, getter, setter, defaultSetter, defaultValue);
        m_Properties.AddProperty(desc);
        return PropertyMetaBuilder(*desc);
    }

    PropContainer& m_Properties;
    ResponseTable& m_Responses;
    EventTable& m_Events;
    Meta& m_ClassMeta;
};

// The registration steps of the pattern, shared by every class.
template <typename X> struct ClassLevel
{
    static void Register(const char* name, int version, ClassDescriptor::FactoryFunction factory)
    {
        X::Base::RegClass();
        ClassFactory& classFactory = ClassFactory::CreateInst();
        // A class may hold pointers to its own kind: its Describe asks for it again.
        static bool registering = false;
        if (registering || classFactory.Exists(X::StaticClassId))
            return;
        registering = true;
        // The descriptor owns the tables from here on.
        X::m_Properties = new PropContainer;
        X::m_ResponseTable = new ResponseTable;
        X::m_EventTable = new EventTable;
        X::m_ClassMeta = new Meta;
        ClassBuilder<X> builder(*X::m_Properties, *X::m_ResponseTable, *X::m_EventTable, *X::m_ClassMeta);
        X::Describe(builder);
        X::m_ClassDesc =
            classFactory.RegClass(X::StaticClassId, X::Base::StaticClassId, version, factory, name,
                                  X::m_Properties, X::m_ResponseTable, X::m_EventTable, X::m_ClassMeta,
                                  factory == nullptr, &X::CanBeCopied, &X::CanBeTested);
        registering = false;
    }

    static void Unregister()
    {
        if (ClassFactory::IsAlive())
            ClassFactory::Inst().UnRegClass(X::StaticClassId);
    }

    static MetaData* FindFirstMeta(const X& object, System::ClassId id)
    {
        if (MetaData* meta = X::m_ClassMeta ? X::m_ClassMeta->FindFirstMeta(id, true) : nullptr)
            return meta;
        return object.X::Base::FindFirstMeta(id);
    }

    static bool CanBeCopied() { return ClassMetaAllowsCopy(X::m_ClassMeta) && X::Base::CanBeCopied(); }
    static bool CanBeTested() { return ClassMetaAllowsTest(X::m_ClassMeta) && X::Base::CanBeTested(); }

    // X's level of default construction: its properties to their defaults.
    static void ConstructDefaults(X& object)
    {
        VORN_ASSERT(X::m_Properties && "the class registers before its first object");
        X::m_Properties->SetDefaults(&object, false);
    }

    // X's level of copy construction: owned pointers reset, then the source's properties
    // copied (owned sub-objects cloned).
    static void ConstructCopy(X& object, const X& source)
    {
        X::m_Properties->SetDefaults(&object, true);
        X::m_Properties->CopyProperties(&object, &source);
    }
};

} // namespace CF

// In the class body, first thing. Leaves the access at private.
#define CF_DECLARE_ABSTRACT_CLASS(ThisClass, BaseClass, classId)                                             \
public:                                                                                                      \
    using Base = BaseClass;                                                                                  \
    static constexpr System::ClassId StaticClassId = classId;                                                \
    static void RegClass();                                                                                  \
    static void UnRegClass();                                                                                \
    static const CF::ClassDescriptor* GetClassDescriptorStatic()                                             \
    {                                                                                                        \
        return m_ClassDesc;                                                                                  \
    }                                                                                                        \
    static CF::PropContainer* GetPropertyDescriptor()                                                        \
    {                                                                                                        \
        return m_Properties;                                                                                 \
    }                                                                                                        \
    static const CF::ResponseTable* GetResponseTableStatic()                                                 \
    {                                                                                                        \
        return m_ResponseTable;                                                                              \
    }                                                                                                        \
    static bool CanBeCopied();                                                                               \
    static bool CanBeTested();                                                                               \
                                                                                                             \
    ThisClass();                                                                                             \
    ThisClass(const ThisClass& source);                                                                      \
    ThisClass& operator=(const ThisClass&) = delete;                                                         \
                                                                                                             \
    const CF::ResponseTable* GetResponseTable() const override                                               \
    {                                                                                                        \
        return m_ResponseTable;                                                                              \
    }                                                                                                        \
    System::ClassId GetClassId() const override                                                              \
    {                                                                                                        \
        return StaticClassId;                                                                                \
    }                                                                                                        \
    unsigned Size() const override                                                                           \
    {                                                                                                        \
        return sizeof(ThisClass);                                                                            \
    }                                                                                                        \
    System::ClassId GetBaseId() const override                                                               \
    {                                                                                                        \
        return Base::StaticClassId;                                                                          \
    }                                                                                                        \
    void Serialize(CF::ISerializer* serializer, CF::SerializeCallback* callback) override;                   \
    void CopyFrom(const CF::IPropContainer& source) override;                                                \
    const CF::ClassDescriptor* GetClassDescriptor() const override                                           \
    {                                                                                                        \
        return m_ClassDesc;                                                                                  \
    }                                                                                                        \
    bool GetProperty(const System::TString& name, void* out) override;                                       \
    bool GetProperty(const System::TString& name, System::TString* out) override;                            \
    bool SetProperty(const System::TString& name, char* text) override;                                      \
    bool SetProperty(const System::TString& name, const char* text) override;                                \
    bool SetProperty(const System::TString& name, const void* value) override;                               \
    bool SetProperty(const System::TString& name, const System::TString& text) override;                     \
    CF::PropertyMap GetProperties() override;                                                                \
    CF::PropertyList GetOrderedProperties() override;                                                        \
    void SetDefaults(bool onlyOwnedPointers) override;                                                       \
    void CopyProperties(const CF::IPropContainer& source) override;                                          \
    void DestroyProperties() override;                                                                       \
    using Base::FindProperty;                                                                                \
    CF::PropertyHandle FindProperty(const char* path, const char* fullPath) override;                        \
    void DumpProperties(System::IDataStream& stream, const System::TString& indent,                          \
                        const System::TString& label) override;                                              \
    CF::MetaData* FindFirstMeta(System::ClassId id) const override;                                          \
    bool HasClassInfo() const override                                                                       \
    {                                                                                                        \
        return true;                                                                                         \
    }                                                                                                        \
                                                                                                             \
private:                                                                                                     \
    friend struct CF::ClassLevel<ThisClass>;                                                                 \
    static void Describe(CF::ClassBuilder<ThisClass>& c);                                                    \
    static const CF::ClassDescriptor* m_ClassDesc;                                                           \
    static CF::PropContainer* m_Properties;                                                                  \
    static CF::ResponseTable* m_ResponseTable;                                                               \
    static CF::EventTable* m_EventTable;                                                                     \
    static CF::Meta* m_ClassMeta;

#define CF_DECLARE_CLASS(ThisClass, BaseClass, classId)                                                      \
    CF_DECLARE_ABSTRACT_CLASS(ThisClass, BaseClass, classId)                                                 \
                                                                                                             \
public:                                                                                                      \
    static CF::IPropContainer* Inst();                                                                       \
    static ThisClass Default();                                                                              \
    System::IClonable* Clone() const override;                                                               \
                                                                                                             \
private:

// In the class's source file, at namespace scope of the class's namespace.
#define CF_IMPLEMENT_CLASS(ThisClass, className, version)                                                    \
    CF_IMPLEMENT_CLASS_CUSTOM(ThisClass, className, version)                                                 \
    CF_GENERATE_CONSTRUCTORS(ThisClass)                                                                      \
    CF_GENERATE_SERIALIZE(ThisClass)                                                                         \
    CF_GENERATE_COPY_FROM(ThisClass)

#define CF_IMPLEMENT_ABSTRACT_CLASS(ThisClass, className, version)                                           \
    CF_IMPLEMENT_ABSTRACT_CLASS_CUSTOM(ThisClass, className, version)                                        \
    CF_GENERATE_CONSTRUCTORS(ThisClass)                                                                      \
    CF_GENERATE_SERIALIZE(ThisClass)                                                                         \
    CF_GENERATE_COPY_FROM(ThisClass)

// Everything but the default and copy constructors, Serialize and CopyFrom: the class
// writes those itself or takes the generated ones below, one line each.
#define CF_IMPLEMENT_CLASS_CUSTOM(ThisClass, className, version)                                             \
    CF_IMPLEMENT_CLASS_LEVEL(ThisClass, className, version, &ThisClass::Inst)                                \
    CF::IPropContainer* ThisClass::Inst()                                                                    \
    {                                                                                                        \
        ThisClass* object = new ThisClass();                                                                 \
        if (object)                                                                                          \
            object->OnCreated();                                                                             \
        return object;                                                                                       \
    }                                                                                                        \
    ThisClass ThisClass::Default()                                                                           \
    {                                                                                                        \
        RegClass();                                                                                          \
        return ThisClass();                                                                                  \
    }                                                                                                        \
    System::IClonable* ThisClass::Clone() const                                                              \
    {                                                                                                        \
        return new ThisClass(*this);                                                                         \
    }

#define CF_IMPLEMENT_ABSTRACT_CLASS_CUSTOM(ThisClass, className, version)                                    \
    CF_IMPLEMENT_CLASS_LEVEL(ThisClass, className, version, nullptr)

// The generated constructors: each runs the base's, then this level's step.
#define CF_GENERATE_CONSTRUCTORS(ThisClass)                                                                  \
    ThisClass::ThisClass() : Base()                                                                          \
    {                                                                                                        \
        CF::ClassLevel<ThisClass>::ConstructDefaults(*this);                                                 \
    }                                                                                                        \
    ThisClass::ThisClass(const ThisClass& source) : Base(source)                                             \
    {                                                                                                        \
        CF::ClassLevel<ThisClass>::ConstructCopy(*this, source);                                             \
    }

// The generated Serialize: the base levels, then this level's properties.
#define CF_GENERATE_SERIALIZE(ThisClass)                                                                     \
    void ThisClass::Serialize(CF::ISerializer* serializer, CF::SerializeCallback* callback)                  \
    {                                                                                                        \
        Base::Serialize(serializer, callback);                                                               \
        m_Properties->Serialize(this, serializer, callback);                                                 \
    }

// The generated CopyFrom: every level's properties, from another object only.
#define CF_GENERATE_COPY_FROM(ThisClass)                                                                     \
    void ThisClass::CopyFrom(const CF::IPropContainer& source)                                               \
    {                                                                                                        \
        if (&source != this)                                                                                 \
            ThisClass::CopyProperties(source);                                                               \
    }

// The part every kind shares.
#define CF_IMPLEMENT_CLASS_LEVEL(ThisClass, className, version, factory)                                     \
    const CF::ClassDescriptor* ThisClass::m_ClassDesc = nullptr;                                             \
    CF::PropContainer* ThisClass::m_Properties = nullptr;                                                    \
    CF::ResponseTable* ThisClass::m_ResponseTable = nullptr;                                                 \
    CF::EventTable* ThisClass::m_EventTable = nullptr;                                                       \
    CF::Meta* ThisClass::m_ClassMeta = nullptr;                                                              \
                                                                                                             \
    void ThisClass::RegClass()                                                                               \
    {                                                                                                        \
        CF::ClassLevel<ThisClass>::Register(className, version, factory);                                    \
    }                                                                                                        \
    void ThisClass::UnRegClass()                                                                             \
    {                                                                                                        \
        CF::ClassLevel<ThisClass>::Unregister();                                                             \
    }                                                                                                        \
    bool ThisClass::CanBeCopied()                                                                            \
    {                                                                                                        \
        return CF::ClassLevel<ThisClass>::CanBeCopied();                                                     \
    }                                                                                                        \
    bool ThisClass::CanBeTested()                                                                            \
    {                                                                                                        \
        return CF::ClassLevel<ThisClass>::CanBeTested();                                                     \
    }                                                                                                        \
                                                                                                             \
    bool ThisClass::GetProperty(const System::TString& name, void* out)                                      \
    {                                                                                                        \
        return m_Properties->GetPropertyValue(this, name, out, m_ClassDesc) || Base::GetProperty(name, out); \
    }                                                                                                        \
    bool ThisClass::GetProperty(const System::TString& name, System::TString* out)                           \
    {                                                                                                        \
        return m_Properties->GetPropertyString(this, name, out, m_ClassDesc) ||                              \
               Base::GetProperty(name, out);                                                                 \
    }                                                                                                        \
    bool ThisClass::SetProperty(const System::TString& name, char* text)                                     \
    {                                                                                                        \
        return SetProperty(name, System::TString(text));                                                     \
    }                                                                                                        \
    bool ThisClass::SetProperty(const System::TString& name, const char* text)                               \
    {                                                                                                        \
        return SetProperty(name, System::TString(text));                                                     \
    }                                                                                                        \
    bool ThisClass::SetProperty(const System::TString& name, const void* value)                              \
    {                                                                                                        \
        return m_Properties->SetPropertyValue(this, name, value, m_ClassDesc) ||                             \
               Base::SetProperty(name, value);                                                               \
    }                                                                                                        \
    bool ThisClass::SetProperty(const System::TString& name, const System::TString& text)                    \
    {                                                                                                        \
        return m_Properties->SetPropertyString(this, name, text, m_ClassDesc) ||                             \
               Base::SetProperty(name, text);                                                                \
    }                                                                                                        \
    CF::PropertyMap ThisClass::GetProperties()                                                               \
    {                                                                                                        \
        return MergeProperties(Base::GetProperties(), m_Properties->GetProperties(this, m_ClassDesc));       \
    }                                                                                                        \
    CF::PropertyList ThisClass::GetOrderedProperties()                                                       \
    {                                                                                                        \
        return MergeProperties(Base::GetOrderedProperties(),                                                 \
                               m_Properties->GetOrderedProperties(this, m_ClassDesc));                       \
    }                                                                                                        \
    void ThisClass::SetDefaults(bool onlyOwnedPointers)                                                      \
    {                                                                                                        \
        Base::SetDefaults(onlyOwnedPointers);                                                                \
        m_Properties->SetDefaults(this, onlyOwnedPointers);                                                  \
    }                                                                                                        \
    void ThisClass::CopyProperties(const CF::IPropContainer& source)                                         \
    {                                                                                                        \
        Base::CopyProperties(source);                                                                        \
        if (const ThisClass* sameClass = dynamic_cast<const ThisClass*>(&source))                            \
            m_Properties->CopyProperties(this, sameClass);                                                   \
    }                                                                                                        \
    void ThisClass::DestroyProperties()                                                                      \
    {                                                                                                        \
        Base::DestroyProperties();                                                                           \
        m_Properties->DestroyProperties(this);                                                               \
    }                                                                                                        \
    CF::PropertyHandle ThisClass::FindProperty(const char* path, const char* fullPath)                       \
    {                                                                                                        \
        if (CF::PropertyHandle found = m_Properties->FindProperty(this, path, fullPath, m_ClassDesc))        \
            return found;                                                                                    \
        return Base::FindProperty(path, fullPath);                                                           \
    }                                                                                                        \
    void ThisClass::DumpProperties(System::IDataStream& stream, const System::TString& indent,               \
                                   const System::TString& label)                                             \
    {                                                                                                        \
        Base::DumpProperties(stream, indent, label);                                                         \
        m_Properties->DumpProperties(this, stream, indent, className);                                       \
    }                                                                                                        \
    CF::MetaData* ThisClass::FindFirstMeta(System::ClassId id) const                                         \
    {                                                                                                        \
        return CF::ClassLevel<ThisClass>::FindFirstMeta(*this, id);                                          \
    }
