// The decoration brush: its property table, the density it measures, one paint attempt with its spacing,
// mesh range, name pattern and thinning, and erasing, on straight splines built in code.
#include "CF/Meta.h"
#include "CF/MetaData.h"
#include "System/Random.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/Spline.h"
#include "Vorn/SplineDecoration.h"
#include "support/PieceRig.h"
#include "support/SplineShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace
{

using Vorn::SplineDecoration;
using Vorn::SplineDecorationInstance;

// Gives each test a fresh level, a brush with default settings apart from its mesh name, and a
// straight spline 100 long. On that length one world unit is 0.01 of the arc, which is how the
// tests turn brush sizes and distances into arc positions.
class SplineDecorationTest : public testing::Test
{
protected:
    SplineDecorationTest()
    {
        Vorn::LevelProperties::RegClass();
        SplineDecoration::RegClass();
        m_Level.reset(static_cast<Vorn::LevelProperties*>(Vorn::LevelProperties::Inst()));
        m_Brush.reset(static_cast<SplineDecoration*>(SplineDecoration::Inst()));
        // The default name is empty, so a pattern has to be set before anything can be painted.
        // With the default of one mesh it yields only grass0.
        m_Brush->SetMeshTemplateName(System::TString("grass%d"));
        // A straight spline along x, 100 long.
        PieceTest::ShapeSpline(m_Spline, {{0, 0, 0}, {100, 0, 0}}, false);
    }

    // The arc position the brush measures for a world point, as a fraction.
    float ArcAt(const Math::Vec3& point) const
    {
        // ClosestPoint reports a curve parameter, not a distance. The arc length up to it, divided
        // by the whole length, gives the 0 to 1 scale that ArcPosition uses; the point (50, 3, 0)
        // comes out at about 0.5.
        float t = 0.0f;
        m_Spline.ClosestPoint(point, nullptr, &t);
        return m_Spline.Curve.ArcLength(t, 0.001f) / m_Spline.Curve.GetLength();
    }

    // Adds an instance directly, without the brush's spacing, range or pattern checks, so a test
    // can set up any state. The position is a fraction of the arc, not world units.
    void Place(float at, const char* mesh)
    {
        SplineDecorationInstance& instance = SplineDecoration::AddDecoration(m_Spline);
        instance.ArcPosition = at;
        instance.MeshId = m_Level->GetMeshId(System::TString(mesh), true);
    }

    // Ids are resolved through the same level that Place and Paint use, which lets the tests
    // compare names without relying on id values.
    std::string MeshName(const SplineDecorationInstance& instance) const
    {
        return m_Level->GetMeshName(instance.MeshId);
    }

    // The attempts run one after another on the same spline, so each one sees what the earlier
    // ones added or removed.
    void Paint(const Math::Vec3& point, int attempts = 1)
    {
        for (int i = 0; i < attempts; ++i)
            SplineDecoration::PaintDecoration(m_Spline, *m_Brush, point, *m_Level);
    }

    // Declared first, so it is built before the level, the brush and the spline and destroyed
    // after them. Keep it ahead of them.
    PieceTest::PieceRig m_Rig;
    PieceTest::Owned<Vorn::LevelProperties> m_Level;
    PieceTest::Owned<SplineDecoration> m_Brush;
    Vorn::Spline m_Spline;
};

struct DecorationPropertyRow
{
    const char* Name;
    CF::PropType Type;
    const char* Default;
    float Min; // both 0: no range
    float Max;
    const char* Label; // null: not editable
};

// The order of the rows is part of the check, because the test compares them with the descriptor
// index by index. Defaults are written as the text GetProperty returns.
const DecorationPropertyRow DecorationProperties[] = {
    {"MeshTemplateName", CF::PRT_String, "", 0, 0, nullptr},
    {"NumMeshes", CF::PRT_Int, "1", 1, 10, nullptr},
    {"BrushSize", CF::PRT_Float, "3", 0, 30, "#props:DecoBrushSize"},
    {"Density", CF::PRT_Float, "0.1", 0, 1.5f, "#props:DecoDensity"},
    {"SpawnVel", CF::PRT_Float, "0", 0, 10, "#props:DecoSpawnVel"},
    {"KeepOrientation", CF::PRT_Bool, "true", 0, 0, "#props:DecoKeepOrientation"},
    {"ScaleX", CF::PRT_Float, "1", 0.01f, 5, "#props:DecoScaleX"},
    {"ScaleY", CF::PRT_Float, "1", 0.01f, 5, "#props:DecoScaleY"},
    {"ScaleZ", CF::PRT_Float, "1", 0.01f, 5, "#props:DecoScaleZ"},
    {"ScaleRand", CF::PRT_Float, "0", 0, 5, "#props:DecoScaleRand"},
    {"LowMeshIdx", CF::PRT_Int, "0", 0, 10, nullptr},
    {"HighMeshIdx", CF::PRT_Int, "10", 0, 10, nullptr},
    {"ZRand", CF::PRT_Float, "0", 0, 1, "#props:DecoZRand"},
    {"RandomRotation", CF::PRT_Bool, "false", 0, 0, "#props:DecoRotRand"},
};

TEST_F(SplineDecorationTest, PropertiesComeInOrderWithDefaultsRangesAndLabels)
{
    // A new brush is needed because the fixture has already changed the mesh name of m_Brush,
    // which would no longer match its empty default.
    PieceTest::Owned<SplineDecoration> fresh(static_cast<SplineDecoration*>(SplineDecoration::Inst()));
    const auto& own = SplineDecoration::GetPropertyDescriptor()->GetOrdered();
    ASSERT_EQ(own.size(), std::size(DecorationProperties));
    for (unsigned i = 0; i < own.size(); ++i)
    {
        const DecorationPropertyRow& row = DecorationProperties[i];
        SCOPED_TRACE(row.Name);
        EXPECT_STREQ(own[i]->GetName(), row.Name);
        EXPECT_EQ(own[i]->GetType(), row.Type);
        System::TString text;
        ASSERT_TRUE(fresh->GetProperty(System::TString(row.Name), &text));
        EXPECT_EQ(text, row.Default);
        const CF::Meta* meta = own[i]->GetMeta();
        // Gives null both for a property without any meta and for one lacking this kind. The casts
        // below pass null through, so either case counts as having no range or no label.
        auto find = [meta](System::ClassId id) { return meta ? meta->FindFirstMeta(id, true) : nullptr; };
        auto* floats = dynamic_cast<CF::MetaMinMaxFloat*>(find(CF::MetaMinMaxFloat::StaticClassId));
        auto* ints = dynamic_cast<CF::MetaMinMaxInt*>(find(CF::MetaMinMaxInt::StaticClassId));
        // One nonzero bound is enough: BrushSize runs from 0 to 30 and is ranged, while the bool
        // rows with 0 and 0 are not.
        const bool ranged = row.Min != 0.0f || row.Max != 0.0f;
        // The kind of range must fit the property type: a ranged int carries the int meta and must
        // not carry the float one, and the reverse.
        EXPECT_EQ(floats != nullptr, ranged && row.Type == CF::PRT_Float);
        EXPECT_EQ(ints != nullptr, ranged && row.Type == CF::PRT_Int);
        if (floats)
        {
            EXPECT_FLOAT_EQ(floats->GetMin(), row.Min);
            EXPECT_FLOAT_EQ(floats->GetMax(), row.Max);
        }
        if (ints)
        {
            EXPECT_EQ(ints->GetMin(), static_cast<int>(row.Min));
            EXPECT_EQ(ints->GetMax(), static_cast<int>(row.Max));
        }
        auto* editable = dynamic_cast<CF::MetaEditable*>(find(CF::MetaEditable::StaticClassId));
        // Stops the test on a mismatch, so the label compared below cannot be null.
        ASSERT_EQ(editable != nullptr, row.Label != nullptr);
        if (editable)
        {
            EXPECT_EQ(editable->GetEditableLabel(), "editable");
            EXPECT_EQ(editable->GetEditableValue(), row.Label);
        }
    }
}

TEST_F(SplineDecorationTest, TheCopyCarriesEveryProperty)
{
    // Each value differs from both the default and what the fixture sets, so a property the clone
    // missed would show up. The fractions are exact in binary, which lets them come back as the
    // same text.
    const char* values[][2] = {
        {"MeshTemplateName", "rock%02d"},
        {"NumMeshes", "4"},
        {"BrushSize", "7.5"},
        {"Density", "0.75"},
        {"SpawnVel", "2.5"},
        {"KeepOrientation", "false"},
        {"ScaleX", "1.5"},
        {"ScaleY", "2.5"},
        {"ScaleZ", "3.5"},
        {"ScaleRand", "0.25"},
        {"LowMeshIdx", "1"},
        {"HighMeshIdx", "3"},
        {"ZRand", "0.5"},
        {"RandomRotation", "true"},
    };
    for (const auto& value : values)
        ASSERT_TRUE(m_Brush->SetProperty(System::TString(value[0]), System::TString(value[1]))) << value[0];
    PieceTest::Owned<SplineDecoration> copy(static_cast<SplineDecoration*>(m_Brush->Clone()));
    for (const auto& value : values)
    {
        System::TString text;
        ASSERT_TRUE(copy->GetProperty(System::TString(value[0]), &text));
        EXPECT_EQ(text, value[1]) << value[0];
    }
}

// r = 0.125 about s = 0.5: full weight at the centre, 0.5 at the edge, 0.5 / e between, nothing outside or
// of a mesh the brush does not name.
TEST_F(SplineDecorationTest, DensityWeighsInstancesByTheirDistanceFromTheCentre)
{
    // Makes grass0 and grass1 the brush's own meshes, so grass2 fits the pattern but still counts
    // for nothing.
    m_Brush->SetNumMeshes(2);
    struct Case
    {
        float At;
        const char* Mesh;
        float Weight;
    };
    // Here e is the distance from the centre divided by r. At 0.55 it is 0.05 / 0.125 = 0.4, so
    // the weight is 0.5 / 0.4 = 1.25. At 0.5025 it is 0.02, which would give 25, but the weight is
    // capped at 10. At 0.63 it is 1.04, past the edge.
    const Case cases[] = {
        {0.5f, "grass0", 10.0f},  {0.5f, "grass1", 10.0f},  {0.625f, "grass0", 0.5f},
        {0.375f, "grass1", 0.5f}, {0.55f, "grass0", 1.25f}, {0.5025f, "grass0", 10.0f},
        {0.63f, "grass0", 0.0f},  {0.5f, "grass2", 0.0f},   {0.5f, "stone0", 0.0f},
    };
    // An exact binary fraction, so 0.375 and 0.625 fall precisely on the edge and test that it is
    // still inside.
    const float r = 0.125f;
    float total = 0.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.At << " " << c.Mesh);
        m_Spline.Decorations.clear();
        Place(c.At, c.Mesh);
        // The summed weight is divided by r, so one instance at the centre measures 10 / 0.125 =
        // 80.
        EXPECT_NEAR(SplineDecoration::DecorationDensity(m_Spline, *m_Brush, 0.5f, r, *m_Level), c.Weight / r,
                    1e-3f);
        total += c.Weight;
    }
    m_Spline.Decorations.clear();
    for (const Case& c : cases)
        Place(c.At, c.Mesh);
    // Together the weights simply add up: 32.25 / 0.125 = 258. The tolerance is wider because the
    // sum is larger.
    EXPECT_NEAR(SplineDecoration::DecorationDensity(m_Spline, *m_Brush, 0.5f, r, *m_Level), total / r, 1e-2f);
}

// A brush of width 0 tries only the centre. Beside one instance d units away it paints when that instance's
// weight w (nothing beyond the spacing A) gives w + 0.5 <= Density × A: the rows find A's bounds.
TEST_F(SplineDecorationTest, TheSpacingFollowsTheDensityBetweenItsBounds)
{
    struct Case
    {
        float Density;
        float Distance;
        bool Paints;
    };
    // In the first row Density × A is 1, and 9 units away w = 0.5 / 0.9 = 0.56, so 1.06 is too
    // much; at 11 units w is 0 and the mesh fits. In the last, Density × A is 5 and w = 0.5 / 0.12
    // = 4.17, so 4.67 fits. With A = 0.2 the limit would be 2 and the same distance would be
    // refused.
    const Case cases[] = {
        {0.1f, 9.0f, false},   {0.1f, 11.0f, true},  // A = 10, not 2 / Density = 20
        {1.0f, 0.5f, false},   {1.0f, 0.8f, true},   // A = 2 / Density
        {10.0f, 0.03f, false}, {10.0f, 0.06f, true}, // A = 0.5, not 2 / Density = 0.2
    };
    m_Brush->SetBrushSize(0.0f);
    const Math::Vec3 point(50, 3, 0);
    const float centre = ArcAt(point);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Density << " " << c.Distance);
        m_Brush->SetDensity(c.Density);
        m_Spline.Decorations.clear();
        // Distances are in world units, so they are divided by the spline's length of 100 to
        // become arc fractions.
        Place(centre + c.Distance / 100.0f, "grass0");
        Paint(point);
        ASSERT_EQ(m_Spline.Decorations.size(), c.Paints ? 2u : 1u);
        if (c.Paints)
        {
            // The new instance is appended after the placed one, hence index 1. Its position can
            // be compared this closely because centre is measured by the same arc calculation.
            EXPECT_FLOAT_EQ(m_Spline.Decorations[1].ArcPosition, centre);
            EXPECT_EQ(MeshName(m_Spline.Decorations[1]), "grass0");
        }
    }
}

// A brush 10 wide spaces its meshes 1.5 × 10 apart when the density asks for more: two instances 14 units
// either side of the centre, just outside the window, keep the whole window full (Density × A = 0.75).
TEST_F(SplineDecorationTest, AWideBrushSpacesItsMeshesByItsWidth)
{
    Tsrand(31, 0);
    m_Brush->SetBrushSize(10.0f);
    m_Brush->SetDensity(0.05f);
    const Math::Vec3 point(50, 0, 0);
    const float centre = ArcAt(point);
    // These sit at 36 and 64 while the brush tries 40 to 60, so each try is at most 14 from one of
    // them. Within a spacing of 15 that instance weighs more than 0.5, and 0.5 more exceeds 0.75.
    // With a spacing of only 10, a try at 50 would meet neither and paint.
    Place(centre - 0.14f, "grass0");
    Place(centre + 0.14f, "grass0");
    Paint(point, 30);
    EXPECT_EQ(m_Spline.Decorations.size(), 2u);

    m_Spline.Decorations.clear();
    Paint(point);
    EXPECT_EQ(m_Spline.Decorations.size(), 1u) << "an empty window takes one";
}

TEST_F(SplineDecorationTest, PaintedMeshesStayWithinTheBrushRange)
{
    struct Case
    {
        int Count;
        int Low;
        int High;
        std::set<std::string> Names;
    };
    // The range is cut to indices below Count, so 2 to 4 with three meshes leaves only grass2. A
    // count of 1000 still stops at index 9. When High is below Low, as in the last row, Low alone
    // is used.
    const Case cases[] = {
        {10, 2, 4, {"grass2", "grass3", "grass4"}},
        {3, 2, 4, {"grass2"}},
        {1000,
         0,
         1000,
         {"grass0", "grass1", "grass2", "grass3", "grass4", "grass5", "grass6", "grass7", "grass8",
          "grass9"}},
        {4, 3, 1, {"grass3"}},
    };
    // The sets must match exactly, so each allowed name has to turn up in 300 attempts; the fixed
    // seed makes that repeatable. It is set once for all cases, so adding or reordering cases
    // changes the draws of the later ones.
    Tsrand(77, 0);
    m_Brush->SetBrushSize(30.0f);
    m_Brush->SetDensity(1.5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Count << " " << c.Low << "-" << c.High);
        m_Brush->SetNumMeshes(c.Count);
        m_Brush->SetLowMeshIdx(c.Low);
        m_Brush->SetHighMeshIdx(c.High);
        m_Spline.Decorations.clear();
        Paint(Math::Vec3(50, 0, 0), 300);
        std::set<std::string> painted;
        for (const SplineDecorationInstance& instance : m_Spline.Decorations)
            painted.insert(MeshName(instance));
        EXPECT_EQ(painted, c.Names);
        // The level is not reset between cases, so this counts the names made by all of them so
        // far.
        EXPECT_LE(m_Level->GetMeshNames().size(), 10u) << "no name beyond index 9 is ever made";
    }
}

TEST_F(SplineDecorationTest, WithoutDensityNothingIsPaintedAndEachAttemptThinsOneOfTheBrushes)
{
    // Even an empty window needs 0.5 <= Density × A, which no spacing can meet at density 0. Each
    // attempt therefore fails to paint and goes on to thin.
    m_Brush->SetDensity(0.0f);
    // High stays at its default of 10 and is cut by the count, so the brush paints indices 1 and 2
    // only.
    m_Brush->SetNumMeshes(3);
    m_Brush->SetLowMeshIdx(1);
    Place(0.49f, "grass1");
    Place(0.5f, "grass2");
    Place(0.51f, "grass1");
    Place(0.5f, "grass0"); // outside the painted range
    Place(0.5f, "stone");  // another brush's
    Place(0.9f, "grass1"); // outside the window
    // Three instances qualify, so three attempts bring them from 3 to 0. The 3 added to the
    // expected size are the ones that have to survive: grass0, stone and the far grass1.
    for (int left = 2; left >= 0; --left)
    {
        Paint(Math::Vec3(50, 0, 0));
        int inRange = 0;
        for (const SplineDecorationInstance& instance : m_Spline.Decorations)
            inRange += instance.ArcPosition < 0.6f &&
                       (MeshName(instance) == "grass1" || MeshName(instance) == "grass2");
        EXPECT_EQ(inRange, left);
        EXPECT_EQ(m_Spline.Decorations.size(), static_cast<size_t>(left) + 3);
    }
    Paint(Math::Vec3(50, 0, 0));
    EXPECT_EQ(m_Spline.Decorations.size(), 3u) << "the others stay";
}

// A crowded window loses one instance per attempt: the most it thins.
TEST_F(SplineDecorationTest, ACrowdedWindowLosesAtMostOneInstancePerAttempt)
{
    m_Brush->SetDensity(0.01f);
    // The positions run from 0.48 to 0.518, all inside the default brush's window of 0.47 to 0.53,
    // so all 20 could be thinned.
    for (int i = 0; i < 20; ++i)
        Place(0.48f + 0.002f * static_cast<float>(i), "grass0");
    Paint(Math::Vec3(50, 0, 0));
    EXPECT_EQ(m_Spline.Decorations.size(), 19u);
}

TEST_F(SplineDecorationTest, TheMeshNamePatternIsCheckedBeforeAnythingIsPainted)
{
    struct Case
    {
        const char* Pattern;
        const char* Name; // null: refused
    };
    // An accepted pattern has at most one integer conversion, d, i or u, with a short width if
    // any; %% is a literal percent sign. Other conversions, a second one, a three-digit width and
    // a lone % at the end are refused. The index is 0 in each case, since the brush has one mesh.
    const Case cases[] = {
        {"rock", "rock"},    {"rock%d", "rock0"}, {"rock%02i", "rock00"}, {"%%rock%u", "%rock0"},
        {"rock%s", nullptr}, {"%d%d", nullptr},   {"rock%x", nullptr},    {"rock%123d", nullptr},
        {"rock%n", nullptr}, {"rock%", nullptr},
    };
    m_Brush->SetDensity(1.5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Pattern);
        m_Brush->SetMeshTemplateName(System::TString(c.Pattern));
        m_Spline.Decorations.clear();
        // Created inside the loop, so the count of one error belongs to this pattern alone. That
        // count is taken before DecorationDensity is called with the same bad pattern.
        TestSupport::LogCapture log;
        Paint(Math::Vec3(50, 0, 0));
        const std::string error =
            std::string("ERROR> Bad mesh name pattern '") + c.Pattern + "' in SplineDecoration\n";
        if (!c.Name)
        {
            EXPECT_EQ(log.Count(error), 1);
            EXPECT_TRUE(m_Spline.Decorations.empty());
            EXPECT_EQ(SplineDecoration::DecorationDensity(m_Spline, *m_Brush, 0.5f, 0.1f, *m_Level), 0.0f);
            continue;
        }
        EXPECT_FALSE(log.Contains("ERROR>"));
        ASSERT_EQ(m_Spline.Decorations.size(), 1u);
        EXPECT_EQ(MeshName(m_Spline.Decorations[0]), c.Name);
    }
}

TEST_F(SplineDecorationTest, EachInstanceVariesWithinTheBrushAmounts)
{
    struct Case
    {
        float ScaleRand;
        float ZRand;
        bool Rotate;
        bool Keep;
    };
    const Case cases[] = {{0.0f, 0.0f, false, true}, {1.0f, 0.5f, true, false}, {3.0f, 1.0f, false, true}};
    Tsrand(5, 0);
    m_Brush->SetBrushSize(30.0f);
    m_Brush->SetDensity(1.5f);
    m_Brush->SetScaleX(2.0f);
    m_Brush->SetScaleY(1.0f);
    m_Brush->SetScaleZ(0.5f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ScaleRand << " " << c.ZRand << " " << c.Rotate);
        m_Brush->SetScaleRand(c.ScaleRand);
        m_Brush->SetZRand(c.ZRand);
        m_Brush->SetRandomRotation(c.Rotate);
        m_Brush->SetKeepOrientation(c.Keep);
        m_Spline.Decorations.clear();
        Paint(Math::Vec3(50, 0, 0), 40);
        ASSERT_GE(m_Spline.Decorations.size(), 5u);
        // A factor may grow to 1 + ScaleRand or shrink to its reciprocal: with 3 the range is 0.25
        // to 4. Dividing by the brush's own scales of 2, 1 and 0.5 first lets one pair of bounds
        // serve all three axes.
        const float most = 1.0f + c.ScaleRand;
        bool varied = false;
        for (const SplineDecorationInstance& instance : m_Spline.Decorations)
        {
            const float factors[] = {instance.Scale.x / 2.0f, instance.Scale.y, instance.Scale.z / 0.5f};
            for (float factor : factors)
            {
                EXPECT_GE(factor, 1.0f / most - 1e-5f);
                EXPECT_LE(factor, most + 1e-5f);
                varied |= std::fabs(factor - 1.0f) > 1e-3f;
            }
            EXPECT_LE(std::fabs(instance.DepthOffset), c.ZRand);
            if (c.Rotate)
                EXPECT_LE(std::fabs(instance.Rotation), 3.1415927f);
            else
                EXPECT_EQ(instance.Rotation, 0.0f);
            EXPECT_EQ(instance.KeepOrientation, c.Keep);
            // A brush of 30 about the middle covers 0.2 to 0.8; the bounds leave 0.01 of slack.
            EXPECT_GE(instance.ArcPosition, 0.19f);
            EXPECT_LE(instance.ArcPosition, 0.81f);
        }
        // Without ScaleRand each factor has to stay at 1. With it, at least one of the instances
        // must differ, or the bounds above would also pass for a brush that does not vary at all.
        EXPECT_EQ(varied, c.ScaleRand > 0.0f);
    }
}

// On an empty spline the first try succeeds: the draws go to the try position, the mesh index, the three
// scales, the depth offset and the rotation, then two to shuffle the one instance in the window.
TEST_F(SplineDecorationTest, TheDrawsOfANewInstanceComeInTheirFixedOrder)
{
    m_Brush->SetBrushSize(10.0f);
    m_Brush->SetDensity(1.0f);
    m_Brush->SetNumMeshes(5);
    m_Brush->SetLowMeshIdx(1);
    m_Brush->SetHighMeshIdx(3);
    m_Brush->SetScaleX(2.0f);
    m_Brush->SetScaleRand(0.8f);
    m_Brush->SetZRand(0.6f);
    m_Brush->SetRandomRotation(true);
    m_Brush->SetKeepOrientation(false);
    const Math::Vec3 point(50, 0, 0);
    const float centre = ArcAt(point);

    Tsrand(4242, 0);
    // Nine draws are expected to be used; the tenth shows where the generator should stand
    // afterwards.
    std::uint32_t draws[10];
    for (std::uint32_t& draw : draws)
        draw = Trand(0);
    // Maps a draw to the range from -1 up to just below 1: a remainder of 0 gives -1, 5000 gives 0
    // and 9999 gives 0.9998.
    auto q = [&draws](int i) { return static_cast<float>(draws[i] % 10000) / 5000.0f - 1.0f; };
    // Growing and shrinking mirror each other: v = 0.8 gives 1.8 and v = -0.8 gives 1 / 1.8 =
    // 0.56, so the scale stays above zero.
    auto factor = [&q](int i)
    {
        const float v = q(i) * 0.8f;
        return v > 0.0f ? 1.0f + v : 1.0f / (1.0f - v);
    };

    // Seeding again replays the recorded sequence for the brush. Another draw between this and
    // Paint would shift each expected value.
    Tsrand(4242, 0);
    Paint(point);
    EXPECT_EQ(Trand(0), draws[9]) << "nine draws in all";
    ASSERT_EQ(m_Spline.Decorations.size(), 1u);
    const SplineDecorationInstance& made = m_Spline.Decorations[0];
    const float lo = centre - 0.1f;
    const float hi = centre + 0.1f;
    // The first draw picks a place in the window of 10 units either side of the centre: a
    // remainder of 0 gives lo and 5000 the centre.
    EXPECT_NEAR(made.ArcPosition, lo + (hi - lo) * static_cast<float>(draws[0] % 10000) / 10000.0f, 1e-6f);
    // Low 1 and High 3 leave three names, all below the count of 5, so a remainder of 0, 1 or 2
    // gives grass1, grass2 or grass3.
    EXPECT_EQ(MeshName(made), "grass" + std::to_string(1 + draws[1] % 3));
    EXPECT_FLOAT_EQ(made.Scale.x, 2.0f * factor(2));
    EXPECT_FLOAT_EQ(made.Scale.y, factor(3));
    EXPECT_FLOAT_EQ(made.Scale.z, factor(4));
    EXPECT_FLOAT_EQ(made.DepthOffset, q(5) * 0.6f);
    EXPECT_FLOAT_EQ(made.Rotation, q(6) * 3.1415927f);
    EXPECT_FALSE(made.KeepOrientation);
}

TEST_F(SplineDecorationTest, AFixedSeedPaintsTheSameTwice)
{
    m_Brush->SetBrushSize(20.0f);
    m_Brush->SetDensity(1.0f);
    m_Brush->SetNumMeshes(5);
    m_Brush->SetScaleRand(1.0f);
    m_Brush->SetZRand(1.0f);
    m_Brush->SetRandomRotation(true);
    System::TVector<SplineDecorationInstance> runs[2];
    for (auto& run : runs)
    {
        // Both the seed and the instances have to be reset for each run, because what is already
        // on the spline decides whether a try is accepted and so how many draws follow.
        Tsrand(2024, 0);
        m_Spline.Decorations.clear();
        Paint(Math::Vec3(30, 0, 0), 25);
        Paint(Math::Vec3(70, 0, 0), 25);
        run = m_Spline.Decorations;
    }
    ASSERT_GT(runs[0].size(), 5u);
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (size_t i = 0; i < runs[0].size(); ++i)
    {
        const SplineDecorationInstance& a = runs[0][i];
        const SplineDecorationInstance& b = runs[1][i];
        // The fields are compared exactly, without a tolerance: equal draws on an equal spline
        // must give identical results.
        EXPECT_EQ(a.MeshId, b.MeshId);
        EXPECT_EQ(a.ArcPosition, b.ArcPosition);
        EXPECT_EQ(a.Scale, b.Scale);
        EXPECT_EQ(a.DepthOffset, b.DepthOffset);
        EXPECT_EQ(a.Rotation, b.Rotation);
    }
}

// Radius 10 about the middle of a spline 100 long: [0.4, 0.6], whatever the mesh.
TEST_F(SplineDecorationTest, ErasingTakesEveryInstanceWithinTheRadius)
{
    const std::pair<float, bool> placed[] = {{0.35f, false}, {0.41f, true},  {0.5f, true},
                                             {0.59f, true},  {0.65f, false}, {0.0f, false}};
    // Only the instance at 0.59 gets the other mesh name. It lies inside the radius and must go
    // too, although the brush's pattern does not match it.
    for (const auto& entry : placed)
        Place(entry.first, entry.second && entry.first > 0.5f ? "stone" : "grass0");
    SplineDecoration::EraseDecorations(m_Spline, Math::Vec3(50, 4, 0), 10.0f);
    // A sorted set, so the check does not depend on the order in which erasing leaves the
    // survivors.
    std::multiset<float> left;
    for (const SplineDecorationInstance& instance : m_Spline.Decorations)
        left.insert(instance.ArcPosition);
    EXPECT_EQ(left, (std::multiset<float>{0.0f, 0.35f, 0.65f}));
}

TEST_F(SplineDecorationTest, ASplineWithoutLengthIsLeftAsItIs)
{
    Vorn::Spline* shapes[2];
    Vorn::Spline point;
    // Both nodes lie on the same spot, so the curve has nodes but no length. The other spline has
    // no nodes at all. In neither can a distance be turned into a fraction of the arc.
    PieceTest::ShapeSpline(point, {{5, 5, 0}, {5, 5, 0}}, false);
    Vorn::Spline empty;
    shapes[0] = &point;
    shapes[1] = &empty;
    for (Vorn::Spline* spline : shapes)
    {
        SplineDecorationInstance& instance = SplineDecoration::AddDecoration(*spline);
        instance.ArcPosition = 0.5f;
        instance.MeshId = m_Level->GetMeshId(System::TString("grass0"), true);
        // Density 0 would otherwise thin the instance and 1.5 might add another; on these splines
        // both must do nothing, and so must the erasing that follows.
        for (float density : {0.0f, 1.5f})
        {
            m_Brush->SetDensity(density);
            SplineDecoration::PaintDecoration(*spline, *m_Brush, Math::Vec3(5, 5, 0), *m_Level);
        }
        SplineDecoration::EraseDecorations(*spline, Math::Vec3(5, 5, 0), 10.0f);
        ASSERT_EQ(spline->Decorations.size(), 1u);
        EXPECT_EQ(spline->Decorations[0].ArcPosition, 0.5f);
    }
}

} // namespace
