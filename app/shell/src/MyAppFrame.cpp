// The fixed-step frame loop.
#include "CF/ClassFactory.h"
#include "Cam/CameraManager.h"
#include "Entities/EntitiesManager.h"
#include "Entities/MessagesManager.h"
#include "GameState/ISMState.h"
#include "GameState/SM.h"
#include "Input/InputManager.h"
#include "New3D/DX8RenderManager.h"
#include "System/Chronometer.h"
#include "System/Deterministic.h"
#include "System/Log.h"
#include "System/ManagersManager.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/GameManager.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/LightsManager.h"
#include "Vorn/MyApp.h"
#include "Vorn/SoundPlayer.h"

namespace
{

// The warning comes above this many steps in one frame; they all run.
constexpr unsigned StepWarningLimit = 8;
// A frame takes at most this many reference steps of time.
constexpr float AccumulatorCapSteps = 100.0f;
// The level editor, from which the play page derives.
constexpr System::ClassId LevelEditorClassId = 0x00091968;

constexpr unsigned char KeyLeftShift = 0x2A;
constexpr unsigned char KeyNumPadPlus = 0x4E;
constexpr unsigned char KeyLeftControl = 0x1D;

bool ShortcutHeld(const unsigned char* keys)
{
    return keys[KeyLeftShift] && keys[KeyNumPadPlus] && keys[KeyLeftControl];
}

} // namespace

bool MyApp::UpdateFrame(float elapsedMs)
{
    StepFrame(elapsedMs * Entities::EntitiesManager::Inst().GetTimeScale());
    return !Vorn::GameManager::Inst().IsCloseRequested();
}

bool MyApp::StepFrame(float ms)
{
    m_FrameStart = TChronometer();
    float total = m_Accumulator + ms;
    // 100 ms at normal speed: a stalled frame makes game time run slower rather than snowball.
    const float cap = AccumulatorCapSteps * m_Step / m_ReferenceStep;
    if (total > cap)
        total = cap;

    unsigned steps = 0;
    if (m_FixedStepMode)
    {
        if (total > 0.0f)
            steps = std::max(1u, static_cast<unsigned>(total / m_Step));
        m_Accumulator = total - static_cast<float>(steps) * m_Step;
    }
    else
    {
        steps = 1;
    }
    steps = static_cast<unsigned>(static_cast<float>(steps) * m_StepMultiplier);
    if (steps > StepWarningLimit)
        Tprintf("WARNING > number of update step is over the limit");

    for (unsigned i = 0; i < steps; ++i)
        RunStep(i, steps, total);

    if (steps == 0)
    {
        if (New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst())
            renderer->WaitRetrace();
    }
    return true;
}

void MyApp::RunStep(unsigned index, unsigned steps, float total)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    m_FirstStep = index == 0;
    entities.UpdatePause();
    entities.SetGameUpdating(true);
    // Stated on purpose: the fader takes the frame's whole accumulated time in every step.
    UpdateFade(total);
    if (!entities.GetMasterPause())
        System::Deterministic::Step();
    Entities::MessagesManager::Inst().Execute(m_Step);
    System::ManagersManager::Inst().Update(m_Step);
    entities.SetForcedUpdateRate(m_Step);
    entities.PreExecute(m_Step);
    System::Deterministic::ResetFPU();
    Vorn::GameManager::Inst().Update(m_Step);
    if (m_Globals.StateMachine)
        m_Globals.StateMachine->Update(m_Step, m_FirstStep);
    entities.Execute();
    if (m_Globals.CameraManager)
        m_Globals.CameraManager->Update(m_Step);
    if (m_Globals.LightsManager)
        m_Globals.LightsManager->Update(m_Step);
    if (m_Globals.SoundPlayer)
        m_Globals.SoundPlayer->Update(m_Step);
    entities.FeedTransforms();
    if (GameState::ISMState* editor = FindEditorShortcutTarget())
        static_cast<Vorn::LevelEditor*>(editor)->ToggleDebugPanels();
    System::Deterministic::ResetFPU();
    entities.SetGameUpdating(false);
    // The step has read the input: a press or release held back behind an unread one counts from the next.
    Input::InputManager::Inst().EndStep();
    if (!m_FixedStepMode)
    {
        // Nothing is drawn in this mode, so the queued gizmos are dropped every step.
        Utilities::GizmoDrawer& gizmos = Utilities::GizmoDrawer::Inst();
        gizmos.CreateDisplayTextLists();
        gizmos.Clear();
    }
    if (index + 1 == steps && (m_FixedStepMode || m_DrawRequest))
        DrawFrame(static_cast<float>(steps) * m_Step, false);
    else
        entities.EndFrame();
}

GameState::ISMState* MyApp::FindEditorShortcutTarget()
{
    Input::IKeyboard& keyboard = Input::InputManager::Inst().GetKeyboard();
    if (!keyboard.Read() || !ShortcutHeld(keyboard.GetKeys()) || ShortcutHeld(keyboard.GetPreviousKeys()))
        return nullptr;
    GameState::ISMState* state = m_Globals.StateMachine ? m_Globals.StateMachine->GetCurrentState() : nullptr;
    if (!state || !CF::ClassFactory::Inst().InheritsFrom(state->GetClassId(), LevelEditorClassId))
        return nullptr;
    return state;
}

void MyApp::SetFixedStepMode(bool fixed)
{
    if (MyApp* app = Inst())
    {
        app->m_FixedStepMode = fixed;
        app->m_DrawRequest = true;
    }
}

bool MyApp::GetFixedStepMode()
{
    return Inst() ? Inst()->m_FixedStepMode : true;
}

void MyApp::SetStep(float step)
{
    if (MyApp* app = Inst())
        app->m_Step = step;
}

float MyApp::GetStep()
{
    return Inst() ? Inst()->m_Step : 1000.0f / 60.0f;
}

void MyApp::SetReferenceStep(float step)
{
    if (MyApp* app = Inst())
        app->m_ReferenceStep = step;
}

float MyApp::GetReferenceStep()
{
    return Inst() ? Inst()->m_ReferenceStep : 1000.0f / 60.0f;
}

void MyApp::SetStepMultiplier(float multiplier)
{
    if (MyApp* app = Inst())
        app->m_StepMultiplier = multiplier;
}

float MyApp::GetStepMultiplier()
{
    return Inst() ? Inst()->m_StepMultiplier : 1.0f;
}
