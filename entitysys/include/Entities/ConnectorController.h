// Ties a property of its entity to a property of another entity: every step the source's "FromProperty"
// is read as text and written into the controlled entity's "ToProperty", so any two properties whose text
// forms agree can be connected.
//
// Rule of use: a "ToProperty" that would re-key the entity ("Id"), break its flags ("Flags") or replace
// its controllers ("Controllers", "Controllers[n]") is refused, whatever its case, with one WARNING per
// controller; a path inside a controller ("Controllers[0].Active") is allowed.
#pragma once

#include "Entities/IController.h"
#include "System/EntityId.h"
#include "System/TString.h"

namespace Entities
{

class ConnectorController : public IController
{
    CF_DECLARE_CLASS(ConnectorController, IController, 0x89345599)
public:
    const System::EntityId& GetFromEntity() const { return m_FromEntity; }
    void SetFromEntity(const System::EntityId& id) { m_FromEntity = id; }
    const System::TString& GetFromProperty() const { return m_FromProperty; }
    void SetFromProperty(const System::TString& path) { m_FromProperty = path; }
    const System::TString& GetToProperty() const { return m_ToProperty; }
    void SetToProperty(const System::TString& path) { m_ToProperty = path; }

    // True for the target paths the controller refuses to write.
    static bool IsProtectedTarget(const System::TString& path);

    void Control(float dt) override;

private:
    System::EntityId m_FromEntity = 0;
    System::TString m_FromProperty;
    System::TString m_ToProperty;
    bool m_Warned = false;
};

} // namespace Entities
