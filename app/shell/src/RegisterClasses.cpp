/*
 * Makes the program's classes known to the engine through a fixed sequence of calls: enumerations
 * first, then the entity and UI statics, the font, the cameras, the game states and last the
 * game's own classes. Nothing is returned or kept here; the whole effect lies in what the called
 * functions record. WinMain runs this before it creates the memory manager and the file accessor,
 * so no registration step can count on either being there. Once it has run, the user settings can
 * be read from XML as objects of a registered class.
 */
#include "Vorn/RegisterClasses.h"

#include "Cam/CameraController.h"
#include "Cam/CameraManager.h"
#include "Cam/EditorCameraController.h"
#include "Cam/FixedCameraMode.h"
#include "Cam/ICameraMode.h"
#include "Cam/RotCameraMode.h"
#include "Entities/EffectActor.h"
#include "Entities/LoadStatics.h"
#include "Font/Font3D.h"
#include "GameState/ISMState.h"
#include "GameState/SM.h"
#include "GameState/ScriptedState.h"
#include "UI/LoadStatics.h"
#include "Vorn/AIController.h"
#include "Vorn/AIWait.h"
#include "Vorn/Animated.h"
#include "Vorn/AutomaticCameraMode.h"
#include "Vorn/BadGuyAI.h"
#include "Vorn/Bouncer.h"
#include "Vorn/Canon.h"
#include "Vorn/Character.h"
#include "Vorn/Colored.h"
#include "Vorn/CreatureAI.h"
#include "Vorn/Door.h"
#include "Vorn/DoubleSpring.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/Enumerations.h"
#include "Vorn/Explosive.h"
#include "Vorn/ForceField.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/GameController.h"
#include "Vorn/GamePage.h"
#include "Vorn/GlobalInfo.h"
#include "Vorn/Killer.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/Light.h"
#include "Vorn/LightController.h"
#include "Vorn/LineKiller.h"
#include "Vorn/Magnet.h"
#include "Vorn/MiniLevelCheckPoint.h"
#include "Vorn/MiniLevelTrigger.h"
#include "Vorn/MiniLevelTriggerOut.h"
#include "Vorn/MiniLevelZone.h"
#include "Vorn/MoveAttached.h"
#include "Vorn/MoveAttachedTrolley.h"
#include "Vorn/MoveEmpty.h"
#include "Vorn/MoveFalling.h"
#include "Vorn/MoveFlying.h"
#include "Vorn/MoveIdle.h"
#include "Vorn/MoveNormal.h"
#include "Vorn/Pickable.h"
#include "Vorn/Piece.h"
#include "Vorn/Planet.h"
#include "Vorn/RigidBody.h"
#include "Vorn/Rocker.h"
#include "Vorn/Rope.h"
#include "Vorn/SAAInverter.h"
#include "Vorn/SAAToggle.h"
#include "Vorn/SAActivator.h"
#include "Vorn/SACounter.h"
#include "Vorn/SAPlayAnim.h"
#include "Vorn/SAPlayerControl.h"
#include "Vorn/SARandomAction.h"
#include "Vorn/SARelay.h"
#include "Vorn/SAShowTuto.h"
#include "Vorn/SAStop.h"
#include "Vorn/SATalk.h"
#include "Vorn/SATalkGlobal.h"
#include "Vorn/SATimer.h"
#include "Vorn/SAVornCounter.h"
#include "Vorn/SAWalk.h"
#include "Vorn/SEDeath.h"
#include "Vorn/SELevel.h"
#include "Vorn/SELineTrigger.h"
#include "Vorn/ScriptAction.h"
#include "Vorn/ScriptEvent.h"
#include "Vorn/ScriptPiece.h"
#include "Vorn/ScriptRelGroup.h"
#include "Vorn/ScriptedCameras.h"
#include "Vorn/Spawner.h"
#include "Vorn/SplineDecoration.h"
#include "Vorn/SplinePiece.h"
#include "Vorn/SplinePieceTemplate.h"
#include "Vorn/StartLevelPOI.h"
#include "Vorn/StaticAnimated.h"
#include "Vorn/StaticBody.h"
#include "Vorn/Swallower.h"
#include "Vorn/TargetHelper.h"
#include "Vorn/TeleporterOut.h"
#include "Vorn/TimedTrigger.h"
#include "Vorn/Trigger.h"
#include "Vorn/Vehicle.h"
#include "Vorn/VelocityActions.h"

namespace Vorn
{

// A class takes part through two entries: its header among the includes and its call in this body.
// The call is the one that counts at run time, as an include alone registers nothing.
void RegisterClasses()
{
    // Enumerations stay ahead of every class, so that a class whose registration looks one up
    // finds it already present.
    RegisterEnumerations();

    // The entity and UI layers are entered through functions of their own instead of class by
    // class, so what they cover has to be looked up there and not in this list.
    Entities::LoadStatics();
    Entities::LoadStatics_Effects();
    UI::LoadStatics();
    Font::Font3D::RegClass();

    // ICameraMode goes in ahead of FixedCameraMode and RotCameraMode. The camera modes of the Vorn
    // namespace follow much further down, when everything from Cam listed here is already in
    // place.
    Cam::CameraManager::RegClass();
    Cam::CameraController::RegClass();
    Cam::EditorCameraController::RegClass();
    Cam::ICameraMode::RegClass();
    Cam::FixedCameraMode::RegClass();
    Cam::RotCameraMode::RegClass();

    // As with the cameras, the interface comes first: ISMState is entered before ScriptedState and
    // SM.
    GameState::ISMState::RegClass();
    GameState::ScriptedState::RegClass();
    GameState::SM::RegClass();

    // The program's classes, each at its place in the program's order of registration calls.
    GameController::RegClass();
    LightController::RegClass();
    // ReadUserSettings registers this class once more before it loads the user's file. The repeat
    // has no effect, and it lets that function work even where RegisterClasses has not run.
    GlobalInfo::RegClass();
    Piece::RegClass();
    RigidBody::RegClass();
    DynamicBody::RegClass();
    Animated::RegClass();
    Colored::RegClass();
    Spawner::RegClass();
    Swallower::RegClass();
    TeleporterOut::RegClass();
    Trigger::RegClass();
    TimedTrigger::RegClass();
    // ScrollCameraMode has no header of its own name among the includes; its declaration arrives
    // through one of the others.
    ScrollCameraMode::RegClass();
    GameCameraMode::RegClass();
    SplinePieceTemplate::RegClass();
    Rope::RegClass();
    Bouncer::RegClass();
    LevelProperties::RegClass();
    Character::RegClass();
    StaticBody::RegClass();
    MiniLevelZone::RegClass();
    SplinePiece::RegClass();
    DoubleSpring::RegClass();
    Canon::RegClass();
    Door::RegClass();
    ForceField::RegClass();
    AutomaticCameraMode::RegClass();
    Light::RegClass();
    LevelEditor::RegClass();
    GamePage::RegClass();
    AIController::RegClass();
    SplineDecoration::RegClass();
    Planet::RegClass();
    MoveAttached::RegClass();
    MoveAttachedTrolley::RegClass();
    MoveEmpty::RegClass();
    MoveFalling::RegClass();
    MoveFlying::RegClass();
    MoveIdle::RegClass();
    MoveNormal::RegClass();
    Killer::RegClass();
    StaticAnimated::RegClass();
    Pickable::RegClass();
    Explosive::RegClass();
    LineKiller::RegClass();
    MiniLevelTrigger::RegClass();
    MiniLevelTriggerOut::RegClass();
    MiniLevelCheckPoint::RegClass();
    Vehicle::RegClass();
    Rocker::RegClass();
    CreatureAI::RegClass();
    BadGuyAI::RegClass();
    AIWait::RegClass();
    Magnet::RegClass();
    // The same holds here and for SADisableCamera, SASetVelocity, SAEnableSpecialCamera and
    // SATimeScale below: they are declared in headers with other names, so a search for a header
    // named after the class finds nothing.
    SACLookat::RegClass();
    SACounter::RegClass();
    SADisableCamera::RegClass();
    SAVornCounter::RegClass();
    SAPlayAnim::RegClass();
    SAStop::RegClass();
    SATalk::RegClass();
    SATalkGlobal::RegClass();
    SAWalk::RegClass();
    SAPlayerControl::RegClass();
    SARelay::RegClass();
    SARandomAction::RegClass();
    SASetVelocity::RegClass();
    SAShowTuto::RegClass();
    SAEnableSpecialCamera::RegClass();
    SATimer::RegClass();
    SATimeScale::RegClass();
    SAAInverter::RegClass();
    SAAToggle::RegClass();
    SEDeath::RegClass();
    SELevel::RegClass();
    // The list is a sequence and not a sorted table: ScriptAction stands after SACounter and
    // SATimer, and SAActivator after ScriptRelGroup. Add a new entry without moving the existing
    // ones, and do not infer from a name what has been registered before it.
    ScriptAction::RegClass();
    ScriptPiece::RegClass();
    ScriptEvent::RegClass();
    SELineTrigger::RegClass();
    ScriptRelGroup::RegClass();
    SAActivator::RegClass();
    StartLevelPOI::RegClass();
    TargetHelper::RegClass();
}

} // namespace Vorn
