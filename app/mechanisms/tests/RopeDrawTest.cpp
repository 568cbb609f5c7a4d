// The rope's tube as it lands in a real lit draw batch: one tube through the rest geometry in the editor,
// tiled along the rope's length; in play one tube per unbroken section, each tiled along its own length; a
// tube of 600 segments; and side counts from a file that lie outside their range.
#include "Entities/EntitiesManager.h"
#include "Vorn/LevelContext.h"
#include "Vorn/Rope.h"
#include "Vorn/VornObject.h"
#include "support/LevelPlay.h"
#include "support/MechanismRig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace RopeDrawTests
{

using Lit = New3D::DXDefaultVertices::Lit;
using Vorn::Rope;

constexpr System::EntityId DrawnRope = 0x4B0E2001;

// The vertices written into the batch between Begin and the call of Written: probed with empty reservations.
class LitProbe
{
public:
    explicit LitProbe(Vorn::LitDrawBatch& batch) : m_Batch(batch) {}
    void Begin() { m_First = Probe(); }
    std::vector<Lit> Written() { return {m_First, Probe()}; }

private:
    Lit* Probe()
    {
        std::uint16_t* indices = nullptr;
        return m_Batch.AddPrimitives(0x7E57, 0, &Math::Mat4::Identity, New3D::PrimitiveType::PointList, 0,
                                     &indices, false);
    }
    Vorn::LitDrawBatch& m_Batch;
    Lit* m_First = nullptr;
};

class RopeDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Ok());
        Vorn::LevelContext& context = m_Rig.Rig().Page().GetContext();
        m_SavedOpaque = context.SecondLitBatch;
        m_SavedBlended = context.LitBatch;
        context.SecondLitBatch = &m_Opaque;
        context.LitBatch = &m_Blended;
    }
    void TearDown() override
    {
        if (m_Play)
            m_Play->Stop();
        Vorn::LevelContext& context = m_Rig.Rig().Page().GetContext();
        context.SecondLitBatch = m_SavedOpaque;
        context.LitBatch = m_SavedBlended;
    }

    // Every vertex of the rope's tubes in one camera pass, from the batch its alpha chooses.
    std::vector<Lit> Draw(Rope& rope, Vorn::LitDrawBatch& batch)
    {
        m_Opaque.Reset();
        m_Blended.Reset();
        LitProbe probe(batch);
        probe.Begin();
        rope.CameraUpdate(m_Rig.Rig().Camera(), 0);
        return probe.Written();
    }

    MechanismTest::MechanismRig m_Rig;
    Vorn::LitDrawBatch m_Opaque{20000, 8, 60000};
    Vorn::LitDrawBatch m_Blended{20000, 8, 60000};
    Vorn::LitDrawBatch* m_SavedOpaque = nullptr;
    Vorn::LitDrawBatch* m_SavedBlended = nullptr;
    std::unique_ptr<GameTest::LevelPlay> m_Play;
};

Rope& MakeRope(const Math::Vec2& vector, std::int32_t sides)
{
    auto* rope = static_cast<Rope*>(Rope::Inst());
    rope->SetVector(vector);
    rope->SetSegmentDensity(1.0f);
    rope->SetNumPointsPerSeg(sides);
    rope->SetUVTile(Math::Vec2(1.0f, 0.5f));
    rope->SetStartFixed(true);
    rope->SetEndFixed(true);
    rope->SetBreakForce(10.0f);
    rope->SetCollisionMask(GameTest::LevelBuilder::BodyMask(DrawnRope));
    return *rope;
}

TEST_F(RopeDrawTest, TheEditorTubeRunsThroughTheRestPointsTiledAlongTheWholeRope)
{
    Rope& rope = MakeRope(Math::Vec2(10.0f, 0.0f), 4);
    m_Rig.Builder().AddPiece(&rope, DrawnRope, Math::Vec2(-40.0f, 30.0f));
    m_Rig.Builder().Flush();
    const std::vector<Lit> vertices = Draw(rope, m_Opaque);
    ASSERT_EQ(vertices.size(), 11u * 5u) << "eleven rings of four sides and a seam";
    EXPECT_NEAR(vertices.back().v, 0.5f * 10.0f, 1e-4f);
    EXPECT_NEAR(vertices.front().x, -45.0f, 1.1f);
    EXPECT_NEAR(vertices.back().x, -35.0f, 1.1f);
}

TEST_F(RopeDrawTest, SidesOutsideTheirRangeAreBroughtIntoIt)
{
    const struct
    {
        std::int32_t Sides;
        unsigned Drawn;
    } rows[] = {{0, 1}, {std::numeric_limits<std::int32_t>::min(), 1}, {100000, Rope::MaxSidesPerSegment}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Sides);
        Rope& rope = MakeRope(Math::Vec2(10.0f, 0.0f), row.Sides);
        m_Rig.Builder().AddPiece(&rope, DrawnRope, Math::Vec2(-40.0f, 30.0f));
        m_Rig.Builder().Flush();
        EXPECT_EQ(Draw(rope, m_Opaque).size(), 11u * (row.Drawn + 1u));
        m_Rig.Rig().ClearLevel();
    }
}

TEST_F(RopeDrawTest, InPlayABrokenRopeIsTwoTubesEachTiledAlongItsOwnLength)
{
    MechanismTest::SetExtras(
        [](GameTest::LevelBuilder& builder)
        { builder.AddPiece(&MakeRope(Math::Vec2(10.0f, 0.0f), 3), DrawnRope, Math::Vec2(-40.0f, 30.0f)); });
    m_Play = std::make_unique<GameTest::LevelPlay>(m_Rig.Rig(), &MechanismTest::BuildWithExtras);
    m_Play->Play();
    auto& rope = *static_cast<Rope*>(Entities::EntitiesManager::Inst().QueryEntity(DrawnRope));
    const std::vector<Lit> whole = Draw(rope, m_Opaque);
    ASSERT_EQ(whole.size(), 11u * 4u);
    // Both hinges of the fifth segment break: four segments, one, and five.
    rope.DestroyObjectJoints(4);
    const std::vector<Lit> broken = Draw(rope, m_Opaque);
    ASSERT_EQ(broken.size(), (5u + 2u + 6u) * 4u) << "five rings, two and six";
    // Each section runs from its first segment's back to its last one's front: the inner boxes are a unit
    // longer than their segments.
    EXPECT_NEAR(broken[5 * 4 - 1].v, 0.5f * 4.5f, 0.1f);
    EXPECT_NEAR(broken[7 * 4 - 1].v, 0.5f * 2.0f, 0.1f);
    EXPECT_NEAR(broken.back().v, 0.5f * 5.5f, 0.1f);
    EXPECT_EQ(broken[5 * 4].v, 0.0f) << "each tube starts its own tiling";
    EXPECT_EQ(broken[7 * 4].v, 0.0f);
}

TEST_F(RopeDrawTest, ATubeOfSixHundredSegmentsIsDrawnWhole)
{
    Rope& rope = MakeRope(Math::Vec2(600.0f, 0.0f), 3);
    m_Rig.Builder().AddPiece(&rope, DrawnRope, Math::Vec2(-40.0f, 30.0f));
    m_Rig.Builder().Flush();
    ASSERT_EQ(rope.GetNumSegments(), 600);
    EXPECT_EQ(Draw(rope, m_Opaque).size(), 601u * 4u);
}

} // namespace RopeDrawTests
