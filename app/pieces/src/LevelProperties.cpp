/*
 * Holds a level's global settings as a piece: gravity, arrow look, background with its placement,
 * and a table that numbers mesh names. Setters and the keypad only record a new placement and mark
 * it dirty; Update later moves the background's entities and lights. Switching the background also
 * brings its lights, music and the pieces' skins along. The mesh name table travels behind the
 * piece's own data in the stream, between two tags, and is rebuilt on loading.
 */
#include "Vorn/LevelProperties.h"

#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Input/InputManager.h"
#include "Math/Constants.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "Vorn/BackgroundManager.h"
#include "Vorn/IGame.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/Light.h"
#include "Vorn/LightsManager.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/StreamStrings.h"

#include <algorithm>
#include <cmath>

namespace Vorn
{

CF_IMPLEMENT_CLASS_CUSTOM(LevelProperties, "LevelProperties", 1)
CF_GENERATE_SERIALIZE(LevelProperties)
CF_GENERATE_COPY_FROM(LevelProperties)

LevelProperties* LevelProperties::s_Current = nullptr;

namespace
{

// The enumeration under which the background manager registers its background names.
constexpr System::ClassId BackgroundEnumId = 0x0F516165;
// The background moves 100 units and turns 0.4 radians per second of a held key.
constexpr float AdjustSpeed = 100.0f;
constexpr float AdjustTurnSpeed = 0.4f;
// The keypad's DirectInput key codes.
constexpr unsigned char KeyNumpad0 = 0x52;
constexpr unsigned char KeyNumpad2 = 0x50;
constexpr unsigned char KeyNumpad3 = 0x51;
constexpr unsigned char KeyNumpad4 = 0x4B;
constexpr unsigned char KeyNumpad6 = 0x4D;
constexpr unsigned char KeyNumpad8 = 0x48;
constexpr unsigned char KeyNumpad9 = 0x49;
constexpr unsigned char KeyDecimal = 0x53;
// The smallest entry: an id and an empty name's length.
constexpr std::uint64_t MinEntryBytes = 6;

// Zero bytes up to the next multiple of four of the position, where Align(4) moves a reader.
void WritePadding(System::IDataStream& stream)
{
    // At position 13 the rest is 1, so three zeros bring the stream to 16; an aligned position
    // gets none.
    static const unsigned char Zeros[4] = {};
    const std::uint64_t rest = stream.Tell() % 4;
    if (rest != 0)
        stream.Write(Zeros, 4 - rest);
}

System::TString Editable(const char* label)
{
    return System::TString(label);
}

} // namespace

// Describe passes the class's own metadata here, so the edit mode is attached to the class and not
// to one property.
void LevelProperties::AddGlobalsEditMeta(CF::Meta& meta)
{
    CF::MetaEditable::RegClass();
    meta.AddMeta(new CF::MetaEditable(Editable("editmode"), Editable("globalseditmode")));
}

void LevelProperties::Describe(CF::ClassBuilder<LevelProperties>& c)
{
    using L = LevelProperties;
    const System::TString globals("globalseditmode");
    c.Property<CF::PRT_Float>("GravityAngle", &L::GetGravityAngle, &L::SetGravityAngle, -1.5707964f)
        .AddMeta<CF::MetaMinMaxFloat>(-Math::Pi, Math::Pi)
        .AddMeta<CF::MetaEditable>(globals, Editable("#props:GRAVITYANGLENAME"));
    c.Property<CF::PRT_Float>("GravityForce", &L::GetGravityForce, &L::SetGravityForce, 40.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f)
        .AddMeta<CF::MetaEditable>(globals, Editable("#props:GRAVITYFORCENAME"));
    // "NULL" stands for no choice yet; ApplyBackground replaces it with the first registered
    // background.
    c.Property<CF::PRT_String>("Background", &L::GetBackground, &L::SetBackground, System::TString("NULL"))
        .AddMeta<CF::MetaEditable>(globals, Editable("#props:BACKGROUNDNAME"))
        .AddMeta<CF::MetaEnumId>(BackgroundEnumId);
    c.Property<CF::PRT_Vec3>("BackgroundPos", &L::GetBackgroundPos, &L::SetBackgroundPos, Math::Vec3(0, 0, 0))
        .AddMeta<CF::MetaMinMaxVec3>(Math::Vec3::Min, Math::Vec3::Max);
    c.Property<CF::PRT_Float>("BackgroundAngle", &L::GetBackgroundAngle, &L::SetBackgroundAngle, 0.0f)
        .AddMeta<CF::MetaMinMaxFloat>(-Math::Pi, Math::Pi);
    c.Property<CF::PRT_Float>("ArrowEndSize", &L::GetArrowEndSize, &L::SetArrowEndSize, 2.0f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 100.0f);
    c.Property<CF::PRT_Float>("ArrowGurth", &L::GetArrowGurth, &L::SetArrowGurth, 1.25f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("ArrowVInc", &L::GetArrowVInc, &L::SetArrowVInc, 0.1f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 10.0f);
    c.Property<CF::PRT_Float>("ArrowChronometerScale", &L::GetArrowChronometerScale,
                              &L::SetArrowChronometerScale, 0.001f)
        .AddMeta<CF::MetaMinMaxFloat>(0.0f, 1.0f);
    c.Property<CF::PRT_Color>("ArrowColor", &L::GetArrowColor, &L::SetArrowColor, Math::Color(0.8f, 0, 0, 1));
    c.Property<CF::PRT_ManagedPtr>("ArrowMaterial", &L::GetArrowMaterial, &L::SetArrowMaterial)
        .AddMeta<CF::MetaSubType>(New3D::DX8Material::ResourceClassId);
    RegisterContainerChangedMessage(*m_EventTable);
    AddGlobalsEditMeta(*m_ClassMeta);
}

LevelProperties::LevelProperties() : Piece()
{
    CF::ClassLevel<LevelProperties>::ConstructDefaults(*this);
}

// The table stays with the source.
LevelProperties::LevelProperties(const LevelProperties& source) : Piece(source)
{
    CF::ClassLevel<LevelProperties>::ConstructCopy(*this, source);
    // A copy makes itself the current level at once, while default construction leaves s_Current
    // alone.
    s_Current = this;
}

LevelProperties::~LevelProperties()
{
    // Destroying an older instance must not clear the pointer once a newer copy has taken it over.
    if (s_Current == this)
        s_Current = nullptr;
}

void LevelProperties::SetBackgroundPos(const Math::Vec3& position)
{
    // Only records the value, so it works before a context exists; ApplyBackgroundPlacement does
    // the moving.
    m_BackgroundPos = position;
    m_PlacementDirty = true;
}

void LevelProperties::SetBackgroundAngle(const float& angle)
{
    m_BackgroundAngle = angle;
    m_PlacementDirty = true;
}

// Turns the angle in radians and the force into a vector. The defaults, -1.5707964 and 40, give
// about (0, -40), which is straight down the y axis.
Math::Vec2 LevelProperties::GetGravity() const
{
    return Math::Vec2(std::cos(m_GravityAngle), std::sin(m_GravityAngle)) * m_GravityForce;
}

void LevelProperties::ApplyGravity(IGame* game)
{
    game->SetGravity(GetGravity());
}

// Brings the world in line with m_Background and returns early when that background is already
// current. With flush set, queued entities are processed and placed before returning; otherwise
// the placement waits for the next Update.
void LevelProperties::ApplyBackground(bool flush)
{
    LevelContext* context = GetContext();
    BackgroundManager* backgrounds = context ? context->Background : nullptr;
    if (!backgrounds)
        return;
    // The chosen name is written back, so the property holds a real background from then on. With
    // no name at index 0 it stays "NULL".
    if (m_Background == "NULL")
    {
        if (const System::TString* first = backgrounds->GetNameById(0))
            m_Background = *first;
    }
    // A background that does not load leaves no current name, so this runs again on every update.
    if (m_Background == backgrounds->GetCurrentBackground())
        return;
    backgrounds->SetBackground(m_Background);
    // The background names the world: its lights come with it, also after a page cleared them.
    if (context->Lights)
        context->Lights->SetLights(m_Background);
    // The new entities stand at their loaded transforms, so the stored placement has to be applied
    // again even though its values have not changed.
    m_PlacementDirty = true;
    if (flush)
    {
        Entities::EntitiesManager::Inst().Flush();
        ApplyBackgroundPlacement();
    }
    // Pieces with the default skin derive it from the background's name, so they have to look
    // again after a switch.
    if (context->PieceOwner)
        context->PieceOwner->RefreshPieceSkins();
    if (context->Sounds)
        context->Sounds->PlayMusic(m_Background);
}

// Does nothing until a setter, the keypad or a background switch marks the placement dirty, so
// calling it on every update is cheap.
void LevelProperties::ApplyBackgroundPlacement()
{
    LevelContext* context = GetContext();
    if (!context || !m_PlacementDirty)
        return;
    m_PlacementDirty = false;
    if (!context->Background)
        return;
    // The position and angle are applied inverted: the background moves the opposite way, as if
    // the level had been placed inside it.
    Math::Mat4 placement = Math::Mat4::MakeRotation(Math::Vec3(0.0f, m_BackgroundAngle, 0.0f));
    placement.SetPosition(m_BackgroundPos);
    const Math::Mat4 inverse = placement.InversedRotTrans();
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    // Each result starts from the transform stored at loading, not from the entity's present one,
    // so repeated placements do not add up. Ids that no longer resolve to an entity are skipped.
    for (const auto& [id, loaded] : context->Background->GetLoadedEntities())
        if (Entities::SceneEntity* entity = entities.QueryEntity(id))
            entity->SetTransform(loaded * inverse);
    // The lights turn with the background.
    if (context->Lights)
        for (Light* light : context->Lights->GetLights())
            light->SetAngleOffset(m_BackgroundAngle);
}

void LevelProperties::Update(float dt)
{
    Piece::Update(dt);
    if (!GetContext())
        return;
    // Key adjustments come first so that they show in this same update. The background switch
    // comes last, which leaves its placement to the next one.
    if (m_AdjustMode)
        AdjustPlacement(dt);
    ApplyBackgroundPlacement();
    ApplyBackground(false);
}

void LevelProperties::AdjustPlacement(float dt)
{
    const unsigned char* keys = Input::InputManager::Inst().GetKeyboard().GetKeys();
    // DirectInput sets the high bit of a key's byte while the key is down.
    auto held = [keys](unsigned char key) { return (keys[key] & 0x80) != 0; };
    Math::Vec3 d(0.0f, 0.0f, 0.0f);
    float r = 0.0f;
    if (held(KeyNumpad6))
        d.x += 1.0f;
    if (held(KeyNumpad4))
        d.x -= 1.0f;
    if (held(KeyNumpad9))
        d.y += 1.0f;
    if (held(KeyNumpad3))
        d.y -= 1.0f;
    if (held(KeyNumpad8))
        d.z -= 1.0f;
    if (held(KeyNumpad2))
        d.z += 1.0f;
    // The decimal key turns one way and keypad 0 the other; held together they cancel to 0, as
    // opposite movement keys do.
    if (held(KeyDecimal))
        r = 1.0f;
    if (held(KeyNumpad0))
        r -= 1.0f;
    // Returning here keeps the placement from being marked dirty while nothing moves.
    if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f && r == 0.0f)
        return;
    // The division by 1000 takes dt as milliseconds: 20 ms moves 2 units here and turns 0.008
    // radians below.
    d *= dt * AdjustSpeed / 1000.0f;
    m_BackgroundAngle += dt * AdjustTurnSpeed / 1000.0f * r;
    // The step is turned by the angle just updated, so the keys move along the background's own
    // axes and not the world's.
    m_BackgroundPos += Math::Mat4::MakeRotation(Math::Vec3(0.0f, m_BackgroundAngle, 0.0f)).TransformPoint(d);
    m_PlacementDirty = true;
}

// ---- mesh names

std::uint32_t LevelProperties::GetMeshId(const System::TString& name, bool add)
{
    // Looks the name up by value, one entry after another, so a known name keeps its id. An
    // unknown one yields 0 unless add is set.
    for (const auto& [id, stored] : m_MeshNames)
        if (stored == name)
            return static_cast<std::uint32_t>(id);
    if (!add)
        return 0;
    // Passes over ids already in the table: with 1 and 2 taken and the counter at 1, the name gets
    // 3 and the counter ends at 4.
    while (m_MeshNames.count(static_cast<std::int32_t>(m_NextMeshId)) != 0)
        ++m_NextMeshId;
    m_MeshNames.emplace(static_cast<std::int32_t>(m_NextMeshId), name);
    return m_NextMeshId++;
}

const System::TString& LevelProperties::GetMeshName(std::uint32_t id) const
{
    // The result is a reference, so the empty answer for an unknown id needs an object that
    // outlives the call.
    static const System::TString none;
    auto found = m_MeshNames.find(static_cast<std::int32_t>(id));
    if (found != m_MeshNames.end())
        return found->second;
    Tprintf("ERROR> Can't find mesh name for id %d\n", static_cast<int>(id));
    return none;
}

void LevelProperties::FinalizeSerialization(System::IDataStream& stream)
{
    // The base data come first, then begin tag, count, entries and end tag.
    // FinalizeDeserialization reads in the same order, so the two must change together.
    Piece::FinalizeSerialization(stream);
    WriteWord(stream, TableBeginTag);
    WriteWord(stream, static_cast<std::uint32_t>(m_MeshNames.size()));
    for (const auto& [id, name] : m_MeshNames)
    {
        WriteWord(stream, static_cast<std::uint32_t>(id));
        WriteString(stream, name);
        // Names vary in length; padding each entry puts the next id on a multiple of four, where
        // the reader's Align(4) expects it.
        WritePadding(stream);
    }
    WriteWord(stream, TableEndTag);
}

void LevelProperties::FinalizeDeserialization(System::IDataStream& stream, int size)
{
    // Clearing first means that a stream without a table leaves none of the earlier names behind.
    m_MeshNames.clear();
    Piece::FinalizeDeserialization(stream, size);
    std::uint32_t tag = 0;
    if (!ReadWord(stream, tag))
        return;
    // Only the upper 16 bits decide; the lower half of the tag may differ.
    if ((tag >> 16) != (TableBeginTag >> 16))
    {
        // Not a table: the word belongs to the next reader.
        stream.Seek(-4, System::IDataStream::SeekCurrent);
        return;
    }
    ReadMeshNames(stream);
}

void LevelProperties::ReadMeshNames(System::IDataStream& stream)
{
    std::uint32_t count = 0;
    // Bounds the count by the bytes left before any entry is read: 60 remaining bytes allow at
    // most 10 entries.
    if (!ReadWord(stream, count) || count > (stream.GetSize() - stream.Tell()) / MinEntryBytes)
    {
        Tprintf("ERROR> Mesh name table of %u entries does not fit its stream\n", count);
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t id = 0;
        System::TString name;
        if (!ReadWord(stream, id) || !ReadString(stream, name))
        {
            // Entries read before the break stay in the table.
            Tprintf("ERROR> Mesh name table cut short after %u of %u entries\n", i, count);
            return;
        }
        stream.Align(4);
        // When an id occurs twice, emplace keeps the first name.
        m_MeshNames.emplace(static_cast<std::int32_t>(id), name);
        // Keeps the counter above the ids read, so that a name added later gets a fresh one. It
        // never moves the counter back.
        m_NextMeshId = std::max(m_NextMeshId, id + 1);
    }
    std::uint32_t endTag = 0;
    ReadWord(stream, endTag);
}

} // namespace Vorn
