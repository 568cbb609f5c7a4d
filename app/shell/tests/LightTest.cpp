/*
 * Checks Vorn::Light on its own: the direction it works out from its angles, the properties and
 * metas its class describes, the ids that new and cloned lights get, and the arrow it draws in the
 * editor. The plain tests make lights through LightTest, which registers the class and owns the
 * rig. The arrow tests build on it with a light at a known place, a context and a vertex batch.
 * Draw brackets a DrawHelpers call with an ArrowProbe, so the tests compare the very vertices that
 * the call wrote.
 */
#include "CF/MetaData.h"
#include "Entities/Camera.h"
#include "Entities/EntitiesManager.h"
#include "New3D/MaterialManager.h"
#include "Vorn/LevelContext.h"
#include "Vorn/Light.h"
#include "support/ShellRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

constexpr float Pi = 3.1415927f;

struct Destroy
{
    void operator()(Vorn::Light* light) const { delete light; }
};
using LightPtr = std::unique_ptr<Vorn::Light, Destroy>;

class LightTest : public testing::Test
{
protected:
    // Runs before each test, so RegClass is called again for every test that shares a process and
    // has to bear the repetition.
    void SetUp() override { Vorn::Light::RegClass(); }
    static LightPtr NewLight() { return LightPtr(static_cast<Vorn::Light*>(Vorn::Light::Inst())); }

    // As a member of the base class the rig is built before SetUp runs and outlives the members of
    // derived fixtures, lights and batches included.
    ShellTest::ShellRig m_Rig;
};

TEST_F(LightTest, TheDirectionFollowsBothAnglesLessTheOffset)
{
    // The rows fit x = cos(angle)·cos(depth − offset), y = sin(angle), z = cos(angle)·sin(depth −
    // offset). With angle 0, depth 0 and offset π/2 the difference is −π/2, which gives (0, 0,
    // −1). At an angle of ±π/2 the cosine vanishes, so depth and offset no longer matter.
    const struct
    {
        const char* label;
        float angle, depth, offset;
        Math::Vec3 expected;
    } cases[] = {
        {"the defaults shine straight down", -Pi / 2, -Pi / 2, 0.0f, {0, -1, 0}},
        {"level angles", 0.0f, 0.0f, 0.0f, {1, 0, 0}},
        {"straight up whatever the depth", Pi / 2, 0.7f, 0.0f, {0, 1, 0}},
        {"straight up whatever the offset", Pi / 2, -2.0f, 0.3f, {0, 1, 0}},
        {"depth a quarter turn", 0.0f, Pi / 2, 0.0f, {0, 0, 1}},
        {"the offset turns back", 0.0f, Pi / 2, Pi / 2, {1, 0, 0}},
        {"the offset equal to the depth", 0.5f, 1.2f, 1.2f, {std::cos(0.5f), std::sin(0.5f), 0}},
        {"the offset past the depth", 0.0f, 0.0f, Pi / 2, {0, 0, -1}},
    };
    // One light serves all the rows, so each row must set all three angles or it would inherit
    // those of the row before.
    LightPtr light = NewLight();
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.label);
        light->SetAngleDirection(entry.angle);
        light->SetDepthDirection(entry.depth);
        light->SetAngleOffset(entry.offset);
        const Math::Vec3 direction = light->GetDirection();
        EXPECT_NEAR(direction.x, entry.expected.x, 1e-5f);
        EXPECT_NEAR(direction.y, entry.expected.y, 1e-5f);
        EXPECT_NEAR(direction.z, entry.expected.z, 1e-5f);
    }
}

// What one property is expected to look like. A null defaultText leaves the default unchecked, and
// min and max count only when hasRange is true.
struct PropertyRow
{
    const char* name;
    const char* defaultText;
    const char* editable; // the "globalseditmode" meta's value; null: none
    bool hasRange;
    float min, max;
};

TEST_F(LightTest, PropertiesFollowThePieceInOrderWithTheirDefaultsAndMetas)
{
    // The order is part of the check, since row i is compared with the descriptor's property i.
    // The lookups at indices 10 and 15 below the loop rely on it too, so a row added or moved
    // means changing those indices.
    const PropertyRow rows[] = {
        {"AngleDirection", "-1.5707964", "#props:AngleDirection", true, -Pi, Pi},
        {"DepthDirection", "-1.5707964", "#props:DepthDirection", true, -Pi, Pi},
        {"Diffus", "(1,1,1,1)", "#props:ColorDiffus", false, 0, 0},
        {"Ambient", "(1,1,1,1)", "#props:ColorAmbient", false, 0, 0},
        {"Specular", "(1,1,1,1)", "#props:ColorSpecular", false, 0, 0},
        {"ArrowEndSize", "2", nullptr, true, 0, 100},
        {"ArrowGurth", "1.25", nullptr, true, 0, 10},
        {"ArrowVInc", "0.1", nullptr, true, 0, 10},
        {"ArrowChronometerScale", "0.001", nullptr, true, 0, 1},
        {"ArrowColor", "(0.8,0,0,1)", nullptr, false, 0, 0},
        {"ArrowMaterial", nullptr, nullptr, false, 0, 0},
        {"IsAmbient", "false", nullptr, false, 0, 0},
        {"IsRimLight", "false", nullptr, false, 0, 0},
        {"IsDirectional", "true", nullptr, false, 0, 0},
        {"IsMainLight", "false", nullptr, false, 0, 0},
        {"Attenuation", "(1,0,0)", nullptr, false, 0, 0},
    };
    LightPtr light = NewLight();
    const auto& own = Vorn::Light::GetPropertyDescriptor()->GetOrdered();
    // Stops the test on a mismatch, because the loop indexes both lists by the same i.
    ASSERT_EQ(own.size(), std::size(rows));
    for (unsigned i = 0; i < std::size(rows); ++i)
    {
        const PropertyRow& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(own[i]->GetName(), row.name);
        if (row.defaultText)
        {
            System::TString text;
            ASSERT_TRUE(light->GetProperty(System::TString(row.name), &text));
            EXPECT_EQ(text, row.defaultText);
        }
        // A property may have no meta at all; both lookups then give null, which is right only for
        // rows that expect neither an editable label nor a range.
        const CF::Meta* meta = own[i]->GetMeta();
        auto* editable =
            meta ? dynamic_cast<CF::MetaEditable*>(meta->FindFirstMeta(CF::MetaEditable::StaticClassId, true))
                 : nullptr;
        // Compares presence in both directions, so an unexpected meta fails just as a lacking one
        // does; the next condition then keeps the comparison off null pointers.
        EXPECT_EQ(editable != nullptr, row.editable != nullptr);
        if (editable && row.editable)
        {
            EXPECT_EQ(editable->GetEditableLabel(), "globalseditmode");
            EXPECT_EQ(editable->GetEditableValue(), row.editable);
        }
        auto* range = meta ? dynamic_cast<CF::MetaMinMaxFloat*>(
                                 meta->FindFirstMeta(CF::MetaMinMaxFloat::StaticClassId, true))
                           : nullptr;
        ASSERT_EQ(range != nullptr, row.hasRange);
        if (range)
        {
            EXPECT_FLOAT_EQ(range->GetMin(), row.min);
            EXPECT_FLOAT_EQ(range->GetMax(), row.max);
        }
    }
    // Index 10 is ArrowMaterial, whose sub type the rows have no column for.
    auto* material = dynamic_cast<CF::MetaSubType*>(
        own[10]->GetMeta()->FindFirstMeta(CF::MetaSubType::StaticClassId, true));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetSubType(), 0x8063B551u);
    // Index 15 is Attenuation. Its range is a vector meta, not a float one, which is why its row
    // says hasRange is false.
    auto* attenuation = dynamic_cast<CF::MetaMinMaxVec3*>(
        own[15]->GetMeta()->FindFirstMeta(CF::MetaMinMaxVec3::StaticClassId, true));
    ASSERT_NE(attenuation, nullptr);
    EXPECT_EQ(attenuation->GetMin().x, 0.0f);
    EXPECT_EQ(attenuation->GetMax().z, 100.0f);
    // This meta belongs to the class, not to a property. Its value, "globalseditmode", is the
    // label that the editable properties carry.
    auto* classMeta = dynamic_cast<CF::MetaEditable*>(light->FindFirstMeta(CF::MetaEditable::StaticClassId));
    ASSERT_NE(classMeta, nullptr);
    EXPECT_EQ(classMeta->GetEditableLabel(), "editmode");
    EXPECT_EQ(classMeta->GetEditableValue(), "globalseditmode");
    // The offset is not among the sixteen properties above, so its starting value is checked
    // through the getter.
    EXPECT_EQ(light->GetAngleOffset(), 0.0f);
}

TEST_F(LightTest, EveryNewLightTakesANewIdAndACopyTakesNone)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    entities.ResetIDDispenser(1, 500);
    LightPtr first = NewLight();
    LightPtr second = NewLight();
    EXPECT_NE(first->GetId(), 0u);
    EXPECT_NE(first->GetId(), second->GetId());

    // Values that differ from a new light's, so that the copy can't match them by chance.
    second->SetDiffus(Math::Color(0.2f, 0.4f, 0.6f, 1.0f));
    second->SetIsMainLight(true);
    second->SetAngleOffset(0.5f);
    entities.ResetIDDispenser(1, 600);
    // Resetting the dispenser with the same arguments makes it repeat itself: this id is what the
    // next new light gets after the second reset, unless something else draws one first.
    const System::EntityId firstAfterReset = NewLight()->GetId();
    entities.ResetIDDispenser(1, 600);
    LightPtr copy(static_cast<Vorn::Light*>(second->Clone()));
    // The copy did not draw the id the dispenser would hand out next.
    EXPECT_EQ(NewLight()->GetId(), firstAfterReset);
    EXPECT_EQ(copy->GetDiffus().b, 0.6f);
    EXPECT_TRUE(copy->GetIsMainLight());
    // The offset of 0.5 does not travel with the copy, unlike the colour and the main flag, which
    // are properties.
    EXPECT_EQ(copy->GetAngleOffset(), 0.0f);
}

// ---- the editor's arrow

using Colored = New3D::DXDefaultVertices::Colored;

// The vertices a call wrote into the batch: empty reservations before and after it give the cursors.
class ArrowProbe
{
public:
    // m_Batch is declared before m_First and so is set first, which Cursor needs because it reads
    // the batch.
    explicit ArrowProbe(Vorn::ColoredDrawBatch& batch) : m_Batch(batch), m_First(Cursor()) {}
    std::vector<Colored> Written() { return {m_First, Cursor()}; }

private:
    Colored* Cursor()
    {
        // A reservation of zero vertices returns the write position without moving it, so two such
        // calls enclose whatever was written between them.
        return m_Batch.AddPrimitives(0x7E57, 0, &Math::Mat4::Identity, New3D::PrimitiveType::PointList, 0,
                                     nullptr, false);
    }
    Vorn::ColoredDrawBatch& m_Batch;
    Colored* m_First;
};

class LightArrowTest : public LightTest
{
protected:
    void SetUp() override
    {
        // The base registers the class, which has to come before NewLight.
        LightTest::SetUp();
        m_Light = NewLight();
        // Position, sizes and scales are chosen so that each gives its own recognisable number in
        // the vertices: the arrow starts at x = 1 and its head adds 2.
        m_Light->SetPosition(Math::Vec3(1, 2, 3));
        m_Light->SetAngleDirection(0.0f);
        m_Light->SetDepthDirection(0.0f); // along +x
        m_Light->SetArrowEndSize(2.0f);
        m_Light->SetArrowGurth(0.5f);
        m_Light->SetArrowVInc(0.25f);
        m_Light->SetArrowChronometerScale(0.5f);
        m_Light->SetDiffus(Math::Color(0, 1, 0, 1));
        m_Light->SetArrowColor(Math::Color(1, 0, 0, 1));
        New3D::MaterialSourceData source;
        source.SetName("arrow");
        source.flags = New3D::MaterialSourceData::NoTexture;
        New3D::MaterialManager* materials = New3D::MaterialManager::Inst();
        Vorn::Light::MaterialHandle material;
        material.SetManager(materials);
        material.SetId(materials->Instanciate(materials->CreateMaterial(source)));
        m_Light->SetArrowMaterial(material);
        // The light reaches the batch only through its context; clearing either pointer is how the
        // last test stops the drawing.
        m_Context.ColoredBatch = &m_Batch;
        m_Light->SetContext(&m_Context);
        m_Camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
    }
    void TearDown() override
    {
        m_Camera->Destruct(true);
        // The light goes before the pending resources are destroyed, since it holds the arrow's
        // material until then.
        m_Light.reset();
        // The released material waits for the frame's clean-up.
        New3D::MaterialManager::Inst()->DestroyPendingResources();
    }

    // The rig's clock is moved by a difference. The subtraction is unsigned and wraps, so a value
    // below the present time is reached as well.
    void SetClock(std::uint32_t value) { m_Rig.Clock().Advance(value - m_Rig.Clock().Now()); }
    std::vector<Colored> Draw()
    {
        ArrowProbe probe(m_Batch);
        m_Light->DrawHelpers(*m_Camera, 0, true);
        // Read before Written, which makes another AddPrimitives call on the same batch.
        m_DrawnMaterial = m_Batch.GetMaterial();
        return probe.Written();
    }

    Vorn::ColoredDrawBatch m_Batch{64, 8, 0};
    Vorn::LevelContext m_Context;
    LightPtr m_Light;
    Entities::Camera* m_Camera = nullptr;
    System::EntityId m_DrawnMaterial = 0;
};

TEST_F(LightArrowTest, TheArrowRunsFromTheLightAlongItsDirectionInTheDiffuseColour)
{
    SetClock(0);
    const std::vector<Colored> vertices = Draw();
    ASSERT_EQ(vertices.size(), 6u);
    EXPECT_EQ(m_DrawnMaterial, m_Light->GetArrowMaterial().GetId());
    // Rules out that the two ids above agree merely because both are 0.
    EXPECT_NE(m_Light->GetArrowMaterial().GetId(), 0u);
    // Pairs at the light, at the shaft's end (length 10) and at the head's end.
    const float along[] = {1.0f, 11.0f, 13.0f};
    for (unsigned pair = 0; pair < 3; ++pair)
    {
        SCOPED_TRACE(pair);
        const Colored& left = vertices[2 * pair];
        const Colored& right = vertices[2 * pair + 1];
        // The midpoint of a pair lies on the arrow's axis: 1 at the light, 1 + 10 at the shaft's
        // end, 11 + 2 at the head's end.
        EXPECT_FLOAT_EQ((left.x + right.x) / 2, along[pair]);
        EXPECT_FLOAT_EQ((left.y + right.y) / 2, 2.0f);
        EXPECT_FLOAT_EQ(left.z, 3.0f);
        EXPECT_EQ(left.color, 0xFF00FF00u) << "the diffuse colour, not the arrow colour";
    }
    EXPECT_FLOAT_EQ(vertices[0].y - vertices[1].y, 1.0f) << "the gurth is the half width";
    EXPECT_FLOAT_EQ(vertices[2].v - vertices[0].v, 10.0f * 0.25f);

    m_Light->SetDiffus(Math::Color(0, 0, 1, 1));
    EXPECT_EQ(Draw()[0].color, 0xFF0000FFu);
}

TEST_F(LightArrowTest, TheTextureScrollsWithTheMaskedClock)
{
    const struct
    {
        std::uint32_t clock;
        float phase; // -(masked clock × 0.5)
    } cases[] = {
        {0, 0.0f},
        {1001, -500.0f},           // bit 0 dropped
        {0x01000801, -1024.0f},    // bits above 23 dropped
        {0xFFFFFFFF, -8388607.0f}, // the largest masked value
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.clock);
        SetClock(entry.clock);
        const std::vector<Colored> vertices = Draw();
        ASSERT_FALSE(vertices.empty());
        // An exact comparison works because each phase fits a float: 0xFFFFFFFF masks to 0xFFFFFE,
        // 16777214, and half of that is 8388607.
        EXPECT_EQ(vertices[0].v, entry.phase);
    }
}

TEST_F(LightArrowTest, NothingIsDrawnWithoutTheFirstColouredBatch)
{
    Vorn::ColoredDrawBatch second(64, 8, 0);
    m_Context.ColoredBatch = nullptr;
    m_Context.SecondColoredBatch = &second;
    // Watches the second batch from before the draw, to show that the light does not fall back on
    // it.
    ArrowProbe secondProbe(second);
    EXPECT_TRUE(Draw().empty());
    EXPECT_TRUE(secondProbe.Written().empty());
    m_Light->SetContext(nullptr);
    EXPECT_TRUE(Draw().empty());
}

} // namespace
