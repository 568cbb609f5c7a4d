/*
 * Keeps the rectangle of one mini-level and works out the area the camera should frame around it.
 * The frame is computed afresh until the game starts, then cached relative to the zone, so it
 * still follows the zone's position. SetActive takes the zone from waiting to active to done and
 * reports each change to SELevel. The bounding box is widened to hold the camera frame, while a
 * separate copy without it serves for picking. CameraUpdate draws both areas, with a colour that
 * tells the zone's state.
 */
#include "Vorn/MiniLevelZone.h"

#include "CF/MetaData.h"
#include "Math/Color.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/SELevel.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(MiniLevelZone, "MiniLevelZone", 1)

namespace
{

// The framed area is the zone with margins of these fractions of its size on every side.
constexpr float ZoneWidthMargin = 0.05f;
constexpr float ZoneHeightMargin = 0.095f;
// Wider than this the framed area is made taller; narrower than the screen's ratio, wider.
constexpr float ZoneTallestRatio = 1.29f;
constexpr float ZoneScreenRatio = 1.7777778f;

const Math::Color ZoneEditorColor(0.0f, 0.0f, 1.0f, 1.0f);
const Math::Color ZoneActiveColor(0.0f, 1.0f, 0.0f, 1.0f);
const Math::Color ZoneDoneColor(0.5f, 0.5f, 0.5f, 1.0f);
const Math::Color ZoneWaitingColor(1.0f, 1.0f, 0.0f, 1.0f);
const Math::Color ZoneCameraColor(0.0f, 1.0f, 1.0f, 1.0f);

const System::TString ZoneEditable("editable");
const System::TString ZoneDisplayValue("displayvalue");
const System::TString ZoneShown("true");

} // namespace

void MiniLevelZone::Describe(CF::ClassBuilder<MiniLevelZone>& c)
{
    using Z = MiniLevelZone;
    c.Property<CF::PRT_Float>("Width", &Z::GetWidth, &Z::SetWidth, 75.0f)
        .AddMeta<CF::MetaMinMaxFloat>(10.0f, 900.0f)
        .AddMeta<CF::MetaEditable>(ZoneEditable, System::TString("#props:WIDTHNAME"));
    c.Property<CF::PRT_Float>("Height", &Z::GetHeight, &Z::SetHeight, 40.0f)
        .AddMeta<CF::MetaMinMaxFloat>(10.0f, 600.0f)
        .AddMeta<CF::MetaEditable>(ZoneEditable, System::TString("#props:HEIGHTNAME"));
    c.Property<CF::PRT_Int>("MiniLevelID", &Z::GetMiniLevelIdValue, &Z::SetMiniLevelId, 0)
        .AddMeta<CF::MetaMinMaxInt>(0, 10)
        .AddMeta<CF::MetaEditable>(ZoneEditable, System::TString("#props:MINILEVELIDNAME"))
        .AddMeta<CF::MetaEditable>(ZoneDisplayValue, ZoneShown);
    c.Property<CF::PRT_Int>("NumToSave", &Z::GetNumToSaveValue, &Z::SetNumToSave, 0)
        .AddMeta<CF::MetaMinMaxInt>(0, 20)
        .AddMeta<CF::MetaEditable>(ZoneEditable, System::TString("#props:CHARACTERSTOSAVENAME"))
        .AddMeta<CF::MetaEditable>(ZoneDisplayValue, ZoneShown);
    c.Property<CF::PRT_Int>("NumMaleToSave", &Z::GetNumMaleToSaveValue, &Z::SetNumMaleToSave, 0)
        .AddMeta<CF::MetaMinMaxInt>(0, 20)
        .AddMeta<CF::MetaEditable>(ZoneEditable, System::TString("#props:MALECHARACTERSTOSAVENAME"))
        .AddMeta<CF::MetaEditable>(ZoneDisplayValue, ZoneShown);
    c.Property<CF::PRT_Int>("NumFemaleToSave", &Z::GetNumFemaleToSaveValue, &Z::SetNumFemaleToSave, 0)
        .AddMeta<CF::MetaMinMaxInt>(0, 20)
        .AddMeta<CF::MetaEditable>(ZoneEditable, System::TString("#props:FEMALECHARACTERSTOSAVENAME"))
        .AddMeta<CF::MetaEditable>(ZoneDisplayValue, ZoneShown);
    RegisterContainerChangedMessage(*m_EventTable);
}

Math::Vec2 MiniLevelZone::GetPlanePosition() const
{
    const Math::Vec3 position = GetWorldPosition();
    return Math::Vec2(position.x, position.y);
}

// The zone's position is its minimum corner, not its centre; the local form therefore starts at
// the origin.
void MiniLevelZone::GetRect(Math::AABB2& out, bool local)
{
    out.min = local ? Math::Vec2(0.0f, 0.0f) : GetPlanePosition();
    out.max = out.min + Math::Vec2(m_Width, m_Height);
}

Math::AABB2 MiniLevelZone::ComputeCameraBounds(const Math::Vec2& origin) const
{
    const float width = m_Width + 2.0f * ZoneWidthMargin * m_Width;
    const float height = m_Height + 2.0f * ZoneHeightMargin * m_Height;
    // Needs a height above 0; the declared range of the property starts at 10.
    const float ratio = width / height;
    // Both adjustments start from the unadjusted size.
    const float framedHeight = ratio > ZoneTallestRatio ? width / ZoneTallestRatio : height;
    // The default zone of 75 by 40 becomes 82.5 by 47.6 with its margins, a ratio of about 1.73.
    // That lies between the two limits, so both sides grow: the height to about 63.95 and the
    // width to about 84.62. A ratio outside the limits changes one side alone.
    const float framedWidth = ratio < ZoneScreenRatio ? height * ZoneScreenRatio : width;
    // Centred on the zone itself, so the added size is shared equally by opposite sides.
    const Math::Vec2 centre = origin + Math::Vec2(m_Width / 2.0f, m_Height / 2.0f);
    const Math::Vec2 half =
        Math::Vec2(framedWidth + 2.0f * CameraMargin, framedHeight + 2.0f * CameraMargin) / 2.0f;
    return Math::AABB2(centre - half, centre + half);
}

Math::AABB2 MiniLevelZone::GetCameraBoundsAt(bool local) const
{
    // Before the cache is filled, a change of size shows at once. Afterwards the size is fixed and
    // just the position is added.
    if (m_BoundsNotCached)
        return ComputeCameraBounds(local ? Math::Vec2(0.0f, 0.0f) : GetPlanePosition());
    Math::AABB2 out = m_CachedCameraBounds;
    if (!local)
    {
        const Math::Vec2 position = GetPlanePosition();
        out.min += position;
        out.max += position;
    }
    return out;
}

void MiniLevelZone::GetCameraBounds(Math::AABB2& out, bool local)
{
    out = GetCameraBoundsAt(local);
}

void MiniLevelZone::SetActive(bool active)
{
    // A finished zone ignores further calls, so it cannot be started a second time; repeating the
    // present state sends no second report.
    if (m_Done || active == m_Active)
        return;
    m_Active = active;
    if (!active)
        m_Done = true;
    SELevel::OnMiniLevelChanged(m_MiniLevelId, active);
}

const Math::AABB& MiniLevelZone::GetPickBBox()
{
    // Called for its side effect: if the box is out of date, this runs EvaluateDynamicBBox, which
    // refills m_PickBox.
    GetDynamicBBox();
    return m_PickBox;
}

void MiniLevelZone::OnGameStart(IPhysicsWorld* world)
{
    // Must come before the flag is cleared, as the cleared flag makes GetCameraBoundsAt read the
    // very cache being filled here. If the flag is already clear, the cached bounds are kept.
    m_CachedCameraBounds = GetCameraBoundsAt(true);
    m_BoundsNotCached = false;
    StaticBody::OnGameStart(world);
}

void MiniLevelZone::EvaluateDynamicBBox() const
{
    StaticBody::EvaluateDynamicBBox();
    // The base has just evaluated the box and marked it clean, so this reads it without re-evaluating.
    m_PickBox = GetDynamicBBox();
    const Math::AABB2 bounds = GetCameraBoundsAt(false);
    // Two opposite corners are enough to take in the whole frame. The pick box was copied above,
    // so it stays without this extension.
    ExtendDynamicBBox(Math::Vec3(bounds.min.x, bounds.min.y, 0.0f));
    ExtendDynamicBBox(Math::Vec3(bounds.max.x, bounds.max.y, 0.0f));
}

void MiniLevelZone::CameraUpdate(Entities::Camera& camera, unsigned flags)
{
    if (m_BoundsNotCached)
        StaticBody::CameraUpdate(camera, flags);
    Utilities::GizmoDrawer& gizmos = Utilities::GizmoDrawer::Inst();
    Math::AABB2 rect;
    GetRect(rect, false);
    // The order matters: before the cache is filled the editor colour wins over the state, and
    // after that active is tested before done.
    const Math::Color& color = m_BoundsNotCached ? ZoneEditorColor
                               : m_Active        ? ZoneActiveColor
                               : m_Done          ? ZoneDoneColor
                                                 : ZoneWaitingColor;
    const Math::Vec2 corners[4] = {rect.min, Math::Vec2(rect.max.x, rect.min.y), rect.max,
                                   Math::Vec2(rect.min.x, rect.max.y)};
    // The remainder joins the last corner back to the first.
    for (int k = 0; k < 4; ++k)
        gizmos.DrawLine2D(corners[k], corners[(k + 1) % 4], color, 0.0f);
    const Math::AABB2 bounds = GetCameraBoundsAt(false);
    const Math::Vec2 grow(CameraMargin, CameraMargin);
    Math::AABB framed;
    // The bounds already contain CameraMargin once, so the drawn box lies one more margin outside
    // them on each side.
    framed.min = Math::Vec3(bounds.min.x - grow.x, bounds.min.y - grow.y, 0.0f);
    framed.max = Math::Vec3(bounds.max.x + grow.x, bounds.max.y + grow.y, 0.0f);
    gizmos.DrawBox(framed, ZoneCameraColor, 0.0f);
}

} // namespace Vorn
