/*
 * Checks how the display lists take in sub-meshes, particles, custom elements and mesh instances,
 * sort them by a 32-bit key and draw them. Queuing culls against the frustum, picks a material and
 * stores a key and an entry in a layer; Draw goes through the layers in key order, and Clear
 * releases the entries for the next frame. Tests read the keys directly or identify draws by the
 * world matrix recorded with them. Depth keys and culling use the renderer's frustum, so tests
 * that depend on them place the camera first. The later fixture adds whole mesh instances with
 * levels, skeletons and material overrides.
 */
#include "DisplayObject.h"

#include "New3D/DX8DisplayList.h"
#include "New3D/DX8Filter.h"
#include "New3D/DX8ShadowDisplayList.h"
#include "New3D/DXParticleEmitter.h"
#include "New3D/DrawBatch.h"
#include "New3D/LodContainer.h"
#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "New3D/MeshInstance.h"
#include "System/ManagersManager.h"
#include "support/DisplayScene.h"
#include "support/MeshRig.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using New3D::DX8DisplayList;
using RenderTest::TestMaterial;

namespace
{

// Builds the expected key: material in bits 0 to 7, texture or depth in bits 8 to 23, sort class
// in bits 24 and 25, layer from bit 26. Key(1, 2, 65535, 4) is 0x06FFFF04. Nothing is masked here,
// so callers must pass values already cut to their field.
constexpr std::uint32_t Key(unsigned layer, unsigned sortClass, std::uint32_t middle, std::uint32_t material)
{
    return layer << 26 | sortClass << 24 | middle << 8 | material;
}

const Math::Vec3 kNoScale(1.0f, 1.0f, 1.0f);

// A custom element with a material id of its own.
class ListElement : public New3D::IDisplayListElement
{
public:
    explicit ListElement(System::EntityId material = 0) : m_Material(material) {}
    // Counted so that a test can tell whether Clear reset the element or left it alone.
    void Reset() override { ++Resets; }
    System::EntityId GetMaterial() const override { return m_Material; }
    int Resets = 0;

private:
    System::EntityId m_Material;
};

// Records the elements the callback draws, in order.
std::vector<const ListElement*> g_Drawn;
// The cast holds because the tests pass this callback together with ListElement objects.
void RecordDraw(New3D::IDisplayListElement* element, void*)
{
    g_Drawn.push_back(static_cast<const ListElement*>(element));
}

class CountingFilter : public New3D::DX8Filter
{
public:
    explicit CountingFilter(int* deletions) : m_Deletions(deletions) {}
    // The count lives outside the filter, since the filter itself is gone by the time a test reads
    // it.
    ~CountingFilter() override { ++*m_Deletions; }
    void Render() override { ++Renders; }
    void SetParam(New3D::DX8FilterParam* param) override { delete param; }
    int Renders = 0;

private:
    int* m_Deletions;
};

class DisplayListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Open());
        m_Rig.AddResourceManagers();
        m_SubMesh = RenderTest::MakeSubMesh(m_Rig.Device());
        // The x position of each matrix is its index, which lets a recorded draw be traced back to
        // the matrix it was queued with.
        for (int i = 0; i < 8; ++i)
            m_Matrices[i].SetPosition(Math::Vec3(static_cast<float>(i), 0.0f, 0.0f));
        // The vector is global and would otherwise still hold pointers to elements of an earlier
        // test.
        g_Drawn.clear();
    }

    // The entries drawn, by the matrix each was queued with (the x of its world position).
    std::vector<int> DrawnMatrices() const
    {
        std::vector<int> drawn;
        // The translation is in row 3 of the device matrix, so m[3][0] is the x set in SetUp.
        // Small whole numbers convert to float and back without loss.
        for (const auto* draw : m_Rig.Draws())
            drawn.push_back(static_cast<int>(draw->state->world[0].m[3][0]));
        return drawn;
    }

    // Queues the one shared sub-mesh; the matrix argument is an index into m_Matrices. The entry
    // points into that array instead of copying the matrix, so a matrix must not change or go away
    // before the list is drawn.
    void Queue(DX8DisplayList& list, New3D::DX8Material* material, float depth = 10.0f, float alpha = 1.0f,
               int matrix = 1, const Math::AABB* box = nullptr, unsigned flags = 0,
               New3D::ShadowID shadow = New3D::ShadowNone,
               DX8DisplayList::e_Layer layer = DX8DisplayList::Layer1, const Math::Vec3& scale = kNoScale)
    {
        list.AddToLayer(layer, m_SubMesh.get(), m_Matrices, box, matrix, depth, true, alpha, material, flags,
                        shadow, scale);
    }

    // The default material of the manager, with its id.
    New3D::DX8Material* MakeDefaultMaterial()
    {
        m_Data.Write("fallback.mat", "<MATERIAL><PASS><CULLTYPE>none</CULLTYPE></PASS></MATERIAL>");
        New3D::MaterialManager::Inst()->LoadDefaultMaterial("fallback");
        // Id 0 has no material of its own and resolves to the default material loaded on the line
        // before.
        return New3D::MaterialManager::Inst()->QueryInlined(0);
    }

    TestSupport::LogCapture m_Log;
    RenderTest::DataFolder m_Data;
    RenderTest::RenderRig m_Rig;
    // Declared after the rig, so its buffers are released while the device still exists.
    std::unique_ptr<New3D::DX8SubMesh> m_SubMesh;
    Math::Mat4 m_Matrices[8];
};

} // namespace

TEST_F(DisplayListTest, KeysHoldLayerClassTextureOrDepthAndMaterial)
{
    RenderTest::PlaceCamera(m_Rig.Renderer());
    // The first argument is the material id and the second the texture id. The ids of the opaque
    // one are wider than their key fields, so the test sees them cut to 0xC3 and 0x3456.
    TestMaterial opaque(0x00A1B2C3, 0x00123456), tested(0x0203, 0x9999, TestMaterial::AlphaTested),
        blended(0x0304, 0x9999, TestMaterial::Blended);
    DX8DisplayList list;
    struct Case
    {
        const char* name;
        New3D::DX8Material* material;
        float depth;
        float alpha;
        std::uint32_t key;
    };
    // The depth field is 65535 minus the depth as a share of the far distance, here 100. At 50 the
    // share is 32767.5, cut to 32767, which leaves 32768. A farther entry gets a smaller key and
    // is drawn earlier, as blending needs. Depths outside the range are clamped, and NaN counts as
    // nearest.
    const Case cases[] = {
        // Opaque: the low 16 bits of the texture id and the low 8 of the material id; depth is not read.
        {"opaque", opaque.Get(), 10.0f, 1.0f, Key(1, 0, 0x3456, 0xC3)},
        {"opaque farther", opaque.Get(), 70.0f, 1.0f, Key(1, 0, 0x3456, 0xC3)},
        {"alpha-tested at half the far distance", tested.Get(), 50.0f, 1.0f, Key(1, 1, 65535 - 32767, 0x03)},
        {"blended at depth 0", blended.Get(), 0.0f, 1.0f, Key(1, 2, 65535, 0x04)},
        {"blended nearer than 0", blended.Get(), -5.0f, 1.0f, Key(1, 2, 65535, 0x04)},
        {"blended at the far distance", blended.Get(), 100.0f, 1.0f, Key(1, 2, 0, 0x04)},
        {"blended beyond the far distance", blended.Get(), 1e30f, 1.0f, Key(1, 2, 0, 0x04)},
        {"blended at a NaN depth", blended.Get(), std::nanf(""), 1.0f, Key(1, 2, 65535, 0x04)},
        // An opaque material drawn at alpha 0.5 sorts as blended, by depth.
        {"opaque at alpha 0.5", opaque.Get(), 50.0f, 0.5f, Key(1, 2, 65535 - 32767, 0xC3)},
    };
    for (const Case& c : cases)
    {
        // Clearing for each case keeps the entry under test at index 0.
        list.Clear();
        Queue(list, c.material, c.depth, c.alpha);
        ASSERT_EQ(list.GetKeys(DX8DisplayList::Layer1).size(), 1u) << c.name;
        EXPECT_EQ(list.GetKeys(DX8DisplayList::Layer1)[0], c.key) << c.name;
    }
    // The layer's value & 3 goes into bits 26 and 27.
    list.Clear();
    Queue(list, opaque.Get(), 10.0f, 1.0f, 1, nullptr, 0, New3D::ShadowNone, DX8DisplayList::Layer3);
    EXPECT_EQ(list.GetKeys(DX8DisplayList::Layer3)[0], Key(3, 0, 0x3456, 0xC3));
}

TEST_F(DisplayListTest, AFarOfZeroBeforeTheFirstFrustumGivesNoNumberToConvert)
{
    // The frustum was never built: its far plane's constant is 0.
    EXPECT_EQ(DX8DisplayList::ComputeDepthKey(0.0f), 65535u);
    // A plain division by a far distance of 0 would give infinity for depth 10 and NaN for depth
    // 0, and converting either to an integer is undefined in C++. The results have to be the ends
    // of the range: 0 for something beyond the far plane, 65535 for the rest.
    EXPECT_EQ(DX8DisplayList::ComputeDepthKey(10.0f), 0u);
    EXPECT_EQ(DX8DisplayList::ComputeDepthKey(std::nanf("")), 65535u);
}

TEST_F(DisplayListTest, DrawsEachLayerInKeyOrderWithEqualKeysInQueuingOrder)
{
    RenderTest::PlaceCamera(m_Rig.Renderer());
    // The custom elements below report material id 0, so a default material is loaded for that id.
    MakeDefaultMaterial();
    DX8DisplayList list;
    TestMaterial texA(0x01, 0x0200), texB(0x02, 0x0100), blended(0x03, 0x0100, TestMaterial::Blended);
    Queue(list, blended.Get(), 5.0f, 1.0f, 1);
    // With a far distance of 100, depth 90 gives a smaller key than depth 5, so matrix 2 is drawn
    // before matrix 1 although it was queued after it.
    Queue(list, blended.Get(), 90.0f, 1.0f, 2); // far: the first of the blended
    Queue(list, texA.Get(), 5.0f, 1.0f, 3);
    Queue(list, texB.Get(), 50.0f, 1.0f, 4);
    Queue(list, texB.Get(), 5.0f, 1.0f, 5); // equal key to the one before, whatever the depth
    Queue(list, texA.Get(), 5.0f, 1.0f, 6, nullptr, 0, New3D::ShadowNone, DX8DisplayList::Layer0);
    // Blended customs sort by texture and material, not by the depth they were queued at.
    ListElement first(0), second(0);
    list.AddToLayer(DX8DisplayList::Layer2, &first, RecordDraw, nullptr, New3D::ShadowNone, false, false);
    list.AddToLayer(DX8DisplayList::Layer2, &second, RecordDraw, nullptr, New3D::ShadowNone, false, false);
    // Before Draw the keys are in queuing order, so indices 3 and 4 are the two entries with texB.
    // Depths 50 and 5 give the same key because opaque entries do not use depth.
    EXPECT_EQ(list.GetKeys(DX8DisplayList::Layer1)[3], list.GetKeys(DX8DisplayList::Layer1)[4]);
    EXPECT_EQ(list.GetKeys(DX8DisplayList::Layer2)[0], list.GetKeys(DX8DisplayList::Layer2)[1]);

    m_Rig.Recorder().ClearLog();
    list.Draw();
    // Layer 0, then layer 1: texture 0x0100, texture 0x0200, the blended far to near.
    EXPECT_EQ(DrawnMatrices(), (std::vector<int>{6, 4, 5, 3, 2, 1}));
    // The two customs have equal keys, so a sort that is not stable could swap them.
    EXPECT_EQ(g_Drawn, (std::vector<const ListElement*>{&first, &second}));
}

TEST_F(DisplayListTest, BoxesOutsideTheFrustumAreDroppedWhenQueued)
{
    RenderTest::PlaceCamera(m_Rig.Renderer());
    TestMaterial material(0x01, 0);
    DX8DisplayList list;
    // The crossing box reaches far out to the left but also holds the centre of the view, so it
    // must be kept. The other two rejected boxes lie behind the camera and far to its right.
    const Math::AABB inside({-1, -1, 9}, {1, 1, 11}), crossing({-100, -1, 9}, {1, 1, 11}),
        behind({-1, -1, -11}, {1, 1, -9}), aside({500, -1, 9}, {501, 1, 11});
    for (const Math::AABB* box : {&inside, &crossing, &behind, &aside})
        Queue(list, material.Get(), 10.0f, 1.0f, 1, box);
    EXPECT_EQ(list.GetKeys(DX8DisplayList::Layer1).size(), 2u);
    EXPECT_EQ(list.IsVisible(&inside), Math::IS_Inside);
    EXPECT_EQ(list.IsVisible(&behind), Math::IS_Outside);

    // The caster list never culls.
    New3D::DX8ShadowDisplayList casters;
    // A caster outside the view can still throw a shadow into it, so the same boxes are queued
    // here without a test.
    for (const Math::AABB* box : {&inside, &behind, &aside})
        Queue(casters, material.Get(), 10.0f, 1.0f, 1, box);
    EXPECT_EQ(casters.GetKeys(DX8DisplayList::Layer1).size(), 3u);
}

TEST_F(DisplayListTest, TheCasterListIgnoresParticlesCustomsAndTheScaleLessForms)
{
    TestMaterial material(0x01, 0);
    New3D::DX8ShadowDisplayList casters;
    ListElement element;
    New3D::DXParticleEmitter emitter(&m_Matrices[0], nullptr, New3D::ParticleEmitterProperties());
    // The particle form, the custom form and both sub-mesh forms without a scale must leave the
    // caster list empty, even though they are marked as casting. The last call adds the scale and
    // is the one that gets through.
    casters.AddToLayer(DX8DisplayList::Layer0, &emitter, New3D::ShadowCast);
    casters.AddToLayer(DX8DisplayList::Layer0, &element, RecordDraw, nullptr, New3D::ShadowCast, true, true);
    casters.AddToLayer(DX8DisplayList::Layer0, m_SubMesh.get(), m_Matrices, nullptr, 0, 1.0f, true, 1.0f,
                       material.Get(), 0u, New3D::ShadowCast);
    casters.AddToLayer(DX8DisplayList::Layer0, m_SubMesh.get(), m_Matrices, nullptr, 0, 1.0f, true,
                       material.Get(), 0u, New3D::ShadowCast);
    EXPECT_TRUE(casters.GetKeys(DX8DisplayList::Layer0).empty());
    casters.AddToLayer(DX8DisplayList::Layer0, m_SubMesh.get(), m_Matrices, nullptr, 0, 1.0f, true,
                       material.Get(), 0u, New3D::ShadowCast, kNoScale);
    EXPECT_EQ(casters.GetKeys(DX8DisplayList::Layer0).size(), 1u);
}

TEST_F(DisplayListTest, MaterialsFallBackToTheSubMeshsThenTheDefault)
{
    RenderTest::PlaceCamera(m_Rig.Renderer());
    New3D::DX8Material* fallback = MakeDefaultMaterial();
    ASSERT_NE(fallback, nullptr);
    DX8DisplayList list;
    Queue(list, nullptr);
    // Entries are stored under a common base, and the cast is valid because this layer holds
    // sub-mesh units alone. The index counts in queuing order.
    const auto* unit = static_cast<const New3D::DisplayUnit*>(list.GetEntry(DX8DisplayList::Layer1, 0));
    EXPECT_EQ(unit->GetMaterial(), fallback);
    EXPECT_EQ(unit->GetMatrix(), &m_Matrices[1]);

    New3D::MaterialSourceData source;
    source.SetName("own");
    source.flags = New3D::MaterialSourceData::NoTexture;
    const System::EntityId own = New3D::MaterialManager::Inst()->CreateMaterial(source);
    // The sub-mesh takes over the instance made here. With a material of its own it no longer
    // falls back to the default, as the second entry shows.
    m_SubMesh->SetMaterial(New3D::MaterialManager::Inst()->Instanciate(own));
    Queue(list, nullptr);
    unit = static_cast<const New3D::DisplayUnit*>(list.GetEntry(DX8DisplayList::Layer1, 1));
    EXPECT_EQ(unit->GetMaterial(), New3D::MaterialManager::Inst()->QueryInlined(own));
    EXPECT_EQ(list.GetKeys(DX8DisplayList::Layer1)[1] & 0xFF, own & 0xFF);
}

TEST_F(DisplayListTest, ParticlesSortBetweenTheAlphaTestedAndTheBlended)
{
    RenderTest::PlaceCamera(m_Rig.Renderer());
    New3D::DX8Material* fallback = MakeDefaultMaterial();
    DX8DisplayList list;
    New3D::DXParticleEmitter emitter(&m_Matrices[0], nullptr, New3D::ParticleEmitterProperties());
    // An emitter without a material of its own is keyed with the default material.
    list.AddToLayer(DX8DisplayList::Layer2, &emitter, New3D::ShadowNone);
    ASSERT_EQ(list.GetKeys(DX8DisplayList::Layer2).size(), 1u);
    // Particles share sort class 1 with the alpha-tested entries but use the highest middle value.
    // The tested entry at depth 1 gets 65535 - 655 = 64880 and comes before them; blended entries
    // are in class 2 and come after.
    EXPECT_EQ(list.GetKeys(DX8DisplayList::Layer2)[0], Key(2, 1, 65535, fallback->GetId() & 0xFF));
    TestMaterial tested(0x01, 0, TestMaterial::AlphaTested), blended(0x02, 0, TestMaterial::Blended);
    Queue(list, tested.Get(), 1.0f, 1.0f, 1, nullptr, 0, New3D::ShadowNone, DX8DisplayList::Layer2);
    Queue(list, blended.Get(), 1.0f, 1.0f, 1, nullptr, 0, New3D::ShadowNone, DX8DisplayList::Layer2);
    const auto& keys = list.GetKeys(DX8DisplayList::Layer2);
    EXPECT_LT(keys[1], keys[0]);
    EXPECT_LT(keys[0], keys[2]);
}

TEST_F(DisplayListTest, ClearReleasesEntriesAndTheNextFrameReusesTheSameObjects)
{
    TestMaterial material(0x01, 0);
    // The elements outlive the list, which releases its entries when it goes.
    ListElement kept, reset;
    New3D::DXParticleEmitter emitter(&m_Matrices[0], nullptr, New3D::ParticleEmitterProperties());
    DX8DisplayList list;
    // Queues the same five entries on each call and returns their addresses in queuing order, so
    // that two frames can be compared object by object.
    const auto frame = [&]
    {
        Queue(list, material.Get());
        Queue(list, material.Get(), 1.0f, 1.0f, 2);
        list.AddToLayer(DX8DisplayList::Layer1, &kept, RecordDraw, nullptr, New3D::ShadowNone, true, false);
        list.AddToLayer(DX8DisplayList::Layer1, &reset, RecordDraw, nullptr, New3D::ShadowNone, true, true);
        list.AddToLayer(DX8DisplayList::Layer1, &emitter, New3D::ShadowNone);
        std::vector<const New3D::DisplayObject*> entries;
        for (unsigned i = 0; i < list.GetKeys(DX8DisplayList::Layer1).size(); ++i)
            entries.push_back(list.GetEntry(DX8DisplayList::Layer1, i));
        return entries;
    };
    const auto first = frame();
    list.Clear();
    EXPECT_TRUE(list.GetKeys(DX8DisplayList::Layer1).empty());
    EXPECT_EQ(kept.Resets, 0);
    // The last argument of AddToLayer asks for a reset when the list releases the element. It was
    // false for kept and true for reset.
    EXPECT_EQ(reset.Resets, 1);
    // Equal addresses show that Clear puts the entries back for reuse, and that units, customs and
    // particles each get the same objects again in the same order.
    EXPECT_EQ(frame(), first);
    // A reused unit must be filled anew: the second entry again points to matrix 2.
    EXPECT_EQ(static_cast<const New3D::DisplayUnit*>(first[1])->GetMatrix(), &m_Matrices[2]);
}

TEST_F(DisplayListTest, ALayerPastItsPresizedEntriesGrowsAndDropsNothing)
{
    TestMaterial material(0x01, 0);
    DX8DisplayList list;
    // Ten more than the layer is sized for, so the storage has to grow while entries are already
    // in it. The remainder by 8 keeps the matrix index inside m_Matrices.
    const unsigned count = DX8DisplayList::EntriesPerLayer + 10;
    for (unsigned i = 0; i < count; ++i)
        Queue(list, material.Get(), 1.0f, 1.0f, static_cast<int>(i % 8));
    ASSERT_EQ(list.GetKeys(DX8DisplayList::Layer1).size(), count);
    EXPECT_NE(list.GetEntry(DX8DisplayList::Layer1, count - 1), nullptr);
    m_Rig.Recorder().ClearLog();
    list.Draw();
    // Counting the draws proves that the entries from before the growth are still reachable, not
    // just the last one.
    EXPECT_EQ(m_Rig.Draws().size(), count);
}

// The logged number is a running total over the lists made so far, so the test reads it after the
// first list and expects the second to add 16384 * 4 = 65536 bytes. Reading the starting value
// from the log keeps the test independent of lists made earlier.
TEST_F(DisplayListTest, MakingAListLogsTheMemoryOfItsVectors)
{
    m_Log.Clear();
    DX8DisplayList first;
    const std::string lines = m_Log.Text();
    unsigned before = 0;
    // The match starts at the beginning of the captured text, so this must be the first thing
    // logged after the log is cleared.
    ASSERT_EQ(std::sscanf(lines.c_str(), "Memory used by all display object vectors : %u bytes\n", &before),
              1);
    m_Log.Clear();
    DX8DisplayList second;
    const std::string expected =
        "Memory used by all display object vectors : " + std::to_string(before + 16384 * 4) + " bytes\n";
    EXPECT_NE(m_Log.Text().find(expected), std::string::npos) << m_Log.Text();
    EXPECT_NE(m_Log.Text().find("Memory used by all light slot vectors : "), std::string::npos);
    EXPECT_EQ(sizeof(New3D::LightSlot), 532u);
}

// Three lights go in without a warning. Ten are cut to eight with one, and the diffuse of the last
// slot, 0xFF000007, shows that the first eight are kept in order. Before the first call there is
// no light set at all.
TEST_F(DisplayListTest, SetLightsKeepsAtMostEightWithAWarning)
{
    DX8DisplayList list;
    EXPECT_EQ(list.GetCurrentLights(), nullptr);
    New3D::LightData lights[10];
    for (int i = 0; i < 10; ++i)
        lights[i].Diffuse = 0xFF000000u + i;
    const Math::Color ambient(0.25f, 0.5f, 0.75f, 1.0f);
    list.SetLights(lights, 3, ambient, lights[0]);
    ASSERT_NE(list.GetCurrentLights(), nullptr);
    EXPECT_EQ(list.GetCurrentLights()->Count, 3u);
    EXPECT_EQ(list.GetCurrentLights()->Ambient, ambient);
    EXPECT_EQ(m_Log.Text().find("WARNING>"), std::string::npos);

    list.SetLights(lights, 10, ambient, lights[0]);
    EXPECT_EQ(list.GetCurrentLights()->Count, 8u);
    EXPECT_EQ(list.GetCurrentLights()->Lights[7].Diffuse, 0xFF000007u);
    EXPECT_NE(m_Log.Text().find("WARNING> 10 lights given to a display list, which keeps the first 8\n"),
              std::string::npos);
}

TEST_F(DisplayListTest, DrawTurnsTheLightsOffAndTwoUnitsOfOneLightSetCopyItOnce)
{
    TestMaterial material(0x01, 0);
    New3D::DX8RenderManager& renderer = m_Rig.Renderer();
    DX8DisplayList list;
    New3D::LightData light;
    light.Diffuse = 0xFF112233;
    list.SetLights(&light, 1, Math::Color(0.5f, 0.5f, 0.5f, 1.0f), light);
    // A unit queued before the lights has none: it draws with the lights off.
    DX8DisplayList unlit;
    Queue(unlit, material.Get());
    // Leftover lights and a grey ambient are set on purpose: Draw has to bring them to no lights
    // and white ambient instead of inheriting them.
    renderer.SetNumUsedLightSlots(3);
    renderer.SetAmbientColor(Math::Color(0.1f, 0.1f, 0.1f, 1.0f));
    unlit.Draw();
    EXPECT_EQ(renderer.GetNumUsedLightSlots(), 0u);
    EXPECT_EQ(renderer.GetAmbientColor(), Math::Color(1.0f, 1.0f, 1.0f, 1.0f));

    // The second unit finds its light set applied: a change made to the renderer's slots in between stays.
    ListElement spy;
    Queue(list, material.Get(), 1.0f, 1.0f, 1);
    // The spy changes the renderer's slot between the two units. As a blended custom it sorts
    // after the opaque unit of its layer, and the second unit waits in the next layer, so the
    // change falls exactly between them.
    list.AddToLayer(
        DX8DisplayList::Layer1, &spy,
        [](New3D::IDisplayListElement*, void*)
        { New3D::DX8RenderManager::Inst()->GetLightSlots()[0].Diffuse = 0xFF00FF00; },
        nullptr, New3D::ShadowNone, false, false);
    Queue(list, material.Get(), 1.0f, 1.0f, 2, nullptr, 0, New3D::ShadowNone, DX8DisplayList::Layer2);
    m_Rig.Recorder().ClearLog();
    list.Draw();
    EXPECT_EQ(renderer.GetNumUsedLightSlots(), 1u);
    EXPECT_EQ(renderer.GetAmbientColor(), Math::Color(0.5f, 0.5f, 0.5f, 1.0f));
    // Had the second unit copied its lights again, this would be 0xFF112233.
    EXPECT_EQ(renderer.GetLightSlots()[0].Diffuse, 0xFF00FF00u);

    // Queuing again makes the next draw apply the lights once more.
    list.Clear();
    // Clear keeps the lights given to the list, so they need not be set a second time. What is
    // forgotten is that they were already applied, and the draw overwrites the colour left by the
    // spy.
    Queue(list, material.Get());
    list.Draw();
    EXPECT_EQ(renderer.GetLightSlots()[0].Diffuse, 0xFF112233u);
}

TEST_F(DisplayListTest, AUnitSetsReceiveLightingAndScaleAndPutsTheLastTwoBack)
{
    TestMaterial material(0x01, 0);
    New3D::DX8RenderManager& renderer = m_Rig.Renderer();
    renderer.SetAdditionalScale(Math::Vec3(1.0f, 1.0f, 1.0f));
    struct Case
    {
        New3D::ShadowID shadow;
        unsigned flags;
        bool receive;
        bool lit;
    };
    // Flag 2 turns lighting off for the unit, and the receive flag follows the shadow id: it is on
    // for Receive and CastReceive, off for None and Cast.
    const Case cases[] = {{New3D::ShadowNone, 0, false, true},
                          {New3D::ShadowReceive, 2, true, false},
                          {New3D::ShadowCast, 0, false, true},
                          {New3D::ShadowCastReceive, 2, true, false}};
    for (const Case& c : cases)
    {
        DX8DisplayList list;
        Queue(list, material.Get(), 1.0f, 1.0f, 1, nullptr, c.flags, c.shadow, DX8DisplayList::Layer1,
              Math::Vec3(2.0f, 2.0f, 2.0f));
        m_Rig.Recorder().ClearLog();
        list.Draw();
        const auto draws = m_Rig.Draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(renderer.GetReceiveShadow(), c.receive) << c.shadow;
        // Lighting is read from the recorded draw, because by now the renderer has it switched
        // back on. Shadow receiving is not put back after a unit, so the renderer itself can be
        // asked for it.
        EXPECT_EQ(draws[0]->state->RenderState(D3DRS_LIGHTING) != 0, c.lit) << c.shadow;
        EXPECT_TRUE(renderer.GetLightingEnabled()) << c.shadow;
        EXPECT_EQ(renderer.GetAdditionalScale(), Math::Vec3(1.0f, 1.0f, 1.0f)) << c.shadow;
    }
}

TEST_F(DisplayListTest, FiltersAreOwnedOnePerLayerAndWithoutATargetTheFallbackRuns)
{
    // Declared outside the block, since the filters still write to it while they are destroyed at
    // its end.
    int deletions = 0;
    {
        DX8DisplayList list;
        auto* filter = new CountingFilter(&deletions);
        // This one is on the stack, which a list that deletes its filters must not take over. A
        // layer has room for one filter, so the call is refused and the object stays with the
        // test.
        CountingFilter second(&deletions);
        EXPECT_TRUE(list.AddFilterAfterLayer(DX8DisplayList::Layer1, filter));
        EXPECT_FALSE(list.AddFilterAfterLayer(DX8DisplayList::Layer1, &second));
        EXPECT_TRUE(list.GetEnableFilter());
        // An empty filtered layer still has its filter step; without a render target it is the fallback,
        // an empty quad batch until the filter texture exists.
        m_Rig.Recorder().ClearLog();
        list.Draw();
        EXPECT_EQ(filter->Renders, 0);
        EXPECT_TRUE(m_Rig.Draws().empty());
        list.SetEnableFilter(false);
        EXPECT_FALSE(list.GetEnableFilter());
        // Switching filters off does not delete them; the list keeps its filter until it is
        // destroyed.
        EXPECT_EQ(deletions, 0);
    }
    // The list deleted its filter; the one refused stayed the caller's.
    EXPECT_EQ(deletions, 2);
}

TEST_F(DisplayListTest, Draw2DDisplayBatchDrawsInTheUnitSquareAndPutsTheMatricesBack)
{
    MakeDefaultMaterial();
    New3D::DX8RenderManager& renderer = m_Rig.Renderer();
    RenderTest::PlaceCamera(renderer);
    // These are copies, not references, so the comparison after the draw is with the old values
    // and not with the renderer's own members.
    const Math::Mat4 view = renderer.GetViewTransform(), projection = renderer.GetProjectionTransform();
    New3D::DrawBatch<New3D::DXDefaultVertices::Lit> batch(4, 1, 0);
    batch.AddPrimitives(0, 4, &Math::Mat4::Identity, New3D::PrimitiveType::TriangleStrip, 0, nullptr, true);
    m_Rig.Recorder().ClearLog();
    DX8DisplayList::Draw2DDisplayBatch(&batch, nullptr);
    const auto draws = m_Rig.Draws();
    ASSERT_EQ(draws.size(), 1u);
    const Math::Mat4 ortho = Math::Mat4::MakeOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 0.0f);
    // Compared byte for byte, so the projection has to come from the same computation and not
    // merely be close to it.
    EXPECT_EQ(std::memcmp(draws[0]->state->projection.m, ortho.m, sizeof(ortho.m)), 0);
    EXPECT_EQ(std::memcmp(draws[0]->state->view.m, Math::Mat4::Identity.m, sizeof(ortho.m)), 0);
    // The matrices are swapped for this draw alone. If they were not put back, whatever is drawn
    // next would use the flat projection instead of the camera.
    EXPECT_EQ(std::memcmp(&renderer.GetViewTransform(), &view, sizeof(view)), 0);
    EXPECT_EQ(std::memcmp(&renderer.GetProjectionTransform(), &projection, sizeof(projection)), 0);
}

TEST_F(DisplayListTest, ASkinnedUnitDrawsWithTheBonesFromItsMatrixIndexOn)
{
    TestMaterial material(0x01, 0);
    const auto skinned = RenderTest::MakeSubMesh(m_Rig.Device(), 3);
    DX8DisplayList list;
    // The matrix index is 4 and the skin has three bones, so the unit reads matrices 4 to 6,
    // within the array of eight. An offset ignored or applied twice would give other x positions.
    list.AddToLayer(DX8DisplayList::Layer0, skinned.get(), m_Matrices, nullptr, 4, 1.0f, true, 1.0f,
                    material.Get(), 0u, New3D::ShadowNone, kNoScale);
    m_Rig.Recorder().ClearLog();
    list.Draw();
    const auto draws = m_Rig.Draws();
    ASSERT_EQ(draws.size(), 1u);
    // Bones 0 to 2 of the palette are matrices 4 to 6 of the array.
    for (int bone = 0; bone < 3; ++bone)
        EXPECT_FLOAT_EQ(draws[0]->state->world[bone].m[3][0], 4.0f + bone) << bone;
}

namespace
{

// Mesh instances over containers built in memory: each sub-mesh is the scene's triangle with a
// material instance of its own, a FourCC, a matrix index and optionally a skin of some bones.
class InstanceQueueTest : public DisplayListTest
{
protected:
    struct Part
    {
        // Used for both the sub-mesh and the material FourCC, so it has to be four characters
        // long.
        const char* name;
        unsigned matrixIndex = 0;
        unsigned bones = 0;
    };

    void SetUp() override
    {
        // The base must run first, since it opens the rig and adds the material manager used here.
        DisplayListTest::SetUp();
        RenderTest::PlaceCamera(m_Rig.Renderer());
        New3D::MaterialSourceData source;
        source.SetName("part");
        source.flags = New3D::MaterialSourceData::NoTexture;
        m_MaterialResource = New3D::MaterialManager::Inst()->CreateMaterial(source);
    }

    // A level of the parts, on a skeleton of `joints` joints when there are any.
    New3D::Mesh* Level(const std::vector<Part>& parts, unsigned joints = 0)
    {
        auto* mesh = new New3D::Mesh;
        mesh->SetNumSubMeshes(static_cast<unsigned>(parts.size()));
        for (unsigned i = 0; i < parts.size(); ++i)
        {
            auto subMesh = RenderTest::MakeSubMesh(m_Rig.Device(), parts[i].bones);
            subMesh->SetFourCC(System::FourCC(parts[i].name));
            subMesh->SetMatFourCC(System::FourCC(parts[i].name));
            subMesh->SetMatrixIndex(parts[i].matrixIndex);
            // Each sub-mesh gives its instance back when it is destroyed, so each needs one of its
            // own even though they share the resource.
            subMesh->SetMaterial(New3D::MaterialManager::Inst()->Instanciate(m_MaterialResource));
            mesh->SetSubMesh(i, subMesh.release());
        }
        if (joints > 0)
        {
            // The mesh is given a raw pointer into this block, so the fixture keeps the block for
            // the length of the test.
            m_Skeletons.push_back(
                std::make_unique<RenderTest::SkeletonBlock>(RenderTest::ChainSkeleton(joints)));
            mesh->SetSkeleton(m_Skeletons.back()->Get());
        }
        return mesh;
    }

    // An instance of a container of those levels, placed at z = 10 in front of the camera.
    New3D::MeshInstance& Instance(const std::vector<New3D::Mesh*>& levels, std::uint32_t flags = 0)
    {
        // Held through pointers, so a container keeps its address when the vector grows. The
        // instances refer to it, and a test may make several.
        m_Containers.push_back(std::make_unique<New3D::LodContainer>());
        New3D::LodContainer& container = *m_Containers.back();
        container.SetNumLods(static_cast<unsigned>(levels.size()));
        for (unsigned l = 0; l < levels.size(); ++l)
            container.SetLod(l, levels[l]);
        m_Instances.push_back(std::make_unique<New3D::MeshInstance>(0));
        New3D::MeshInstance& instance = *m_Instances.back();
        instance.SetFlags(flags);
        instance.SetLodContainer(&container);
        Math::Mat4 world;
        world.SetPosition(Math::Vec3(0.0f, 0.0f, 10.0f));
        // The transform at index 0 is set after the container. It places the instance 10 units in
        // front of the camera, where its sub-meshes are visible.
        instance.SetTransform(world, 0);
        return instance;
    }

    // The world matrix carries the sub-mesh boxes into the visibility test and need not match the
    // instance's own transform. A null palette means the units draw with the transforms of the
    // instance.
    void QueueInstance(DX8DisplayList& list, New3D::MeshInstance& instance, Math::AABB* box,
                       const Math::Mat4& world, unsigned flags = 0, Math::Mat4* matrices = nullptr)
    {
        list.AddToLayer(DX8DisplayList::Layer2, instance, 10.0f, box, world, flags, New3D::ShadowReceive,
                        matrices, kNoScale);
    }

    // Gives the entries in queuing order. The layer must hold sub-mesh units alone, or the cast
    // would be wrong.
    std::vector<const New3D::DisplayUnit*> Units(const DX8DisplayList& list) const
    {
        std::vector<const New3D::DisplayUnit*> units;
        for (unsigned i = 0; i < list.GetKeys(DX8DisplayList::Layer2).size(); ++i)
            units.push_back(static_cast<const New3D::DisplayUnit*>(list.GetEntry(DX8DisplayList::Layer2, i)));
        return units;
    }

    System::EntityId m_MaterialResource = 0;
    std::vector<std::unique_ptr<RenderTest::SkeletonBlock>> m_Skeletons;
    // Instances go before their containers, containers before the material manager.
    std::vector<std::unique_ptr<New3D::LodContainer>> m_Containers;
    std::vector<std::unique_ptr<New3D::MeshInstance>> m_Instances;
};

} // namespace

TEST_F(InstanceQueueTest, TheInstanceBoxCullsOrSparesTheSubMeshTests)
{
    New3D::MeshInstance& instance = Instance({Level({{"BODY"}})});
    const Math::Mat4& placed = instance.GetTransform(0);
    // The sub-mesh's own box, carried through this world, lies behind the camera.
    Math::Mat4 behind;
    behind.SetPosition(Math::Vec3(0.0f, 0.0f, -20.0f));
    Math::AABB outside({-1, -1, -21}, {1, 1, -19}), crossing({-500, -1, 9}, {1, 1, 11}),
        inside({-1, -1, 9}, {1, 1, 11});
    struct Case
    {
        const char* name;
        Math::AABB* box;
        const Math::Mat4* world;
        unsigned flags;
        bool queued;
        bool prepared;
    };
    // The world that lies behind the camera tells the cases apart: a unit queued with it can only
    // have skipped the sub-mesh test. An instance box outside stops everything, even preparing the
    // transforms. A crossing or missing box leaves the decision to the sub-mesh boxes, which are
    // tested after the instance has been prepared.
    const Case cases[] = {
        {"instance box outside", &outside, &placed, 0, false, false},
        {"crossing: the sub-mesh box is tested and culled", &crossing, &behind, 0, false, true},
        {"crossing: the sub-mesh box is tested and kept", &crossing, &placed, 0, true, true},
        {"fully inside: no sub-mesh test", &inside, &behind, 0, true, true},
        {"flag 1 given: no test at all", &outside, &behind, DX8DisplayList::FlagInsideFrustum, true, true},
        {"no box: the sub-mesh box is tested", nullptr, &behind, 0, false, true},
    };
    for (const Case& c : cases)
    {
        DX8DisplayList list;
        // Sets the flag that preparing the instance clears, so the check further down can tell
        // whether preparation ran in this case.
        instance.MakeDirty();
        QueueInstance(list, instance, c.box, *c.world, c.flags);
        const auto units = Units(list);
        ASSERT_EQ(units.size(), c.queued ? 1u : 0u) << c.name;
        EXPECT_EQ((instance.GetFlags() & New3D::MeshInstance::TransformsDirty) == 0, c.prepared) << c.name;
        if (!c.queued)
            continue;
        EXPECT_EQ(units[0]->GetMatrix(), &instance.GetTransform(0)) << c.name;
        EXPECT_EQ(units[0]->GetShadowID(), New3D::ShadowReceive) << c.name;
        // A box fully inside sets flag 1 for the units as well.
        EXPECT_EQ(units[0]->GetFlags() & DX8DisplayList::FlagInsideFrustum,
                  c.box == &inside || c.flags ? 1u : 0u)
            << c.name;
    }
}

TEST_F(InstanceQueueTest, MaterialsComeFromOverridesAndZeroHidesASubMesh)
{
    New3D::MeshInstance& instance = Instance({Level({{"SKIN"}, {"HAIR"}, {"EYES"}})});
    New3D::MaterialSourceData source;
    source.SetName("override");
    source.flags = New3D::MaterialSourceData::NoTexture;
    const System::EntityId override =
        New3D::MaterialManager::Inst()->Instanciate(New3D::MaterialManager::Inst()->CreateMaterial(source));
    // Overrides are looked up by the FourCC of the sub-mesh. HAIR gets another material, EYES gets
    // 0 and is left out, and SKIN has no entry and keeps its own, so two of three parts are
    // queued.
    instance.SetMaterialOverride(System::FourCC("HAIR"), override);
    instance.SetMaterialOverride(System::FourCC("EYES"), 0);
    DX8DisplayList list;
    QueueInstance(list, instance, nullptr, instance.GetTransform(0));
    const auto units = Units(list);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0]->GetMaterial(), New3D::MaterialManager::Inst()->QueryInlined(
                                           instance.GetCurrentLod()->GetSubMesh(0)->GetMaterial()));
    EXPECT_EQ(units[1]->GetMaterial(), New3D::MaterialManager::Inst()->QueryInlined(override));
    // The test made this instance itself, so it also gives it back.
    New3D::MaterialManager::Inst()->RemoveInstance(override);
}

TEST_F(InstanceQueueTest, ASingleTransformInstanceQueuesItsFilterWithMatrixZero)
{
    New3D::MeshInstance& instance =
        Instance({Level({{"WHL0", 3}, {"WHL1", 2}, {"WHL0", 1}})}, New3D::MeshInstance::SingleTransform);
    // The filter picks the first and third part. Their matrix indices are 3 and 1, but with
    // SingleTransform both must draw with matrix 0.
    instance.SetFourCCFilter(System::FourCC("WHL0"));
    Math::Mat4 palette[4];
    DX8DisplayList list;
    QueueInstance(list, instance, nullptr, instance.GetTransform(0), 0, palette);
    const auto units = Units(list);
    ASSERT_EQ(units.size(), 2u);
    for (const auto* unit : units)
    {
        EXPECT_EQ(unit->GetSubMesh()->GetFourCC(), System::FourCC("WHL0"));
        EXPECT_EQ(unit->GetMatrix(), &palette[0]);
    }
    // Without the flag every sub-mesh draws with its own matrix index.
    instance.SetFlags(0);
    list.Clear();
    QueueInstance(list, instance, nullptr, instance.GetTransform(0), 0, palette);
    const auto all = Units(list);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->GetMatrix(), &palette[3]);
    EXPECT_EQ(all[1]->GetMatrix(), &palette[2]);
}

TEST_F(InstanceQueueTest, AnInstanceWithoutALevelQueuesNothingAndAnIndexPastThemReadsTheLast)
{
    DX8DisplayList list;
    // One instance has no container and the next has a container without levels. Both must be
    // skipped without reading a level that is not there.
    m_Instances.push_back(std::make_unique<New3D::MeshInstance>(0));
    QueueInstance(list, *m_Instances.back(), nullptr, Math::Mat4::Identity);
    New3D::MeshInstance& empty = Instance({});
    QueueInstance(list, empty, nullptr, Math::Mat4::Identity);
    EXPECT_TRUE(list.GetKeys(DX8DisplayList::Layer2).empty());

    New3D::Mesh* last = Level({{"FAR0"}});
    New3D::MeshInstance& instance = Instance({Level({{"NEAR"}}), last});
    // There are two levels, so index 7 is brought down to the last one, FAR0, instead of reading
    // past the end.
    instance.SetCurrentLodIndex(7);
    QueueInstance(list, instance, nullptr, instance.GetTransform(0));
    const auto units = Units(list);
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0]->GetSubMesh(), last->GetSubMesh(0));
}

TEST_F(InstanceQueueTest, ASubMeshReachingPastTheInstancesTransformsIsNotQueued)
{
    // Three transforms from the skeleton: the rigid part at 2 fits, the one at 3 does not; the skinned
    // part of two bones fits from 1, not from 2.
    New3D::MeshInstance& instance =
        Instance({Level({{"FITS", 2}, {"PAST", 3}, {"SKN1", 1, 2}, {"SKN2", 2, 2}}, 3)});
    ASSERT_EQ(instance.GetNumTransforms(), 3u);
    DX8DisplayList list;
    m_Log.Clear();
    // The list is not cleared between the rounds, so the two parts that fit appear twice, which
    // makes four units. Both rounds find the same parts reaching too far, which shows whether the
    // report repeats.
    for (int frame = 0; frame < 2; ++frame)
        QueueInstance(list, instance, nullptr, instance.GetTransform(0));
    const auto units = Units(list);
    ASSERT_EQ(units.size(), 4u);
    for (int frame = 0; frame < 2; ++frame)
    {
        EXPECT_EQ(units[2 * frame]->GetMatrix(), &instance.GetTransform(2));
        EXPECT_EQ(units[2 * frame + 1]->GetMatrix(), &instance.GetTransform(1));
    }
    // Reported the first time only.
    const std::string log = m_Log.Text();
    const auto first = log.find("ERROR> ");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR> ", first + 1), std::string::npos) << log;
    // The rigid part at index 3 is the first to fail and is the one named. The skinned part from 2
    // would need matrices 2 and 3, and it adds no second message.
    EXPECT_NE(log.find("reads matrices 3 to 3 of its 3 transforms"), std::string::npos) << log;

    // A palette given by the caller is its own: every part is queued.
    Math::Mat4 palette[8];
    list.Clear();
    // The list cannot know how long a given palette is, so it does not check the range. The caller
    // has to supply enough matrices; here index 3 is the highest one read.
    QueueInstance(list, instance, nullptr, instance.GetTransform(0), 0, palette);
    EXPECT_EQ(Units(list).size(), 4u);
}

TEST_F(InstanceQueueTest, TheCasterListQueuesInstancesWithoutBoxesAndIgnoresTheScaleLessForm)
{
    New3D::MeshInstance& instance = Instance({Level({{"BODY"}})});
    Math::Mat4 behind;
    behind.SetPosition(Math::Vec3(0.0f, 0.0f, -20.0f));
    Math::AABB outside({-1, -1, -21}, {1, 1, -19});
    New3D::DX8ShadowDisplayList casters;
    // This form has no scale argument, and the caster list ignores it for instances just as it
    // does for single sub-meshes.
    casters.AddToLayer(DX8DisplayList::Layer2, instance, 10.0f, &outside, behind, 0, New3D::ShadowCast,
                       nullptr);
    EXPECT_TRUE(casters.GetKeys(DX8DisplayList::Layer2).empty());
    QueueInstance(casters, instance, &outside, behind);
    const auto units = Units(casters);
    ASSERT_EQ(units.size(), 1u);
    // The box lies outside the view, yet the unit is queued and marked as inside the frustum. That
    // mark is what keeps the sub-mesh boxes from being tested for casters.
    EXPECT_EQ(units[0]->GetFlags() & DX8DisplayList::FlagInsideFrustum, 1u);
}
