/*
 * Gives moving pieces a circle or rectangle shape, taken from their properties or, when the size
 * is zero, from a collision model file. At level start the shape becomes a VornObject with an
 * engine body, and the resulting pose is kept as the one Respawn returns to. Contacts arrive
 * through a static callback on each object's surface, are merged into groups of near neighbours,
 * and the groups drive sound and camera shake. The group list is one static buffer shared by all
 * bodies, so contact handling must not be nested or run on two threads.
 */
#include "Vorn/DynamicBody.h"

#include "CF/MetaData.h"
#include "CF/TemplateFactory.h"
#include "Entities/EntitiesManager.h"
#include "Flatland/ContactList.h"
#include "Flatland/Geometry.h"
#include "Flatland/World.h"
#include "Save/Achievement.h"
#include "Save/PlayerManager.h"
#include "System/Log.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/CollisionFile.h"
#include "Vorn/CollisionModel.h"
#include "Vorn/Game.h"
#include "Vorn/GameManager.h"
#include "Vorn/IGame.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/ProfileSaveData.h"
#include "Vorn/VornObject.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

CF_IMPLEMENT_CLASS_CUSTOM(DynamicBody, "DynamicBody", 1)
CF_GENERATE_SERIALIZE(DynamicBody)
CF_GENERATE_COPY_FROM(DynamicBody)

DynamicBody::ContactGroupList DynamicBody::s_ContactGroups;

namespace
{

// Bit 1 of the actor's render flags.
constexpr int DynamicRenderFlag = 2;
constexpr std::size_t ReservedContactGroups = 16;
// Both limits are compared with squared lengths: positions up to 4 units apart and normals whose
// tips are up to 0.5 apart belong together. For unit normals that is an angle of about 29 degrees.
constexpr float MergeDistanceSq = 16.0f;
constexpr float MergeNormalDistanceSq = 0.25f;
// The respawn count at which the achievement is complete.
constexpr float RespawnsForAchievement = 50.0f;

} // namespace

void DynamicBody::Describe(CF::ClassBuilder<DynamicBody>& c)
{
    using D = DynamicBody;
    c.Property<CF::PRT_Enum>("ShapeType", &D::GetShapeType, &D::SetShapeType, ST_Circle)
        .AddMeta<CF::MetaEnumId>(ShapeTypeEnumId);
    c.Property<CF::PRT_Vec2>("Size", &D::GetSize, &D::SetSize, Math::Vec2(0, 0))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2::Zero, Math::Vec2::Max);
    c.Property<CF::PRT_Bool>("AddRandomPosition", &D::GetAddRandomPositionProperty, &D::SetAddRandomPosition,
                             true);
    c.Property<CF::PRT_Bool>("Killable", &D::GetKillable, &D::SetKillable, true);
    c.Property<CF::PRT_Bool>("DefaultRespawnAfterDestruction", &D::GetDefaultRespawnAfterDestruction,
                             &D::SetDefaultRespawnAfterDestruction, false);
    c.Property<CF::PRT_Bool>("RespawnAfterDestruction", &D::GetRespawnAfterDestruction,
                             &D::SetRespawnAfterDestruction, false)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:RespawnAfterDestruction"));
    c.Property<CF::PRT_Bool>("UseRespawnForAchievements", &D::GetUseRespawnForAchievements,
                             &D::SetUseRespawnForAchievements, false)
        .AddMeta<CF::MetaEditable>(System::TString("editable"),
                                   System::TString("#props:UseRespawnForAchievements"));
    c.Property<CF::PRT_Vec2>("GravityCenterOffset", &D::GetGravityCenterOffset, &D::SetGravityCenterOffset,
                             Math::Vec2(0, 0))
        .AddMeta<CF::MetaMinMaxVec2>(Math::Vec2::Min, Math::Vec2::Max);
    c.Property<CF::PRT_String>("AdditionalCollisionName", &D::GetAdditionalCollisionName,
                               &D::SetAdditionalCollisionName);
    c.Property<CF::PRT_Bool>("PlayRespawnSound", &D::GetPlayRespawnSound, &D::SetPlayRespawnSound, true);
    RegisterContainerChangedMessage(*m_EventTable);
}

DynamicBody::DynamicBody() : RigidBody()
{
    CF::ClassLevel<DynamicBody>::ConstructDefaults(*this);
    // Starts from the default flag, so it has to follow ConstructDefaults, which fills in the
    // member read here.
    m_RespawnAfterDestruction = m_DefaultRespawnAfterDestruction;
    SetRenderFlags(GetRenderFlags() | DynamicRenderFlag);
    s_ContactGroups.reserve(ReservedContactGroups);
}

// RespawnAfterDestruction keeps the copied value.
DynamicBody::DynamicBody(const DynamicBody& source) : RigidBody(source)
{
    CF::ClassLevel<DynamicBody>::ConstructCopy(*this, source);
    SetRenderFlags(GetRenderFlags() | DynamicRenderFlag);
    s_ContactGroups.reserve(ReservedContactGroups);
}

DynamicBody::~DynamicBody()
{
    if (!m_AdditionalCollisionPiece)
        return;
    // The piece leaves the game's list before its entity is released, so that the game isn't left
    // holding a released piece. Without a game that step is skipped and the release still happens.
    if (IGame* game = GetGame())
        game->RemovePiece(m_AdditionalCollisionPiece);
    Entities::EntitiesManager::Inst().Release(m_AdditionalCollisionPiece->GetId(), true);
    m_AdditionalCollisionPiece = nullptr;
}

bool& DynamicBody::GetScores()
{
    // Shared by every body that is not a creature; a write through it does not last.
    static bool scoresNothing = false;
    scoresNothing = false;
    return scoresNothing;
}

void DynamicBody::SetAvoidCollision(System::EntityId other, float duration)
{
    m_AvoidEntity = other;
    // An id of 0 cancels the avoidance and drops its time too, whatever duration was passed.
    m_AvoidTime = other ? duration : 0.0f;
}

// ---- shape

void DynamicBody::OnInitialized()
{
    RigidBody::OnInitialized();
    // The file is read only when both components are zero; a size such as (0, 5) counts as given.
    // This comes before BuildStaticBox, which needs the final shape, size and model offset.
    if (m_Size.x == 0.0f && m_Size.y == 0.0f)
        LoadDynamicCollisionModel(GetCollisionFileName(*this));
    BuildStaticBox();
}

void DynamicBody::BuildStaticBox()
{
    // The model offset is the negated centre of the shape, as SetShapeFromSphere and
    // SetShapeFromBox set it, so negating it again gives back the centre.
    const Math::Vec3 centre = GetModelOffset() * -1.0f;
    Math::AABB box;
    if (m_ShapeType == ST_Circle)
    {
        const float r = GetRadius();
        box = Math::AABB(centre - Math::Vec3(r, r, r), centre + Math::Vec3(r, r, r));
    }
    else if (m_ShapeType == ST_Rect)
    {
        const Math::Vec3 half(m_Size.x / 2.0f, m_Size.y / 2.0f, GetDepth() / 2.0f);
        box = Math::AABB(centre - half, centre + half);
    }
    const Math::AABB& current = GetStaticBBox();
    // The box set so far is joined with the shape's, so the result covers both. An empty box has
    // no real corners and must not be added.
    if (!current.IsEmpty())
    {
        box.Extend(current.min);
        box.Extend(current.max);
    }
    SetStaticBBox(box);
}

void DynamicBody::LoadDynamicCollisionModel(const System::TString& path)
{
    CollisionFile file;
    if (!file.Load(path, "dynamic collision model"))
        return;
    CollisionModel& model = file.GetModel();
    const System::FourCC body("BODY");
    // Among several shapes tagged BODY the last one wins, and since boxes are gone through after
    // spheres, a tagged box beats every sphere. With no tagged shape the type, size and offset
    // stay as they were, and OnCollisionModelLoaded is still called.
    for (const CollisionSphere& sphere : model.m_Spheres)
        if (sphere.GetTag() == body)
            SetShapeFromSphere(sphere);
    for (const CollisionBox& box : model.m_Boxes)
        if (box.GetTag() == body)
            SetShapeFromBox(box);
    OnCollisionModelLoaded(model);
}

void DynamicBody::SetShapeFromSphere(const CollisionSphere& sphere)
{
    m_ShapeType = ST_Circle;
    // Shifts the model so that the sphere's centre falls on the piece's origin: a centre of (1, 2,
    // 0) gives the offset (-1, -2, 0).
    SetModelOffset(sphere.GetCentre() * -1.0f);
    m_Size = Math::Vec2(sphere.GetSize(), sphere.GetSize());
}

void DynamicBody::SetShapeFromBox(const CollisionBox& box)
{
    // The shape is the axis-aligned extent of the corners, so a turned box grows to its bounds.
    // Corners with x from -1 to 3 give a width of 4 and an x offset of -1; the z extent affects
    // the offset but not the size.
    Math::AABB bounds;
    for (int i = 0; i < CollisionBox::CornerCount; ++i)
        bounds.Extend(box.GetCorner(i));
    m_ShapeType = ST_Rect;
    SetModelOffset(bounds.GetCenter() * -1.0f);
    m_Size = Math::Vec2(bounds.max.x - bounds.min.x, bounds.max.y - bounds.min.y);
}

// ---- level start

VornObject* DynamicBody::CreateObject(const Math::Vec2& origin, float angle)
{
    Flatland::Geometry* geometry = nullptr;
    if (m_ShapeType == ST_Rect)
        geometry = new Flatland::Block(origin, m_Size.x, m_Size.y);
    else
    {
        if (m_ShapeType != ST_Circle)
            Tprintf("LEVEL DESIGN ERROR> Dynamic body %u has shape type %d, made a circle\n",
                    static_cast<unsigned>(GetId()), static_cast<int>(m_ShapeType));
        geometry = new Flatland::Circle(origin, GetRadius());
    }
    // The world must have been set by now, which OnGameStart does just before the call. The new
    // object owns both the geometry and the body and deletes them with itself.
    IPhysicsWorld* world = GetPhysicsWorld();
    return new VornObject(geometry, angle, world->GetPhysicsWorld().CreateBody(), world, this, false);
}

void DynamicBody::OnGameStart(IPhysicsWorld* world)
{
    const Math::Vec2 origin = GetBodyOrigin2D();
    const float a = ExtractPlanarAngle(GetConcatTransform(), &m_Residual);
    // The anchor and the new object take the same negated angle, so the two agree from the start:
    // 0.5 extracted from the transform becomes -0.5 in both.
    m_AnchorAngle = -a;
    // The object is made before the rigid body's level start, which wires it into the game.
    SetPhysicsWorld(world);
    VornObject* object = CreateObject(origin, -a);
    object->SetBodyOffset(m_GravityCenterOffset);
    Flatland::Surface& surface = object->GetSurface();
    surface.bounce = GetBounciness();
    surface.collisionFilter = GetCollisionFilter();
    surface.friction = GetFriction();
    object->SetDensity(GetDensity());
    object->SetGravityMode(GetGravityApplies());
    object->SetActive(!GetDisabled());
    object->SetFixed(GetFixed());
    object->SetRespondsToContacts(GetColResponseEnabled());
    // An empty first slot is filled in place, which keeps this object first in the list; otherwise
    // it goes to the end.
    if (!m_Objects.empty() && !m_Objects[0])
        m_Objects[0] = object;
    else
        m_Objects.push_back(object);

    RigidBody::OnGameStart(world);
    if (!m_AdditionalCollisionName.empty())
        CreateAdditionalCollisionPiece();
    // Read after the base class's level start, when the object is wired in, so the spawn pose
    // includes whatever that start changed.
    m_SpawnPosition = GetBodyOrigin2D();
    m_SpawnAngle = GetMainObject()->GetAngle();
    for (VornObject* each : m_Objects)
        each->GetSurface().contactCallback = &ContactCallback;
}

void DynamicBody::CreateAdditionalCollisionPiece()
{
    CF::IPropContainer* made = CF::TemplateFactory::Inst().Create(m_AdditionalCollisionName);
    auto* piece = dynamic_cast<Piece*>(made);
    if (!piece)
    {
        Tprintf("LEVEL DESIGN ERROR> Couldn't make the additional collision '%s' of dynamic body %u\n",
                m_AdditionalCollisionName.c_str(), static_cast<unsigned>(GetId()));
        // The template may have made something that isn't a piece; it is destroyed here because
        // nothing else holds it. The body then goes on without the additional collision.
        if (made)
            made->Destruct(true);
        return;
    }
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    // Id, transform and template are set before the game and the entity manager receive the piece,
    // so neither sees it half set up. The pointer is kept for the destructor, which undoes both
    // registrations.
    piece->SetId(entities.GenerateUniqueEntityId(1));
    piece->SetConcatTransform(GetConcatTransform());
    piece->SetTemplate(m_AdditionalCollisionName);
    GetGame()->AddPiece(piece);
    entities.Register(piece, true, CF::LoadingSessionHolder(), true, 0);
    m_AdditionalCollisionPiece = piece;
}

// ---- contacts

void DynamicBody::ContactCallback(Flatland::ContactList* contacts, bool responded, std::int32_t side)
{
    // Neither cast is checked. They hold as long as the first object of the list belongs to a
    // DynamicBody, so this callback must not be put on the surfaces of other kinds of body.
    auto* first = static_cast<VornObject*>(contacts->GetFirst());
    static_cast<DynamicBody*>(first->GetOwner())->ProcessContacts(*contacts, responded, side);
}

bool DynamicBody::ContactGroup::TryMerge(const Math::Vec2& position, const Math::Vec2& normal, float volume)
{
    if ((Position - position).LengthSq() > MergeDistanceSq ||
        (Normal - normal).LengthSq() > MergeNormalDistanceSq)
        return false;
    // Each merge averages with the group's current value, so later contacts weigh more: x
    // positions 0, 2 and 4 give 1 and then 2.5, not 2. The normal isn't brought back to unit
    // length. The volume is the loudest one and not a sum, so many small contacts don't add up to
    // a loud one.
    Position = (Position + position) * 0.5f;
    Normal = (Normal + normal) * 0.5f;
    Volume = std::max(Volume, volume);
    return true;
}

Math::Mat4 DynamicBody::ContactGroup::GetTransform() const
{
    const Math::Vec3 eye(Position.x, Position.y, 0.0f);
    const Math::Vec3 target(Position.x + Normal.x, Position.y + Normal.y, 0.0f);
    // The volume scales the frame as well, so PlayContactSound receives it both inside the
    // transform and as its own argument.
    return Math::Mat4::MakeLookat(target, eye, Math::Vec3(0.0f, 1.0f, 0.0f)).Scale(Volume);
}

System::EntityId DynamicBody::FindContactSound() const
{
    const SoundCueMap& cues = GetSoundCues();
    const LevelContext* context = GetContext();
    if (context && context->CurrentLevel)
    {
        // A cue for the level's background comes first: a background named "cave" looks for
        // "contact_cave". Without a level or such a cue the plain "contact" is used, and without
        // that the result is 0.
        const auto themed = cues.find("contact_" + context->CurrentLevel->GetBackground());
        if (themed != cues.end())
            return themed->second.Instance;
    }
    const auto plain = cues.find("contact");
    return plain != cues.end() ? plain->second.Instance : 0;
}

void DynamicBody::ProcessContacts(Flatland::ContactList& contacts, bool /*responded*/, std::int32_t side)
{
    // A body that is part of a larger scene is judged by its root's visibility. Out of view there
    // is neither sound nor shake.
    const Entities::SceneEntity* root = GetSceneRootPtr();
    if (!(root ? root : this)->GetInView())
        return;
    auto* a = static_cast<VornObject*>(contacts.GetFirst());
    auto* b = static_cast<VornObject*>(contacts.GetSecond());
    RigidBody* other = b->IsStatic() ? nullptr : b->GetOwner();
    float mass = GetMass();
    if (other)
    {
        // Between two non-static objects only the call for side 0 goes on, so the pair isn't
        // handled for the other side too. Against a static object either side is handled.
        if (side != 0 || !AcceptsContactWith(other))
            return;
        mass += other->GetMass();
    }
    else
        mass *= 3.0f;

    s_ContactGroups.clear();
    const float rootMass = std::sqrt(mass);
    for (std::int32_t i = 0; i < contacts.GetCount(); ++i)
    {
        const Math::Vec2 position = contacts.GetPosition(i);
        const Math::Vec2 normal = contacts.GetNormal(i);
        Math::Vec2 v = a->GetPointVelocity(position);
        if (other && b->HasBody())
            v -= b->GetPointVelocity(position);
        // The closing speed along the normal: with normal (0, 1) and relative velocity (0, -3) it
        // is 3. Negative means the surfaces are separating, which makes no sound.
        const float s = -normal.Dot(v);
        if (s < 0.0f)
            continue;
        const float impact = rootMass * s;
        if (impact < MinImpact)
            continue;
        // The weakest impact that passes gives 0.5, and the volume grows with the square root from
        // there: four times MinImpact gives 1, before the cap at MaxVolume.
        const float volume = std::min(0.5f * std::sqrt(impact / MinImpact), MaxVolume);
        bool merged = false;
        for (ContactGroup& group : s_ContactGroups)
            if ((merged = group.TryMerge(position, normal, volume)))
                break;
        if (!merged)
            s_ContactGroups.push_back({position, normal, volume});
    }
    Game* game = GetGame() ? GetGame()->GetGame() : nullptr;
    for (const ContactGroup& group : s_ContactGroups)
    {
        if (game)
            game->PlayContactSound(group.GetTransform(), group.Volume, FindContactSound());
        // The first argument grows with the square of the volume and the second linearly: a volume
        // of 3 gives about 0.11 and 0.5. The shake doesn't depend on a game being there to play
        // the sound.
        ShakeCamera((group.Volume / 9.0f) * (group.Volume / 9.0f), group.Volume / 6.0f);
    }
}

// ---- respawn

void DynamicBody::Respawn()
{
    SetAlpha(0.01f);
    SetFadeSpeed(-1.0f);
    TeleportTo(m_SpawnPosition, &m_SpawnAngle);
    // Both velocities are cleared after the teleport, so the body doesn't go on with the motion it
    // had when it was lost.
    SetLinearVelocity(Math::Vec2(0.0f, 0.0f), 0);
    SetAngularVelocity(0.0f);
    if (m_PlayRespawnSound)
        GameManager::Inst().PlaySound("SOUNDS/objects/respawnobject", false);
    for (VornObject* object : m_Objects)
    {
        object->SetActive(true);
        // The test has to come before collision is switched on, because it looks at the old state:
        // only an object whose collision was off takes its current position as a new start
        // position.
        if (!object->IsCollisionEnabled())
            object->SetStartPosition(object->GetPosition());
        object->SetCollisionEnabled(true);
    }
    if (m_UseRespawnForAchievements)
        CountRespawnForAchievement();
}

void DynamicBody::CountRespawnForAchievement()
{
    ProfileSaveData& data = GameManager::GetProfileSaveData();
    ++data.m_NumCratesRespawned;
    data.SetModified(true);
    // The count lives in the profile, so it adds up over all bodies that have the flag. 13
    // respawns give 0.26 and 26 percent; from 50 on it stays at 100. The added 0.5 rounds to the
    // nearest whole percent.
    const float part = std::min(1.0f, static_cast<float>(data.m_NumCratesRespawned) / RespawnsForAchievement);
    Save::PlayerManager* players = Save::PlayerManager::Inst();
    // Without a player manager or the achievement nothing is reported, but the count above is
    // kept.
    if (Save::Achievement* achievement = players ? players->GetAchievement("respawn_crates") : nullptr)
        achievement->SetPercentComplete(static_cast<int>(part * 100.0f + 0.5f), true);
}

// ---- drawing

void DynamicBody::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    RigidBody::CameraUpdate(camera, flags);
    if ((flags & Entities::CPF_DrawAxes) && m_ShapeType == ST_Circle)
        Utilities::GizmoDrawer::Inst().DrawSphere(GetPosition(), GetRadius(),
                                                  Math::Color(1.0f, 0.0f, 0.0f, 1.0f), 8, 0.0f);
}

int DynamicBody::GetRenderingLayer() const
{
    // The name is looked up once, on the first call, and every body shares the result.
    static const int layer = Entities::GetRenderingLayerId("Dynamic");
    return layer;
}

} // namespace Vorn
