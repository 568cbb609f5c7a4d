// Creating pieces, spawning and copying them with their notices, and effect actors.
#include "CF/ClassFactory.h"
#include "CF/TemplateFactory.h"
#include "Entities/EffectActor.h"
#include "Math/Mat4.h"
#include "System/FileAccessor.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/LevelContext.h"
#include "Vorn/PieceCreation.h"
#include "support/PieceRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace GameTest
{

// A second piece class, registered under a name that a template bears as well.
class CratePiece : public Vorn::Piece
{
    CF_DECLARE_CLASS(CratePiece, Vorn::Piece, 0x7E57C401)
};

// The string is the name used for lookup, the same as that of Crate.tpl, so a test can see which
// of the two wins.
CF_IMPLEMENT_CLASS(CratePiece, "Crate", 1)

void CratePiece::Describe(CF::ClassBuilder<CratePiece>&) {}

} // namespace GameTest

namespace
{

using GameTest::CratePiece;

// A page that writes down the pieces it is told about.
class RecordingOwner : public Vorn::IPieceOwner
{
public:
    // The only notice that is kept; the other overrides do nothing or return null, so the
    // functions under test have to manage without a game or cameras.
    void OnPieceCreated(Vorn::Piece* piece) override { Created.push_back(piece); }
    void RemovePiece(Vorn::Piece*) override {}
    void RefreshPieceSkins() override {}
    Vorn::IGame* GetGame() override { return nullptr; }
    Vorn::GameCameraMode* GetGameCameraMode() override { return nullptr; }
    Vorn::GameCameraMode* GetZoomCameraMode() override { return nullptr; }
    Vorn::AutomaticCameraMode* GetReplayCameraMode() override { return nullptr; }
    void SetPointerScreenPosition(const Math::Vec2&) override {}
    void ReleaseLevelResources() override {}

    // The pointers are not owned and are not dropped when a piece is released. Tests clear the
    // list before they count afresh.
    std::vector<Vorn::Piece*> Created;
};

// The callbacks' calls: the id, and whether each piece was registered when its callback came.
struct Notices
{
    // Both lists grow by one at each call, so the same index in each belongs to the same notice.
    std::vector<System::EntityId> Ids;
    std::vector<bool> Registered;
};

// The data must point to a Notices, as the cast is unchecked.
void Notify(System::EntityId id, void* data)
{
    auto* notices = static_cast<Notices*>(data);
    notices->Ids.push_back(id);
    // Looked up during the call itself: asking after the flush would find the piece even if the
    // callback had come too early.
    notices->Registered.push_back(Entities::EntitiesManager::Inst().QueryEntity(id) != nullptr);
}

// For DuplicatePiece, which takes a callback but no data for it: the callback must then receive
// null.
void NotifyWithoutData(System::EntityId id, void* data)
{
    EXPECT_EQ(data, nullptr);
    static_cast<void>(id);
}

// The identity moved to (x, y) in the plane z = 0, so a piece's position can be compared exactly.
Math::Mat4 At(float x, float y)
{
    Math::Mat4 transform = Math::Mat4::Identity;
    transform.SetPosition(Math::Vec3(x, y, 0.0f));
    return transform;
}

class PieceCreationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        System::FileAccessor::CreateInst().Mount("tpl", m_Folder.Path(), System::FileAccessor::Read);
        // The template sets Moveable to 0, which lets a test see that its properties are applied
        // and not just its name.
        m_Folder.WriteFile("templates/Crate.tpl",
                           "<Template parent=\"TestPiece\"><Moveable> 0 </Moveable></Template>");
        m_Folder.WriteFile("templates/Barrel.tpl", "<Template parent=\"TestPiece\"/>");
        // A valid template whose parent is no piece class, for the refusals.
        m_Folder.WriteFile("templates/Eye.tpl", "<Template parent=\"Camera\"/>");
        CF::TemplateFactory::Inst().LoadTemplates("tpl/templates/", false, false);
        // Registered after the templates, which refuse names that classes bear.
        CratePiece::RegClass();
        // Built after the last class is registered, so that CratePiece is in it too.
        CF::ClassFactory::Inst().BuildInheritanceTable();
        // The ranges start far apart, so an id alone shows which one it was drawn from: 5000 and
        // up for range 1, 9000 and up for range 2.
        m_Rig.Manager().ResetIDDispenser(1, 5000);
        m_Rig.Manager().ResetIDDispenser(2, 9000);
    }

    void TearDown() override
    {
        // Carries out the creations and releases still queued at the end of a test before the file
        // accessor goes.
        m_Rig.Manager().Flush();
        System::FileAccessor::DestroyInst();
    }

    Entities::EntitiesManager& Manager() { return m_Rig.Manager(); }

    PieceTest::PieceRig m_Rig;
    TestSupport::ScratchFolder m_Folder;
    RecordingOwner m_Owner;
    Vorn::LevelContext m_Context;
};

TEST_F(PieceCreationTest, CreatePieceTakesTheTemplateBeforeTheClassAndQueuesThePiece)
{
    struct Case
    {
        const char* Name;
        System::EntityId Id;
        System::ClassId Class;
        const char* Template;
        System::EntityId ExpectedId;
    };
    // Id 0 asks for the next free id of range 1, any other id is used as given. Barrel's 77
    // therefore draws nothing, and the third case gets 5001, not 5002.
    const Case cases[] = {
        {"Crate", 0, PieceTest::TestPiece::StaticClassId, "Crate", 5000}, // template and class: the template
        {"Barrel", 77, PieceTest::TestPiece::StaticClassId, "Barrel", 77},
        {"TESTPIECE", 0, PieceTest::TestPiece::StaticClassId, "", 5001}, // a class name, case ignored
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        Vorn::Piece* piece = Vorn::CreatePiece(c.Name, At(3.0f, 4.0f), c.Id);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->GetClassId(), c.Class);
        EXPECT_EQ(piece->GetTemplate(), c.Template);
        EXPECT_EQ(piece->GetId(), c.ExpectedId);
        EXPECT_EQ(piece->GetPosition(), Math::Vec3(3.0f, 4.0f, 0.0f));
        EXPECT_EQ(Manager().QueryEntity(piece->GetId()), nullptr) << "registered only at the flush";
        Manager().Flush();
        EXPECT_EQ(Manager().QueryEntity(piece->GetId()), piece);
        // Release is queued like creation, so it takes another flush before the next case starts
        // without this piece.
        Manager().Release(piece->GetId(), true);
        Manager().Flush();
    }
    // The cast relies on the first case, which showed that "Crate" gives a TestPiece and not a
    // CratePiece.
    EXPECT_FALSE(static_cast<PieceTest::TestPiece*>(Vorn::CreatePiece("Crate", At(0, 0), 0))->GetMoveable())
        << "the template's properties come with it";
}

TEST_F(PieceCreationTest, WhatMakesNoPieceIsRefusedWithALogLine)
{
    struct Case
    {
        const char* Name;
        const char* Line;
    };
    // Three ways to fail: no such name at all, a class that is not a piece, and a template built
    // on such a class. The last two lines are given only by their beginning, as the search is for
    // a part of the log.
    const Case cases[] = {
        {"Nothing", "Unable to create a piece from class (or template) named 'Nothing'\n"},
        {"Camera", "ERROR> 'Camera' makes an object of class"},
        {"Eye", "ERROR> 'Eye' makes an object of class"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.Name);
        // A fresh capture for each case, so that a line from an earlier case cannot satisfy the
        // check.
        TestSupport::LogCapture log;
        EXPECT_EQ(Vorn::CreatePiece(c.Name, At(0, 0), 0), nullptr);
        EXPECT_TRUE(log.Contains(c.Line)) << log.Text();
    }
    TestSupport::LogCapture log;
    EXPECT_EQ(Vorn::SpawnFromTemplate(&m_Owner, "Nothing", At(0, 0), &m_Context, nullptr, nullptr), nullptr);
    EXPECT_EQ(Vorn::SpawnFromTemplate(&m_Owner, "Crate ", At(0, 0), &m_Context, nullptr, nullptr), nullptr)
        << "only a template spawns";
    // This has to be checked before "Eye" is spawned, because that refusal does write to the log.
    EXPECT_EQ(log.Text(), "") << "a missing template is not logged";
    EXPECT_EQ(Vorn::SpawnFromTemplate(&m_Owner, "Eye", At(0, 0), &m_Context, nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.Contains("ERROR> 'Eye' makes an object of class"));
    // Anything queued by mistake would become an entity here and show in the checks that follow.
    Manager().Flush();
    EXPECT_TRUE(Manager().IsEmpty()) << "nothing refused was queued";
    EXPECT_TRUE(m_Owner.Created.empty());
}

TEST_F(PieceCreationTest, ASpawnedPieceDrawsFromRangeTwoAndReachesOwnerAndCallbackAtTheFlush)
{
    Notices notices;
    Vorn::Piece* piece =
        Vorn::SpawnFromTemplate(&m_Owner, "Barrel", At(1.0f, 2.0f), &m_Context, &Notify, &notices);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->GetId(), 9000u);
    EXPECT_EQ(piece->GetTemplate(), "Barrel");
    EXPECT_EQ(piece->GetContext(), &m_Context);
    EXPECT_EQ(piece->GetPosition(), Math::Vec3(1.0f, 2.0f, 0.0f));
    // Up to the flush neither side hears of the piece, although the caller already holds its
    // pointer and id.
    EXPECT_TRUE(m_Owner.Created.empty());
    EXPECT_TRUE(notices.Ids.empty());
    Manager().Flush();
    ASSERT_EQ(m_Owner.Created.size(), 1u);
    EXPECT_EQ(m_Owner.Created[0], piece);
    EXPECT_EQ(notices.Ids, std::vector<System::EntityId>{9000});
    // The piece is registered before the callback runs, so a callback may look it up by the id it
    // is given.
    EXPECT_EQ(notices.Registered, std::vector<bool>{true});
    // Range 1 still gives its first id, so the spawn took nothing from it.
    EXPECT_EQ(Vorn::CreatePiece("Barrel", At(0, 0), 0)->GetId(), 5000u) << "the other functions use range 1";

    // Without an owner only the callback hears of it.
    Vorn::SpawnFromTemplate(nullptr, "Barrel", At(0, 0), &m_Context, &Notify, &notices);
    Manager().Flush();
    EXPECT_EQ(notices.Ids, (std::vector<System::EntityId>{9000, 9001}));
    // This flush also registers the piece made by CreatePiece, and the owner is not told of that
    // one either: only a spawn that names an owner reports to it.
    EXPECT_EQ(m_Owner.Created.size(), 1u);
}

TEST_F(PieceCreationTest, TheLoadedCallbackTellsTheOwnerOnlyOfARegisteredEntity)
{
    struct Case
    {
        bool Registered;
        bool WithOwner;
        size_t Told;
    };
    // The owner is told only if the entity is registered and the request names an owner; with
    // either missing the count stays 0.
    const Case cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.Registered << c.WithOwner);
        m_Owner.Created.clear();
        Notices notices;
        // No entity has this id in this test, so it stands for a piece that was never registered;
        // a registered case replaces it with a real id.
        System::EntityId id = 4242;
        if (c.Registered)
        {
            id = Vorn::CreatePiece("Barrel", At(0, 0), 0)->GetId();
            Manager().Flush();
        }
        CF::LoadingSession* session = new CF::LoadingSession;
        // The request travels as the session's user data. The callback uses it up and must leave
        // null there, as checked below.
        session->SetUserData(new Vorn::SpawnRequest{c.WithOwner ? &m_Owner : nullptr, &Notify, &notices});
        Vorn::OnSpawnedPieceLoaded(id, session);
        EXPECT_EQ(m_Owner.Created.size(), c.Told);
        EXPECT_EQ(notices.Ids, std::vector<System::EntityId>{id}) << "the callback comes in every case";
        EXPECT_EQ(session->GetUserData(), nullptr);
        session->Release();
    }
}

TEST_F(PieceCreationTest, ADuplicateArrivesThroughTheCallbacksWithARangeOneId)
{
    // The source is a spawned piece and has an id from range 2, so the copy's 5000 shows that a
    // duplicate does not follow its source's range.
    Vorn::Piece* source = Vorn::SpawnFromTemplate(&m_Owner, "Crate", At(0, 0), &m_Context, nullptr, nullptr);
    Manager().Flush();
    // Drops the notice of the source, so that the single entry expected later is the copy.
    m_Owner.Created.clear();
    Vorn::DuplicatePiece(&m_Owner, source, At(8.0f, 0.0f), &NotifyWithoutData);
    Manager().Flush();
    ASSERT_EQ(m_Owner.Created.size(), 1u);
    Vorn::Piece* copy = m_Owner.Created[0];
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->GetId(), 5000u);
    EXPECT_EQ(copy->GetPosition(), Math::Vec3(8.0f, 0.0f, 0.0f));
    EXPECT_EQ(copy->GetTemplate(), "Crate");
}

TEST_F(PieceCreationTest, CreateEffectMakesARootOrAChildEffectActor)
{
    Entities::LoadStatics_Effects();
    // The effect classes have just been added, so the table from SetUp has to be built again to
    // include them.
    CF::ClassFactory::Inst().BuildInheritanceTable();
    struct Case
    {
        System::EntityId Parent;
        bool Background;
    };
    m_Rig.Add(4242, "parent"); // releases its child effect with it
    // The order matters for the ids: the root comes first and draws 5000, the child then draws
    // 5001.
    for (const Case& c : {Case{0, true}, Case{4242, false}})
    {
        SCOPED_TRACE(c.Parent);
        Entities::EffectActor* actor =
            Vorn::CreateEffect("fx/spark.emt", At(2.0f, 0.0f), c.Parent, c.Background);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->GetEffect(), "fx/spark.emt");
        EXPECT_EQ(actor->GetParent(), c.Parent);
        EXPECT_EQ(actor->IsSceneRoot(), c.Parent == 0);
        EXPECT_EQ(actor->GetBackground(), c.Background);
        EXPECT_EQ(actor->GetPosition(), Math::Vec3(2.0f, 0.0f, 0.0f));
        EXPECT_EQ(actor->GetId(), c.Parent == 0 ? 5000u : 5001u);
        // Exists counts an entity that is still queued, whereas QueryEntity finds it only after
        // the flush.
        EXPECT_TRUE(Manager().Exists(actor->GetId())) << "queued";
    }
    EXPECT_EQ(Vorn::CreateEffect("", At(0, 0), 0, false), nullptr);
}

// Relies on the effect classes not being loaded: LoadStatics_Effects must not be called here or in
// SetUp, or an actor would be made and no error logged.
TEST_F(PieceCreationTest, CreateEffectWithoutTheEffectActorClassRefuses)
{
    TestSupport::LogCapture log;
    EXPECT_EQ(Vorn::CreateEffect("fx/spark.emt", At(0, 0), 0, false), nullptr);
    EXPECT_TRUE(log.Contains("ERROR> No effect actor class: effect 'fx/spark.emt' is not created\n"))
        << log.Text();
}

} // namespace
