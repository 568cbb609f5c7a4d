/*
 * Holds what is registered about one class and answers questions that need its chain of bases. A
 * descriptor owns its property, response, event and meta tables, while the parent is only a link.
 * FindFirstMeta climbs those links, and Dump prints the class's own entries, asking the
 * ClassFactory singleton for the names of meta classes.
 */
#include "CF/ClassDescriptor.h"

#include "CF/ClassFactory.h"
#include "CF/IPropertyJoinDesc.h"
#include "CF/Meta.h"
#include "CF/MetaData.h"
#include "CF/PropContainer.h"
#include "System/EnumsManager.h"
#include "System/IDataStream.h"

namespace CF
{

ClassDescriptor::ClassDescriptor(const PropContainer* properties, const ResponseTable* responseTable,
                                 const EventTable* eventTable, const Meta* meta,
                                 const ClassDescriptor* parentDesc, FactoryFunction factory,
                                 PredicateFunction canBeTested, PredicateFunction canBeCopied, int version,
                                 bool abstract, System::ClassId baseId, System::ClassId classId,
                                 const char* name)
    : m_Properties(properties), m_ResponseTable(responseTable), m_EventTable(eventTable), m_Meta(meta),
      m_ParentDesc(parentDesc), m_Factory(factory), m_CanBeTested(canBeTested), m_CanBeCopied(canBeCopied),
      m_Version(version), m_Abstract(abstract), m_BaseId(baseId), m_ClassId(classId), m_Name(name)
{
}

// The parent is not deleted here, because several derived classes can point at the same one.
ClassDescriptor::~ClassDescriptor()
{
    delete m_Properties;
    delete m_ResponseTable;
    delete m_EventTable;
    delete m_Meta;
}

// The nearest class wins: a class's own meta data is searched before its parent's, so a derived
// entry hides a base entry found for the same id. The result is null when the whole chain has
// none.
MetaData* ClassDescriptor::FindFirstMeta(System::ClassId metaClassId) const
{
    for (const ClassDescriptor* desc = this; desc; desc = desc->m_ParentDesc)
    {
        // A class can be registered without meta data, in which case the search moves on to its
        // parent.
        if (MetaData* meta = desc->m_Meta ? desc->m_Meta->FindFirstMeta(metaClassId, true) : nullptr)
            return meta;
    }
    return nullptr;
}

void ClassDescriptor::Dump(System::IDataStream& stream, bool withProperties) const
{
    stream.Printf("CLASSDUMP> Class %s, id %d, base %d, version %d, abstract %s\n", m_Name,
                  static_cast<int>(m_ClassId), static_cast<int>(m_BaseId), m_Version,
                  m_Abstract ? "true" : "false");
    if (!withProperties || !m_Properties)
        return;
    const ClassFactory& factory = ClassFactory::Inst();
    for (const IPropertyJoinDesc* desc : m_Properties->GetOrdered())
    {
        // The lookup can yield null for a type, so the print below puts an empty string in its
        // place.
        const char* typeName = System::EnumsManager::Inst().GetEnumEntryName(PropTypeEnumId, desc->GetType());
        stream.Printf("CLASSDUMP>    Prop %s, type %s\n", desc->GetName(), typeName ? typeName : "");
        if (!desc->GetMeta())
            continue;
        for (const auto& entry : desc->GetMeta()->Access())
        {
            stream.Printf("CLASSDUMP>\tMeta name %s\n", factory.GetClassNameFromId(entry.first));
            entry.second->DumpProperties(stream, "\t\t\t", "");
            stream.Printf("\n");
        }
    }
}

} // namespace CF
