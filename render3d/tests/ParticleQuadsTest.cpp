/*
 * Checks the quads that the renderer builds from particles by reading back the vertices of
 * recorded draw calls. A test adjusts m_Properties first, because Emitter() passes them to the
 * constructor, then pushes particles into the emitter's buffer and calls Draw(). That queues the
 * emitter in the renderer's particle batch, and Finish() flushes the batch, turns the logged bytes
 * into Quad records and leaves the log entries in m_Draws for checks of render state. Tests with
 * several emitters call DrawParticles themselves and finish once.
 */
#include "New3D/DXParticleEmitter.h"
#include "New3D/MaterialManager.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using New3D::DXParticleEmitter;
using New3D::ParticleEmitterProperties;
using Colored = New3D::DXDefaultVertices::Colored;

namespace
{

// Laid over raw vertex bytes by Finish(), which also divides by sizeof(Quad), so it must hold
// nothing but the six vertices of two triangles in list order.
struct Quad
{
    Colored vertices[6];
    Math::Vec3 Corner(int v) const { return Math::Vec3(vertices[v].x, vertices[v].y, vertices[v].z); }
    Math::Vec2 Uv(int v) const { return Math::Vec2(vertices[v].u, vertices[v].v); }
};

void ExpectNear(const Math::Vec3& got, const Math::Vec3& expected)
{
    // The tolerance absorbs the rounding of rotations and normalised axes, which an exact
    // comparison would report as a failure.
    EXPECT_NEAR(got.x, expected.x, 1e-5f);
    EXPECT_NEAR(got.y, expected.y, 1e-5f);
    EXPECT_NEAR(got.z, expected.z, 1e-5f);
}

class ParticleQuadsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Data.Write("default.mat", "<MATERIAL/>");
        // Eight triangles of three vertices give the batch room for 24 vertices, the limit that
        // EmittersShareTheBatchUntilItIsFull runs into. It is set before Open().
        m_Rig.Info().MaxNumParticlesTris = 8; // four quads
        ASSERT_TRUE(m_Rig.Open());
        m_Rig.AddResourceManagers();
        New3D::MaterialManager::Inst()->LoadDefaultMaterial("default");
        m_Properties.maxParticles = 8;
        m_Properties.materialName = "none"; // the default material
        // Red at age 0 runs to blue at age 1. With four palette entries each one covers a quarter
        // of the life, so the colours come in steps.
        m_Properties.colorScale = {{Math::Color(1, 0, 0, 1), 0.0f}, {Math::Color(0, 0, 1, 1), 1.0f}};
        m_Properties.paletteSize = 4;
    }

    // Each emitter is a separate heap object owned by m_Emitters, so references returned earlier
    // stay valid when a later call makes the vector grow.
    DXParticleEmitter& Emitter(const Math::Mat4* matrix = nullptr)
    {
        m_Emitters.push_back(std::make_unique<DXParticleEmitter>(matrix, nullptr, m_Properties));
        return *m_Emitters.back();
    }

    static DXParticleEmitter::Particle Particle(const Math::Vec3& position, const Math::Vec2& size,
                                                float age = 0.0f, const Math::Vec3& velocity = Math::Vec3())
    {
        DXParticleEmitter::Particle particle;
        particle.position = position;
        particle.size = size;
        particle.age = age;
        particle.velocity = velocity;
        return particle;
    }

    // Draws the particle batch and returns its draws' quads.
    std::vector<Quad> Finish()
    {
        // Drops what was logged before, so that the quads returned come from this flush alone.
        m_Rig.Recorder().ClearLog();
        m_Rig.Renderer().FinishParticlesDraw();
        std::vector<Quad> quads;
        m_Draws = m_Rig.Draws();
        for (const D3D8::LoggedEntry* draw : m_Draws)
        {
            // A different stride would make the copy below misread the vertices. It is an EXPECT
            // because googletest's ASSERT macros need a function that returns void.
            EXPECT_EQ(draw->stride, sizeof(Colored));
            const std::size_t count = draw->vertices.size() / sizeof(Quad);
            const std::size_t first = quads.size();
            quads.resize(first + count);
            std::memcpy(&quads[first], draw->vertices.data(), count * sizeof(Quad));
        }
        return quads;
    }

    // Finish() flushes the whole batch, so emitters queued earlier and not yet finished would add
    // their quads to the result as well.
    std::vector<Quad> Draw(DXParticleEmitter& emitter)
    {
        m_Rig.Renderer().DrawParticles(&emitter);
        return Finish();
    }

    TestSupport::LogCapture m_Log;
    RenderTest::DataFolder m_Data;
    RenderTest::RenderRig m_Rig;
    ParticleEmitterProperties m_Properties;
    // Declared after m_Rig and therefore destroyed before it: the emitters go while the renderer
    // still exists.
    std::vector<std::unique_ptr<DXParticleEmitter>> m_Emitters;
    std::vector<const D3D8::LoggedEntry*> m_Draws;
};

} // namespace

TEST_F(ParticleQuadsTest, ScreenAlignedQuadsSpanTheirSizeAndGrowWithAge)
{
    DXParticleEmitter& emitter = Emitter();
    emitter.GetPropertiesPtr()->endSizeScale = Math::Vec2(3, 3);
    emitter.GetParticlesBuffer().PushBack(Particle(Math::Vec3(), Math::Vec2(1, 2)));
    // At age 0.5 the scale is halfway from 1 to the end scale of 3, so the size (1, 2) doubles to
    // (2, 4). Sizes count from the centre, which puts the corners at 5 + 2 = 7 and 5 - 2 = 3 in x.
    emitter.GetParticlesBuffer().PushBack(Particle(Math::Vec3(5, 0, 0), Math::Vec2(1, 2), 0.5f));
    const std::vector<Quad> quads = Draw(emitter);
    ASSERT_EQ(quads.size(), 2u);
    ASSERT_EQ(m_Draws.size(), 1u);
    EXPECT_EQ(m_Draws[0]->primitiveType, D3DPT_TRIANGLELIST);
    EXPECT_EQ(m_Draws[0]->primitiveCount, 4u);

    // Corners p + A + B, p - A + B, p - A - B, p + A - B as two triangles.
    const Quad& young = quads[0];
    ExpectNear(young.Corner(0), Math::Vec3(1, 2, 0));
    ExpectNear(young.Corner(1), Math::Vec3(-1, 2, 0));
    ExpectNear(young.Corner(2), Math::Vec3(-1, -2, 0));
    // Vertices 3 and 4 repeat 0 and 2, the diagonal that both triangles share, so only vertex 5
    // brings a new corner.
    ExpectNear(young.Corner(3), young.Corner(0));
    ExpectNear(young.Corner(4), young.Corner(2));
    ExpectNear(young.Corner(5), Math::Vec3(1, -2, 0));
    EXPECT_EQ(young.Uv(0), Math::Vec2(1, 0));
    EXPECT_EQ(young.Uv(1), Math::Vec2(0, 0));
    EXPECT_EQ(young.Uv(2), Math::Vec2(0, 1));
    EXPECT_EQ(young.Uv(5), Math::Vec2(1, 1));

    const Quad& old = quads[1];
    ExpectNear(old.Corner(0), Math::Vec3(7, 4, 0));
    ExpectNear(old.Corner(2), Math::Vec3(3, -4, 0));
}

TEST_F(ParticleQuadsTest, ColoursComeFromThePaletteByAge)
{
    DXParticleEmitter& emitter = Emitter();
    // Age 1.0 is the edge case: four entries times 1.0 would index one past the palette's end, so
    // it has to share the last entry with 0.99. Age 0.3 falls into the second quarter.
    for (float age : {0.0f, 0.3f, 0.99f, 1.0f})
        emitter.GetParticlesBuffer().PushBack(Particle(Math::Vec3(), Math::Vec2(1, 1), age));
    const std::vector<Quad> quads = Draw(emitter);
    ASSERT_EQ(quads.size(), 4u);
    const std::uint32_t expected[4] = {emitter.GetColor(0.0f).ToARGB(), emitter.GetColor(0.3f).ToARGB(),
                                       emitter.GetColor(0.99f).ToARGB(), emitter.GetColor(0.99f).ToARGB()};
    // Ties the palette to a fixed number, since the other expectations come from GetColor()
    // itself. The first entry is the scale at 0.125, the middle of the first quarter: 0.875 red
    // and 0.125 blue.
    EXPECT_EQ(expected[0], Math::Color(0.875f, 0, 0.125f, 1).ToARGB());
    for (int q = 0; q < 4; ++q)
        for (const Colored& vertex : quads[q].vertices)
            EXPECT_EQ(vertex.color, expected[q]) << "quad " << q;
}

TEST_F(ParticleQuadsTest, AtlasCellsFollowTheTiles)
{
    struct
    {
        Math::Vec2 tiles;
        // The width and height of one atlas cell: 4 by 2 tiles give 1/4 and 1/2. Tile counts of
        // zero or less are taken as one, so the cell is the whole texture.
        float cw, ch;
    } const cases[] = {{{4, 2}, 0.25f, 0.5f}, {{0, -1}, 1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        m_Properties.tiles = c.tiles;
        DXParticleEmitter& emitter = Emitter();
        DXParticleEmitter::Particle particle = Particle(Math::Vec3(), Math::Vec2(1, 1));
        particle.uv = Math::Vec2(0.5f, 0.5f);
        emitter.GetParticlesBuffer().PushBack(particle);
        const std::vector<Quad> quads = Draw(emitter);
        ASSERT_EQ(quads.size(), 1u);
        // The particle's uv is the cell's top left corner. For 4 by 2 tiles, vertex 0 gets (0.75,
        // 0.5) and vertex 2 gets (0.5, 1). These fractions are exact in binary, so EXPECT_EQ is
        // enough.
        EXPECT_EQ(quads[0].Uv(0), Math::Vec2(0.5f + c.cw, 0.5f));
        EXPECT_EQ(quads[0].Uv(2), Math::Vec2(0.5f, 0.5f + c.ch));
    }
}

TEST_F(ParticleQuadsTest, AxisQuadsStretchAlongTheVelocity)
{
    struct
    {
        New3D::ParticleDirection direction;
        // The reach along the axis from the centre: width 1 times speed 3 for the plain velocity,
        // or width 1 alone once the velocity is normalised. The height of 0.5 stays the same in
        // both cases.
        float halfLength;
    } const cases[] = {{New3D::PD_Velocity, 3.0f}, {New3D::PD_NormalizedVelocity, 1.0f}};
    for (const auto& c : cases)
    {
        m_Properties.orientation = New3D::PO_Up;
        m_Properties.direction = c.direction;
        m_Properties.turnTo = New3D::PTT_Screen;
        DXParticleEmitter& emitter = Emitter();
        emitter.GetParticlesBuffer().PushBack(
            Particle(Math::Vec3(), Math::Vec2(1, 0.5f), 0.0f, Math::Vec3(3, 0, 0)));
        const std::vector<Quad> quads = Draw(emitter);
        ASSERT_EQ(quads.size(), 1u);
        // Facing the screen (forward +z): B = normalise(forward x A) x height, along +y.
        ExpectNear(quads[0].Corner(0), Math::Vec3(c.halfLength, 0.5f, 0));
        ExpectNear(quads[0].Corner(2), Math::Vec3(-c.halfLength, -0.5f, 0));
        // "PO_Up" corner offsets.
        EXPECT_EQ(quads[0].Uv(0), Math::Vec2(0, 0));
        // Here v runs along the axis, from 0 at the leading end to 1 at the trailing end, so the
        // top of the image points where the particle is going.
        EXPECT_EQ(quads[0].Uv(1), Math::Vec2(0, 1));
        EXPECT_EQ(quads[0].Uv(2), Math::Vec2(1, 1));
        EXPECT_EQ(quads[0].Uv(5), Math::Vec2(1, 0));
    }
}

TEST_F(ParticleQuadsTest, AxisQuadsCanFaceAPoint)
{
    m_Properties.orientation = New3D::PO_Right;
    m_Properties.turnTo = New3D::PTT_Point;
    m_Properties.turnToPoint = Math::Vec3(0, 5, 0);
    DXParticleEmitter& emitter = Emitter();
    emitter.GetParticlesBuffer().PushBack(
        Particle(Math::Vec3(), Math::Vec2(1, 1), 0.0f, Math::Vec3(0, 0, 2)));
    // The speed is 2, yet the corners expected below reach only 1 along z, because the direction
    // left at its default normalises the velocity.
    const std::vector<Quad> quads = Draw(emitter);
    ASSERT_EQ(quads.size(), 1u);
    // W = p - P = (0, -5, 0); B = normalise(W x A) = -x.
    ExpectNear(quads[0].Corner(0), Math::Vec3(-1, 0, 1));
    ExpectNear(quads[0].Corner(2), Math::Vec3(1, 0, -1));
    EXPECT_EQ(quads[0].Uv(0), Math::Vec2(1, 0)); // "PO_Right" corner offsets
}

TEST_F(ParticleQuadsTest, DegenerateAxesGiveQuadsWithoutAreaNeverNaN)
{
    m_Properties.orientation = New3D::PO_Up;
    m_Properties.turnTo = New3D::PTT_Point;
    DXParticleEmitter& emitter = Emitter();
    // No velocity to normalise; a facing along the axis.
    emitter.GetParticlesBuffer().PushBack(Particle(Math::Vec3(1, 1, 1), Math::Vec2(1, 1)));
    emitter.GetParticlesBuffer().PushBack(
        Particle(Math::Vec3(2, 0, 0), Math::Vec2(1, 1), 0.0f, Math::Vec3(1, 0, 0)));
    // The second particle's facing is parallel to its velocity, so B vanishes while A stays (1, 0,
    // 0). The quad shrinks to a line from x = 1 to x = 3.
    const std::vector<Quad> quads = Draw(emitter);
    ASSERT_EQ(quads.size(), 2u);
    for (const Quad& quad : quads)
        for (const Colored& vertex : quad.vertices)
            EXPECT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y) && std::isfinite(vertex.z));
    ExpectNear(quads[0].Corner(0), Math::Vec3(1, 1, 1));
    ExpectNear(quads[0].Corner(2), Math::Vec3(1, 1, 1));
    ExpectNear(quads[1].Corner(0), Math::Vec3(3, 0, 0));
    ExpectNear(quads[1].Corner(1), Math::Vec3(1, 0, 0));
}

TEST_F(ParticleQuadsTest, RelativeParticlesAreDrawnWithTheEmittersMatrix)
{
    m_Properties.coordinateSystem = New3D::PCS_Relative;
    // A quarter turn about z swaps the x and y directions. Corners that were not turned back
    // against the matrix would give a quad 2 wide and 1 high in the world, which the size (1, 2)
    // makes visible.
    Math::Mat4 carrier = Math::Mat4::MakeRotation(Math::Vec3(0, 0, 1.5707964f));
    carrier.SetPosition(Math::Vec3(10, 0, 0));
    DXParticleEmitter& emitter = Emitter(&carrier);
    emitter.GetParticlesBuffer().PushBack(Particle(Math::Vec3(1, 0, 0), Math::Vec2(1, 2)));
    const std::vector<Quad> quads = Draw(emitter);
    ASSERT_EQ(quads.size(), 1u);
    ASSERT_EQ(m_Draws.size(), 1u);
    // The matrix goes to the device bit for bit, and the vertices stay in the emitter's space.
    // That is why the corners are carried through it before they are compared.
    EXPECT_EQ(std::memcmp(m_Draws[0]->state->world[0].m, carrier.m, sizeof(carrier.m)), 0);
    // Carried to the world, the quad still faces the camera: width along x, height along y.
    const Math::Vec3 centre = carrier.TransformPoint(Math::Vec3(1, 0, 0));
    ExpectNear(carrier.TransformPoint(quads[0].Corner(0)), centre + Math::Vec3(1, 2, 0));
    ExpectNear(carrier.TransformPoint(quads[0].Corner(2)), centre - Math::Vec3(1, 2, 0));

    // Absolute particles ignore the matrix.
    m_Properties.coordinateSystem = New3D::PCS_Absolute;
    DXParticleEmitter& absolute = Emitter(&carrier);
    absolute.GetParticlesBuffer().PushBack(Particle(Math::Vec3(1, 0, 0), Math::Vec2(1, 2)));
    // Corner 0 is (1, 0, 0) + (1, 2, 0) with no turn or shift. Calling at(0) throws if no quad
    // came back, and the call also refreshes m_Draws for the next check.
    ExpectNear(Draw(absolute).at(0).Corner(0), Math::Vec3(2, 2, 0));
    EXPECT_EQ(std::memcmp(m_Draws[0]->state->world[0].m, Math::Mat4::Identity.m, sizeof(carrier.m)), 0);
}

TEST_F(ParticleQuadsTest, TheCameraGivesTheAxes)
{
    // The camera looks down -x from (10, 0, 0): its right axis is +z, its up axis +y.
    const Math::Mat4 camera = Math::Mat4::MakeLookat(Math::Vec3(), Math::Vec3(10, 0, 0), Math::Vec3(0, 1, 0));
    // The view transform is the inverse of the camera's own matrix, whose vectors 0 and 1 supply
    // the right and up axes expected below: (0, 0, 1) + 2 x (0, 1, 0) = (0, 2, 1).
    m_Rig.Renderer().SetViewTransform(camera.InversedRotTrans());
    DXParticleEmitter& emitter = Emitter();
    emitter.GetParticlesBuffer().PushBack(Particle(Math::Vec3(), Math::Vec2(1, 2)));
    const std::vector<Quad> quads = Draw(emitter);
    ASSERT_EQ(quads.size(), 1u);
    ExpectNear(quads[0].Corner(0), camera.GetVector(0) + camera.GetVector(1) * 2.0f);
}

TEST_F(ParticleQuadsTest, EmittersWithNothingToDrawReserveNothing)
{
    DXParticleEmitter& empty = Emitter();
    m_Rig.Renderer().DrawParticles(&empty);
    // Checked before any flush, since a reservation would have given the batch a material.
    EXPECT_EQ(m_Rig.Renderer().GetParticleBatch()->GetMaterial(), 0u);

    struct
    {
        New3D::ParticleOrientation orientation;
        // The values 3 and 2 lie outside the named enumerators. Such emitters have particles but
        // no way to orient them, so they must be skipped before they take room in the batch.
        New3D::ParticleTurnTo turnTo;
    } const unknown[] = {{static_cast<New3D::ParticleOrientation>(3), New3D::PTT_Screen},
                         {New3D::PO_Up, static_cast<New3D::ParticleTurnTo>(2)}};
    for (const auto& c : unknown)
    {
        m_Properties.orientation = c.orientation;
        m_Properties.turnTo = c.turnTo;
        DXParticleEmitter& emitter = Emitter();
        emitter.GetParticlesBuffer().PushBack(
            Particle(Math::Vec3(), Math::Vec2(1, 1), 0.0f, Math::Vec3(1, 0, 0)));
        m_Rig.Renderer().DrawParticles(&emitter);
    }
    EXPECT_TRUE(Finish().empty());
    // This text is common to the batch's messages about missing vertices and missing states, so
    // its absence shows that no reservation was refused either.
    EXPECT_FALSE(m_Log.Contains("in a draw batch"));
}

TEST_F(ParticleQuadsTest, EmittersShareTheBatchUntilItIsFull)
{
    DXParticleEmitter& first = Emitter();
    DXParticleEmitter& second = Emitter();
    DXParticleEmitter& tooMany = Emitter();
    first.GetParticlesBuffer().PushBack(Particle(Math::Vec3(), Math::Vec2(1, 1)));
    second.GetParticlesBuffer().PushBack(Particle(Math::Vec3(5, 0, 0), Math::Vec2(1, 1)));
    for (int k = 0; k < 4; ++k)
        tooMany.GetParticlesBuffer().PushBack(Particle(Math::Vec3(9, 0, 0), Math::Vec2(1, 1)));
    m_Rig.Renderer().DrawParticles(&first);
    // The first emitter took 6 of the 24 vertices. This one is refused as a whole instead of being
    // cut to fit, and the refusal leaves the room free for the second emitter.
    m_Rig.Renderer().DrawParticles(&tooMany); // 24 vertices do not fit in the 18 left
    m_Rig.Renderer().DrawParticles(&second);
    EXPECT_EQ(m_Log.Count("ERROR> not enough vertices in a draw batch\n"), 1);
    const std::vector<Quad> quads = Finish();
    ASSERT_EQ(m_Draws.size(), 1u); // one run of one material
    ASSERT_EQ(quads.size(), 2u);
    ExpectNear(quads[1].Corner(1), Math::Vec3(4, 1, 0));
    EXPECT_TRUE(Finish().empty()); // finishing empties the batch
}
