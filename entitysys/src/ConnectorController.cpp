/*
 * Copies the text of one property of a source entity into a property of the controlled entity each
 * time Control runs. The source is kept as an id and looked up anew on each run, so a source that
 * is absent only skips the copy. Targets that IsProtectedTarget recognises are refused before
 * anything is read.
 */
#include "Entities/ConnectorController.h"

#include "Entities/EntitiesManager.h"
#include "Entities/SceneEntity.h"
#include "System/Log.h"

#include <cctype>
#include <string>

namespace Entities
{

CF_IMPLEMENT_CLASS(ConnectorController, "ConnectorController", 1)

void ConnectorController::Describe(CF::ClassBuilder<ConnectorController>& c)
{
    using C = ConnectorController;
    c.Property<CF::PRT_EntityId>("FromEntity", &C::GetFromEntity, &C::SetFromEntity, 0u);
    c.Property<CF::PRT_String>("FromProperty", &C::GetFromProperty, &C::SetFromProperty, System::TString());
    c.Property<CF::PRT_String>("ToProperty", &C::GetToProperty, &C::SetToProperty, System::TString());
}

// Compares without regard to case: "Controllers[12]" is protected, while "controllers[]" is too
// short to hold an index and "controllers[0].x" does not end in a bracket.
bool ConnectorController::IsProtectedTarget(const System::TString& path)
{
    std::string lower(path.c_str());
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "id" || lower == "flags" || lower == "controllers")
        return true;
    // A whole element of the list, not a path into it.
    const std::string list = "controllers[";
    if (lower.compare(0, list.size(), list) != 0 || lower.size() < list.size() + 2 || lower.back() != ']')
        return false;
    for (std::size_t i = list.size(); i + 1 < lower.size(); ++i)
    {
        // Rejects longer paths that also end in a bracket: "controllers[0].x[1]" fails at the
        // first inner bracket.
        if (!std::isdigit(static_cast<unsigned char>(lower[i])))
            return false;
    }
    return true;
}

void ConnectorController::Control(float)
{
    SceneEntity* target = GetControlled();
    if (!target)
        return;
    SceneEntity* source = EntitiesManager::Inst().QueryEntity(m_FromEntity);
    if (!source)
        return;
    if (IsProtectedTarget(m_ToProperty))
    {
        if (!m_Warned)
            Tprintf("WARNING> ConnectorController of entity %u: the property \"%s\" cannot be connected\n",
                    static_cast<unsigned>(target->GetId()), m_ToProperty.c_str());
        // Keeps a refused connection from printing its warning again on every step.
        m_Warned = true;
        return;
    }
    System::TString value;
    source->GetProperty(m_FromProperty, &value);
    target->SetProperty(m_ToProperty, value);
}

} // namespace Entities
