// A window that shows a 3D scene in its rectangle: the entity it shows, seen from its view entity (a
// scene entity the caller places), drawn into the display list Init3DScene gives it. Until the display
// lists draw it, the window draws as a plain window.
#pragma once

#include "Entities/SceneEntity.h"
#include "UI/Window.h"

namespace UI
{

class Window3D : public Window
{
    CF_DECLARE_CLASS(Window3D, Window, 0x5C7A1E06)
public:
    // The scene is drawn into that display list (a handle of the display manager).
    void Init3DScene(System::EntityId displayList) { m_DisplayList = displayList; }
    System::EntityId GetDisplayList() const { return m_DisplayList; }
    // The entity the window shows (null shows none); kept by its id.
    void SetEntity(Entities::SceneEntity* entity) { m_Entity = entity ? entity->GetId() : 0; }
    System::EntityId GetEntity() const { return m_Entity; }
    // The viewpoint: its transform places the camera.
    const Entities::SceneEntity& GetViewEntity() const { return m_ViewEntity; }
    void SetViewEntity(const Entities::SceneEntity& entity) { m_ViewEntity.CopyFrom(entity); }
    Entities::SceneEntity& ViewEntity() { return m_ViewEntity; }

private:
    Entities::SceneEntity m_ViewEntity;
    System::EntityId m_DisplayList = 0;
    System::EntityId m_Entity = 0;
};

} // namespace UI
