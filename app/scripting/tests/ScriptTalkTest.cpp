// The talk actions in the real game on the level kit, with their widgets on the recording display: how
// long a bubble stays and what closes it, where it stands, one bubble at a time, and the global speaker's
// shared window and model made from their templates.
#include "CF/ClassFactory.h"
#include "CF/TemplateFactory.h"
#include "Entities/AnimatedActor.h"
#include "Entities/EntitiesManager.h"
#include "Msg/Message.h"
#include "New3D/DX8RenderManager.h"
#include "TestSupport/LogCapture.h"
#include "UI/Button.h"
#include "UI/Pointer.h"
#include "UI/WidgetManager.h"
#include "UI/Window.h"
#include "UI/Window3D.h"
#include "Vorn/Game.h"
#include "Vorn/RigidBody.h"
#include "Vorn/SATalk.h"
#include "Vorn/SATalkGlobal.h"
#include "Vorn/SharedConstants.h"
#include "support/LevelBuilder.h"
#include "support/LevelPlay.h"
#include "support/ScriptKit.h"

#include <gtest/gtest.h>

#include <string>

// Named inside: the test files share one translation unit in unity builds.
namespace ScriptTalkTests
{

using Vorn::SATalk;
using Vorn::SATalkGlobal;

constexpr System::EntityId Speaker = 0x5C540001;
constexpr System::EntityId FirstTalk = 0x5C540010;
constexpr System::EntityId Target = 0x5C540020;
constexpr float StepMs = GameTest::LevelPlay::StepMs;
// Width and height as fractions of the screen. The placement tests work out where the tip lies
// from these numbers.
const Math::Vec2 BubbleSize(0.2f, 0.1f);

// The speaker: a crate the player may drag, on the ground.
void BuildGround(GameTest::LevelBuilder& builder)
{
    builder.AddGround(0x5C54F001, {{-100, 0, 0}, {0, 0, 0}, {100, 0, 0}});
    // With its centre at y 1 and a height of 2, the crate reaches from 0 to 2 and so rests on the
    // ground line at y 0.
    builder.AddCrate(Speaker, Math::Vec2(0.0f, 1.0f), Math::Vec2(2.0f, 2.0f)).SetIsAnchored(true);
    builder.Flush();
}

class ScriptTalkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Scene.Ok());
        // The widgets and the speaker's model.
        UI::Window::RegClass();
        UI::Button::RegClass();
        UI::Window3D::RegClass();
        Entities::AnimatedActor::RegClass();
        // The table is built after the four registrations so that it takes them in. The speaker
        // templates name Window3D and AnimatedActor as their parents.
        CF::ClassFactory::Inst().BuildInheritanceTable();
        m_Play.Play();
        // With tutorials off a talk shows no bubble at all, so nearly every test here needs them
        // on.
        m_Play.Game().SetTutorialsEnabled(true);
        // The camera's projection, as a drawn frame leaves it: from (0, 0, 100) down onto the origin.
        m_Scene.Rig().Camera().ToRenderer();
    }
    void TearDown() override
    {
        m_Play.Stop();
        // The speaker's window and model are shared by all global talks and do not belong to the
        // level, so they are released separately, or the next test would find them already made.
        SATalkGlobal::ReleaseSpeakers();
    }

    // A talk of the class with its bubble and button, taking part in play, speaking for the crate.
    template <class T = SATalk> T& AddTalk(int k, float maxTime, bool pause = false)
    {
        // Each talk in a test needs its own k. Sixteen is the limit: FirstTalk plus 16 is
        // 0x5C540020, which is the first target's id.
        const System::EntityId id = FirstTalk + static_cast<System::EntityId>(k);
        // The piece is filled in by the callback and not after Add returns, because a talk that
        // has no bubble by the time it is added logs a warning.
        T& talk = m_Scene.Add<T>(id, Math::Vec2(0.0f, 20.0f),
                                 [&](T& piece)
                                 {
                                     auto* bubble = static_cast<UI::Widget*>(UI::Window::Inst());
                                     bubble->SetSize(BubbleSize);
                                     piece.SetBubbleWidget(bubble);
                                     piece.SetButtonAWidget(static_cast<UI::Widget*>(UI::Button::Inst()));
                                     piece.SetMaxTalkTime(maxTime);
                                     piece.SetPauseGame(pause);
                                     piece.SetTextId("hello");
                                 });
        // The level is already playing, so the game has to be told of the new piece before it
        // takes part in the steps.
        m_Play.Game().AddPiece(&talk);
        talk.Link(&Crate());
        return talk;
    }
    ScriptTest::RecordingAction& AddTarget(int k)
    {
        auto& target = m_Scene.Add<ScriptTest::RecordingAction>(Target + static_cast<System::EntityId>(k));
        m_Play.Game().AddPiece(&target);
        return target;
    }
    Vorn::Piece& Crate()
    {
        // Looked up afresh and dereferenced unchecked, so it must not be called once the speaker
        // has been released.
        return *static_cast<Vorn::Piece*>(Entities::EntitiesManager::Inst().QueryEntity(Speaker));
    }
    // Shown means that the widget is in the manager's tree. Its own visible flag is not asked.
    static bool Shown(const UI::Widget* widget) { return UI::WidgetManager::Inst()->IsInTree(widget); }
    // Steps until the talk stops running; the time it ran, in ms (-1 past the limit).
    float RunTime(SATalk& talk, float limitMs)
    {
        float ran = 0.0f;
        while (talk.IsRunning())
        {
            // The limit is tested before each step, so a talk that never ends gives -1, far from
            // any expected time, instead of hanging the test. A talk that is not running gives 0.
            if (ran > limitMs)
                return -1.0f;
            m_Play.Step();
            ran += StepMs;
        }
        return ran;
    }
    // The centre of the bubble, in screen fractions.
    static Math::Vec2 Centre(const UI::Widget& bubble)
    {
        // A rectangle at (0.4, 0.4) of size (0.2, 0.1) has its centre at (0.5, 0.45).
        const UI::Rect& rect = bubble.GetScreenRect();
        return rect.Min + rect.Size * 0.5f;
    }

    // The scene is declared before m_Play because the level is built on the scene's rig.
    ScriptTest::ScriptScene m_Scene;
    GameTest::LevelPlay m_Play{m_Scene.Rig(), &BuildGround};
};

// ---- time

TEST_F(ScriptTalkTest, ABubbleStaysItsTimeAtLeastOneSecondAndTheButtonOnlyWithoutALimit)
{
    // The limit is in seconds and the expected time in milliseconds. Half a second is raised to
    // the minimum of 1000 ms, while 1.5 and 5 seconds pass through as 1500 and 5000.
    const struct
    {
        float maxTime;
        float expectedMs;
        bool button;
    } cases[] = {{0.5f, 1000.0f, false}, {5.0f, 5000.0f, false}, {1.5f, 1500.0f, false}};
    int k = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.maxTime);
        // Earlier talks stay in the level, so each case takes the next k for an id of its own.
        SATalk& talk = AddTalk(k++, c.maxTime);
        talk.Trigger(nullptr);
        ASSERT_TRUE(talk.IsRunning());
        EXPECT_EQ(SATalk::GetCurrentTalk(), &talk);
        EXPECT_TRUE(Shown(talk.GetBubbleWidget()));
        EXPECT_EQ(Shown(talk.GetButtonAWidget()), c.button);
        // Without a translation the bubble shows the key itself: the text id "hello" behind the
        // prefix "#dialogs:".
        EXPECT_EQ(talk.GetBubbleWidget()->GetText(), "#dialogs:hello") << "no translations are loaded";
        // Time is counted in whole steps, so the result may differ from the limit by up to one of
        // them.
        EXPECT_NEAR(RunTime(talk, 10000.0f), c.expectedMs, StepMs);
        EXPECT_FALSE(Shown(talk.GetBubbleWidget()));
        EXPECT_EQ(SATalk::GetCurrentTalk(), nullptr);
    }
}

TEST_F(ScriptTalkTest, WithoutALimitTheBubbleAndButtonStayUntilAPressAfterTheGuard)
{
    SATalk& talk = AddTalk(0, 0.0f);
    ScriptTest::RecordingAction& target = AddTarget(0);
    talk.Link(&target);
    talk.Trigger(nullptr);
    ASSERT_TRUE(Shown(talk.GetButtonAWidget()));
    // The button hangs beside the bubble under the same parent, not inside it, so closing has to
    // take away both. The end of the test checks each of them.
    EXPECT_EQ(talk.GetButtonAWidget()->GetParentPath(), talk.GetBubbleWidget()->GetParentPath());
    const Math::Vec2 centre = Centre(*talk.GetBubbleWidget());
    m_Play.Step();
    EXPECT_FALSE(SATalk::HandlePointerPress(centre)) << "within the guard the press goes to the game";
    // One step after opening is still within the guard and 31 steps are past it. The exact length
    // is not pinned down here, only that it ends between the two.
    m_Play.Steps(30);
    EXPECT_TRUE(talk.IsRunning());
    EXPECT_FALSE(SATalk::HandlePointerPress(Math::Vec2(0.99f, 0.01f))) << "beside the bubble";
    // The return value says whether the talk took the press. Taking it only marks the bubble for
    // closing, and the talk itself ends in its next update.
    EXPECT_TRUE(SATalk::HandlePointerPress(centre));
    EXPECT_TRUE(talk.IsRunning()) << "closed at its next update";
    m_Play.Step();
    EXPECT_FALSE(talk.IsRunning());
    EXPECT_FALSE(Shown(talk.GetButtonAWidget()));
    EXPECT_FALSE(Shown(talk.GetBubbleWidget()));
    EXPECT_TRUE(target.Runs.empty());
    m_Play.Step();
    EXPECT_EQ(target.Runs.size(), 1u) << "the targets fire the update after closing";
}

TEST_F(ScriptTalkTest, ASkipHeldAsTheBubbleOpensMustBeReleasedAndPressedAgain)
{
    SATalk& talk = AddTalk(0, 0.0f);
    // The skip is pressed and one step passes before the talk opens, so the talk meets a button
    // that is already down.
    m_Play.Game().PressSkipButton(0);
    m_Play.Step();
    talk.Trigger(nullptr);
    // Forty steps are well past the guard, since 31 are enough in the test above. Only the held
    // button can be what keeps the talk open.
    m_Play.Steps(40);
    EXPECT_TRUE(talk.IsRunning());
    m_Play.Game().ReleaseSkipButton(0);
    // The release gets steps of its own so that the talk sees the button up. Only then does the
    // next press count as a new one.
    m_Play.Steps(2);
    EXPECT_TRUE(talk.IsRunning());
    m_Play.Game().PressSkipButton(0);
    m_Play.Steps(2);
    EXPECT_FALSE(talk.IsRunning());
    m_Play.Game().ReleaseSkipButton(0);

    // A fresh press within the guard is not taken.
    talk.Trigger(nullptr);
    // The press comes one step after opening. Unlike the first case the button was up when the
    // talk began, so here it is the guard alone that refuses it.
    m_Play.Step();
    m_Play.Game().PressSkipButton(0);
    m_Play.Steps(3);
    EXPECT_TRUE(talk.IsRunning());
    m_Play.Game().ReleaseSkipButton(0);
}

TEST_F(ScriptTalkTest, APausingTalkPausesTheGameAndItsTimeRunsThenOnlyWhenItUpdatesWhilePaused)
{
    for (bool whilePaused : {false, true})
    {
        SCOPED_TRACE(whilePaused);
        SATalk& talk = AddTalk(whilePaused ? 1 : 0, 1.0f, true);
        talk.SetUpdateWhenPaused(whilePaused);
        talk.Trigger(nullptr);
        m_Play.Steps(2);
        EXPECT_TRUE(Entities::EntitiesManager::Inst().IsGamePaused());
        // Together with the two steps before, this is long enough for a one-second talk to run out
        // if its time passes. The talk that is not updated while paused stays open, and the other
        // one ends.
        m_Play.Steps(100);
        EXPECT_EQ(talk.IsRunning(), !whilePaused);
        // In the second round the talk has already ended, so this also checks that closing a
        // closed bubble does no harm and leaves the game unpaused.
        talk.CloseBubble();
        m_Play.Steps(2);
        EXPECT_FALSE(Entities::EntitiesManager::Inst().IsGamePaused());
    }
}

// ---- what else closes it

TEST_F(ScriptTalkTest, ASecondTalkTheLevelsEndOrTheSpeakersGoingCloseTheBubble)
{
    SATalk& first = AddTalk(0, 0.0f);
    SATalk& second = AddTalk(1, 0.0f);
    ScriptTest::RecordingAction& target = AddTarget(0);
    first.Link(&target);
    first.Trigger(nullptr);
    // Only one bubble can be open, so opening the second closes the first at once, without waiting
    // for a step.
    second.Trigger(nullptr);
    EXPECT_FALSE(first.IsRunning());
    EXPECT_FALSE(Shown(first.GetBubbleWidget()));
    EXPECT_EQ(SATalk::GetCurrentTalk(), &second);
    second.Trigger(nullptr);
    EXPECT_TRUE(second.IsRunning()) << "a firing while talking is dropped";
    m_Play.Step();
    // Being pushed aside counts as finishing: the first talk still fires its target at the next
    // update, and just once.
    EXPECT_EQ(target.Runs.size(), 1u);

    for (unsigned type : {Vorn::Game::SuccessMessage, Vorn::Game::GameOverMessage})
    {
        SCOPED_TRACE(type);
        // The first talk can be fired again after it has closed. In the first round this also
        // pushes the second talk aside.
        first.Trigger(nullptr);
        ASSERT_TRUE(first.IsRunning());
        // No step lies between the message and the check, so the talk must close while the message
        // is being posted.
        m_Play.Game().PostMessage(0, Msg::Message(type), 0.0f);
        EXPECT_FALSE(first.IsRunning());
    }

    first.Trigger(nullptr);
    // Out of the game, then released, as the level lets a piece go.
    m_Play.Game().RemovePiece(&Crate());
    // The piece leaves the game first, because Crate() can no longer find it after the release.
    // The talk notices the loss only at its next update, hence the step before the checks.
    m_Scene.Release(Speaker);
    m_Play.Step();
    EXPECT_FALSE(first.IsRunning());
    EXPECT_FALSE(Shown(first.GetBubbleWidget()));
}

TEST_F(ScriptTalkTest, WithTutorialsOffTheTalkLogsOnceShowsNothingAndFiresItsTargets)
{
    SATalk& talk = AddTalk(0, 0.0f);
    ScriptTest::RecordingAction& target = AddTarget(0);
    talk.Link(&target);
    // Tutorials are switched off after the talk is made, so the setting is read when the talk is
    // triggered.
    m_Play.Game().SetTutorialsEnabled(false);
    TestSupport::LogCapture log;
    talk.Trigger(nullptr);
    EXPECT_EQ(log.Count("No talk bubble, tutorials disabled\n"), 1);
    EXPECT_FALSE(talk.IsRunning());
    EXPECT_FALSE(Shown(talk.GetBubbleWidget()));
    m_Play.Step();
    // The target still fires, so a chain that runs through a talk goes on even when the player
    // sees no bubble.
    EXPECT_EQ(target.Runs.size(), 1u);
}

TEST_F(ScriptTalkTest, ATalkWithoutABubbleWarnsOnceAndOnlyFinishes)
{
    TestSupport::LogCapture log;
    // Added directly and not through AddTalk, the piece gets no bubble. The warning comes as it is
    // added, and the later trigger must not repeat it.
    SATalk& talk = m_Scene.Add<SATalk>(FirstTalk);
    EXPECT_EQ(log.Count("WARNING>"), 1);
    m_Play.Game().AddPiece(&talk);
    talk.Link(&Crate());
    ScriptTest::RecordingAction& target = AddTarget(0);
    talk.Link(&target);
    talk.Trigger(nullptr);
    EXPECT_FALSE(talk.IsRunning());
    m_Play.Step();
    EXPECT_EQ(target.Runs.size(), 1u);
    EXPECT_EQ(log.Count("WARNING>"), 1);
}

// ---- where it stands

TEST_F(ScriptTalkTest, TheTipLiesOverTheSpeakersPlaceOnTheScreen)
{
    SATalk& talk = AddTalk(0, 0.0f);
    // Tip and base at one point: no shift away from the speaker.
    talk.SetBubblePointPos(Math::Vec2(0.25f, 1.0f));
    // The points are fractions of the bubble's size. For a bubble of 0.2 by 0.1 the tip at (0.25,
    // 1) lies 0.05 from its left side, on its bottom edge.
    talk.SetBubblePointBasePos(Math::Vec2(0.25f, 1.0f));
    talk.Trigger(nullptr);
    const Math::Vec3 at = Crate().GetWorldPosition();
    // In pixels with y up.
    const Math::Vec2 pixel = m_Play.Game().WorldToScreen(at, true);
    unsigned width = 0, height = 0;
    New3D::DX8RenderManager::Inst()->GetDisplayDim(&width, &height);
    // Widgets measure from the top of the screen and the pixel from the bottom, so y is turned
    // over. On a screen 480 high, a pixel y of 120 becomes 1 - 0.25 = 0.75.
    const Math::Vec2 expected(pixel.x / static_cast<float>(width),
                              1.0f - pixel.y / static_cast<float>(height));
    const Math::Vec2 tip = talk.GetBubbleWidget()->GetScreenPosition() + BubbleSize * Math::Vec2(0.25f, 1.0f);
    EXPECT_NEAR(tip.x, expected.x, 1e-5f);
    EXPECT_NEAR(tip.y, expected.y, 1e-5f);
    // Placing the bubble changes its screen position and leaves its own position at zero.
    EXPECT_EQ(talk.GetBubbleWidget()->GetPosition(), Math::Vec2(0.0f, 0.0f));

    // A base below the tip moves the tip up the screen, by 0.9 of the crate's radius.
    talk.SetBubblePointBasePos(Math::Vec2(0.25f, 2.0f));
    // The bubble is already open, so it is placed again by hand to take up the new base point.
    talk.PlaceBubble(0.0f);
    const float radius = static_cast<Vorn::RigidBody&>(Crate()).GetRadius();
    // With a radius of zero the raised point would be the same as the speaker's place, and the
    // check below would prove nothing.
    ASSERT_GT(radius, 0.0f);
    const Math::Vec2 raised = m_Play.Game().WorldToScreen(at + Math::Vec3(0.0f, 0.9f * radius, 0.0f), true);
    // The tip is at the full height of the bubble, so its y is the bubble's top plus BubbleSize.y.
    EXPECT_NEAR(talk.GetBubbleWidget()->GetScreenPosition().y + BubbleSize.y,
                1.0f - raised.y / static_cast<float>(height), 1e-5f);
}

TEST_F(ScriptTalkTest, TheBubbleIsKeptInsideTheSafeFrameAndAWideOneAtTheLeftMargin)
{
    unsigned width = 0, height = 0, sx = 0, sy = 0;
    New3D::DX8RenderManager::Inst()->GetDisplayDim(&width, &height);
    New3D::DX8RenderManager::Inst()->GetSafeFrame(&sx, &sy);
    // The divisions are in whole pixels, as in the frame itself. A display of 640 by 480 gives
    // margins of 29 and 38 pixels, or about 0.045 and 0.079 of the screen.
    ASSERT_EQ(sx, width * 29 / 640);
    ASSERT_EQ(sy, height * 38 / 480);
    const float mx = static_cast<float>(sx) / static_cast<float>(width);
    const float my = static_cast<float>(sy) / static_cast<float>(height);
    SATalk& talk = AddTalk(0, 0.0f);
    UI::Widget& bubble = *talk.GetBubbleWidget();
    const struct
    {
        Math::Vec2 position, size, expected;
    } cases[] = {
        {{0.4f, 0.4f}, {0.2f, 0.1f}, {0.4f, 0.4f}},
        {{0.9f, 0.95f}, {0.2f, 0.1f}, {1.0f - mx - 0.2f, 1.0f - my - 0.1f}},
        {{0.0f, 0.0f}, {0.2f, 0.1f}, {mx, my}},
        {{0.5f, 0.5f}, {0.95f, 0.9f}, {mx, my}},
    };
    // With those margins the second case is pushed back to about (0.755, 0.821), where its far
    // edges touch the frame. The last is larger than the frame both ways, so no place fits it and
    // the left and top margins win.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.y);
        bubble.SetSize(c.size);
        bubble.SetScreenPosition(c.position);
        talk.ClampToSafeFrame();
        EXPECT_NEAR(bubble.GetScreenPosition().x, c.expected.x, 1e-6f);
        EXPECT_NEAR(bubble.GetScreenPosition().y, c.expected.y, 1e-6f);
    }
}

// ---- the game's press

TEST_F(ScriptTalkTest, APressOnTheBubbleAfterTheGuardPicksNoPieceAndOneBeforeItDoes)
{
    SATalk& talk = AddTalk(0, 0.0f);
    talk.Trigger(nullptr);
    UI::Pointer& pointer = *UI::WidgetManager::Inst()->GetPointer(0);
    // The press has two places: the pointer lies on the bubble in screen terms, while the world
    // point handed to the game lies on the crate. Which of the two takes it depends on the guard
    // alone.
    const Math::Vec2 centre = Centre(*talk.GetBubbleWidget());
    unsigned width = 0, height = 0;
    UI::WidgetManager::Inst()->GetDim(&width, &height);
    pointer.SetPixelPosition(
        Math::Vec2(centre.x * static_cast<float>(width), centre.y * static_cast<float>(height)));
    Vorn::Game& game = m_Play.Game();
    const Math::Vec3 at = Crate().GetPosition();
    TestSupport::LogCapture log;
    game.OnCursorPressed(0, Math::Vec2(at.x, at.y));
    EXPECT_EQ(game.GetCursorHeldPiece(0), &Crate()) << "within the guard the game picks";
    // The grab is cleared so that the null after the second press shows that nothing was picked,
    // and not that the first pick was still in the way.
    game.SetGrabbedPiece(0, nullptr);
    m_Play.Steps(30);
    game.OnCursorPressed(0, Math::Vec2(at.x, at.y));
    EXPECT_EQ(game.GetCursorHeldPiece(0), nullptr);
    char line[64];
    std::snprintf(line, sizeof(line), "%f,%f\n", pointer.GetPosition().x, pointer.GetPosition().y);
    // The pointer does not move between the presses, so both log the same line, whether the bubble
    // takes the press or the game does.
    EXPECT_EQ(log.Count(line), 2) << "the press's place on the screen is logged";
    m_Play.Step();
    EXPECT_FALSE(talk.IsRunning());
}

// ---- the global speaker

class ScriptTalkGlobalTest : public ScriptTalkTest
{
protected:
    // Writes one template for the speaker's window and one for its model, then loads the folder.
    // Tests call this before SATalkGlobal::Init, which makes the shared pieces from these
    // templates.
    void WriteSpeakerTemplates()
    {
        m_Scene.Rig().Meshes().WriteFile(
            "templates/talk/SATalkSpeakerWidget.tpl",
            Bytes("<Template parent=\"Window3D\"><Position> (0.02,0.7) </Position><Size> (0.2,0.25) "
                  "</Size></Template>"));
        m_Scene.Rig().Meshes().WriteFile("templates/talk/SATalkVorn.tpl",
                                         Bytes("<Template parent=\"AnimatedActor\"></Template>"));
        CF::TemplateFactory::Inst().LoadTemplates("templates/talk/", false, false);
    }
    static std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
};

TEST_F(ScriptTalkGlobalTest, TheSpeakerIsMadeOnceShownBesideTheBubbleAndGoesWithIt)
{
    WriteSpeakerTemplates();
    TestSupport::LogCapture log;
    SATalkGlobal::Init();
    auto& talk = AddTalk<SATalkGlobal>(0, 0.0f);
    // A copy, as every global talk of a level is, makes nothing again.
    static_cast<SATalkGlobal*>(talk.Clone())->Destruct(true);
    // Init, the added talk and its clone together load the model once, so the shared pieces come
    // from Init and not from the copies.
    EXPECT_EQ(log.Count("Loading SATalk global model: \"SATalkVorn\"\n"), 1);
    EXPECT_EQ(log.Count("WARNING>"), 0) << log.Text();
    UI::Window3D* widget = SATalkGlobal::GetSpeakerWidget();
    Entities::AnimatedActor* model = SATalkGlobal::GetGlobalModel(Vorn::TGS_Vorn);
    ASSERT_NE(widget, nullptr);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(widget->GetName(), "SATalkSpeaker");
    EXPECT_EQ(widget->ViewEntity().GetPosition(), Vorn::TalkSpeakerViewPosition);
    EXPECT_EQ(model->GetPosition(), Vorn::TalkSpeakerModelPosition);
    EXPECT_NE(widget->GetDisplayList(), 0u);

    // The tip lies at the reference point plus the tip's place from it.
    talk.SetBubblePointScreenRefPos(Math::Vec2(0.0f, 1.0f));
    talk.SetBubblePointScreenPos(Math::Vec2(0.3f, -0.19f));
    talk.GetBubbleWidget()->SetSize(Math::Vec2(0.4f, 0.2f));
    talk.Trigger(nullptr);
    ASSERT_TRUE(talk.IsRunning());
    EXPECT_TRUE(Shown(widget));
    EXPECT_EQ(widget->GetEntity(), model);
    const UI::Rect& rect = talk.GetBubbleWidget()->GetScreenRect();
    // The tip is (0, 1) + (0.3, -0.19) = (0.3, 0.81). It lies at half the bubble's width and at
    // its bottom edge, so a bubble of 0.4 by 0.2 starts at 0.3 - 0.2 = 0.1 and 0.81 - 0.2 = 0.61.
    EXPECT_NEAR(rect.Min.x, 0.1f, 1e-5f);
    EXPECT_NEAR(rect.Min.y, 0.61f, 1e-5f);
    // AddTalk linked the crate, but a global talk does not take it as its speaker.
    EXPECT_EQ(talk.GetSpeakerId(), 0u);

    m_Play.Steps(30);
    EXPECT_TRUE(SATalk::HandlePointerPress(Centre(*talk.GetBubbleWidget())));
    m_Play.Step();
    EXPECT_FALSE(talk.IsRunning());
    EXPECT_FALSE(Shown(widget));
    EXPECT_FALSE(Shown(talk.GetBubbleWidget()));

    // A plain talk opening closes the global one, speaker and all.
    SATalk& plain = AddTalk(1, 0.0f);
    // The same talk opens a second time, and the shared window goes back into the tree instead of
    // being made again.
    talk.Trigger(nullptr);
    ASSERT_TRUE(Shown(widget));
    plain.Trigger(nullptr);
    EXPECT_FALSE(talk.IsRunning());
    EXPECT_FALSE(Shown(widget));
    EXPECT_TRUE(plain.IsRunning());
    // The last open talk is closed before the shared pieces are released.
    plain.CloseBubble();

    // Released, the shared pieces are made anew by the next start.
    SATalkGlobal::ReleaseSpeakers();
    // From here the old widget and model pointers must not be used. The test asks the getters
    // again.
    EXPECT_EQ(SATalkGlobal::GetGlobalModel(Vorn::TGS_Vorn), nullptr);
    log.Clear();
    SATalkGlobal::Init();
    EXPECT_EQ(log.Count("Loading SATalk global model"), 1);
    EXPECT_NE(SATalkGlobal::GetSpeakerWidget(), nullptr);
}

TEST_F(ScriptTalkGlobalTest, WithoutItsTemplatesOrWithABadSpeakerTheBubbleShowsAlone)
{
    TestSupport::LogCapture log;
    SATalkGlobal::Init();
    // Without the templates Init goes on with a warning for each of the two pieces it cannot make,
    // and the talk below still opens its bubble.
    EXPECT_EQ(log.Count("WARNING>"), 2) << log.Text();
    EXPECT_EQ(SATalkGlobal::GetSpeakerWidget(), nullptr);
    auto& talk = AddTalk<SATalkGlobal>(0, 0.0f);
    talk.Trigger(nullptr);
    EXPECT_TRUE(talk.IsRunning());
    EXPECT_TRUE(Shown(talk.GetBubbleWidget()));
    talk.CloseBubble();

    WriteSpeakerTemplates();
    // A failed Init does not stand in the way of a later one: with the templates now loaded, the
    // same call makes the window.
    SATalkGlobal::Init();
    ASSERT_NE(SATalkGlobal::GetSpeakerWidget(), nullptr);
    // Both values lie outside the usable speakers, one below and one at the end marker. The window
    // exists by now, so its absence from the tree comes from the bad speaker and not from a
    // missing template.
    for (int speaker : {-1, static_cast<int>(Vorn::TGS_Last)})
    {
        SCOPED_TRACE(speaker);
        talk.SetSpeaker(static_cast<Vorn::SATalkGlobalSpeaker>(speaker));
        talk.Trigger(nullptr);
        EXPECT_TRUE(talk.IsRunning());
        EXPECT_FALSE(Shown(SATalkGlobal::GetSpeakerWidget()));
        talk.CloseBubble();
    }
}

} // namespace ScriptTalkTests
