// The controller that lets a piece act on its own: a machine of AI states, listed by the level designer
// in "States" as pairs of state name and class name, built when the controller is initialised and
// updated once per thinking period ("ThinkFrequency" milliseconds) with all the time gathered since the
// last think. Messages that reach the controller go on to the machine and its current state unless one
// of the controller's own handlers vetoes them.
//
// Ownership: the controller owns its machine, which owns the states; the controlled piece is not owned.
#pragma once

#include "CF/ArrayProperty.h"
#include "Entities/IController.h"
#include "System/TString.h"

namespace Entities
{
class FSM;
}

namespace Vorn
{

class RigidBody;

class AIController : public Entities::IController
{
    CF_DECLARE_CLASS(AIController, Entities::IController, 0x79BAB3AF)
public:
    ~AIController() override;

    // Builds the machine afresh from "States"; the first listed state becomes current. The next Control
    // with a physics body thinks at once.
    void OnInitialized() override;
    void OnAttached(Entities::SceneEntity* entity) override;
    void OnDetached(Entities::SceneEntity* entity) override;
    // Milliseconds. Without a physics body (or a piece that is no rigid body) nothing thinks and the
    // gathered time stands still.
    void Control(float dtMs) override;
    void ProcessMessage(System::EntityId sender, const Msg::Message& message) override;
    // Switches to the named state, remembering the state left; the current name or an unknown one
    // changes nothing.
    void ChangeState(const System::TString& name);

    const CF::ArrayOfStrings& GetStates() const { return m_States; }
    void SetStates(const CF::ArrayOfStrings& states) { m_States = states; }
    const float& GetThinkFrequency() const { return m_ThinkFrequency; }
    void SetThinkFrequency(const float& milliseconds) { m_ThinkFrequency = milliseconds; }

    // Milliseconds gathered since the last think.
    float GetAccumulatedTime() const { return m_AccumulatedTime; }
    // Null before OnInitialized.
    Entities::FSM* GetMachine() const { return m_Machine; }
    // The controlled piece when it is a rigid body, else null.
    RigidBody* GetPiece() const { return m_Piece; }

private:
    void DestroyMachine();

    CF::ArrayOfStrings m_States;
    float m_ThinkFrequency = 50.0f;
    float m_AccumulatedTime = 0.0f;
    Entities::FSM* m_Machine = nullptr;
    RigidBody* m_Piece = nullptr;
};

} // namespace Vorn
