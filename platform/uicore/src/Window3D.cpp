/*
 * Shows one entity in its own rectangle of the interface, through a camera of its own. Drawing
 * takes two stages: DrawSelf clears and refills the window's display list and queues a callback on
 * the main list, and the callback later draws that list with the window's viewport, view and
 * projection. The entity is held either by id, when the entities' manager knows it, or by plain
 * pointer; the display list's id ties both stages together.
 */
#include "UI/Window3D.h"

#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8RenderManager.h"

namespace UI
{

CF_IMPLEMENT_CLASS(Window3D, "Window3D", 1)

void Window3D::Describe(CF::ClassBuilder<Window3D>& c)
{
    c.Property<CF::PRT_PropContainer>("ViewEntity", &Window3D::GetViewEntity, &Window3D::SetViewEntity);
}

Window3D::~Window3D()
{
    if (m_Camera)
        m_Camera->Destruct(true);
}

void Window3D::SetEntity(Entities::SceneEntity* entity)
{
    // Both fields are cleared first, so at most one of them is set on return.
    m_Entity = 0;
    m_UnregisteredEntity = nullptr;
    if (!entity)
        return;
    // The pointer is compared as well as the id, so an entity whose id finds a different object is
    // kept by pointer.
    if (Entities::EntitiesManager::IsAlive() &&
        Entities::EntitiesManager::Inst().QueryEntity(entity->GetId()) == entity)
        m_Entity = entity->GetId();
    else
        m_UnregisteredEntity = entity;
}

Entities::SceneEntity* Window3D::GetEntity() const
{
    if (m_UnregisteredEntity)
        return m_UnregisteredEntity;
    if (m_Entity == 0 || !Entities::EntitiesManager::IsAlive())
        return nullptr;
    return Entities::EntitiesManager::Inst().QueryEntity(m_Entity);
}

void Window3D::Step(float dt)
{
    // A registered entity is not updated here; only one held by pointer gets its time from the
    // window.
    if (m_UnregisteredEntity)
        m_UnregisteredEntity->Update(dt);
}

void Window3D::FillDisplayList()
{
    New3D::DX8DisplayManager* display = New3D::DX8DisplayManager::Inst();
    New3D::DX8DisplayList* list = display ? display->GetDisplayList(m_DisplayList) : nullptr;
    if (!list)
        return;
    // Emptied before the entity is looked up, so a window that lost its entity doesn't draw its
    // last contents.
    list->Clear();
    Entities::SceneEntity* entity = GetEntity();
    if (!entity)
        return;
    if (!m_Camera)
    {
        Entities::Camera::RegClass();
        m_Camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    }
    m_Camera->SetTransform(m_ViewEntity.GetConcatTransform());
    m_Camera->SetFOV(FieldOfView);
    m_Camera->SetZMin(NearDistance);
    m_Camera->SetZMax(FarDistance);
    m_Camera->SetDisplayList(static_cast<unsigned>(m_DisplayList));
    // The window's scene is its entity alone: nothing of the main camera's frustum applies to it.
    entity->RecursCameraUpdateSubtree(*m_Camera, Entities::CPF_NoFurtherTest);
}

void Window3D::DrawSelf(DrawerUI& drawer)
{
    FillDisplayList();
    // The list receives the bare window pointer, so the window must still exist when the callback
    // runs.
    if (New3D::DX8DisplayManager* display = New3D::DX8DisplayManager::Inst())
        display->GetMainDisplayList()->AddToLayer(New3D::DX8DisplayList::Layer3, &m_SceneElement, DrawScene,
                                                  this, New3D::ShadowNone, false, false);
    Widget::DrawSelf(drawer);
}

void Window3D::DrawScene(New3D::IDisplayListElement*, void* window)
{
    static_cast<const Window3D*>(window)->DrawScene();
}

void Window3D::DrawScene() const
{
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    New3D::DX8DisplayManager* display = New3D::DX8DisplayManager::Inst();
    if (!renderer || !display || !display->GetDisplayList(m_DisplayList))
        return;
    // The particles queued so far belong to the main scene's camera.
    renderer->FinishParticlesDraw();
    Math::Vec2 origin, size;
    renderer->GetViewport(origin, size);
    const Math::Mat4 view = renderer->GetViewTransform();
    const Math::Mat4 projection = renderer->GetProjectionTransform();

    const Rect& rect = GetScreenRect();
    unsigned width = 0, height = 0;
    renderer->GetDisplayDim(&width, &height);
    const float pixelHeight = rect.Size.y * static_cast<float>(height);
    // Half of a 1024 by 768 screen each way gives 512 / 384 = 1.33; a rectangle of no height gets
    // 1 rather than a division by zero.
    const float aspect = pixelHeight > 0.0f ? rect.Size.x * static_cast<float>(width) / pixelHeight : 1.0f;
    renderer->SetViewport(rect.Min, rect.Size);
    renderer->SetViewTransform(m_ViewEntity.GetTransform().InversedRotTrans());
    renderer->SetProjectionTransform(Math::Mat4::MakeProj(FieldOfView, aspect, NearDistance, FarDistance));
    // The clear reaches only the window's rectangle.
    renderer->ClearBackBuffer(D3DCLEAR_ZBUFFER);
    display->Draw(m_DisplayList);

    renderer->SetViewport(origin, size);
    renderer->SetViewTransform(view);
    renderer->SetProjectionTransform(projection);
}

} // namespace UI
