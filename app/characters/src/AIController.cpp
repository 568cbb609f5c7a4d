/*
 * Runs a state machine for the piece the controller is attached to. OnInitialized builds the
 * machine from the States list of name and class pairs, Control gathers frame times and updates
 * the machine once they reach ThinkFrequency, and ProcessMessage passes on what the controller's
 * own handlers did not veto. The controller owns the machine and destroys it both when it is
 * initialised again and in its destructor.
 */
#include "Vorn/AIController.h"

#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "Entities/FSM.h"
#include "Msg/Message.h"
#include "System/Log.h"
#include "Vorn/AIState.h"
#include "Vorn/RigidBody.h"

#include <cfloat>

namespace Vorn
{

CF_IMPLEMENT_CLASS(AIController, "AIController", 1)

void AIController::Describe(CF::ClassBuilder<AIController>& c)
{
    using A = AIController;
    // A known array class stays as its library registered it.
    CF::ArrayOfStrings::RegClass();
    c.Property<CF::PRT_PropContainer>("States", &A::GetStates, &A::SetStates);
    c.Property<CF::PRT_Float>("ThinkFrequency", &A::GetThinkFrequency, &A::SetThinkFrequency, 50.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, FLT_MAX);
}

AIController::~AIController()
{
    DestroyMachine();
}

void AIController::DestroyMachine()
{
    if (m_Machine)
        m_Machine->Destruct(true);
    m_Machine = nullptr;
}

void AIController::OnInitialized()
{
    Base::OnInitialized();
    // Initialised again on a new attach: the machine starts over.
    DestroyMachine();
    CF::ClassFactory& classes = CF::ClassFactory::Inst();
    m_Machine = static_cast<Entities::FSM*>(classes.Create(Entities::FSM::StaticClassId));
    if (m_Machine)
    {
        m_Machine->SetOwner(this);
        const auto& states = m_States.GetElements();
        // An unpaired last name has no class and is left out.
        for (std::size_t i = 0; i + 1 < states.size(); i += 2)
        {
            const System::TString& name = states[i];
            const System::TString& className = states[i + 1];
            // The class is checked against AIState before anything is made, which is what makes
            // the static_cast below valid. An unknown class name gives id 0 and is reported like a
            // class of the wrong kind.
            const System::ClassId id = classes.GetClassId(className);
            CF::IPropContainer* made =
                id != 0 && classes.InheritsFrom(id, AIState::StaticClassId) ? classes.Create(id) : nullptr;
            if (!made)
            {
                Tprintf("ERROR> can't find class or template \"%s\" to instantiate a AIState \"%s\"\n",
                        className.c_str(), name.c_str());
                continue;
            }
            auto* state = static_cast<AIState*>(made);
            // The machine keeps the first state of a name.
            if (!m_Machine->AddState(name, state))
                state->Destruct(true);
        }
    }
    // Starts full so that the states think on the first Control with a body: at 50, a first step
    // of 16 gives 66, which passes the threshold.
    m_AccumulatedTime = m_ThinkFrequency;
}

void AIController::OnAttached(Entities::SceneEntity* entity)
{
    Base::OnAttached(entity);
    m_Piece = dynamic_cast<RigidBody*>(entity);
}

void AIController::OnDetached(Entities::SceneEntity* entity)
{
    Base::OnDetached(entity);
    m_Piece = nullptr;
}

void AIController::Control(float dtMs)
{
    // Without a body there is nothing to steer: the states rest and the base gets every step
    // directly.
    if (!m_Piece || !m_Piece->GetMainObject())
    {
        Base::Control(dtMs);
        return;
    }
    m_AccumulatedTime += dtMs;
    // The base is held back along with the states. At 50 with steps of 16, the sums 16, 32 and 48
    // return here and 64 goes through.
    if (m_AccumulatedTime < m_ThinkFrequency)
        return;
    if (m_Machine)
        m_Machine->Update(m_AccumulatedTime);
    Base::Control(m_AccumulatedTime);
    // Cleared rather than reduced by the interval, since the whole sum, excess included, has just
    // been handed on.
    m_AccumulatedTime = 0.0f;
}

void AIController::ProcessMessage(System::EntityId sender, const Msg::Message& message)
{
    CF::GenericProcessMessage(sender, message, GetClassId(), this);
    if (!message.IsVeto() && m_Machine)
        m_Machine->ProcessMessage(sender, message);
}

void AIController::ChangeState(const System::TString& name)
{
    if (m_Machine)
        m_Machine->ChangeCurrentState(name, true);
}

} // namespace Vorn
