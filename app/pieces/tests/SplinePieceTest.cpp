/*
 * Takes whole spline pieces through their life: reading a record, choosing a template by skin,
 * generating border and fill, storing the border for reuse, building collision and being drawn.
 * The fixture writes border models and two templates, and ReadRecord gives a piece its spline
 * through the same stream format a level uses. A piece has to know whether it is closed before its
 * record is read, and it needs a spline before GenerateMesh has anything to build. Templates and
 * stored sub-meshes are shared between pieces, so the fixture clears them after each test.
 */
#include "CF/TemplateFactory.h"
#include "Entities/Camera.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8ShadowDisplayList.h"
#include "New3D/DX8SubMesh.h"
#include "System/MemoryStream.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/Spline.h"
#include "Vorn/SplinePiece.h"
#include "Vorn/SplinePieceTemplate.h"
#include "Vorn/SplineRecord.h"
#include "Vorn/VornObject.h"
#include "support/BorderModels.h"
#include "support/PieceRig.h"
#include "support/SplineShapes.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using Vorn::SplinePiece;

using PiecePtr = PieceTest::Owned<SplinePiece>;

// Only what differs from "jungle" is given; the rest, such as the friction, comes from that
// parent.
const char* const IceTemplate =
    "<Template parent=\"jungle\"><DisplayName>ice</DisplayName><Thickness>3</Thickness>"
    "<Depth>6</Depth><Kills>1</Kills><SymmetricalCollision>1</SymmetricalCollision>"
    "</Template>";

// Spline pieces over the border models "border_0" to "border_2" and the templates "jungle" and "ice".
class SplinePieceTest : public testing::Test
{
protected:
    SplinePieceTest()
    {
        // Registration comes before SetUp, which parses templates of these classes.
        SplinePiece::RegClass();
        Vorn::SplinePieceTemplate::RegClass();
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_Meshes.Ok());
        // The models and both templates must be written before LoadTemplates reads the folder, and
        // the catalogue is filled last because it takes its entries from the factory.
        PieceTest::WriteJungleGround(m_Meshes);
        m_Meshes.Data().Write("templates/ice.tpl", IceTemplate);
        CF::TemplateFactory::Inst().LoadTemplates("templates/", false, false);
        Vorn::SplinePieceTemplate::LoadAll();
    }

    void TearDown() override
    {
        // The store is static and outlives the pieces, so it is emptied while the rig that made
        // the meshes still exists.
        SplinePiece::ClearStoredSubMeshes();
        CF::TemplateFactory::Inst().ClearTemplates();
        Vorn::SplinePieceTemplate::LoadAll();
    }

    static PiecePtr NewPiece(bool closed = false)
    {
        PiecePtr piece(static_cast<SplinePiece*>(SplinePiece::Inst()));
        // Set before the record is read, because ReadRecord shapes its spline with the piece's own
        // flag.
        piece->SetCloseSpline(closed);
        return piece;
    }

    // The piece's record of a spline through the points, read as a level does.
    static void ReadRecord(SplinePiece& piece, const std::vector<Math::Vec3>& points, std::uint32_t seed,
                           size_t offset = 0)
    {
        Vorn::Spline spline;
        PieceTest::ShapeSpline(spline, points, piece.GetCloseSpline());
        // Large enough for the short splines used here; a record that did not fit would stop at
        // the assertion on the write.
        std::vector<unsigned char> bytes(4096);
        System::MemoryStream out(bytes.data(), bytes.size(), false);
        // The format pads to a 16-byte boundary of the stream, so writer and reader have to start
        // at the same offset.
        out.Seek(static_cast<std::int64_t>(offset), 0);
        ASSERT_TRUE(Vorn::WriteSplineRecord(out, spline, seed));
        // The input ends where the record ends, so a read beyond it finds no further data.
        System::MemoryStream in(bytes.data(), out.Tell(), false);
        in.Seek(static_cast<std::int64_t>(offset), 0);
        // The size passed on is that of the record alone: with offset 4 and an end at 140 it is
        // 136.
        piece.FinalizeDeserialization(in, static_cast<int>(out.Tell() - offset));
    }

    static std::vector<Math::Vec3> Ground() { return {{0, 0, 0}, {20, 4, 0}, {45, -3, 0}, {70, 2, 0}}; }

    static std::vector<const New3D::DX8SubMesh*> SubMeshPointers(const SplinePiece& piece)
    {
        // The raw addresses identify the sub-meshes, so a test can tell a border handed over from
        // one built again. The piece keeps the ownership.
        std::vector<const New3D::DX8SubMesh*> pointers;
        for (const SplinePiece::SubMeshData& bent : piece.GetSubMeshes())
            pointers.push_back(bent.SubMesh.get());
        return pointers;
    }

    // The mesh rig ends every manager when it goes, so it goes last.
    RenderTest::MeshRig m_Meshes;
    PieceTest::PieceRig m_Pieces;
};

TEST_F(SplinePieceTest, TheRecordRoundTripsThroughThePieceAtAnyStreamOffset)
{
    // The two offsets need different padding before the node vectors. A reader that counted from
    // the start of the record would pass at 0 and fail at 4.
    for (const size_t offset : {size_t(0), size_t(4)})
    {
        SCOPED_TRACE(offset);
        PiecePtr source = NewPiece();
        ReadRecord(*source, Ground(), 1234u);
        // Added after the read, so the decoration can reach the copy only through
        // FinalizeSerialization.
        source->GetSpline()->Decorations.push_back(Vorn::SplineDecorationInstance());
        source->GetSpline()->Decorations.back().MeshId = 7;
        std::vector<unsigned char> bytes(4096);
        System::MemoryStream out(bytes.data(), bytes.size(), false);
        out.Seek(static_cast<std::int64_t>(offset), 0);
        source->FinalizeSerialization(out);

        PiecePtr copy = NewPiece();
        System::MemoryStream in(bytes.data(), out.Tell(), false);
        in.Seek(static_cast<std::int64_t>(offset), 0);
        copy->FinalizeDeserialization(in, static_cast<int>(out.Tell() - offset));
        // The reader stops exactly at the end of the record, so whatever follows in a level stream
        // stays aligned.
        EXPECT_EQ(in.Tell(), out.Tell());
        ASSERT_NE(copy->GetSpline(), nullptr);
        EXPECT_EQ(copy->GetSeed(), 1234u);
        ASSERT_EQ(copy->GetSpline()->GetNodeCount(), 4);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(copy->GetSpline()->Nodes[i].Position.x, source->GetSpline()->Nodes[i].Position.x);
            EXPECT_EQ(copy->GetSpline()->Nodes[i].OutHandle.y, source->GetSpline()->Nodes[i].OutHandle.y);
        }
        ASSERT_EQ(copy->GetSpline()->Decorations.size(), 1u);
        EXPECT_EQ(copy->GetSpline()->Decorations[0].MeshId, 7u);
        EXPECT_FLOAT_EQ(copy->GetSpline()->Thickness, 2.0f) << "the template's";
    }
}

TEST_F(SplinePieceTest, ASkinPicksItsTemplateAndEveryOtherSkinTheJungle)
{
    PiecePtr piece = NewPiece();
    ReadRecord(*piece, Ground(), 1u);
    // Neither skin has a template of its own here, and both still get "jungle" without depending
    // on the order of values.
    for (const Vorn::PieceSkin skin : {Vorn::PS_Default, Vorn::PS_Mountain})
    {
        piece->ApplySkin(skin);
        EXPECT_EQ(piece->GetTemplate()->GetDisplayName(), "jungle") << skin;
        EXPECT_FLOAT_EQ(piece->GetDepth(), 4.0f);
        EXPECT_FALSE(piece->GetKills());
    }
    {
        // No "candy" template here: the warning, then the template of value 0, the first in name order.
        TestSupport::LogCapture log;
        piece->ApplySkin(Vorn::PS_Candy);
        EXPECT_EQ(log.Count("WARNING> Unable to find a spline template for enum name \"candy\"\n"), 1);
        // "ice" sorts before "jungle", so it has value 0 and is the fallback for a name that is
        // not found.
        EXPECT_EQ(piece->GetTemplate()->GetDisplayName(), "ice");
    }
    // A new capture, begun after the one above has ended, so the candy warning does not count
    // against the ice skin.
    TestSupport::LogCapture log;
    piece->ApplySkin(Vorn::PS_Ice);
    EXPECT_EQ(piece->GetTemplate()->GetDisplayName(), "ice");
    EXPECT_FLOAT_EQ(piece->GetDepth(), 6.0f);
    // The ice template sets no friction, so this value is inherited from "jungle".
    EXPECT_FLOAT_EQ(piece->GetFriction(), 50.0f);
    EXPECT_TRUE(piece->GetKills());
    EXPECT_FLOAT_EQ(piece->GetSpline()->Thickness, 3.0f);
    EXPECT_FALSE(log.Contains("WARNING>")) << log.Text();
    // Neither template names a fill material: none is looked for.
    EXPECT_FALSE(log.Contains("Failed loading texture")) << log.Text();
    EXPECT_STREQ(SplinePiece::GetSkinName(Vorn::PS_Spikes), "spikes");
    EXPECT_STREQ(SplinePiece::GetSkinName(Vorn::PS_SP_pilier), "sp_pilier");
}

TEST_F(SplinePieceTest, GenerationBuildsTheFillOnlyForAClosedSplineAndOneSeedGivesOneBorder)
{
    PiecePtr open = NewPiece(false);
    ReadRecord(*open, Ground(), 77u);
    open->GenerateMesh(true);
    EXPECT_EQ(open->GetFillBatch(), nullptr);
    ASSERT_GT(open->GetSubMeshes().size(), 2u);
    const Math::AABB box = open->GetStaticBBox();
    // The first node is at x = 0, so the border reaches about 4 units beyond the end of the curve.
    EXPECT_NEAR(box.min.x, -4.0f, 0.5f);
    EXPECT_NEAR(box.max.z, 10.0f, 1e-3f);
    // The offset is the negated centre of the box, which moves the middle of the mesh to the
    // origin.
    EXPECT_NEAR(open->GetModelOffset().x, -box.GetCenter().x, 1e-4f);

    // A copy of the position, because the next generation replaces the sub-mesh it is read from.
    const Math::Vec3 first = open->GetSubMeshes()[1].SubMesh->GetVertexPosition(3);
    const size_t count = open->GetSubMeshes().size();
    // The spline and seed 77 are unchanged, so the same pieces must come out in the same places. A
    // generator that ran on between generations would show up here.
    open->GenerateMesh(true);
    ASSERT_EQ(open->GetSubMeshes().size(), count);
    EXPECT_EQ(open->GetSubMeshes()[1].SubMesh->GetVertexPosition(3).x, first.x);
    EXPECT_EQ(open->GetSubMeshes()[1].SubMesh->GetVertexPosition(3).y, first.y);

    PiecePtr closed = NewPiece(true);
    ReadRecord(*closed, PieceTest::CirclePoints(6, 20.0f), 77u);
    closed->GenerateMesh(true);
    EXPECT_NE(closed->GetFillBatch(), nullptr);
    EXPECT_FALSE(closed->GetSubMeshes().empty());

    // Passing false drops what was built, fill and border alike, and builds nothing in its place.
    closed->GenerateMesh(false);
    EXPECT_EQ(closed->GetFillBatch(), nullptr);
    EXPECT_TRUE(closed->GetSubMeshes().empty());
}

TEST_F(SplinePieceTest, ClosingRegeneratesAtOnceAFillPropertyWaitsForTheNextGeneration)
{
    PiecePtr piece = NewPiece(false);
    ReadRecord(*piece, PieceTest::CirclePoints(6, 20.0f), 5u);
    // The flag is stored, but there is no mesh to bring up to date yet, so nothing is generated.
    piece->SetCloseSpline(true);
    EXPECT_EQ(piece->GetFillBatch(), nullptr) << "a piece never generated stays without a mesh";

    piece->GenerateMesh(true);
    piece->SetCloseSpline(false);
    EXPECT_EQ(piece->GetFillBatch(), nullptr) << "opened: regenerated without its fill";
    piece->SetCloseSpline(true);
    // Kept to be compared after the next setter: the same batch still being there means that no
    // generation took place.
    const Vorn::LitDrawBatch* fill = piece->GetFillBatch();
    EXPECT_NE(fill, nullptr) << "closed again: the fill is back";
    piece->SetFillMatScaleX(3.0f);
    EXPECT_EQ(piece->GetFillBatch(), fill) << "stored only";
}

TEST_F(SplinePieceTest, StoredBorderSubMeshesAreAdoptedOnlyWithAnEqualSignature)
{
    PiecePtr piece = NewPiece();
    ReadRecord(*piece, Ground(), 42u);
    piece->GenerateMesh(true);
    // Taken before storing, since StoreSubMeshes empties the piece's own list.
    const std::vector<const New3D::DX8SubMesh*> built = SubMeshPointers(*piece);
    ASSERT_FALSE(built.empty());

    piece->StoreSubMeshes();
    EXPECT_TRUE(piece->GetSubMeshes().empty());
    // The whole border counts as one entry, however many sub-meshes it has.
    EXPECT_EQ(SplinePiece::GetStoredSubMeshCount(), 1u);
    piece->GenerateMesh(true);
    EXPECT_EQ(SubMeshPointers(*piece), built) << "handed over, not bent again";
    EXPECT_EQ(SplinePiece::GetStoredSubMeshCount(), 0u);

    // The same piece read again with another seed: the stored border is not its own.
    piece->StoreSubMeshes();
    // The points are the same and only the seed goes from 42 to 43, so the seed must be part of
    // the signature.
    ReadRecord(*piece, Ground(), 43u);
    piece->GenerateMesh(true);
    // A stored border that does not match is dropped at this generation and not kept for a later
    // one.
    EXPECT_EQ(SplinePiece::GetStoredSubMeshCount(), 0u) << "deleted";
    EXPECT_FALSE(piece->GetSubMeshes().empty());
    EXPECT_NE(SubMeshPointers(*piece), built);

    // Nobody adopts this one, so the explicit clear is what empties the store.
    piece->StoreSubMeshes();
    SplinePiece::ClearStoredSubMeshes();
    EXPECT_EQ(SplinePiece::GetStoredSubMeshCount(), 0u);
}

TEST_F(SplinePieceTest, APieceWithoutAUsableSplineBuildsNothingWithOneLine)
{
    const struct
    {
        const char* Name;
        std::vector<Math::Vec3> Points;
        bool Closed;
        bool HasRecord;
    } cases[] = {
        {"no spline (spawned in play)", {}, false, false},
        {"an open spline of one node", {{1, 1, 0}}, false, true},
        {"a closed spline of no node", {}, true, true},
        {"a spline of length 0", {{2, 2, 0}, {2, 2, 0}}, false, true},
    };
    for (const auto& c : cases)
    {
        // In the first case no record is read at all, so the piece has no spline and passes null
        // to the collision build below.
        PiecePtr piece = NewPiece(c.Closed);
        if (c.HasRecord)
            ReadRecord(*piece, c.Points, 3u);
        TestSupport::LogCapture log;
        piece->GenerateMesh(true);
        // One line even for the closed piece, which would need both a border and a fill.
        EXPECT_EQ(log.Count("LEVEL DESIGN ERROR> "), 1) << c.Name << ": " << log.Text();
        EXPECT_TRUE(piece->GetSubMeshes().empty()) << c.Name;
        EXPECT_EQ(piece->GetFillBatch(), nullptr) << c.Name;
        // Cleared so that the second count covers only the collision build, which makes its own
        // check of the spline.
        log.Clear();
        piece->BuildCollisionLines(piece->GetSpline());
        EXPECT_EQ(log.Count("LEVEL DESIGN ERROR> "), 1) << c.Name;
        EXPECT_EQ(piece->GetLines().GetSize(), 0u) << c.Name;
    }
}

TEST_F(SplinePieceTest, AnAttachedEditorSplineAdoptsTheRecordAndOutlivesThePiece)
{
    PiecePtr piece = NewPiece();
    ReadRecord(*piece, Ground(), 8u);
    Vorn::SplineHandle editor = Vorn::SplineHandle::Create();
    // The editor's spline is empty at this point and takes over the nodes the piece had read.
    piece->RebuildCurve(editor, true);
    EXPECT_EQ(piece->GetSpline(), editor.Get());
    EXPECT_EQ(editor->GetNodeCount(), 4) << "the record's nodes";
    // One reference is held by the test and one by the piece.
    EXPECT_EQ(editor.GetReferenceCount(), 2);
    EXPECT_FALSE(editor->IsEmpty());

    // An empty handle detaches the editor's spline. The piece has nothing to return to, because
    // its own nodes went over at the first attach.
    piece->RebuildCurve(Vorn::SplineHandle(), false);
    EXPECT_EQ(editor.GetReferenceCount(), 1) << "the piece let go";
    EXPECT_EQ(piece->GetSpline(), nullptr) << "its own was handed over";
    // Attached again so that the next line shows the destructor giving back its reference too.
    piece->RebuildCurve(editor, false);
    piece.reset();
    EXPECT_EQ(editor.GetReferenceCount(), 1);
    // Drops the last reference, the one that Create gave the test.
    editor.Release();
}

TEST_F(SplinePieceTest, LevelStartBuildsTheCollisionOnceAndKeepsTheSpline)
{
    GameTest::TestGame game;
    {
        // The inner block ends the piece while the game still exists; RemovePiece takes it out of
        // the game before that.
        PiecePtr piece = NewPiece();
        ReadRecord(*piece, {{0, 0, 0}, {20, 0, 0}}, 6u);
        // The capture begins before AddPiece, because adding the piece is what starts the
        // collision build.
        TestSupport::LogCapture log;
        game.AddPiece(piece.get());
        EXPECT_TRUE(log.Contains("\nSplinePiece> Generating collision...\n"));
        EXPECT_FALSE(piece->IsEditing());
        // The band of a straight spline: top and bottom segments alternate, so no neighbours merge; four
        // of each and two caps over five points on each line.
        EXPECT_EQ(piece->GetLines().GetSize(), 20u);
        EXPECT_EQ(piece->GetPoints().GetSize(), 10u);
        EXPECT_FALSE(piece->GetSubMeshes().empty());
        ASSERT_NE(piece->GetSpline(), nullptr) << "kept in play";

        // A change in play regenerates from it.
        piece->SetCloseSpline(true);
        EXPECT_NE(piece->GetFillBatch(), nullptr);
        game.RemovePiece(piece.get());
    }
}

// The shadow list takes the border's sub-meshes (it keeps no batches); flag 0x4000 leaves the camera's list
// empty and the shadow list as it was.
TEST_F(SplinePieceTest, TheCameraPassQueuesBorderAndFillInLayerTwoAndFlag4000SparesOnlyTheShadows)
{
    New3D::DX8DisplayManager& displays = *New3D::DX8DisplayManager::CreateInst();
    Entities::Camera* camera = m_Pieces.AddCamera(100.0f);
    // The camera draws into the list whose number it carries, so the list is created first and
    // looked up again by that number.
    camera->SetDisplayList(static_cast<unsigned>(displays.CreateDisplayList()));
    New3D::DX8DisplayList& cameraList = *displays.GetDisplayList(camera->GetDisplayList());
    New3D::DX8DisplayList& shadowList = *displays.GetShadowDisplayList();
    ASSERT_EQ(New3D::DX8DisplayManager::GenerateShadowID(true, true), 2);

    PiecePtr piece = NewPiece(true);
    ReadRecord(*piece, PieceTest::CirclePoints(6, 20.0f), 12u);
    piece->GenerateMesh(true);
    // Taken from the piece and not written as a number, so the expected counts follow the border
    // models.
    const size_t subMeshes = piece->GetSubMeshes().size();
    ASSERT_GT(subMeshes, 0u);

    const struct
    {
        unsigned Flags;
        size_t CameraEntries;
    } cases[] = {{0u, subMeshes + 1}, {0x4000u, 0u}};
    for (const auto& c : cases)
    {
        // Both lists are emptied before each pass, otherwise the second case would count the
        // entries of the first.
        cameraList.Clear();
        shadowList.Clear();
        piece->CameraUpdate(*camera, c.Flags);
        EXPECT_EQ(cameraList.GetKeys(New3D::DX8DisplayList::Layer2).size(), c.CameraEntries) << c.Flags;
        EXPECT_EQ(shadowList.GetKeys(New3D::DX8DisplayList::Layer2).size(), subMeshes) << c.Flags;
        EXPECT_TRUE(cameraList.GetKeys(New3D::DX8DisplayList::Layer0).empty());
    }
    // The entries belong to a piece that ends with this test, so the lists are emptied before it
    // goes.
    cameraList.Clear();
    shadowList.Clear();
    m_Pieces.Manager().Release(camera->GetId(), true);
    // Release only marks the camera to go; Flush carries it out here, before the fixture is taken
    // down.
    m_Pieces.Manager().Flush();
}

TEST_F(SplinePieceTest, ABallDroppedOnOpenSplineGroundRestsOnItsTopLine)
{
    // The class is registered before Inst creates a body of it further down.
    Vorn::DynamicBody::RegClass();
    GameTest::TestGame game;
    {
        PiecePtr ground = NewPiece();
        ReadRecord(*ground, {{-30, 0, 0}, {30, 0, 0}}, 2u);
        ground->SetCollisionMask(0x00010001);
        game.AddPiece(ground.get());

        PieceTest::Owned<Vorn::DynamicBody> ball(static_cast<Vorn::DynamicBody*>(Vorn::DynamicBody::Inst()));
        ball->SetShapeType(Vorn::ST_Circle);
        ball->SetSize(Math::Vec2(2, 2));
        ball->SetDensity(1.0f);
        // The ball starts 6 above the ground at x = 3, well inside the span from -30 to 30, so it
        // lands away from the caps.
        ball->SetPosition(Math::Vec3(3, 6, 0));
        ball->SetInView(true);
        ball->SetCollisionMask(0x00010002);
        game.AddPiece(ball.get());
        for (int step = 0; step < 300; ++step)
        {
            // The physics steps first and the piece then updates from the result. The 300 steps of
            // 20 leave enough time to fall and settle.
            game.StepPhysics(20.0f);
            ball->Update(20.0f);
        }
        // Radius 1 over the top line, the curve itself (the collision is not symmetrical).
        EXPECT_NEAR(ball->GetMainObject()->GetPosition().y, 1.0f, 0.15f);
        // Both pieces leave the game before their owners destroy them at the end of the block.
        game.RemovePiece(ball.get());
        game.RemovePiece(ground.get());
    }
}

} // namespace
