/*
 * Receives teleported creatures and releases them at a tag on its model. OnTeleport does the main
 * work: it looks up the creature named in the message, shows and detaches it, moves it to the exit
 * and gives it the exit velocity. OnInitialized has to run first, because it caches whether the
 * exit tag exists and builds the leaves and colour materials used afterwards. Between teleports
 * the exit plays its idle animation.
 */
#include "Vorn/TeleporterOut.h"

#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Math/Vec3.h"
#include "Msg/Message.h"
#include "System/FourCC.h"
#include "System/Log.h"
#include "Vorn/Enumerations.h"
#include "Vorn/OwnedLeaf.h"
#include "Vorn/PieceMessaging.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/VornObject.h"

namespace Vorn
{

namespace
{

const System::FourCC TeleportExitTag("TELE");
const System::FourCC ExitBodyTag("COLO");
const System::FourCC ExitSecondTag("COL2");
// Shared by the event set up in OnInitialized and the test in OnSpecial, so the two can't drift
// apart.
const char* const ExitStartIdleLabel = "StartidleTeleporter";

} // namespace

CF_IMPLEMENT_CLASS(TeleporterOut, "TeleporterOut", 1)

void TeleporterOut::Describe(CF::ClassBuilder<TeleporterOut>& c)
{
    using T = TeleporterOut;
    c.Property<CF::PRT_String>("TeleportAnim", &T::GetTeleportAnim, &T::SetTeleportAnim,
                               System::TString("out"));
    c.Property<CF::PRT_String>("UserAnim", &T::GetUserAnim, &T::SetUserAnim, System::TString("teleport"));
    c.Property<CF::PRT_String>("Idle", &T::GetIdle, &T::SetIdle);
    c.Property<CF::PRT_Vec2>("ExitVelocity", &T::GetExitVelocity, &T::SetExitVelocity, Math::Vec2(0.0f, 0.0f))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2::Min, Math::Vec2::Max);
    c.Property<CF::PRT_String>("TeleportColor", &T::GetTeleportColor, &T::SetTeleportColor,
                               System::TString("Red"))
        .AddMeta<CF::MetaEditable>(System::TString("editable"), System::TString("#props:TELEPORTCOLORNAME"))
        .AddMeta<CF::MetaEnumId>(TeleportColorsEnumId)
        .AddMeta<CF::MetaEditable>(System::TString("simpleproperty"), System::TString("false"));
    c.Property<CF::PRT_String>("Image_Color", &T::GetImageColor, &T::SetImageColor);
    c.Property<CF::PRT_String>("HoverImage_Color", &T::GetHoverImageColor, &T::SetHoverImageColor);
    c.Property<CF::PRT_String>("PushedImage_Color", &T::GetPushedImageColor, &T::SetPushedImageColor);
    c.Property<CF::PRT_String>("DisabledImage_Color", &T::GetDisabledImageColor, &T::SetDisabledImageColor);
    c.Response(TeleportMessage, &T::OnTeleport, "OnTeleport");
    c.Response(SpecialMessage, &T::OnSpecial, "OnSpecial");
}

void TeleporterOut::SetTeleportColor(const System::TString& color)
{
    if (&color != &m_TeleportColor)
        m_TeleportColor = color;
    ApplyColor();
}

// Needs only a model. Unlike the swallower there is no teleport flag to test, since an exit always
// shows its colour.
void TeleporterOut::ApplyColor()
{
    New3D::MeshInstance* model = GetModel().Get();
    if (!model)
        return;
    m_ColorIndex = GetTeleportColorIndex(m_TeleportColor);
    ApplyColorMaterials(m_ColorIndex, &m_Materials, &m_SecondMaterials, nullptr, ExitBodyTag, ExitSecondTag,
                        GetNullTag(), GetNullTag(), model);
}

void TeleporterOut::OnInitialized()
{
    Animated::OnInitialized();
    if (New3D::MeshInstance* model = GetModel().Get())
    {
        const Math::Vec4 own = TeleportColorTable[0];
        CreateColorMaterials(TeleportColorTable, TeleportColorCount, model, ExitBodyTag, m_Materials, own);
        CreateColorMaterials(TeleportColorTable, TeleportColorCount, model, ExitSecondTag, m_SecondMaterials,
                             own);
        // Runs after both material sets are made, as it passes them on to the model.
        ApplyColor();
        // GetExitMatrix relies on this flag. Without a model or tag, creatures come out at the
        // exit's own transform.
        m_HasExitTag = model->TagExists(TeleportExitTag);
        if (!m_HasExitTag)
            Tprintf("WARNING> The teleporter exit %u has no tag 'TELE': creatures come out at its origin\n",
                    static_cast<unsigned>(GetId()));
    }
    Anim::AnimGroup* group = GetAnimGroupPtr();
    m_TeleportLeaf = new Anim::AnimLeafKeyFramedAnimation(group, m_TeleportAnim, false);
    m_IdleLeaf = new Anim::AnimLeafKeyFramedAnimation(group, m_Idle, false);
    Msg::Message startIdle(SpecialMessage);
    startIdle.SetScriptLabel(ExitStartIdleLabel);
    // Sends the start-idle label back to this object when the teleport leaf reaches its "end"
    // marker.
    m_TeleportLeaf->AddEvent(GetId(), startIdle, 0.0f, "end");
}

// Leaves and materials go before the base class is torn down, in the same order as in the
// swallower.
void TeleporterOut::OnDestructed()
{
    DeleteLeafUnlessHeld(m_TeleportLeaf);
    DeleteLeafUnlessHeld(m_IdleLeaf);
    ReleaseColorMaterials(m_Materials);
    ReleaseColorMaterials(m_SecondMaterials);
    Animated::OnDestructed();
}

void TeleporterOut::OnGameStart(IPhysicsWorld* world)
{
    Animated::OnGameStart(world);
    for (VornObject* object : GetObjects())
        if (object)
            object->SetResponseCallback(&PieceCollisionFilter, object);
    PlayAnimation(m_IdleLeaf, 1.0f, 1.0f);
}

// Bodies that can pass through an open door pass through the exit too; others collide with it. The
// argument must not be null.
bool TeleporterOut::AcceptsContactWith(RigidBody* other)
{
    return !other->GetCanPassThroughOpenDoor();
}

void TeleporterOut::OnSpecial(System::EntityId /*sender*/, const Msg::Message& message)
{
    if (message.GetScriptLabel() == ExitStartIdleLabel)
        PlayAnimation(m_IdleLeaf, 1.0f, 1.0f);
}

// The result includes the exit's combined transform, so it is a world position. That differs from
// the swallower's mouth matrix, which is relative to its owner. The plain transform is set first
// and stays if there is no tag to evaluate.
Math::Mat4 TeleporterOut::GetExitMatrix() const
{
    Math::Mat4 exit = GetConcatTransform();
    const New3D::MeshInstance* model = GetModel().Get();
    if (model && m_HasExitTag)
        model->EvaluateTagBeforePrepare(TeleportExitTag, nullptr, GetConcatTransform(), &exit);
    return exit;
}

// The message's integer is the id of the creature. If it names nothing, or something that isn't
// Animated, the message is ignored and neither sound nor animation plays.
void TeleporterOut::OnTeleport(System::EntityId /*sender*/, const Msg::Message& message)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    entities.Flush();
    auto* creature =
        dynamic_cast<Animated*>(entities.QueryEntity(static_cast<System::EntityId>(message.GetIntData())));
    if (!creature)
        return;
    const Math::Mat4 exit = GetExitMatrix();
    // Swallower hides its target at the "swallowed" marker and keeps it attached. Both must be
    // undone here, and the parent goes before the move so that the new position isn't taken
    // relative to it.
    creature->SetVisible(true);
    creature->AttachToParent(0, false);
    entities.Flush();
    // Not every creature has this move state, so it is asked for first.
    if (creature->HasMoveState("falling"))
        creature->ChangeMoveState("falling", true);
    // The model offset is added to the exit point, and z is dropped because the physics position
    // is two-dimensional.
    const Math::Vec3 target = exit.GetPosition() + creature->GetModelOffset();
    const Math::Vec2 position(target.x, target.y);
    creature->Teleport(&position, nullptr);
    // Spin from before the teleport is cleared, and the linear velocity is replaced below rather
    // than added to.
    creature->SetAngularVelocity(0.0f);
    // The exit velocity is given in the exit's own axes and turned with it. For an exit rotated
    // half a turn about z, (0, 5) becomes (0, -5).
    const Math::Vec3 velocity =
        GetConcatTransform().RotateVector(Math::Vec3(m_ExitVelocity.x, m_ExitVelocity.y, 0.0f));
    creature->SetLinearVelocity(Math::Vec2(velocity.x, velocity.y), PR_None);
    creature->PlayAnimThenState(m_UserAnim, false, false, System::TString(), true);
    // A scripted action already running on the exit is not interrupted. The creature has been
    // released by then, so only the exit's animation is left out.
    if (!GetScriptedAction())
        PlayAnimThenState(m_TeleportAnim, false, false, System::TString(), true);
    PlaySound(System::TString("teleports"), SG_Last);
}

} // namespace Vorn
