// The planet's widgets and looks on screen: its label in the planet-system view, the labels and images of
// its levels close up, the hover measure, the glow highlight and the hover scaling.
#include "Entities/Camera.h"
#include "Entities/EffectActor.h"
#include "Entities/EntitiesManager.h"
#include "Math/CylinderXZ.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/Mesh.h"
#include "New3D/MeshFormat.h"
#include "System/Log.h"
#include "UI/Pointer.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Vorn/PieceCreation.h"
#include "Vorn/Planet.h"

#include <string>

namespace Vorn
{

namespace
{

const char* const PlanetLabelFolder = "/PlanetSystemUI/";
const char* const LevelLabelFolder = "/PlanetUI/PlanetLabels/";

// The folder's widget of the name followed by the number, "/PlanetSystemUI/PlanetLabel4".
System::TString Numbered(const char* folder, const char* name, int number)
{
    // The temporary from to_string lives until the whole expression is done, so its c_str stays
    // valid while it is appended. The folders end in a slash because nothing is put between the
    // parts.
    return System::TString(folder) + name + std::to_string(number).c_str();
}

// Null stands both for a missing widget and for a missing manager, so callers test one pointer.
UI::Widget* FindWidget(const System::TString& path)
{
    const UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    return widgets ? widgets->FindWidget(path) : nullptr;
}

// A copy of the template next to it under its new name; false, with a WARNING, when there is no template.
bool AddCopy(const char* folder, const char* name, int number)
{
    // Number 1 is the template for every other number, so a missing number 1 cannot be made here:
    // the lookup fails and the warning is logged.
    UI::Widget* templateWidget = FindWidget(Numbered(folder, name, 1));
    if (!templateWidget || !templateWidget->GetParent())
    {
        Tprintf("WARNING> No template '%s%s1': no '%s%d' is made\n", folder, name, name, number);
        return false;
    }
    auto* copy = static_cast<UI::Widget*>(templateWidget->Clone());
    // With an empty folder Numbered gives the bare name, such as "LevelLabel4"; the place in the
    // tree comes from the parent path set next.
    copy->SetName(Numbered("", name, number));
    copy->SetParentPath(templateWidget->GetParent()->GetPath());
    copy->SetCreatedByCode(true);
    // The manager is not tested again, since a template could only be found through it. When it
    // refuses the copy, the copy still belongs to this function and has to be deleted here.
    if (!UI::WidgetManager::Inst()->AddWidget(copy))
    {
        delete copy;
        return false;
    }
    return true;
}

// Callers that move a widget set its position before calling this, so the one ScreenRectDirty
// comes after both changes.
void ShowWidget(UI::Widget& widget, bool visible)
{
    widget.SetVisible(visible);
    widget.ScreenRectDirty();
}

// Gives 0 without a renderer; IsCursorOver then works out a radius of 0 and reports no hover.
float DisplayHeight()
{
    unsigned width = 0;
    unsigned height = 0;
    if (const New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst())
        renderer->GetDisplayDim(&width, &height);
    return static_cast<float>(height);
}

} // namespace

// ---- labels

UI::Widget* Planet::FindPlanetLabel() const
{
    // Planet ids count from 0 and labels from 1, so planet 3 owns "PlanetLabel4". A negative id
    // means the planet has no label.
    const int index = GetThisPlanetId();
    if (index < 0)
        return nullptr;
    return FindWidget(Numbered(PlanetLabelFolder, "PlanetLabel", index + 1));
}

void Planet::SetPlanetLabelVisible(bool visible) const
{
    if (UI::Widget* label = FindPlanetLabel())
        ShowWidget(*label, visible);
}

void Planet::PlacePlanetLabel(const Entities::Camera& camera) const
{
    UI::Widget* label = FindPlanetLabel();
    if (!label)
        return;
    label->SetScreenPosition(ToWidgetPosition(camera, GetPosition()));
    ShowWidget(*label, true);
}

void Planet::EnsurePlanetLabel()
{
    // A planet outside the planet table has no label.
    const int index = GetThisPlanetId();
    if (index < 0 || FindPlanetLabel())
        return;
    Tprintf("Creating label for planet %d\n", index);
    AddCopy(PlanetLabelFolder, "PlanetLabel", index + 1);
}

void Planet::EnsureLevelLabels()
{
    // The label stands for the pair: the image is copied only in the same pass as its label, and a
    // level whose label exists is skipped. That makes repeated calls harmless to widgets already
    // there.
    for (int n = 1; n <= GetNumLevels(); ++n)
    {
        if (FindWidget(Numbered(LevelLabelFolder, "LevelLabel", n)))
            continue;
        Tprintf("Creating label for level %d\n", n);
        AddCopy(LevelLabelFolder, "LevelLabel", n);
        Tprintf("Creating image for level %d\n", n);
        AddCopy(LevelLabelFolder, "LevelImage", n);
    }
}

// Projects the point, flips y, undoes the device rotation and divides by the manager's size,
// giving fractions of the screen. With no rotation on a 1024 x 768 display of the same widget
// size, a projected point (512, 192) becomes (512, 576) and then (0.5, 0.75). Without a manager or
// with a zero size the result is a default Vec2.
Math::Vec2 Planet::ToWidgetPosition(const Entities::Camera& camera, const Math::Vec3& world)
{
    Math::Vec3 projected;
    camera.ProjectPoint(world, &projected);
    const UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    if (!widgets)
        return Math::Vec2();
    const Math::Vec3 pixel = widgets->GetDeviceRotationTransform(false).Inversed().TransformPoint(
        Math::Vec3(projected.x, DisplayHeight() - projected.y, 0.0f));
    unsigned width = 0;
    unsigned height = 0;
    widgets->GetDim(&width, &height);
    if (width == 0 || height == 0)
        return Math::Vec2();
    return Math::Vec2(pixel.x / static_cast<float>(width), pixel.y / static_cast<float>(height));
}

void Planet::PlaceLevelLabels(const Entities::Camera& camera, int n, const Math::Vec3& spot,
                              const Math::Vec3& normal)
{
    UI::Widget* label = FindWidget(Numbered(LevelLabelFolder, "LevelLabel", n));
    UI::Widget* image = FindWidget(Numbered(LevelLabelFolder, "LevelImage", n));
    // Both are hidden first, so the early return below leaves nothing of an earlier placement on
    // screen.
    for (UI::Widget* widget : {label, image})
    {
        if (widget)
            ShowWidget(*widget, false);
    }
    const Math::Vec3 towardsCamera = (camera.GetWorldPosition() - GetPosition()).Normalized();
    // With unit vectors, 0.65 keeps levels whose normal is within about 49 degrees of the
    // direction to the camera. The negated comparison also turns away a NaN.
    if (!(normal.Dot(towardsCamera) > 0.65f) || !IsLevelUnlocked(n))
        return;
    // The anchor is lifted 5 units off the surface along the normal before it is projected.
    const Math::Vec2 position = ToWidgetPosition(camera, spot + normal * 5.0f);
    for (UI::Widget* widget : {label, image})
    {
        if (!widget)
            continue;
        widget->SetScreenPosition(position);
        ShowWidget(*widget, true);
    }
}

// ---- hover

float Planet::GetRadius() const
{
    // The radius comes from the bounding cylinder of the mesh's current level of detail, so it can
    // change with that level. It is 0 while there is no model or bounding information.
    const New3D::MeshInstance* model = GetModel().Get();
    const New3D::Mesh* lod = model ? model->GetCurrentLod() : nullptr;
    if (!lod || !lod->HasBoundingInfo())
        return 0.0f;
    return lod->GetBoundingInfo().Cylinder.GetRadius();
}

// Measures how near the cursor is: 1 at the planet's centre, falling evenly to 0 at 1.5 radii, and
// -1 beyond that or when nothing can be measured. With a radius of 100 pixels, a cursor 75 pixels
// away gives 1 - 0.75 / 1.5 = 0.5. Callers therefore test the sign, since 0 still counts as over.
float Planet::IsCursorOver() const
{
    if (!GetVisible())
        return -1.0f;
    const UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    const UI::Pointer* pointer = widgets ? widgets->GetPointer(0) : nullptr;
    const Entities::Camera* camera = Entities::EntitiesManager::Inst().GetFirstCamera();
    if (!pointer || !camera)
        return -1.0f;
    const float distance = Math::Vec3::Dist(camera->GetWorldPosition(), GetPosition());
    if (distance <= 0.0f)
        return -1.0f;
    const float height = DisplayHeight();
    Math::Vec3 projected;
    camera->ProjectPoint(GetPosition(), &projected);
    const Math::Vec2 centre(projected.x, height - projected.y);
    // An estimate of the size on screen that shrinks with distance: radius 50 at distance 500 on a
    // display 768 high gives 76.8 pixels.
    const float radius = GetRadius() / distance * height;
    const float fromCentre = (pointer->GetPixelPosition() - centre).Length();
    // The radius test guards the division below: with radius 0 and the cursor exactly on the
    // centre, the first test alone would let 0 / 0 through.
    if (!(fromCentre <= 1.5f * radius) || radius <= 0.0f)
        return -1.0f;
    return 1.0f - (fromCentre / radius) / 1.5f;
}

// ---- highlight and scaling

void Planet::SetHighlightEnabled(bool enabled)
{
    // A glow whose effect ended released itself: it counts as none.
    if (FindGlow())
    {
        // An existing glow is kept and only the flag changes; its visibility is not touched here.
        m_HighlightEnabled = enabled;
        return;
    }
    m_Glow = 0;
    m_HighlightEnabled = false;
    if (!enabled)
        return;
    Entities::EffectActor* created = CreateEffect("effects/planetglow.emt", Math::Mat4::Identity, 0, false);
    if (!created)
        return;
    created->SetVisible(false);
    // The id is taken before the flush, because the pointer may be dangling afterwards.
    const System::EntityId id = created->GetId();
    Entities::EntitiesManager::Inst().Flush();
    // Looked up again: an effect that could not play may have released its actor in the flush.
    Entities::SceneEntity* glow = Entities::EntitiesManager::Inst().QueryEntity(id);
    if (!glow)
        return;
    glow->SetPosition(Math::Vec3(470.0f, 0.0f, 0.0f));
    m_Glow = id;
    AddAttachEntity(m_Glow, RootTag, RootTag, 0.0f);
    // Set last, so each failed step above leaves the flag false and m_Glow at 0.
    m_HighlightEnabled = true;
}

void Planet::ScaleOver()
{
    Math::Mat4 transform = GetTransform();
    // The scale multiplies what is already there, so two calls in a row give 1.44. Each call needs
    // one ScaleOff to undo it.
    SetTransform(transform.Scale(1.2f));
}

void Planet::ScaleOff()
{
    Math::Mat4 transform = GetTransform();
    // 0.8333333 is 1 / 1.2, which brings the size back to within rounding after one ScaleOver.
    SetTransform(transform.Scale(0.8333333f));
}

} // namespace Vorn
