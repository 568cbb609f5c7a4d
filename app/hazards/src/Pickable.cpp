/*
 * Runs a piece that is collected by touch and shown with another material once its pick id is on
 * record as picked up. OnGameStart finds the piece's position among its kind, combines it with the
 * level name into the pick id and asks GameManager about that id. During play AcceptsContactWith
 * only raises m_Touched; the next Update clears it and calls Collect, which reports the value to
 * GameManager and the id to the piece owner.
 */
#include "Vorn/Pickable.h"

#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "New3D/MeshInstance.h"
#include "System/FourCC.h"
#include "System/Log.h"
#include "Vorn/GameManager.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/PieceMessaging.h"
#include "Vorn/VornObject.h"

namespace Vorn
{

namespace
{

// Pick ids keep six bits for the position.
constexpr std::int32_t PositionsPerNumbering = 64;

} // namespace

CF_IMPLEMENT_CLASS(Pickable, "Pickable", 1)

void Pickable::Describe(CF::ClassBuilder<Pickable>& c)
{
    using P = Pickable;
    c.Property<CF::PRT_Int>("Value", &P::GetValue, &P::SetValue, 1).AddMeta<CF::MetaMinMaxInt>(1, 2);
    c.Property<CF::PRT_String>("MatToFlipFourCC", &P::GetMatToFlipFourCC, &P::SetMatToFlipFourCC,
                               System::TString("LAMB"));
    c.Property<CF::PRT_ManagedPtr>("PickedupMaterial", &P::GetPickedupMaterial, &P::SetPickedupMaterial)
        .AddMeta<CF::MetaSubType>(New3D::DX8Material::ResourceClassId);
    RegisterContainerChangedMessage(*m_EventTable);
}

void Pickable::OnGameStart(IPhysicsWorld* world)
{
    DynamicBody::OnGameStart(world);
    for (VornObject* object : GetObjects())
    {
        object->SetResponseCallback(&PieceCollisionFilter, object);
        object->SetFixed(true);
    }
    m_Collected = false;
    m_Touched = false;
    // Cleared before the lookup below, because ApplyPickedUpLook sets the override only while this
    // flag is false.
    m_PickedUpLookApplied = false;

    m_Position = FindPosition();
    System::TString level = GetContext() && GetContext()->PieceOwner
                                ? GetContext()->PieceOwner->GetLevelFileName()
                                : System::TString();
    // The name goes into the pick id, so one level spelled in different cases must give the same
    // id.
    level.LowerCase();
    m_PickId = GameManager::GetCoinId(level, m_Position);
    if (m_Position >= PositionsPerNumbering)
        Tprintf("WARNING> More than 64 collectibles of one numbering in level '%s': collectible %d has no "
                "pick id\n",
                level.c_str(), static_cast<int>(GetId()));
    Tprintf("Register Coin %d in position %d, value = %d, pickId = %d, %s\n", static_cast<int>(GetId()),
            m_Position, m_Value, static_cast<int>(m_PickId), level.c_str());
    if (GameManager::Inst().IsCoinPickedUp(m_PickId))
        ApplyPickedUpLook();
}

// Counts pieces of equal value in the entity table's order, then shifts values up to LargeValue
// past the larger ones, so the two groups do not overlap. For example, a small piece with two
// small ones before it and three large ones anywhere goes from -1 to 2 at itself and returns 5.
std::int32_t Pickable::FindPosition() const
{
    std::int32_t position = -1;
    std::int32_t largeCount = 0;
    bool seenSelf = false;
    CF::ClassFactory& classes = CF::ClassFactory::Inst();
    for (const auto& entry : Entities::EntitiesManager::Inst().GetEntities())
    {
        Entities::SceneEntity* entity = entry.second;
        if (entity == this)
        {
            if (!seenSelf)
                ++position;
            seenSelf = true;
            continue;
        }
        // The table holds other kinds of entity too, so the class test has to come before the
        // unchecked cast.
        if (!entity || !classes.InheritsFrom(entity->GetClassId(), StaticClassId))
            continue;
        const std::int32_t value = static_cast<const Pickable*>(entity)->GetValue();
        if (value == m_Value && !seenSelf)
            ++position;
        if (value > LargeValue)
            ++largeCount;
    }
    if (m_Value <= LargeValue)
        position += largeCount;
    return position;
}

void Pickable::ApplyPickedUpLook()
{
    New3D::MeshInstance* model = GetModel().Get();
    if (!model)
        return;
    const System::FourCC tag(m_MatToFlipFourCC.c_str());
    const System::EntityId material = m_PickedupMaterial.GetId();
    if (material != 0)
    {
        if (!m_PickedUpLookApplied)
            model->SetMaterialOverride(tag, material);
        m_PickedUpLookApplied = true;
    }
    else if (m_PickedUpLookApplied)
    {
        model->RemoveMaterialOverride(tag);
        m_PickedUpLookApplied = false;
    }
}

bool Pickable::AcceptsContactWith(RigidBody* other)
{
    const bool triggersByClass = !other->GetCanTrigger() && other->CanTrigger();
    if (other->IsGoodCreature() || triggersByClass)
        m_Touched = true;
    // The contact is refused in every case; a touch leaves only the flag for Update.
    return false;
}

void Pickable::Update(float dt)
{
    DynamicBody::Update(dt);
    if (m_Touched)
    {
        m_Touched = false;
        Collect();
    }
}

void Pickable::Collect()
{
    // The hidden piece can still be touched, and this keeps its value from being added twice.
    if (m_Collected)
        return;
    m_Collected = true;
    Tprintf("Pickable collected (%d)\n", m_Value);
    GameManager::Inst().AddPickableValue(m_Value);
    if (GetContext() && GetContext()->PieceOwner)
        GetContext()->PieceOwner->OnPickup(m_PickId, m_Value > LargeValue ? 1 : 0);
    SetVisible(false);
    PlaySound("collected", 15);
}

} // namespace Vorn
