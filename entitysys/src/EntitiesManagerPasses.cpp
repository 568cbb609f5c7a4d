/*
 * Turns the frame length into update deltas, runs the entity and camera passes with them, and
 * draws the result. PreExecute sets the deltas that Execute and PostExecute hand to the updates,
 * so it has to come first. PostExecute draws for each active camera, either through the world's
 * partition, which calls back into DrawEntities, or by walking the root lists when the world is
 * empty. The mark raised by Execute stays up until PostExecute calls EndFrame, just before the
 * drawables run.
 */
#include "WalkStack.h"

#include "Engine/WorldContainer.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "Entities/IDrawable.h"
#include "Entities/SceneEntity.h"
#include "Math/Intersection.h"
#include "New3D/DX8RenderManager.h"
#include "System/Log.h"

#include <algorithm>

namespace Entities
{

namespace
{

// The single-precision length of a frame of 1/60 s.
constexpr float FrameMs = 16.666666f;
constexpr unsigned UpdatedLists = EO_Limbo;

} // namespace

// Static because DrawEntities runs as a callback without a manager object; the direct walk keeps
// its own hint in m_PlaneHint.
unsigned EntitiesManager::s_DrawPlaneHint = 0;

// ---- clock and passes

void EntitiesManager::PreExecute(float frameMs)
{
    FlushUnderMark();

    // Whole milliseconds; a negative or broken frame time counts as none.
    const unsigned whole = (frameMs >= 1.0f && frameMs < 4294967296.0f) ? static_cast<unsigned>(frameMs) : 0u;
    // Seeds the clock on the first frame of at least one whole millisecond; until then m_Start
    // stays 0 and this is tried again. With a first frame of 16.7 ms, whole is 16, m_Start and the
    // previous time become 16 and m_Absolute 32, so delta and m_Time are both 16.
    if (m_Start == 0)
        m_Start = m_Absolute = whole;
    m_PreviousAbsolute = m_Absolute;
    m_Absolute += whole;
    const float delta = static_cast<float>(m_Absolute - m_PreviousAbsolute);

    m_PreviousFrame = m_Frame;
    ++m_UpdateCount;
    m_Time = m_Absolute - m_Start;
    // Counts in units of 1/60 s, not in calls: a delta of 16 ms adds 0.96 and one of 50 ms adds
    // about 3.
    m_Frame += delta / FrameMs;

    // The clock has already moved on, so the skipped time is lost to the entities instead of
    // arriving as a larger delta in the next frame.
    if (m_SkipOneFrame)
    {
        m_SkipOneFrame = false;
        m_TimeLast = 0.0f;
        m_FrameLast = 0.0f;
        return;
    }
    // Zero is a valid forced step; a negative rate turns forcing off. The forced value is not
    // multiplied by m_TimeScale.
    if (m_ForcedUpdateRate >= 0.0f)
    {
        m_TimeLast = m_ForcedUpdateRate;
        return;
    }
    m_TimeLast = delta * m_TimeScale;
    m_FrameLast = (m_Frame - m_PreviousFrame) * m_TimeScale;
}

void EntitiesManager::Execute()
{
    m_InUpdateLoop = true;
    for (unsigned order = 0; order < UpdatedLists; ++order)
    {
        const RootList& roots = m_SceneRoots[order];
        for (std::size_t i = 0; i < roots.size(); ++i)
        {
            SceneEntity* root = roots[i];
            // Cameras are updated once per drawn frame, by PostExecute.
            if (root->GetActive() && root->GetClassId() != Camera::StaticClassId)
                root->RecursUpdate(m_TimeLast);
        }
    }
}

void EntitiesManager::FeedTransforms()
{
    for (unsigned order = 0; order < UpdatedLists; ++order)
    {
        const RootList& roots = m_SceneRoots[order];
        for (std::size_t i = 0; i < roots.size(); ++i)
        {
            SceneEntity* root = roots[i];
            if (!root->GetActive())
                continue;
            root->RecursFeedTransform();
            root->Partition();
        }
    }
}

void EntitiesManager::EndFrame()
{
    m_InUpdateLoop = false;
}

void EntitiesManager::PostExecute()
{
    Engine::WorldContainer& world = Engine::WorldContainer::Inst();
    for (std::size_t c = 0; c < m_Cameras.size(); ++c)
    {
        Camera* camera = m_Cameras[c];
        if (!camera->GetActive())
            continue;
        camera->RecursUpdate(m_TimeLast);
        camera->RecursFeedTransform();
        camera->Partition();
        camera->ToRenderer();
        if (!world.IsEmpty())
        {
            // Set again for each camera, because the camera travels as the user data that
            // DrawEntities casts back. It has to precede Draw, which would otherwise work with the
            // previous camera.
            world.SetEntitiesCallback(&EntitiesManager::DrawEntities, camera);
            world.Draw(camera->GetOctreeCell(), m_DrawingFlags);
            continue;
        }
        for (unsigned order = 0; order < UpdatedLists; ++order)
        {
            const RootList& roots = m_SceneRoots[order];
            for (std::size_t i = 0; i < roots.size(); ++i)
            {
                if (m_ExclusiveCount != 0 && !roots[i]->GetExclusive())
                    continue;
                RecursCameraUpdate(roots[i], camera, m_DrawingFlags);
            }
        }
    }
    EndFrame();
    for (std::size_t c = 0; c < m_Cameras.size(); ++c)
    {
        for (std::size_t d = 0; d < m_Drawables.size(); ++d)
            m_Drawables[d]->Draw(m_Cameras[c], m_DrawingFlags);
    }
}

void EntitiesManager::PartitionAll()
{
    for (unsigned order = 0; order < UpdatedLists; ++order)
    {
        for (SceneEntity* root : m_SceneRoots[order])
        {
            root->SetFlags(root->GetFlags() | SceneEntity::FlagMoved);
            // Below the root, a subtree already marked moved is passed over whole.
            WalkStack<SceneEntity*> pending;
            if (SceneEntity* child = root->GetFirstChildPtr())
                pending.Push(child);
            // Each stack entry heads a chain of siblings, which the inner loop walks while pushing
            // child chains for later. If the root has two children and the first has a child of
            // its own, both children are marked before the grandchild. Deep trees therefore use no
            // call stack.
            for (SceneEntity* next = nullptr; pending.Pop(next);)
            {
                for (SceneEntity* entity = next; entity; entity = entity->GetSiblingPtr())
                {
                    if (entity->GetFlags() & SceneEntity::FlagMoved)
                        continue;
                    entity->SetFlags(entity->GetFlags() | SceneEntity::FlagMoved);
                    if (SceneEntity* child = entity->GetFirstChildPtr())
                        pending.Push(child);
                }
            }
            root->Partition();
        }
    }
}

// ---- drawing

void EntitiesManager::RecursCameraUpdate(SceneEntity* root, Camera* camera, unsigned flags)
{
    if (!root->GetCullingEnabled())
    {
        root->SetInView(true);
        root->RecursCameraUpdateSubtree(*camera, flags | CPF_NoFurtherTest);
        return;
    }
    const Math::AABB& box = root->GetDynamicBBox();
    // Without a render manager (tools, tests, shutdown) there is no frustum to cull by.
    const New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    if (!renderer && !m_NoRendererLogged)
        Tprintf("WARNING> No render manager: the camera pass culls nothing\n");
    // Set after the check above, so the warning appears once per absence and not for each root.
    // When a render manager is back the flag clears, and a later loss is logged again.
    m_NoRendererLogged = !renderer;
    if (renderer &&
        Math::Intersection::TestAABBAgainstPlanes(box, renderer->GetFrustum().GetPlanePointer(0), 4,
                                                  m_PlaneHint, &m_PlaneHint, ~0u) == Math::IS_Outside)
    {
        // Being outside the frustum does not end the walk: a visible root still passes CPF_Culled
        // down its subtree.
        root->SetInView(false);
        if (root->GetVisible())
            root->RecursCameraUpdateSubtree(*camera, flags | CPF_Culled);
        return;
    }
    root->SetInView(true);
    root->RecursCameraUpdateSubtree(*camera, flags);
}

void EntitiesManager::DrawEntities(const World::PartitionedObjects& objects, void* userData,
                                   const Math::Frustum& frustum, const World::OcclusionVolume* volumes,
                                   unsigned volumeCount, unsigned testFlags)
{
    Camera* camera = static_cast<Camera*>(userData);
    const unsigned drawingFlags = Inst().GetDrawingFlags();
    for (const auto& entry : objects)
    {
        SceneEntity* entity = dynamic_cast<SceneEntity*>(entry.second);
        // Every entity is linked as it enters, children too; a child is drawn by its root's walk.
        if (!entity || !entity->IsSceneRoot() || !entity->GetVisibleForRendering())
            continue;
        const Math::AABB& box = entity->PGetAABB();
        // Bit 0 of testFlags asks for the frustum test and bit i + 1 for volume i, so 5 means the
        // frustum and volume 1. With bit 0 clear the state stays IS_Inside, and the subtree is
        // drawn with CPF_NoFurtherTest.
        Math::IntersectState state = Math::IS_Inside;
        if (testFlags & 1)
        {
            state = Math::Intersection::TestAABBAgainstPlanes(box, frustum.GetPlanePointer(0), 4,
                                                              s_DrawPlaneHint, &s_DrawPlaneHint, ~0u);
            if (state == Math::IS_Outside)
                continue;
        }
        bool hidden = false;
        if (testFlags > 1)
        {
            // A box counts as hidden when it lies wholly inside one volume; a partly covered one
            // is still drawn.
            for (unsigned i = 0; i < volumeCount && !hidden; ++i)
                hidden = (testFlags & (2u << i)) && volumes[i].TestWith(box) == Math::IS_Inside;
        }
        if (hidden)
            continue;
        entity->RecursCameraUpdate(*camera,
                                   drawingFlags | (state == Math::IS_Inside ? CPF_NoFurtherTest : 0u));
    }
}

// ---- pause

void EntitiesManager::UpdatePause()
{
    m_GamePause = m_GamePauseRequested;
    m_MasterPause = m_MasterPauseRequested;
}

// ---- rendering layers

int EntitiesManager::GetRenderingLayerId(const System::TString& name, bool create)
{
    for (const RenderingLayerData& layer : m_RenderingLayers)
    {
        if (layer.Name == name)
            return layer.Id;
    }
    if (!create)
        return -1;
    // The id is the index the new layer will have: with three layers present it is 3. SetVisible
    // and IsVisible index by it, so removing or reordering layers would break ids already handed
    // out.
    const int id = static_cast<int>(m_RenderingLayers.size());
    m_RenderingLayers.push_back({name, id, true});
    return id;
}

void EntitiesManager::SetVisible(int id, bool visible)
{
    if (id >= 0 && static_cast<std::size_t>(id) < m_RenderingLayers.size())
        m_RenderingLayers[id].Visible = visible;
}

bool EntitiesManager::IsVisible(int id) const
{
    return id >= 0 && static_cast<std::size_t>(id) < m_RenderingLayers.size() &&
           m_RenderingLayers[id].Visible;
}

int GetRenderingLayerId(const System::TString& name)
{
    return EntitiesManager::Inst().GetRenderingLayerId(name, true);
}

// ---- drawables

void EntitiesManager::RegisterDrawable(IDrawable* drawable)
{
    // Keeps one entry per drawable; registering it again moves it to the end of the draw order.
    UnregisterDrawable(drawable);
    m_Drawables.push_back(drawable);
}

void EntitiesManager::UnregisterDrawable(IDrawable* drawable)
{
    auto found = std::find(m_Drawables.begin(), m_Drawables.end(), drawable);
    if (found != m_Drawables.end())
        m_Drawables.erase(found);
}

} // namespace Entities
