// The process-wide registry of reflected classes. Every class registers once under a
// fixed 32-bit ClassId with its base, version, factory, name and tables (through its
// per-class RegClass, ReflectedClass.h); the registry then names classes, tells whether
// one derives from another and creates objects by id. Walks over the registry go in
// ascending unsigned ClassId order. The factory is a manager: the managers manager
// destroys it at shutdown.
#pragma once

#include "CF/ClassDescriptor.h"
#include "System/ClassId.h"
#include "System/IManager.h"
#include "System/Singleton.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <set>

namespace System
{
class IDataStream;
class IManagedPointer;
} // namespace System

namespace CF
{

class ClassFactory : public System::IManager, public System::Singleton<ClassFactory>
{
public:
    using Registry = System::TMap<System::ClassId, ClassDescriptor*>;

    // Told whenever a class registers or unregisters. The factory owns its callbacks.
    class ICallback
    {
    public:
        virtual void OnClassesChanged(const Registry& registry) = 0;
        virtual ~ICallback() = default;
    };

    static constexpr System::EntityId ManagerId = 0xAF23FE7A;

    // Creates the factory on the first call and registers it with the managers manager.
    static ClassFactory& CreateInst() { return CreateInstance(); }
    // The factory (created on first use). IsAlive is false once it has been destroyed: late
    // unregistrations are then ignored.
    static ClassFactory& Inst() { return CreateInstance(); }

    void ProcessMessage(System::EntityId sender, const Msg::Message& message) override;
    ~ClassFactory() override;
    void Update(float elapsed) override;
    // Destroys every descriptor and every callback; the inheritance table goes stale.
    void Clear() override;
    const char* GetName() const override;
    System::EntityId GetId() const override;
    bool NeedsUpdate() const override;

    // Registers a class and returns its new descriptor. A second registration of one id
    // replaces the registry entry; the old descriptor is left to whoever holds it.
    const ClassDescriptor* RegClass(System::ClassId id, System::ClassId baseId, int version,
                                    ClassDescriptor::FactoryFunction factory, const char* name,
                                    const PropContainer* properties, const ResponseTable* responseTable,
                                    const EventTable* eventTable, const Meta* meta, bool abstract,
                                    ClassDescriptor::PredicateFunction canBeCopied,
                                    ClassDescriptor::PredicateFunction canBeTested);
    // Destroys the class's descriptor and its tables; nothing for an unregistered id.
    void UnRegClass(System::ClassId id);

    // The factory owns the callback from then on; a pointer already there is not added twice.
    void AddCallback(ICallback* callback);
    // Destroys and removes the callback; false when it is not installed.
    bool RemoveCallback(ICallback* callback);

    // ClassId 0 (no class) always exists.
    bool Exists(System::ClassId id) const;
    // Null for an unregistered id.
    const ClassDescriptor* GetDescriptor(System::ClassId id) const;
    const Registry& GetDescriptors() const { return m_Registry; }
    // The smallest ClassId whose name matches, ASCII case ignored; 0 when none.
    System::ClassId GetClassId(const System::TString& name) const;
    // "NullClass" for 0, an empty text for an unregistered id.
    const char* GetClassNameFromId(System::ClassId id) const;
    // 0 for an unregistered id.
    int GetVersion(System::ClassId id) const;
    // The class's own property table (not its bases'); null for an unregistered id.
    const PropContainer* GetPropertyDescriptor(System::ClassId id) const;
    // A new object with defaults (its OnCreated called); null for an unregistered id or an
    // abstract class.
    IPropContainer* Create(System::ClassId id) const;
    // True when class a is class b or derives from it. Answers from the inheritance table
    // while it is current, else by walking the base ids.
    bool InheritsFrom(System::ClassId a, System::ClassId b) const;
    // (Re)builds the inheritance table over the registered classes.
    void BuildInheritanceTable();

    void Dump(System::IDataStream& stream, bool withProperties) const;

    // Resolves a resource name into `pointer` through the resource manager of its class;
    // "NULL" clears it.
    static void LoadResource(System::IManagedPointer* pointer, const char* name);

private:
    friend class System::Singleton<ClassFactory>;
    ClassFactory() = default;
    void NotifyCallbacks() const;
    bool InheritsByWalk(System::ClassId a, System::ClassId b) const;
    // Finds again the smallest id registered under that name, case ignored.
    void IndexName(const char* name);

    Registry m_Registry;
    // Lower-cased class name to the smallest ClassId under it: loaders look a class up per object.
    System::TMap<System::TString, System::ClassId> m_IdsByName;
    std::set<ICallback*> m_Callbacks;
    System::TMap<System::ClassId, unsigned> m_ClassIndices;
    // Bit N * index(base) + index(derived) is set when derived inherits from base.
    System::TVector<unsigned> m_InheritanceBits;
    unsigned m_InheritanceBitCount = 0;
};

} // namespace CF
