// The demo level of the crusher and the flame thrower as the data builder writes it, played in the program
// brought up on the demo game tree: left open, the first trench's crusher squashes the creatures that fall
// onto it and counts them in the player's profile; with its shield plank laid over the first trench, they
// cross it and the flame along the second trench's floor burns them, which counts nothing.
#include "CF/ClassFactory.h"
#include "Msg/IMessageListener.h"
#include "Msg/Message.h"
#include "Vorn/Character.h"
#include "Vorn/Game.h"
#include "Vorn/GameManager.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/Piece.h"
#include "Vorn/ProfileSaveData.h"
#include "support/DemoEditorRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <strings.h>
#include <vector>

namespace KillersDemoTests
{

using EditorTest::DemoEditorRig;
using Vorn::Piece;

constexpr const char* LevelFile = "crushers_and_flames.blv";
// Frames from Play to Go, and the most the creatures take to meet their end.
constexpr int FramesToGo = 60;
constexpr int MostFrames = 2500;

// "DATA/levels/<world>/<file>" for the level file wherever the data builder put it; empty when it is not
// there.
std::string FindLevel(const std::string& demoFolder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(demoFolder, error))
        if (entry.path().filename() == LevelFile)
            return "DATA/levels/" + entry.path().parent_path().filename().string() + "/" + LevelFile;
    return {};
}

// The kinds of the deaths it hears, in order.
class DeathRecorder : public Msg::IMessageListener
{
public:
    void ProcessMessage(System::EntityId /*sender*/, const Msg::Message& message) override
    {
        Kinds.push_back(message.GetIntData());
    }

    std::vector<int> Kinds;
};

TEST(KillersDemoTest, TheCrusherSquashesAndCountsTheBurntAndTheFlameBurnsBehindTheFirstPlank)
{
    DemoEditorRig rig;
    ASSERT_FALSE(rig.DemoFolder().empty()) << "the test command names the demo data's folder";
    const std::string level = FindLevel(rig.DemoFolder());
    ASSERT_FALSE(level.empty()) << "the demo data holds " << LevelFile;
    ASSERT_TRUE(rig.Start()) << rig.Log().Text();
    Vorn::LevelEditor& page = rig.Page();
    const struct
    {
        const char* Case;
        bool FirstTrenchCovered;
        int Kind;
    } rows[] = {{"both trenches open", false, 5}, {"the first trench covered", true, 3}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.Case);
        rig.Dialogs().QueueFile(level);
        page.OnOpenLevelButton(nullptr, nullptr, nullptr);
        ASSERT_TRUE(rig.Frames(1));
        ASSERT_EQ(page.GetOpenedLevelPath(), level);
        if (row.FirstTrenchCovered)
        {
            // The plank lying between the trenches, laid over the first one (about x = 0) at its rest
            // height.
            Piece* between = nullptr;
            for (Piece* piece : page.GetPieces())
                if (strcasecmp(piece->GetTemplate().c_str(), "ShieldPlank") == 0 &&
                    (!between || std::fabs(piece->GetPosition().x) < std::fabs(between->GetPosition().x)))
                    between = piece;
            ASSERT_NE(between, nullptr);
            const Math::Vec3 at = between->GetPosition();
            between->SetPosition(Math::Vec3(0.0f, at.y, at.z));
        }
        const std::uint32_t burntBefore = Vorn::GameManager::GetProfileSaveData().m_NumCreaturesBurnt;

        page.OnPlayButton(nullptr, nullptr, nullptr);
        ASSERT_TRUE(page.IsPlaying());
        Vorn::Game* game = page.GetGame() ? page.GetGame()->GetGame() : nullptr;
        ASSERT_NE(game, nullptr);
        DeathRecorder deaths;
        int creatures = 0;
        for (Piece* piece : page.GetPieces())
            if (CF::ClassFactory::Inst().InheritsFrom(piece->GetClassId(), Vorn::Character::StaticClassId))
            {
                piece->RegisterEvent(Vorn::Character::DiedEvent, &deaths);
                ++creatures;
            }
        ASSERT_GT(creatures, 0);
        ASSERT_TRUE(rig.Frames(FramesToGo));
        page.StartMiniLevel();
        for (int i = 0; i < MostFrames && game->GetEndState() == Vorn::IGame::Playing; ++i)
            ASSERT_TRUE(rig.Frames(1));

        EXPECT_EQ(game->GetEndState(), Vorn::IGame::Defeat);
        // The first death loses the level, which saves both creatures or none.
        ASSERT_FALSE(deaths.Kinds.empty());
        EXPECT_EQ(deaths.Kinds, std::vector<int>(deaths.Kinds.size(), row.Kind));
        const std::uint32_t burnt = Vorn::GameManager::GetProfileSaveData().m_NumCreaturesBurnt - burntBefore;
        EXPECT_EQ(burnt, row.Kind == 5 ? static_cast<std::uint32_t>(deaths.Kinds.size()) : 0u)
            << "the crusher's kills count, the flame's do not";
        EXPECT_EQ(rig.Log().Text().find("ERROR>"), std::string::npos) << rig.Log().Text();
        page.OnStopButton(nullptr, nullptr, nullptr);
        ASSERT_TRUE(rig.Frames(1));
    }
}

} // namespace KillersDemoTests
