// A mirrored mini-level trigger in the level editor: Play then Stop gives it back where it stood.
#include "Entities/EntitiesManager.h"
#include "Math/Mat4.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/MiniLevelTrigger.h"
#include "Vorn/PieceCreation.h"
#include "support/EditorRig.h"
#include "support/TestGame.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using Vorn::MiniLevelTrigger;

// Given to the page as a plain function pointer. It makes a new game at each call and has no use
// for the level context.
Vorn::IGame* MakeTriggerTestGame(Vorn::LevelContext& /*context*/)
{
    return new GameTest::TestGame();
}

// The edit flags stand for rotatable and both flippable settings together; they decide whether
// initialisation leaves the trigger mirrored or turns it.
struct EditedMirrorRow
{
    const char* Name;
    bool EditFlags;
    bool Mirrored;
};

const EditedMirrorRow EditedMirrorRows[] = {
    {"kept mirrored", true, true},
    {"turned by the repair", false, false},
};

TEST(MiniLevelTriggerEditorTest, PlayThenStopLeavesAMirroredTriggerWhereItShows)
{
    for (const EditedMirrorRow& row : EditedMirrorRows)
    {
        SCOPED_TRACE(row.Name);
        EditorTest::EditorRig rig;
        rig.Page().SetGameFactory(&MakeTriggerTestGame);
        // Stored at x = 10, turned half round about y: it shows 18 units along its first axis, at x = -8.
        Math::Mat4 stored = Math::Mat4::MakeRotation(Math::Vec3(0.0f, static_cast<float>(M_PI), 0.0f));
        stored.SetPosition(Math::Vec3(10.0f, 0.0f, 0.0f));
        auto* trigger = static_cast<MiniLevelTrigger*>(Vorn::CreatePiece("MiniLevelTrigger", stored, 0));
        ASSERT_NE(trigger, nullptr);
        // Set before the piece joins the page and the flush, because the repair of a mirrored
        // trigger depends on them.
        trigger->SetRotatable(row.EditFlags);
        trigger->SetFlippableVert(row.EditFlags);
        trigger->SetFlippableHoriz(row.EditFlags);
        rig.Page().AddPiece(trigger, "MiniLevelTrigger");
        Entities::EntitiesManager::Inst().Flush();
        // Play and Stop may replace the piece, so from here on it is looked up by id and the old
        // pointer is left alone.
        const System::EntityId id = trigger->GetId();
        ASSERT_NEAR(trigger->GetPosition().x, -8.0f, 1e-3f);

        // Twice, because a shift that builds up would show: moving the mirrored trigger another 18
        // units from -8 would put it at -26.
        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE(round);
            rig.Page().Play(false, true);
            ASSERT_TRUE(rig.Page().IsPlaying());
            rig.Page().Stop();
            MiniLevelTrigger* back = nullptr;
            for (Vorn::Piece* piece : rig.Page().GetPieces())
                if (piece->GetId() == id)
                    back = dynamic_cast<MiniLevelTrigger*>(piece);
            ASSERT_NE(back, nullptr);
            EXPECT_NEAR(back->GetPosition().x, -8.0f, 1e-3f);
            EXPECT_EQ(back->IsMirrored(), row.Mirrored);
            // Holds in both rows, even where the trigger has been turned and no longer counts as
            // mirrored.
            EXPECT_TRUE(back->GetArriveFromRight());
        }
    }
}

} // namespace
