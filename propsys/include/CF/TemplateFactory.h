// Object templates: named, pre-configured prototypes of reflected objects, one ".tpl"
// file each. A template file is an XML document whose first element names a "parent"
// (a template or a class) and whose children are property values in the XML object
// format. The factory loads every template under a folder, links each to its parent,
// builds a template's prototype instance the first time it is needed (its parent's
// first), and makes new objects as clones of it. Template files are read through the
// file accessor, so they come from the package and the mounts.
//
// Templates are named after their file, lower-cased ("templates/pieces/Box.tpl" under
// "templates/" is "box" in the category "pieces"); look-ups lower-case the name unless
// the file accessor is case-sensitive. The factory is a manager owned by the managers
// manager; it owns its templates and callbacks, the caller owns the objects it creates.
#pragma once

#include "CF/TemplateInfo.h"
#include "System/IManager.h"
#include "System/Singleton.h"
#include "System/TMap.h"
#include "System/TString.h"

#include <set>

class TiXmlElement;

namespace CF
{

class IPropContainer;

class TemplateFactory : public System::IManager, public System::Singleton<TemplateFactory>
{
public:
    using Templates = System::TMap<System::TString, TemplateInfo*>;

    // Told after each LoadTemplates. The factory owns its callbacks.
    class ICallback
    {
    public:
        virtual void OnTemplatesChanged(const Templates& templates) = 0;
        virtual ~ICallback() = default;
    };

    static constexpr System::EntityId ManagerId = 0x5FA51A74;

    // Creates the factory on the first call and registers it with the managers manager.
    static TemplateFactory& Inst() { return CreateInstance(); }

    ~TemplateFactory() override;
    void Update(float elapsed) override;
    // Destroys every template and every callback.
    void Clear() override;
    const char* GetName() const override;
    System::EntityId GetId() const override;
    bool NeedsUpdate() const override;

    // Loads every ".tpl" file under the folder, sub-folders included, then links the
    // new templates to their parents; with keepEditorData, reads their editor data too.
    void LoadTemplates(const System::TString& folder, bool keepEditorData, bool verbose);
    // The new template of one file, or null: no "parent", no first element, or a name
    // that a class or a template bears already.
    TemplateInfo* LoadTemplate(const System::TString& path, const System::TString& folder,
                               bool keepEditorData);
    // The category and the name (as the file spells it) of a template file.
    static void ExtractInfos(const System::TString& path, const System::TString& folder,
                             System::TString* category, System::TString* name);

    // A clone of the template's instance, built first when missing; null for an
    // unknown template or one that cannot be built.
    IPropContainer* Create(const System::TString& name);
    // The template, its instance built on the way; null when unknown.
    const TemplateInfo* GetTemplateData(const System::TString& name);
    bool TemplateExists(const System::TString& name);
    // Builds the template's instance when it is not built.
    void FinalizeTemplate(TemplateInfo* info);

    // Destroys every instance; the templates stay, and are built again when next used.
    void ClearTemplatesInstances();
    void ClearTemplates();
    void DumpTemplates() const;
    const Templates& GetTemplates() const { return m_Templates; }

    void AddCallback(ICallback* callback);
    // Destroys and removes the callback; false when it is not installed.
    bool RemoveCallback(ICallback* callback);

private:
    friend class System::Singleton<TemplateFactory>;
    TemplateFactory() = default;

    TemplateInfo* Find(const System::TString& name) const;
    void Link(TemplateInfo& info) const;
    // Builds the instance of `info` alone, from its parent's built instance or class.
    bool Build(TemplateInfo& info) const;

    Templates m_Templates;
    std::set<ICallback*> m_Callbacks;
};

} // namespace CF
