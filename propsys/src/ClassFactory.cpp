/*
 * Keeps the registry of class descriptors and answers lookups by id, by name and by ancestry.
 * RegClass and UnRegClass change the registry first, then repair the name index, then tell the
 * callbacks, so callbacks see a finished state. BuildInheritanceTable turns the ancestry into a
 * bit matrix that InheritsFrom reads while its class count matches the registry; otherwise the
 * base ids are walked. LoadResource is a separate path that connects a managed pointer to a
 * resource through the manager for its class.
 */
#include "CF/ClassFactory.h"

#include "CF/IPropContainer.h"
#include "System/IDataStream.h"
#include "System/IManagedPointer.h"
#include "System/IResourceManager.h"
#include "System/LoadersRepository.h"
#include "System/Log.h"

#include <cstring>

namespace CF
{

namespace
{

// Only the letters A to Z are folded; other characters must match exactly.
bool EqualIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
    {
        const char la = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        const char lb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (la != lb)
            return false;
    }
    // The loop stops at the end of the shorter string, so this is true only if both ended
    // together: "Rock" against "rocks" compares the terminator with 's' and fails.
    return *a == *b;
}

// A resource name may carry an extension and a numeric suffix ("rock_2.mesh"): managers
// that strip extensions take the bare name.
System::TString StripResourceName(const System::TString& name)
{
    System::TString stripped = name;
    // The last dot counts, so "a.b.mesh" becomes "a.b".
    const auto dot = stripped.rfind('.');
    if (dot != System::TString::npos)
        stripped.erase(dot);
    const auto underscore = stripped.rfind('_');
    // The suffix goes only if all characters after the last underscore are in the set: "rock_2"
    // becomes "rock", while "rock_big" stays whole. A bare trailing underscore is removed too, as
    // nothing follows it.
    if (underscore != System::TString::npos &&
        stripped.find_first_not_of("0123456789+-.", underscore + 1) == System::TString::npos)
        stripped.erase(underscore);
    return stripped;
}

// The context is the address of a local variable in LoadResource that holds the managed pointer,
// hence the double indirection; it must not be used after LoadResource returns. A failed load
// leaves the managed pointer as it was.
void OnResourceLoaded(System::IResourceManager* manager, System::EntityId resourceId, const System::TString&,
                      void* context, bool success)
{
    if (!success)
        return;
    System::IManagedPointer* pointer = *static_cast<System::IManagedPointer**>(context);
    pointer->SetManager(manager);
    pointer->SetId(manager->Instanciate(resourceId));
}

} // namespace

ClassFactory::~ClassFactory()
{
    Clear();
}

void ClassFactory::ProcessMessage(System::EntityId, const Msg::Message&) {}
void ClassFactory::Update(float) {}
const char* ClassFactory::GetName() const
{
    return "ClassFactory";
}
System::EntityId ClassFactory::GetId() const
{
    return ManagerId;
}
bool ClassFactory::NeedsUpdate() const
{
    return false;
}

// Descriptors and callbacks are both owned by the factory and die here. The callbacks are not told
// about the classes that go away.
void ClassFactory::Clear()
{
    for (auto& entry : m_Registry)
        delete entry.second;
    m_Registry.clear();
    m_IdsByName.clear();
    for (ICallback* callback : m_Callbacks)
        delete callback;
    m_Callbacks.clear();
}

// The new descriptor takes over the four tables. The parent is looked up now, so a base has to be
// registered before its derived classes; otherwise the parent link stays null and FindFirstMeta
// stops at this class. Ancestry tests don't depend on this, since they look up base ids when
// asked.
const ClassDescriptor* ClassFactory::RegClass(System::ClassId id, System::ClassId baseId, int version,
                                              ClassDescriptor::FactoryFunction factory, const char* name,
                                              const PropContainer* properties,
                                              const ResponseTable* responseTable,
                                              const EventTable* eventTable, const Meta* meta, bool abstract,
                                              ClassDescriptor::PredicateFunction canBeCopied,
                                              ClassDescriptor::PredicateFunction canBeTested)
{
    Tprintf("CLASSFACTORY> Registering %sclass %s %d base %d\n", abstract ? "abstract " : "", name,
            static_cast<int>(id), static_cast<int>(baseId));
    // The constructor takes canBeTested before canBeCopied, the reverse of this method's own
    // parameters.
    auto* desc = new ClassDescriptor(properties, responseTable, eventTable, meta,
                                     baseId == 0 ? nullptr : GetDescriptor(baseId), factory, canBeTested,
                                     canBeCopied, version, abstract, baseId, id, name);
    const auto replaced = m_Registry.find(id);
    // The old name has to be fetched before the entry is overwritten, because the new registration
    // may use another one.
    const char* replacedName = replaced == m_Registry.end() ? nullptr : replaced->second->GetName();
    m_Registry[id] = desc;
    // If id 7 changes from "A" to "B", this call finds no other class named "A" and drops that
    // key, and the next call adds "B".
    if (replacedName)
        IndexName(replacedName);
    IndexName(name);
    NotifyCallbacks();
    return desc;
}

void ClassFactory::UnRegClass(System::ClassId id)
{
    auto found = m_Registry.find(id);
    if (found == m_Registry.end())
        return;
    const ClassDescriptor* desc = found->second;
    Tprintf("CLASSFACTORY> Un-registering %sclass %s %d base %d\n", desc->GetAbstract() ? "abstract " : "",
            desc->GetName(), static_cast<int>(desc->GetClassId()), static_cast<int>(desc->GetBaseId()));
    // The name is copied because it is needed after the descriptor is deleted.
    const System::TString name = desc->GetName();
    delete desc;
    m_Registry.erase(found);
    // This must follow the erase, or the scan would find the removed class again. Another class
    // with the same name now takes over the index entry.
    IndexName(name.c_str());
    NotifyCallbacks();
}

void ClassFactory::NotifyCallbacks() const
{
    for (ICallback* callback : m_Callbacks)
        callback->OnClassesChanged(m_Registry);
}

// The factory owns the callback from here on: RemoveCallback and Clear delete it, so it must come
// from new.
void ClassFactory::AddCallback(ICallback* callback)
{
    m_Callbacks.insert(callback);
}

// A callback that isn't in the set is not deleted and stays with the caller.
bool ClassFactory::RemoveCallback(ICallback* callback)
{
    if (m_Callbacks.erase(callback) == 0)
        return false;
    delete callback;
    return true;
}

// Id 0 stands for the null class, which counts as existing without a registry entry.
bool ClassFactory::Exists(System::ClassId id) const
{
    return id == 0 || m_Registry.count(id) != 0;
}

const ClassDescriptor* ClassFactory::GetDescriptor(System::ClassId id) const
{
    auto found = m_Registry.find(id);
    return found == m_Registry.end() ? nullptr : found->second;
}

// The index holds lower-case keys, so the search ignores case. An unknown name gives 0.
System::ClassId ClassFactory::GetClassId(const System::TString& name) const
{
    System::TString key = name;
    const auto found = m_IdsByName.find(key.LowerCase());
    return found == m_IdsByName.end() ? 0 : found->second;
}

// Recomputes the index entry of one name from the registry, which lets adding, renaming and
// removing share the same code. If ids 5 and 9 are named "Foo" and "foo", key "foo" leads to 5,
// and to 9 once 5 is unregistered.
void ClassFactory::IndexName(const char* name)
{
    System::TString key = name;
    key.LowerCase();
    // The registry walks in ascending id order: the first match is the smallest.
    for (const auto& entry : m_Registry)
    {
        if (EqualIgnoringCase(entry.second->GetName(), name))
        {
            m_IdsByName[key] = entry.first;
            return;
        }
    }
    m_IdsByName.erase(key);
}

const char* ClassFactory::GetClassNameFromId(System::ClassId id) const
{
    if (id == 0)
        return "NullClass";
    const ClassDescriptor* desc = GetDescriptor(id);
    return desc ? desc->GetName() : "";
}

int ClassFactory::GetVersion(System::ClassId id) const
{
    const ClassDescriptor* desc = GetDescriptor(id);
    return desc ? desc->GetVersion() : 0;
}

const PropContainer* ClassFactory::GetPropertyDescriptor(System::ClassId id) const
{
    const ClassDescriptor* desc = GetDescriptor(id);
    return desc ? desc->GetProperties() : nullptr;
}

// Null comes back both for an unknown id and for a class registered without a factory function, as
// abstract classes can be.
IPropContainer* ClassFactory::Create(System::ClassId id) const
{
    const ClassDescriptor* desc = GetDescriptor(id);
    return desc && desc->GetFactory() ? desc->GetFactory()() : nullptr;
}

// The table is a snapshot with one row per base and one column per derived class, so it has to be
// built again after classes change. The indices follow the registry's order.
void ClassFactory::BuildInheritanceTable()
{
    const unsigned count = static_cast<unsigned>(m_Registry.size());
    m_InheritanceBitCount = count * count;
    // The word count is rounded up: 3 classes need 9 bits, and (9 + 31) / 32 gives one word.
    m_InheritanceBits.assign((m_InheritanceBitCount + 31) / 32, 0);
    m_ClassIndices.clear();
    unsigned index = 0;
    for (const auto& entry : m_Registry)
        m_ClassIndices[entry.first] = index++;
    for (const auto& base : m_ClassIndices)
    {
        for (const auto& derived : m_ClassIndices)
        {
            if (!InheritsByWalk(derived.first, base.first))
                continue;
            // With 3 classes, base index 2 and derived index 1 give bit 3 * 2 + 1 = 7. The
            // diagonal is set as well, since the walk treats a class as inheriting from itself.
            const unsigned bit = count * base.second + derived.second;
            m_InheritanceBits[bit / 32] |= 1u << (bit % 32);
        }
    }
}

bool ClassFactory::InheritsFrom(System::ClassId a, System::ClassId b) const
{
    // Only the number of classes is compared. An id that the table doesn't list falls through to
    // the walk at the end.
    const bool tableCurrent = m_ClassIndices.size() == m_Registry.size();
    if (tableCurrent && b == 0)
        return true;
    if (a == 0)
        return false;
    if (a == b)
        return true;
    if (m_Registry.count(a) == 0)
        return false;
    if (tableCurrent)
    {
        auto derived = m_ClassIndices.find(a);
        auto base = m_ClassIndices.find(b);
        if (derived != m_ClassIndices.end() && base != m_ClassIndices.end())
        {
            // The layout must stay the same as in BuildInheritanceTable: the base picks the row
            // and the derived class the column.
            const unsigned bit =
                static_cast<unsigned>(m_ClassIndices.size()) * base->second + derived->second;
            return (m_InheritanceBits[bit / 32] >> (bit % 32)) & 1u;
        }
    }
    return InheritsByWalk(a, b);
}

// Follows base ids from a; the comparison with b comes before the test for the root, so
// every registered class inherits from ClassId 0.
bool ClassFactory::InheritsByWalk(System::ClassId a, System::ClassId b) const
{
    if (a == b)
        return true;
    // A chain longer than the registry loops: no class derives from itself.
    System::ClassId x = a;
    for (std::size_t steps = 0; steps <= m_Registry.size(); ++steps)
    {
        const ClassDescriptor* desc = GetDescriptor(x);
        // A base id without a descriptor ends the walk here, but the comparison in the previous
        // step has already matched it if it was the one asked for.
        if (!desc)
            return false;
        const System::ClassId parent = desc->GetBaseId();
        if (parent == b)
            return true;
        if (parent == 0)
            return false;
        x = parent;
    }
    return false;
}

void ClassFactory::Dump(System::IDataStream& stream, bool withProperties) const
{
    stream.Printf("\nDEBUG> Class Factory, dumping registered types\n");
    for (const auto& entry : m_Registry)
        entry.second->Dump(stream, withProperties);
}

// The name "NULL" clears the id without asking for a manager. If the class has no manager, the
// error is logged and the pointer keeps its state.
void ClassFactory::LoadResource(System::IManagedPointer* pointer, const char* name)
{
    if (std::strcmp(name, "NULL") == 0)
    {
        pointer->SetId(0);
        return;
    }
    System::IResourceManager* manager = System::LoadersRepository::Inst().GetManager(pointer->GetClassId());
    if (!manager)
    {
        Tprintf("ERROR> No resource manager for resource '%s'\n", name);
        return;
    }
    const System::TString resourceName = manager->StripOffExtension() ? StripResourceName(name) : name;
    // The manager calls back before Load returns, while the context is alive.
    System::IManagedPointer* context = pointer;
    manager->Load(resourceName, &OnResourceLoaded, pointer->GetClassId(), &context, 0);
    manager->ProcessPendingLoads();
}

} // namespace CF
