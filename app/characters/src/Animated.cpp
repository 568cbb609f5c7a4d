/*
 * Sets up an animated piece and drives it frame by frame. OnInitialized makes the move machine and
 * two nested blenders, and BuildMoves fills the machine from the States list; Update then runs the
 * machine and the one scripted action in the slot, both of which wait for OnLevelLoaded. A message
 * goes to the class's own handlers, then to the controllers, then to either the scripted action or
 * the machine, and a veto stops it on the way. Teardown runs from the scripted action through the
 * states to the blenders, because the first two leave nodes in the blender tree.
 */
#include "Vorn/Animated.h"

#include "Anim/AnimBlender.h"
#include "Anim/AnimGroup.h"
#include "Anim/AnimLeafKeyFramedAnimation.h"
#include "Anim/AnimationManager.h"
#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Entities/FSM.h"
#include "Msg/Message.h"
#include "System/Log.h"
#include "Vorn/IScriptedAction.h"
#include "Vorn/MoveState.h"
#include "Vorn/PieceMessaging.h"
#include "Vorn/VelForcer.h"
#include "Vorn/VornObject.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(Animated, "Animated", 1)

void Animated::Describe(CF::ClassBuilder<Animated>& c)
{
    using A = Animated;
    c.Property<CF::PRT_String>("AnimGroup", &A::GetAnimGroup, &A::SetAnimGroup, &A::ClearAnimGroup,
                               System::TString());
    c.Property<CF::PRT_PropContainerPtr>("Moves", &A::GetMovesProperty, &A::SetMovesProperty)
        .AddMeta<CF::MetaInheritsFrom>(Entities::FSM::StaticClassId);
    c.Property<CF::PRT_PropContainer>("States", &A::GetStates, &A::SetStates);
    c.Property<CF::PRT_Float>("AnimSpeedScale", &A::GetAnimSpeedScale, &A::SetAnimSpeedScale, 1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Bool>("UsesObjects", &A::GetUsesObjects, &A::SetUsesObjects, true);
    c.Property<CF::PRT_Bool>("UsesAnimations", &A::GetUsesAnimations, &A::SetUsesAnimations, true);
    c.Property<CF::PRT_Float>("MinFlySpeed", &A::GetMinFlySpeed, &A::SetMinFlySpeed, 10.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000.0f);
    c.Property<CF::PRT_Float>("SequencialBlendDuration", &A::GetSequencialBlendDuration,
                              &A::SetSequencialBlendDuration, 250.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1000.0f);
    c.Property<CF::PRT_Float>("UpPosRatio", &A::GetUpPosRatio, &A::SetUpPosRatio, 0.5f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_Int>("PoiCanonAddPriority", &A::GetPoiCanonAddPriority, &A::SetPoiCanonAddPriority, 0)
        .AddMeta<CF::MetaMinMaxInt>(0, 100);
    c.Property<CF::PRT_Bool>("NeedOnContact", &A::GetNeedOnContact, &A::SetNeedOnContact, true);
    c.Property<CF::PRT_Bool>("CollideWithKiller", &A::GetCollideWithKiller, &A::SetCollideWithKiller, true);
    c.Property<CF::PRT_Int>("PoiTouchPriority", &A::GetPoiTouchPriority, &A::SetPoiTouchPriority, 4)
        .AddMeta<CF::MetaMinMaxInt>(1, 100);
    c.Property<CF::PRT_Vec2>("PoiTouchInitialSize", &A::GetPoiTouchInitialSize, &A::SetPoiTouchInitialSize,
                             Math::Vec2(50.0f, 50.0f))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2::Zero, Math::Vec2::Max);
    c.Property<CF::PRT_Float>("PoiTouchElapseTime", &A::GetPoiTouchElapseTime, &A::SetPoiTouchElapseTime,
                              5000.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 30000.0f);
    // -1, outside the editor's range: the piece takes no volume.
    c.Property<CF::PRT_Float>("StoreVolume", &A::GetStoreVolume, &A::SetStoreVolume, -1.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_String>("Effect", &A::GetEffect, &A::SetEffect);
    c.Property<CF::PRT_String>("DefaultAnimName", &A::GetDefaultAnimName, &A::SetDefaultAnimName);

    RegisterEvents(*m_EventTable);
    RegisterContainerChangedMessage(*m_EventTable);
    c.Response(LockMessage, &A::OnLock, "OnLock");
    c.Response(MoveChangedMessage, &A::OnMoveChanged, "OnMoveChanged");
    c.Response(TouchEvent, &A::OnTouch, "OnTouch");
}

void Animated::RegisterEvents(CF::EventTable& events)
{
    events.emplace(TouchEvent, "Touch");
    events.emplace(DamageEvent, "Damage");
}

Animated::~Animated()
{
    if (m_Holder != 0)
        VelForcer::ReleaseFromHolder(*this);
    // Already null after OnDestructed; this covers a piece destroyed without it.
    SetMovesProperty(nullptr);
}

// ---- properties

const System::TString& Animated::GetAnimGroup() const
{
    static const System::TString none;
    return m_AnimGroup ? m_AnimGroup->GetName() : none;
}

void Animated::SetAnimGroup(const System::TString& name)
{
    m_AnimGroup = Anim::AnimationManager::Inst().QueryGroup(name, false);
}

void Animated::ClearAnimGroup(const System::TString& /*name*/)
{
    m_AnimGroup = nullptr;
}

void Animated::SetMovesProperty(Entities::FSM* const& moves)
{
    // Setting the machine already held has to change nothing: going on would destroy it and then
    // keep the dead pointer.
    if (moves == m_Moves)
        return;
    if (m_Moves)
        m_Moves->Destruct(true);
    m_Moves = moves;
}

// ---- life

void Animated::OnInitialized()
{
    m_Holder = 0;
    // A second initialisation destroys the machine of the first, states included, before a new one
    // is made.
    SetMovesProperty(nullptr);
    m_Moves = static_cast<Entities::FSM*>(CF::ClassFactory::Inst().Create(Entities::FSM::StaticClassId));
    if (m_Moves)
        m_Moves->SetOwner(this);
    // The main blender is the root and falls back to the bind pose. Move states and default
    // animations cross-fade in the sequential blender below it, while hit reactions can be added
    // to the root beside it.
    m_MainBlender =
        new Anim::AnimBlender(Anim::AnimBlender::FillWithBindPose, false, System::TString(), true);
    m_SequentialBlender = new Anim::AnimBlender(Anim::AnimBlender::CrossFade, false, System::TString(), true);
    // No blend-in time and full weight: this child stays for the life of the tree, and the fading
    // happens among its own children.
    m_MainBlender->AddChild(m_SequentialBlender, 0.0f, 1.0f);

    DynamicBody::OnInitialized();
    SetAnimationCallback(&AnimationCallback);
    BuildMoves();
    // Only made here; OnGameStart plays it. Until a blender holds it the piece has to delete it
    // itself, as OnDestructed does.
    if (!m_DefaultAnimName.empty())
        m_DefaultLeaf = new Anim::AnimLeafKeyFramedAnimation(m_AnimGroup, m_DefaultAnimName, false);
}

void Animated::BuildMoves()
{
    if (!m_Moves)
        return;
    const auto& states = m_States.GetElements();
    // An unpaired last name has no class and is left out.
    for (std::size_t i = 0; i + 1 < states.size(); i += 2)
    {
        const System::TString& name = states[i];
        const System::TString& className = states[i + 1];
        CF::ClassFactory& classes = CF::ClassFactory::Inst();
        const System::ClassId id = classes.GetClassId(className);
        // Only classes that inherit from MoveState are made, so the casts to MoveState here and in
        // GetCurrentMoveState hold for every state added by this loop.
        CF::IPropContainer* made =
            id != 0 && classes.InheritsFrom(id, MoveState::StaticClassId) ? classes.Create(id) : nullptr;
        if (!made)
        {
            Tprintf("ERROR> Can't instantiate a MoveState from name \"%s\"\n", className.c_str());
            continue;
        }
        auto* state = static_cast<MoveState*>(made);
        // The machine keeps the first state of a name.
        if (!m_Moves->AddState(name, state))
            state->Destruct(true);
    }
}

void Animated::OnDestructed()
{
    // A leaf still held by a blender is left alone here, because ReleaseTree lets it go with the
    // tree and deleting it now would free it twice.
    if (m_DefaultLeaf && !m_DefaultLeaf->IsUsed())
    {
        delete m_DefaultLeaf;
        m_DefaultLeaf = nullptr;
    }
    // Ended while the states and blenders still exist: SetScriptedAction puts the current state's
    // blender back and may move the action's node to the fading nodes, which ReleaseTree then
    // deals with.
    SetScriptedAction(nullptr, false);
    DynamicBody::OnDestructed();
    // The states go first: each deletes the nodes no blender holds and leaves the held ones to the tree.
    SetMovesProperty(nullptr);
    ReleaseTree();
}

void Animated::ReleaseTree()
{
    // Has to run before the main blender is released. Nodes still held go with the blender, and
    // asking them IsUsed afterwards would touch deleted memory, so what remains in the list is
    // only cleared.
    DeleteUnusedFadingNodes();
    if (m_MainBlender)
    {
        m_MainBlender->Release(true);
        delete m_MainBlender;
    }
    m_MainBlender = nullptr;
    // Released with its parent.
    m_SequentialBlender = nullptr;
    m_CurrentMoveNode = nullptr;
    // A default leaf a blender held went with it, as did the fading nodes still held.
    m_DefaultLeaf = nullptr;
    m_FadingNodes.clear();
}

void Animated::OnGameStart(IPhysicsWorld* world)
{
    DynamicBody::OnGameStart(world);
    // Until OnLevelLoaded sets it, UpdateMoves does no more than delete finished fading nodes, and
    // ProcessAnimation poses the piece without evaluating the tree.
    m_LevelLoaded = false;
    for (VornObject* object : GetObjects())
        object->SetVelocityHistory(m_NeedOnContact);
    // A piece that uses store volume gets the collision filter on each object that has no response
    // callback yet; one set earlier is kept.
    if (UsesStoreVolume())
        for (VornObject* object : GetObjects())
            if (!object->GetResponseCallback())
                object->SetResponseCallback(&PieceCollisionFilter, object);
    if (!m_Effect.empty())
        AddEffect(m_Effect, System::FourCC("MAIN"), Math::Mat4::Identity, true);
    // Remembered for SpawnDuplicate, which places the copy where this piece started and not where
    // it is by then.
    m_StartTransform = GetConcatTransform();
    if (m_DefaultLeaf)
        PlayAnimation(m_DefaultLeaf, 1.0f, 1.0f);
}

void Animated::OnLevelLoaded()
{
    DynamicBody::OnLevelLoaded();
    m_LevelLoaded = true;
}

void Animated::Update(float dt)
{
    // Stamped before the branch for parented pieces, so that CameraUpdate refreshes their
    // animation as well.
    MarkUpdated();
    RigidBody::Update(dt);
    // For a parented piece neither the avoided collisions nor the moves advance in this method;
    // UpdateWhileParented takes their place.
    if (GetParent() != 0)
    {
        UpdateWhileParented(dt);
        return;
    }
    UpdateAvoidedCollisions(dt);
    UpdateMoves(dt);
}

void Animated::MarkUpdated()
{
    m_UpdateStamp = Entities::EntitiesManager::Inst().GetUpdateCount();
}

void Animated::UpdateAvoidedCollisions(float dt)
{
    // Without the report flag the list gets no callback and entries end silently. The last
    // argument comes back to AvoidCollisionEnded as its data pointer, so it must stay an Animated.
    m_AvoidedCollisions.Update(dt, m_ReportAvoidCollisionEnd ? &AvoidCollisionEnded : nullptr, this);
}

void Animated::AvoidCollisionEnded(Entities::SceneEntity* entity, void* data)
{
    if (auto* piece = dynamic_cast<RigidBody*>(entity))
        static_cast<Animated*>(data)->OnAvoidCollisionEnded(piece);
}

void Animated::UpdateMoves(float dt)
{
    // Comes before the level check so that nodes which have faded out are freed even while the
    // moves wait.
    DeleteUnusedFadingNodes();
    if (!m_LevelLoaded)
        return;
    // An action that suppresses the move animation also halts the machine. With any other action
    // both run in the same frame, the machine first.
    if (m_Moves && !(m_ScriptedAction && m_ScriptedAction->SuppressesMoveAnimation()))
        m_Moves->Update(dt);
    // Asked only after the machine's update, because a state may have started or ended an action
    // during it.
    if (!m_ScriptedAction)
        return;
    m_ScriptedAction->Update(dt);
    // A finished action leaves the slot in the frame it finishes, which also brings back the
    // current state's blender and clears the lock.
    if (m_ScriptedAction->IsDone() || m_ScriptedAction->HasFailed())
        SetScriptedAction(nullptr, false);
}

// ---- messages

void Animated::ProcessMessage(System::EntityId sender, const Msg::Message& message)
{
    CF::GenericProcessMessage(sender, message, GetClassId(), this);
    if (message.IsVeto())
        return;
    // Controllers see the message only if the class's own handlers left it unvetoed, and they can
    // veto it in turn for the stage below.
    BroadcastControllers(sender, message);
    if (message.IsVeto())
        return;
    // While an action is in the slot the move machine gets no messages at all, even if the action
    // lets the move animation run on.
    if (m_ScriptedAction)
        m_ScriptedAction->OnAnimEvent(sender, message);
    else if (m_Moves)
        m_Moves->ProcessMessage(sender, message);
}

void Animated::OnLock(System::EntityId /*sender*/, const Msg::Message& message)
{
    m_Locked = message.GetIntData() != 0;
}

// ---- the move machine

void Animated::ChangeMoveState(const System::TString& name, bool recordPrevious)
{
    if (m_Moves)
        m_Moves->ChangeCurrentState(name, recordPrevious);
}

bool Animated::HasMoveState(const System::TString& name) const
{
    return m_Moves && m_Moves->GetState(name) != nullptr;
}

const System::TString& Animated::GetMoveStateName() const
{
    static const System::TString none;
    return m_Moves ? m_Moves->GetCurrentStateName() : none;
}

MoveState* Animated::GetCurrentMoveState() const
{
    // Null without a machine or without a current state; callers such as StopMoveAnimation test
    // for it.
    return m_Moves ? static_cast<MoveState*>(m_Moves->GetCurrentState()) : nullptr;
}

// ---- the short answers

void Animated::OnVelocitySet(std::int32_t cause)
{
    // Bouncers and canons launch with PR_Flying; explosions too make the piece fly.
    if ((cause == PR_Flying || cause == PR_Explosion) && HasMoveState("flying"))
        ChangeMoveState("flying", true);
}

bool Animated::CanBeLaunched()
{
    return m_Holder == 0 && GetShapeType() == ST_Circle;
}

bool Animated::CanTrigger()
{
    return m_Holder == 0 && GetCanTrigger();
}

bool Animated::AcceptsContactWith(RigidBody* other)
{
    // A held piece turns down contact only with pieces that use store volume. A null other is
    // accepted, held or not.
    if (m_Holder == 0)
        return true;
    return !(other && other->UsesStoreVolume());
}

} // namespace Vorn
