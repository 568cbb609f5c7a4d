/*
 * Checks New3D's display manager through a recording device: tests queue entries into display
 * lists and count the draws that reach the rig's recorder. The fixture opens a rig, adds the
 * resource managers and places a camera before it creates the manager and a sub-mesh to queue.
 * Lists beyond the main and caster lists are reached by handle. Draws add up in the recorder's
 * log, so it has to be cleared before a count.
 */
#include "New3D/AdditionalAlphaBlend.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8ShadowDisplayList.h"
#include "New3D/MaterialManager.h"
#include "System/ManagersManager.h"
#include "support/DisplayScene.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <memory>

using New3D::DX8DisplayList;
using New3D::DX8DisplayManager;
using RenderTest::TestMaterial;

namespace
{

class DisplayManagerTest : public testing::Test
{
protected:
    // The order matters: the camera needs the renderer of an open display and the sub-mesh needs
    // its device. If the rig does not open, the assertion leaves SetUp and the test body is not
    // run.
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Open());
        m_Rig.AddResourceManagers();
        RenderTest::PlaceCamera(m_Rig.Renderer());
        m_Manager = DX8DisplayManager::CreateInst();
        m_SubMesh = RenderTest::MakeSubMesh(m_Rig.Device());
    }

    // Each call adds one more entry to Layer0, even for the same sub-mesh and matrix, so two calls
    // on a list give two draws.
    void Queue(DX8DisplayList* list, float alpha = 1.0f)
    {
        list->AddToLayer(DX8DisplayList::Layer0, m_SubMesh.get(), &m_Matrix, nullptr, 0, 10.0f, true, alpha,
                         m_Material.Get(), 0u, New3D::ShadowNone, Math::Vec3(1.0f, 1.0f, 1.0f));
    }

    // Takes a plain function pointer, so a lambda with captures does not fit; a draw that needs a
    // handle from the test clears the log and counts by itself.
    std::size_t DrawsOf(void (*draw)(DX8DisplayManager&), DX8DisplayManager& manager)
    {
        m_Rig.Recorder().ClearLog();
        draw(manager);
        return m_Rig.Draws().size();
    }

    TestSupport::LogCapture m_Log;
    RenderTest::RenderRig m_Rig;
    DX8DisplayManager* m_Manager = nullptr;
    // Declared after the rig, so it is destroyed first, while the device it was made on still
    // exists.
    std::unique_ptr<New3D::DX8SubMesh> m_SubMesh;
    TestMaterial m_Material{0x01, 0};
    Math::Mat4 m_Matrix;
};

} // namespace

TEST_F(DisplayManagerTest, IsOneManagerRegisteredOnce)
{
    EXPECT_EQ(DX8DisplayManager::CreateInst(), m_Manager);
    EXPECT_EQ(DX8DisplayManager::Inst(), m_Manager);
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(DX8DisplayManager::ManagerId), m_Manager);
    EXPECT_STREQ(m_Manager->GetName(), "DX8DisplayManager");
    EXPECT_EQ(m_Manager->GetId(), 0x7C6321D0u);
    EXPECT_TRUE(m_Manager->NeedsUpdate());
    int registered = 0;
    for (const auto& entry : System::ManagersManager::Inst().GetManagers())
        registered += entry.second == m_Manager;
    EXPECT_EQ(registered, 1);
}

TEST_F(DisplayManagerTest, HandlesResolveToTheListsAndNothingElse)
{
    DX8DisplayList* main = m_Manager->GetMainDisplayList();
    DX8DisplayList* casters = m_Manager->GetShadowDisplayList();
    const System::EntityId mainHandle = m_Manager->GetDisplayListHandle(main);
    const System::EntityId casterHandle = m_Manager->GetDisplayListHandle(casters);
    const System::EntityId further = m_Manager->CreateDisplayList();
    EXPECT_NE(mainHandle, 0u);
    EXPECT_NE(casterHandle, 0u);
    EXPECT_NE(further, 0u);
    EXPECT_EQ(m_Manager->GetDisplayList(mainHandle), main);
    EXPECT_EQ(m_Manager->GetDisplayList(casterHandle), casters);
    ASSERT_NE(m_Manager->GetDisplayList(further), nullptr);
    EXPECT_EQ(m_Manager->GetDisplayListHandle(m_Manager->GetDisplayList(further)), further);
    // 0, a handle of the right slot but another generation, and one of a slot never handed out.
    for (System::EntityId forged : {System::EntityId(0), further + (1u << 20), further + 7})
        EXPECT_EQ(m_Manager->GetDisplayList(forged), nullptr) << forged;
    DX8DisplayList outsider;
    EXPECT_EQ(m_Manager->GetDisplayListHandle(&outsider), 0u);
}

TEST_F(DisplayManagerTest, AFrameDrawsTheMainListAndFurtherListsOnlyByHandle)
{
    const System::EntityId further = m_Manager->CreateDisplayList();
    DX8DisplayList* furtherList = m_Manager->GetDisplayList(further);
    Queue(m_Manager->GetMainDisplayList());
    Queue(furtherList);
    Queue(furtherList);
    // Shadows are off: the caster list is not drawn either.
    Queue(m_Manager->GetShadowDisplayList());

    // One draw, from the main list: the two entries of the further list and the one in the caster
    // list stay undrawn.
    EXPECT_EQ(DrawsOf([](DX8DisplayManager& m) { m.Draw(); }, *m_Manager), 1u);
    m_Rig.Recorder().ClearLog();
    m_Manager->Draw(further);
    EXPECT_EQ(m_Rig.Draws().size(), 2u);
    m_Rig.Recorder().ClearLog();
    // The first handle keeps the slot but not the generation, the second is 0; neither falls back
    // to drawing the main list.
    m_Manager->Draw(further + (1u << 20));
    m_Manager->Draw(0);
    EXPECT_TRUE(m_Rig.Draws().empty());

    // Clear empties every list, the further ones too.
    m_Manager->Clear();
    EXPECT_TRUE(m_Manager->GetMainDisplayList()->GetKeys(DX8DisplayList::Layer0).empty());
    EXPECT_TRUE(m_Manager->GetShadowDisplayList()->GetKeys(DX8DisplayList::Layer0).empty());
    EXPECT_TRUE(furtherList->GetKeys(DX8DisplayList::Layer0).empty());
}

TEST_F(DisplayManagerTest, TheAdditionalAlphaBlendReachesWhatIsQueuedWithoutAnAlpha)
{
    EXPECT_FLOAT_EQ(New3D::GetAdditionalAlphaBlend(), 1.0f);
    m_Manager->SetAdditionalAlphaBlend(0.5f);
    EXPECT_FLOAT_EQ(New3D::GetAdditionalAlphaBlend(), 0.5f);
    DX8DisplayList* main = m_Manager->GetMainDisplayList();
    // This overload has no alpha argument, unlike the call in Queue, so the additional value of
    // 0.5 decides. Bits 24 and 25 of the sort key then read 2.
    main->AddToLayer(DX8DisplayList::Layer0, m_SubMesh.get(), &m_Matrix, nullptr, 0, 10.0f, true,
                     m_Material.Get(), 0u, New3D::ShadowNone, Math::Vec3(1.0f, 1.0f, 1.0f));
    // The opaque material sorts as blended.
    EXPECT_EQ((main->GetKeys(DX8DisplayList::Layer0)[0] >> 24) & 3, 2u);
    // A draw-batch record opened now carries 0.5: drawn, it blends.
    New3D::MaterialSourceData source;
    source.SetName("batch");
    source.flags = New3D::MaterialSourceData::NoTexture;
    const System::EntityId material = New3D::MaterialManager::Inst()->CreateMaterial(source);
    New3D::DrawBatch<New3D::DXDefaultVertices::Lit> batch(3, 1, 0);
    batch.AddPrimitives(material, 3, &Math::Mat4::Identity, New3D::PrimitiveType::TriangleList, 0, nullptr,
                        true);
    // Back to 1.0 before rendering, so the blending seen below can only come from the value the
    // record took when it was opened.
    m_Manager->SetAdditionalAlphaBlend(1.0f);
    m_Rig.Renderer().SetCurrentMaterial(m_Material.Get(), 1.0f);
    m_Rig.Recorder().ClearLog();
    batch.Render();
    ASSERT_EQ(m_Rig.Draws().size(), 1u);
    EXPECT_NE(m_Rig.Draws()[0]->state->RenderState(D3DRS_ALPHABLENDENABLE), 0u);
}

// GenerateShadowID is static, so no rig is needed. Just the two ends are pinned as numbers: -1 for
// neither casting nor receiving, 2 for both.
TEST(DisplayManagerShadowIds, CastAndReceiveMakeTheFourIds)
{
    EXPECT_EQ(DX8DisplayManager::GenerateShadowID(false, false), New3D::ShadowNone);
    EXPECT_EQ(DX8DisplayManager::GenerateShadowID(false, true), New3D::ShadowReceive);
    EXPECT_EQ(DX8DisplayManager::GenerateShadowID(true, false), New3D::ShadowCast);
    EXPECT_EQ(DX8DisplayManager::GenerateShadowID(true, true), New3D::ShadowCastReceive);
    EXPECT_EQ(int(New3D::ShadowNone), -1);
    EXPECT_EQ(int(New3D::ShadowCastReceive), 2);
}
