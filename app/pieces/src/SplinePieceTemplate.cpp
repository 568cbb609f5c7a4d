/*
 * Describes the spline piece template's properties and finds templates by display name. LoadAll
 * files each matching template in a catalogue under a number and registers the names and numbers
 * as an enum. FindByEnumName goes the other way, from name to number to template name to the
 * factory's instance, and falls back to a built-in template, so it does not return null. LoadAll
 * has to run first, since an empty catalogue leads to the built-in template for any name.
 */
#include "Vorn/SplinePieceTemplate.h"

#include "CF/ClassDescriptor.h"
#include "CF/MetaData.h"
#include "CF/TemplateFactory.h"
#include "System/EnumsManager.h"
#include "System/Log.h"
#include "System/TMap.h"
#include "System/TVector.h"
#include "Vorn/FileMapping.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Vorn
{

CF_IMPLEMENT_CLASS(SplinePieceTemplate, "SplinePieceTemplate", 1)

void SplinePieceTemplate::Describe(CF::ClassBuilder<SplinePieceTemplate>& c)
{
    using T = SplinePieceTemplate;
    c.Property<CF::PRT_String>("DisplayName", &T::GetDisplayName, &T::SetDisplayName);
    c.Property<CF::PRT_Float>("Thickness", &T::GetThickness, &T::SetThickness, 2.0f)
        .AddMeta<CF::MetaMinMaxFloat>(1.0f, 10.0f);
    c.Property<CF::PRT_Float>("Depth", &T::GetDepth, &T::SetDepth, 14.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.1f, 50.0f);
    c.Property<CF::PRT_Float>("Friction", &T::GetFriction, &T::SetFriction, 200.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, std::numeric_limits<float>::max());
    c.Property<CF::PRT_Float>("SegmentLength", &T::GetSegmentLength, &T::SetSegmentLength, 3.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.01f, 50.0f);
    // Bound to a separate getter because GetModelNameTemplate takes an argument and chooses
    // between the two patterns.
    c.Property<CF::PRT_String>("ModelNameTemplate", &T::GetModelNameTemplateProperty,
                               &T::SetModelNameTemplate);
    c.Property<CF::PRT_String>("ModelNameTemplateFilled", &T::GetModelNameTemplateFilled,
                               &T::SetModelNameTemplateFilled);
    // The lower limit of 2 matches BuildSplineBorder, which refuses to build a border from fewer
    // models.
    c.Property<CF::PRT_Int>("NumModels", &T::GetNumModels, &T::SetNumModels, 3)
        .AddMeta<CF::MetaMinMaxInt>(2, 10);
    c.Property<CF::PRT_Int>("NumModelsFilled", &T::GetNumModelsFilled, &T::SetNumModelsFilled, 3)
        .AddMeta<CF::MetaMinMaxInt>(2, 10);
    c.Property<CF::PRT_Bool>("MirrorAllowed", &T::GetMirrorAllowed, &T::SetMirrorAllowed, true);
    c.Property<CF::PRT_Bool>("SymmetricalCollision", &T::GetSymmetricalCollision, &T::SetSymmetricalCollision,
                             false);
    c.Property<CF::PRT_Bool>("Kills", &T::GetKills, &T::SetKills, false);
    c.Property<CF::PRT_String>("ClosedSplineFillMaterial", &T::GetClosedSplineFillMaterial,
                               &T::SetClosedSplineFillMaterial);
}

namespace
{

// The catalogue "SplineTemplates": display name to template name and id. A file mapping keeps one entry
// a name; here every template is filed, so that two templates sharing a display name both get theirs.
class SplineTemplateCatalogue
{
public:
    static SplineTemplateCatalogue& Inst()
    {
        static SplineTemplateCatalogue catalogue;
        return catalogue;
    }

    // Numbering restarts at 0, so ids from before a reload may mean other templates afterwards.
    void Clear()
    {
        m_Entries.clear();
        m_NextId = 0;
    }

    void Add(const System::TString& name, const System::TString& templateName)
    {
        // Ids follow the order of the calls, not the order of the names. If Wood is added before
        // Brick, Wood has id 0 and Brick id 1, though Brick is registered first.
        m_Entries.emplace(name, FileMapping::Entry{name, templateName, m_NextId++});
    }

    // In name order, as a file mapping registers its names.
    void RegisterAsEnum()
    {
        // The registry copies the names and values it is given.
        System::TVector<const char*> names;
        System::TVector<int> values;
        for (const auto& entry : m_Entries)
        {
            names.push_back(entry.second.Name.c_str());
            values.push_back(entry.second.Id);
        }
        System::EnumsManager::Inst().RegisterEnumArrays("SplineTemplates", SplinePieceTemplate::EnumId,
                                                        static_cast<int>(names.size()), names.data(),
                                                        values.data());
    }

    // Searches entry by entry, as the map is keyed by name and not by id. The File field holds the
    // template name here. The pointer leads into the catalogue and is dead after the next Clear.
    const System::TString* GetTemplateNameById(int id) const
    {
        for (const auto& entry : m_Entries)
        {
            if (entry.second.Id == id)
                return &entry.second.File;
        }
        return nullptr;
    }

private:
    System::TMultiMap<System::TString, FileMapping::Entry, FileMapping::SignedLess> m_Entries;
    int m_NextId = 0;
};

// The class a template makes: its own class parent, or its nearest template parent's.
const CF::ClassDescriptor* TemplateClass(const CF::TemplateInfo& info)
{
    const CF::TemplateInfo* level = &info;
    // The factory refuses parent loops when it links; the bound guards a chain all the same.
    for (size_t depth = 0; level && depth < 64; ++depth)
    {
        // The nearest level with a class parent decides; a chain without one in its first 64
        // levels gives null, and LoadAll then skips the template.
        if (level->GetClassParent())
            return level->GetClassParent();
        level = level->GetTemplateParent();
    }
    return nullptr;
}

// What FindByEnumName gives when no template is filed: the defaults of the class.
const SplinePieceTemplate* BuiltInTemplate()
{
    // A piece may look for its template before any template class was registered.
    static const SplinePieceTemplate builtIn = (SplinePieceTemplate::RegClass(), SplinePieceTemplate());
    return &builtIn;
}

} // namespace

// Rebuilds the catalogue from scratch, so it can be called again after the factory's templates
// change; pointers and ids taken from the old catalogue must not be kept.
void SplinePieceTemplate::LoadAll()
{
    SplineTemplateCatalogue& catalogue = SplineTemplateCatalogue::Inst();
    catalogue.Clear();
    CF::TemplateFactory& factory = CF::TemplateFactory::Inst();
    for (const auto& entry : factory.GetTemplates())
    {
        const CF::ClassDescriptor* kind = TemplateClass(*entry.second);
        // The exact name is compared, so a template of a derived class is not filed. This test is
        // also what justifies the static_cast below.
        if (!kind || std::strcmp(kind->GetName(), "SplinePieceTemplate") != 0)
            continue;
        // Finalized before its instance is fetched, because the display name read from that
        // instance becomes the key. A template that still has no instance is left out.
        factory.FinalizeTemplate(entry.second);
        const auto* object = static_cast<const SplinePieceTemplate*>(entry.second->GetInst());
        if (!object)
            continue;
        catalogue.Add(object->GetDisplayName(), entry.first);
    }
    catalogue.RegisterAsEnum();
}

const SplinePieceTemplate* SplinePieceTemplate::FindByEnumName(const System::TString& name)
{
    int id = 0;
    if (!System::EnumsManager::Inst().FindValue(EnumId, name, id))
    {
        Tprintf("WARNING> Unable to find a spline template for enum name \"%s\"\n", name.c_str());
        // An unknown name is only warned about and then treated as id 0, the first template
        // LoadAll filed, so a misspelt name can yield a real template instead of the built-in one.
        id = 0;
    }
    const System::TString* templateName = SplineTemplateCatalogue::Inst().GetTemplateNameById(id);
    if (!templateName)
        return BuiltInTemplate();
    // The catalogue stores names, not objects, so the instance is fetched from the factory on each
    // call, and a template that has since gone ends in the built-in one.
    const CF::TemplateInfo* info = CF::TemplateFactory::Inst().GetTemplateData(*templateName);
    const auto* object = info ? static_cast<const SplinePieceTemplate*>(info->GetInst()) : nullptr;
    return object ? object : BuiltInTemplate();
}

// An empty filled pattern falls back to the ordinary one, so a template may define just one set of
// models.
const System::TString& SplinePieceTemplate::GetModelNameTemplate(bool filled) const
{
    return filled && !m_ModelNameTemplateFilled.empty() ? m_ModelNameTemplateFilled : m_ModelNameTemplate;
}

// The count follows filled even where the name pattern falls back: a closed spline then loads
// NumModelsFilled models under the ordinary pattern. MaxModels caps both counts.
int SplinePieceTemplate::GetModelCount(bool filled) const
{
    return std::min(filled ? m_NumModelsFilled : m_NumModels, MaxModels);
}

} // namespace Vorn
