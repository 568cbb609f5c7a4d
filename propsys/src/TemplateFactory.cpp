/*
 * Keeps templates by lower-case name and builds their objects on demand. Loading reads a file for
 * its parent's name and, if asked, its editor data, then links the template to a parent template
 * or class. The first request builds the template and its unbuilt ancestors, the farthest ancestor
 * first: each starts from a copy of its parent template or a new object of its parent class, and
 * the file is read again over it. Later requests clone the instance kept in the template. The
 * factory owns the templates and the callbacks.
 */
#include "CF/TemplateFactory.h"

#include "CF/ClassDescriptor.h"
#include "CF/ClassFactory.h"
#include "CF/IPropContainer.h"
#include "CF/StringConverter.h"
#include "CF/XMLLoader.h"
#include "CF/XMLStream.h"
#include "System/Deterministic.h"
#include "System/FileAccessor.h"
#include "System/IDDispenser.h"
#include "System/IDataStream.h"
#include "System/Log.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

namespace CF
{

namespace
{

// Parses a template file, read through the file accessor; false (logged) when it cannot
// be read or does not parse.
bool ReadTemplateFile(const System::TString& path, TiXmlDocument& document)
{
    System::FileAccessor* files = System::FileAccessor::Inst();
    std::unique_ptr<System::IDataStream> stream(files ? files->Open(path, System::FileAccessor::Read)
                                                      : nullptr);
    // A missing file accessor leaves the stream null as well, so both cases end in the same
    // message.
    if (!stream)
    {
        Tprintf("ERROR> Cannot open template file '%s'\n", path.c_str());
        return false;
    }
    return LoadFromStream(document, *stream);
}

// Leaves the value as it was when the attribute is missing.
void ReadVec3(const TiXmlElement& element, const char* attribute, Math::Vec3& value)
{
    if (const char* text = element.Attribute(attribute))
        StringConverter::ToVal(text, &value, StringConverter::Tag<PRT_Vec3>());
}

void ReadEditorData(const TiXmlElement& element, TemplateInfo::MetaInfo& meta)
{
    if (const char* image = element.Attribute("image"))
        meta.SetImage(image);
    if (const char* model = element.Attribute("model"))
        meta.SetModel(model);
    // The present values go in first and are set again whatever was read, so a missing attribute
    // keeps what the meta info had.
    Math::Vec3 offset = meta.GetInstOffset();
    Math::Vec3 min = meta.GetMin();
    Math::Vec3 max = meta.GetMax();
    ReadVec3(element, "instoffset", offset);
    ReadVec3(element, "min", min);
    ReadVec3(element, "max", max);
    meta.SetInstOffset(offset);
    meta.SetMin(min);
    meta.SetMax(max);
    if (const char* unlinkable = element.Attribute("unlinkable"))
    {
        // Text that is not a number counts as 0. The flag is only added here: "0" does not take it
        // away.
        if (std::atol(unlinkable) != 0)
            meta.SetFlags(meta.GetFlags() | TemplateInfo::MetaInfo::Unlinkable);
    }
}

} // namespace

TemplateFactory::~TemplateFactory()
{
    Clear();
}

void TemplateFactory::Update(float) {}

// The callbacks are deleted without being told that the templates are gone.
void TemplateFactory::Clear()
{
    ClearTemplates();
    for (ICallback* callback : m_Callbacks)
        delete callback;
    m_Callbacks.clear();
}

const char* TemplateFactory::GetName() const
{
    return "TemplateFactory";
}

System::EntityId TemplateFactory::GetId() const
{
    return ManagerId;
}

bool TemplateFactory::NeedsUpdate() const
{
    return false;
}

// Adds to the templates already held: nothing is cleared first, and LoadTemplate refuses a name
// that is taken.
void TemplateFactory::LoadTemplates(const System::TString& folder, bool keepEditorData, bool verbose)
{
    if (verbose)
        Tprintf("LOADING> Template factory, loading templates from : %s\n", folder.c_str());
    System::TVector<System::TString> paths;
    const System::FileAccessor* files = System::FileAccessor::Inst();
    // Only a warning: the callbacks below are still called, with whatever templates the factory
    // holds.
    if (!files || !files->List(folder, true, paths))
        Tprintf("WARNING> Template folder '%s' cannot be listed\n", folder.c_str());
    System::TVector<TemplateInfo*> loaded;
    for (const System::TString& path : paths)
    {
        // The length is tested first because the subtraction would wrap round for a path of fewer
        // than 4 characters.
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".tpl") != 0)
            continue;
        if (verbose)
            Tprintf("LOADING>  Loading template %s...\n", path.c_str());
        if (TemplateInfo* info = LoadTemplate(path, folder, keepEditorData))
            loaded.push_back(info);
        else if (verbose)
            Tprintf("ERROR> Failed loading template: %s\n", path.c_str());
    }
    // After the loads, so that a parent may come later in the folder.
    for (TemplateInfo* info : loaded)
        Link(*info);
    // Told once per load and after the linking, with the whole map rather than just the new
    // entries.
    for (ICallback* callback : m_Callbacks)
        callback->OnTemplatesChanged(m_Templates);
}

// Takes only the parent's name and the editor data from the file; the properties wait until Build
// reads it again. On each early return the unique_ptr frees the half-filled info, and the map
// stays as it was.
TemplateInfo* TemplateFactory::LoadTemplate(const System::TString& path, const System::TString& folder,
                                            bool keepEditorData)
{
    auto info = std::make_unique<TemplateInfo>();
    info->SetFilename(path);
    info->SetId(System::IDDispenser::FromString(path));
    System::TString category;
    System::TString name;
    ExtractInfos(path, folder, &category, &name);
    name.LowerCase();
    if (keepEditorData)
    {
        auto* meta = new TemplateInfo::MetaInfo;
        meta->SetCategory(category);
        meta->SetName(name);
        info->SetInfo(meta);
    }
    // Link looks a name up among the templates first, the XML loader among the classes first. A
    // name shared by both would mean two different things.
    if (ClassFactory::Inst().GetClassId(name) != 0 || m_Templates.count(name) != 0)
    {
        Tprintf("ERROR> A template with name \"%s\" already exist\n", name.c_str());
        return nullptr;
    }
    TiXmlDocument document;
    if (!ReadTemplateFile(path, document))
        return nullptr;
    const TiXmlElement* element = document.FirstChildElement();
    const char* parent = element ? element->Attribute("parent") : nullptr;
    if (!parent)
        return nullptr;
    info->SetParentName(parent);
    if (TemplateInfo::MetaInfo* meta = info->GetInfo())
        ReadEditorData(*element, *meta);
    // The map takes the template over. The test above has shown that the name is free, so emplace
    // cannot meet an existing entry and lose the pointer.
    TemplateInfo* added = info.release();
    m_Templates.emplace(name, added);
    return added;
}

// Splits a path into category and name. With the folder "data/tpl/" and the path
// "data/tpl/props/Box.tpl" the common part is 9 characters, the rest "props/Box.tpl", the category
// "props" and the name "Box". A file right in that folder has an empty category. If the folder is
// given without its last slash, the category becomes "/props".
void TemplateFactory::ExtractInfos(const System::TString& path, const System::TString& folder,
                                   System::TString* category, System::TString* name)
{
    std::size_t common = 0;
    // Case is ignored, so "Data/" is still stripped from "data/box.tpl". The casts are needed
    // because tolower is undefined for negative char values.
    while (common < folder.size() && common < path.size() &&
           std::tolower(static_cast<unsigned char>(path[common])) ==
               std::tolower(static_cast<unsigned char>(folder[common])))
        ++common;
    System::TString rest = path.substr(common);
    const std::size_t slash = rest.rfind('/');
    const System::TString file = slash == System::TString::npos ? rest : rest.substr(slash + 1);
    *name = file.size() >= 4 ? file.substr(0, file.size() - 4) : System::TString();
    *category = slash == System::TString::npos ? System::TString() : rest.substr(0, slash);
}

// The caller gets a clone of its own and can change it without touching the template.
IPropContainer* TemplateFactory::Create(const System::TString& name)
{
    TemplateInfo* info = Find(name);
    if (!info)
        return nullptr;
    FinalizeTemplate(info);
    // FinalizeTemplate returns nothing, so a failed build shows only as a missing instance.
    return info->GetInst() ? CloneObject(*info->GetInst()) : nullptr;
}

// Builds the template on the way. The info is returned even when the build failed, and it stays
// the factory's.
const TemplateInfo* TemplateFactory::GetTemplateData(const System::TString& name)
{
    TemplateInfo* info = Find(name);
    FinalizeTemplate(info);
    return info;
}

// Goes through GetTemplateData, so asking may build the template. True means that the name is
// known, not that an object can be made from it.
bool TemplateFactory::TemplateExists(const System::TString& name)
{
    return GetTemplateData(name) != nullptr;
}

// A failure is not remembered: the next request tries the build again.
void TemplateFactory::FinalizeTemplate(TemplateInfo* info)
{
    if (!info || info->CanBeInstanciated())
        return;
    // The template and its ancestors that have no instance yet, the template first.
    System::TVector<TemplateInfo*> chain;
    // Stops at the first ancestor that is built, as its instance is the start for the next one. If
    // C has the parent B and B the built parent A, the chain holds C and B.
    for (TemplateInfo* step = info; step && !step->CanBeInstanciated(); step = step->GetTemplateParent())
    {
        // Two files that name each other as parent make such a loop; without this test the walk
        // would not end.
        if (std::find(chain.begin(), chain.end(), step) != chain.end())
        {
            Tprintf("ERROR> The parents of template \"%s\" loop: it cannot be built\n",
                    info->GetFilename().c_str());
            // Returns before PushState, so there is no state to pop.
            return;
        }
        chain.push_back(step);
    }
    // Random numbers drawn while building leave the game's sequence as it was.
    System::Deterministic::PushState();
    bool built = true;
    // Runs from the farthest ancestor to the template, because Build clones the parent's instance.
    // After a failure the ancestors already built keep theirs.
    for (auto step = chain.rbegin(); built && step != chain.rend(); ++step)
        built = Build(**step);
    // Called for the requested template alone, not for ancestors built on the way, and before
    // PopState so that its random draws are covered too.
    if (built)
        info->GetInst()->OnInitialized();
    System::Deterministic::PopState();
}

// The templates and their parent links stay, so the next request builds from the files again.
void TemplateFactory::ClearTemplatesInstances()
{
    for (auto& entry : m_Templates)
        entry.second->DeleteInst();
}

// Infos handed out by GetTemplateData end here too.
void TemplateFactory::ClearTemplates()
{
    for (auto& entry : m_Templates)
        delete entry.second;
    m_Templates.clear();
}

void TemplateFactory::DumpTemplates() const
{
    Tprintf("TEMPLATES> ---- DUMPING TEMPLATES ---- \n\n");
    for (const auto& entry : m_Templates)
    {
        const TemplateInfo& info = *entry.second;
        // Only templates loaded with keepEditorData have meta info, and the category is kept
        // there.
        if (const TemplateInfo::MetaInfo* meta = info.GetInfo())
            Tprintf("TEMPLATES> Template: '%s', parent '%s', category: '%s', id: '%d', filename: '%s'\n",
                    entry.first.c_str(), info.GetParentName().c_str(), meta->GetCategory().c_str(),
                    static_cast<int>(info.GetId()), info.GetFilename().c_str());
        else
            Tprintf("TEMPLATES> Template: '%s', parent '%s', id: '%d', filename: '%s'\n", entry.first.c_str(),
                    info.GetParentName().c_str(), static_cast<int>(info.GetId()), info.GetFilename().c_str());
    }
    Tprintf("\nTEMPLATES> ---- END OF TEMPLATE DUMP ---- \n\n");
}

// Takes the callback over: RemoveCallback or Clear deletes it.
void TemplateFactory::AddCallback(ICallback* callback)
{
    m_Callbacks.insert(callback);
}

// After true the caller's pointer is dead; a callback that was not registered is left alone.
bool TemplateFactory::RemoveCallback(ICallback* callback)
{
    if (m_Callbacks.erase(callback) == 0)
        return false;
    delete callback;
    return true;
}

TemplateInfo* TemplateFactory::Find(const System::TString& name) const
{
    System::TString key = name;
    const System::FileAccessor* files = System::FileAccessor::Inst();
    // The keys are in lower case, so the name is lowered to match unless the accessor tells file
    // names apart by case.
    if (!files || !files->IsCaseSensitive())
        key.LowerCase();
    auto found = m_Templates.find(key);
    return found == m_Templates.end() ? nullptr : found->second;
}

// With no parent found the template stays in the map unlinked, and Build reports an error when it
// is asked for.
void TemplateFactory::Link(TemplateInfo& info) const
{
    if (TemplateInfo* parent = Find(info.GetParentName()))
        info.SetTemplateParent(parent);
    else if (const System::ClassId classId = ClassFactory::Inst().GetClassId(info.GetParentName()))
        info.SetClassParent(ClassFactory::Inst().GetDescriptor(classId));
    else
        Tprintf("WARNING> Template cannot be instanced as parent cannot be found: '%s'...\n",
                info.GetParentName().c_str());
}

// Needs the parent template's instance to exist, which the order in FinalizeTemplate provides. The
// info owns the new object only once SetInst is reached.
bool TemplateFactory::Build(TemplateInfo& info) const
{
    IPropContainer* start = nullptr;
    if (const ClassDescriptor* parentClass = info.GetClassParent())
        start = parentClass->GetFactory() ? parentClass->GetFactory()() : nullptr;
    else if (const TemplateInfo* parent = info.GetTemplateParent())
        start = CloneObject(*parent->GetInst());
    else
    {
        Tprintf("ERROR> Can't find template or class \"%s\" as parent of template \"%s\"\n",
                info.GetParentName().c_str(), info.GetFilename().c_str());
        return false;
    }
    // A class without a factory function ends here as well.
    if (!start)
        return false;
    TiXmlDocument document;
    TiXmlElement* element =
        ReadTemplateFile(info.GetFilename(), document) ? document.FirstChildElement() : nullptr;
    if (!element)
    {
        // Nothing owns the started object yet, so it has to be destroyed before leaving.
        start->Destruct(true);
        return false;
    }
    // The file is read over the parent's copy, so ordinary properties it does not name keep the
    // parent's values.
    XMLLoader().LoadFromElement(element, start, true);
    info.SetInst(start);
    return true;
}

} // namespace CF
