#include "CF/ArrayProperty.h"
#include "Entities/EffectActor.h"
#include "Entities/EntitiesManager.h"
#include "TestSupport/LogCapture.h"
#include "UI/Button.h"
#include "UI/WidgetManager.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/Game.h"
#include "Vorn/GlobalInfo.h"
#include "Vorn/MyApp.h"
#include "Vorn/VornObject.h"
#include "support/LevelBuilder.h"
#include "support/LevelRig.h"
#include "support/RecordingSoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

// Named inside: the test files share one translation unit in unity builds.
namespace
{
namespace speed
{

const Math::AABB LevelBox(Math::Vec3(-300.0f, -200.0f, -0.0001f), Math::Vec3(300.0f, 200.0f, 0.0001f));
constexpr float Step = 20.0f;

class GameSpeedTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Rig.Ok());
        m_App = std::make_unique<MyApp>("Speed", 640, 480, 0, nullptr, nullptr);
        MyApp::SetReferenceStep(Step);
        MyApp::SetStep(Step);
        BuildGameInterface();
    }
    void TearDown() override
    {
        if (m_Game)
        {
            m_Rig.ClearLevel();
            m_Rig.Page().SetGame(nullptr);
            m_Game.reset();
        }
        m_App.reset();
    }

    // The widgets the speed shows itself on.
    void BuildGameInterface()
    {
        UI::WidgetManager& widgets = *UI::WidgetManager::Inst();
        auto add = [&](UI::Widget* widget, const char* name, const char* parent)
        {
            widget->SetName(name);
            widget->SetParentPath(parent);
            widget->SetCreatedByCode(true);
            ASSERT_TRUE(widgets.AddWidget(widget));
        };
        add(static_cast<UI::Widget*>(UI::Widget::Inst()), "GameUI", "");
        add(static_cast<UI::Widget*>(UI::Widget::Inst()), "SlowMotionHigh", "/GameUI");
        add(static_cast<UI::Widget*>(UI::Widget::Inst()), "SlowMotionLow", "/GameUI");
        add(static_cast<UI::Widget*>(UI::Button::Inst()), "FastForward", "/GameUI");
    }
    static UI::Widget& Widget(const char* path) { return *UI::WidgetManager::Inst()->FindWidget(path); }
    static bool SlowMotionShown()
    {
        const bool high = Widget("/GameUI/SlowMotionHigh").GetVisible();
        EXPECT_EQ(Widget("/GameUI/SlowMotionLow").GetVisible(), high);
        return high;
    }

    Vorn::Game& Start()
    {
        GameTest::LevelBuilder(m_Rig.Page()).Flush();
        m_Game = std::make_unique<Vorn::Game>(&m_Rig.Page().GetContext());
        m_Rig.Page().SetGame(m_Game.get());
        m_Game->StartLevel(LevelBox, LevelBox, 2, false, 0, nullptr);
        return *m_Game;
    }

    GameTest::LevelRig m_Rig;
    std::unique_ptr<MyApp> m_App;
    std::unique_ptr<Vorn::Game> m_Game;
};

// ---- speed

TEST_F(GameSpeedTest, TheTimeScaleShortensTheStepAndShowsTheSlowMotion)
{
    Vorn::Game& game = Start();
    struct Row
    {
        float Scale;
        float Step;
        float EntitiesScale;
        bool SlowMotion;
    };
    const Row rows[] = {
        {0.5f, 10.0f, 0.5f, true},
        {2.0f, 20.0f, 2.0f, false},
        {1.0f, 20.0f, 1.0f, false},
        {0.25f, 5.0f, 0.25f, true},
        // Below 0 counts as 0: time stands still and never runs backwards.
        {-1.0f, 0.0f, 0.0f, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Scale);
        game.SetTimeScale(row.Scale);
        EXPECT_FLOAT_EQ(MyApp::GetStep(), row.Step);
        EXPECT_FLOAT_EQ(Entities::EntitiesManager::Inst().GetTimeScale(), row.EntitiesScale);
        EXPECT_FLOAT_EQ(game.GetTimeScale(), row.EntitiesScale);
        EXPECT_EQ(SlowMotionShown(), row.SlowMotion);
    }
}

TEST_F(GameSpeedTest, TheSpeedFactorMultipliesTheStepsAndAResetReleasesFastForward)
{
    Vorn::Game& game = Start();
    // The level start reset both.
    EXPECT_FLOAT_EQ(game.GetSpeedFactor(), 1.0f);
    EXPECT_FLOAT_EQ(game.GetTimeScale(), 1.0f);
    EXPECT_FALSE(SlowMotionShown());

    game.SetSpeedFactor(2.0f);
    EXPECT_FLOAT_EQ(MyApp::GetStepMultiplier(), 2.0f);
    EXPECT_FLOAT_EQ(MyApp::GetStep(), Step);
    game.SetTimeScale(0.5f);
    auto& fastForward = static_cast<UI::Button&>(Widget("/GameUI/FastForward"));
    fastForward.SetToggleState(1);

    game.ResetSpeed();
    EXPECT_FLOAT_EQ(MyApp::GetStepMultiplier(), 1.0f);
    EXPECT_FLOAT_EQ(MyApp::GetStep(), Step);
    EXPECT_FLOAT_EQ(Entities::EntitiesManager::Inst().GetTimeScale(), 1.0f);
    EXPECT_EQ(fastForward.GetToggleState(), 0);
    EXPECT_FALSE(SlowMotionShown());
}

TEST_F(GameSpeedTest, TimeStoodStillStepsNoPhysics)
{
    Vorn::DynamicBody& crate = GameTest::LevelBuilder(m_Rig.Page())
                                   .AddCrate(0x7E577101, Math::Vec2(0.0f, 50.0f), Math::Vec2(2.0f, 2.0f));
    Vorn::Game& game = Start();
    game.SetTimeScale(0.0f);
    const Math::Vec2 before = crate.GetMainObject()->GetPosition();
    for (int step = 0; step < 3; ++step)
        game.Update(MyApp::GetStep(), false);
    EXPECT_EQ(crate.GetMainObject()->GetPosition(), before);
    game.SetTimeScale(1.0f);
    game.Update(MyApp::GetStep(), false);
    EXPECT_LT(crate.GetMainObject()->GetPosition().y, before.y);
}

TEST_F(GameSpeedTest, ASpeedWithoutItsWidgetsStillApplies)
{
    Vorn::Game& game = Start();
    UI::WidgetManager::Inst()->RemoveWidget(&Widget("/GameUI"), true);
    game.SetTimeScale(0.5f);
    EXPECT_FLOAT_EQ(MyApp::GetStep(), 10.0f);
    game.ResetSpeed();
    EXPECT_FLOAT_EQ(MyApp::GetStep(), Step);
}

// ---- skipping

TEST_F(GameSpeedTest, ASkipFadesOutOnceThenRunsUndrawnUntilItStops)
{
    Vorn::Game& game = Start();
    // Stopping a skip that never started does nothing.
    MyApp::SetFixedStepMode(false);
    game.StopSkip();
    EXPECT_FALSE(MyApp::GetFixedStepMode());
    MyApp::SetFixedStepMode(true);

    game.StartSkip();
    EXPECT_TRUE(game.IsSkipping());
    // A second fade would end the first one through its callback at once.
    game.StartSkip();
    EXPECT_TRUE(MyApp::GetFixedStepMode());
    // The fade ends at the update after it is full.
    MyApp::UpdateFade(600.0f);
    MyApp::UpdateFade(Step);
    EXPECT_FALSE(MyApp::GetFixedStepMode());
    EXPECT_FLOAT_EQ(MyApp::GetFadeColor().a, 1.0f);

    // The page's buttons are ignored meanwhile.
    game.PressCursor(1);
    game.PressSkipButton(0);
    EXPECT_FALSE(game.IsCursorDown(1));
    EXPECT_FALSE(game.IsSkipButtonDown(0));

    game.StopSkip();
    EXPECT_FALSE(game.IsSkipping());
    EXPECT_TRUE(MyApp::GetFixedStepMode());
    MyApp::UpdateFade(600.0f);
    EXPECT_FLOAT_EQ(MyApp::GetFadeColor().a, 0.0f);
}

TEST_F(GameSpeedTest, WhileSkippingTheActionButtonsToggleEveryStepAndStoppingClearsThem)
{
    Vorn::Game& game = Start();
    game.StartSkip();
    std::string seen;
    for (int step = 0; step < 4; ++step)
    {
        game.Update(Step, false);
        seen += game.IsSkipButtonDown(0) ? '1' : '0';
        seen += game.IsSkipButtonDown(1) ? '1' : '0';
    }
    EXPECT_EQ(seen, "11001100");
    game.Update(Step, false);
    game.StopSkip();
    EXPECT_FALSE(game.IsSkipButtonDown(0));
    EXPECT_FALSE(game.IsSkipButtonDown(1));
}

// ---- contact effects

TEST_F(GameSpeedTest, ContactsTakeTheWeakestOfFiveSlots)
{
    Vorn::Game& game = Start();
    Vorn::GlobalInfo::SetSoundVolume(100);
    for (int slot = 0; slot < Vorn::Game::ContactEffectSlots; ++slot)
        ASSERT_NE(game.GetContactEffect(slot).Actor, nullptr);
    auto place = [](float x)
    {
        Math::Mat4 transform = Math::Mat4::Identity;
        transform.SetPosition(Math::Vec3(x, 0.0f, 0.0f));
        return transform;
    };
    auto expectIntensities = [&](float expected)
    {
        for (int slot = 0; slot < Vorn::Game::ContactEffectSlots; ++slot)
            EXPECT_NEAR(game.GetContactEffect(slot).Intensity, expected, 1e-4f) << slot;
    };

    // Five of intensity 2 fill the slots in order; the sixth finds them all equal and takes slot 0.
    for (int contact = 1; contact <= 6; ++contact)
        game.PlayContactSound(place(static_cast<float>(contact)), 2.0f, 0);
    expectIntensities(2.0f);
    EXPECT_FLOAT_EQ(game.GetContactEffect(0).Actor->GetTransform().GetPosition().x, 6.0f);
    EXPECT_FLOAT_EQ(game.GetContactEffect(1).Actor->GetTransform().GetPosition().x, 2.0f);

    // One weaker than all five is neither shown nor heard.
    TestSupport::LogCapture log;
    m_Rig.Sounds().Calls.clear();
    game.PlayContactSound(place(9.0f), 1.5f, 100);
    expectIntensities(2.0f);
    EXPECT_FALSE(log.Contains("Playing contact sound"));
    EXPECT_TRUE(m_Rig.Sounds().Calls.empty());

    // Each step takes dt / 1000 off every slot, below 0 too.
    for (int step = 0; step < 125; ++step)
        game.Update(Step, false);
    expectIntensities(-0.5f);
}

TEST_F(GameSpeedTest, ContactSoundsGrowLouderWithTheIntensity)
{
    Vorn::Game& game = Start();
    Vorn::GlobalInfo::SetSoundVolume(100);
    struct Row
    {
        float Intensity;
        const char* Line;
        const char* Played;
    };
    // v = clamp(0.4 i - 0.5, 0, 1), volume = 100 x v x 2.55.
    const Row rows[] = {
        {1.0f, "Playing contact sound, intensity=1.00\n", "play(100,0,128,1,0,-1,0)"},
        {2.5f, "Playing contact sound, intensity=2.50\n", "play(100,127.5,128,1,0,-1,0)"},
        {3.75f, "Playing contact sound, intensity=3.75\n", "play(100,255,128,1,0,-1,0)"},
        {9.0f, "Playing contact sound, intensity=9.00\n", "play(100,255,128,1,0,-1,0)"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Intensity);
        TestSupport::LogCapture log;
        m_Rig.Sounds().Calls.clear();
        game.PlayContactSound(Math::Mat4::Identity, row.Intensity, 100);
        EXPECT_TRUE(log.Contains(row.Line));
        ASSERT_EQ(m_Rig.Sounds().Calls.size(), 1u);
        EXPECT_EQ(m_Rig.Sounds().Calls[0], row.Played);
    }
    // No sound: a puff only.
    TestSupport::LogCapture log;
    m_Rig.Sounds().Calls.clear();
    game.PlayContactSound(Math::Mat4::Identity, 20.0f, 0);
    EXPECT_FALSE(log.Contains("Playing contact sound"));
    EXPECT_TRUE(m_Rig.Sounds().Calls.empty());
}

TEST_F(GameSpeedTest, AHardLandingPuffsWithTheBodysContactCue)
{
    GameTest::LevelBuilder builder(m_Rig.Page());
    builder.AddGround(0x7E577001, {{-50, 0, 0}, {0, 0, 0}, {50, 0, 0}});
    Vorn::DynamicBody& crate = builder.AddCrate(0x7E577002, Math::Vec2(0.0f, 1.2f), Math::Vec2(2.0f, 2.0f));
    CF::ArrayOfStrings cues(System::TString(""));
    for (const char* text : {"contact", "sounds/thud"})
        cues.Append(System::TString(text));
    crate.SetSounds(cues);
    Vorn::Game& game = Start();
    m_Rig.Sounds().Calls.clear();
    TestSupport::LogCapture log;
    crate.GetMainObject()->SetLinearVelocity(Math::Vec2(0.0f, -300.0f));
    float loudest = 0.0f;
    for (int step = 0; step < 3; ++step)
    {
        m_Rig.BeginStep(Step);
        game.Update(Step, false);
        m_Rig.EndStep(Step);
        for (int slot = 0; slot < Vorn::Game::ContactEffectSlots; ++slot)
            loudest = std::max(loudest, game.GetContactEffect(slot).Intensity);
    }
    EXPECT_GT(loudest, 0.5f);
    EXPECT_LE(loudest, Vorn::DynamicBody::MaxVolume);
    EXPECT_TRUE(log.Contains("Playing contact sound, intensity="));
    bool played = false;
    for (const std::string& call : m_Rig.Sounds().Calls)
        played |= call.rfind("play(", 0) == 0;
    EXPECT_TRUE(played);
}

} // namespace speed
} // namespace
