// A window that shows a 3D scene in its rectangle: the entity it shows, seen from its view entity (a
// scene entity the caller places), drawn from the display list Init3DScene gives it (a handle of the
// display manager). Each drawn frame the window empties that list and runs its entity's camera pass into
// it, with a camera of its own at the view entity; then it queues its scene into the main display list,
// after the main scene's entries: there the window's list is drawn in the window's rectangle, with the
// view entity's camera and a depth buffer cleared for it, and the interface's quads come over it in the 2D
// pass. An entity the entities manager knows is kept by its id and updated by the manager; any other is
// kept by pointer and updated by the window each interface step, and its owner clears it before it goes.
#pragma once

#include "Entities/SceneEntity.h"

namespace Entities
{
class Camera;
}
#include "New3D/IDisplayListElement.h"
#include "UI/Window.h"

namespace UI
{

class Window3D : public Window
{
    CF_DECLARE_CLASS(Window3D, Window, 0x5C7A1E06)
public:
    // The camera's vertical field of view in radians and its depth range.
    static constexpr float FieldOfView = 0.785398f;
    static constexpr float NearDistance = 0.1f;
    static constexpr float FarDistance = 100.0f;

    // The scene is drawn from that display list (a handle of the display manager).
    void Init3DScene(System::EntityId displayList) { m_DisplayList = displayList; }
    System::EntityId GetDisplayList() const { return m_DisplayList; }
    ~Window3D() override;

    // The entity the window shows (null shows none).
    void SetEntity(Entities::SceneEntity* entity);
    // Null when none is set or the registered one is gone.
    Entities::SceneEntity* GetEntity() const;
    // The viewpoint: its transform places the camera.
    const Entities::SceneEntity& GetViewEntity() const { return m_ViewEntity; }
    void SetViewEntity(const Entities::SceneEntity& entity) { m_ViewEntity.CopyFrom(entity); }
    Entities::SceneEntity& ViewEntity() { return m_ViewEntity; }

    // Fills the window's list from the entity and queues the scene into the main display list; nothing
    // without a display manager.
    void DrawSelf(DrawerUI& drawer) override;
    // Updates an entity the entities manager does not know.
    void Step(float dt) override;

private:
    // What the main list sorts the scene by: the default material.
    class SceneElement : public New3D::IDisplayListElement
    {
    public:
        void Reset() override {}
        System::EntityId GetMaterial() const override { return 0; }
    };

    // The main list's callback; the user data is the window.
    static void DrawScene(New3D::IDisplayListElement* element, void* window);
    // Draws the window's list in its rectangle; nothing for a handle that resolves to no list.
    void DrawScene() const;
    // Empties the window's list and runs the entity's camera pass into it.
    void FillDisplayList();

    Entities::SceneEntity m_ViewEntity;
    SceneElement m_SceneElement;
    System::EntityId m_DisplayList = 0;
    System::EntityId m_Entity = 0;
    Entities::SceneEntity* m_UnregisteredEntity = nullptr;
    // Made at the first fill.
    Entities::Camera* m_Camera = nullptr;
};

} // namespace UI
