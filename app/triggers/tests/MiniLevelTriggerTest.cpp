/*
 * Plays the goal trigger of a mini-level and checks how it saves creatures, lines them up in a
 * row, shows its arrows and effects, and opens itself and its exit gate. Creatures are saved by
 * touch messages handed to the trigger, and its updates then move them to their places. The exit
 * gate is spawned from a template and exists for queries only after a flush, so tests choose by
 * flushing whether it has loaded. The last part writes a mirrored trigger and reads it back
 * several times, to show that its correction does not add up.
 */
#include "CF/BinLoader.h"
#include "CF/BinSerializer.h"
#include "CF/TemplateFactory.h"
#include "CF/XMLLoader.h"
#include "CF/XMLSerializer.h"
#include "Effects/EffectManager.h"
#include "Entities/EffectActor.h"
#include "Entities/EntitiesManager.h"
#include "Math/Mat4.h"
#include "System/AutoMemStream.h"
#include "System/FileAccessor.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "Vorn/Character.h"
#include "Vorn/MiniLevelTrigger.h"
#include "Vorn/MiniLevelTriggerOut.h"
#include "Vorn/VornObject.h"
#include "support/ZoneRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using TriggerTest::InGame;
using Vorn::Character;
using Vorn::MiniLevelTrigger;

constexpr System::EntityId FirstSaved = 0x7E5C0001;
// The dispenser is set to this, so a test can tell the id of each gate before it has loaded.
constexpr int FirstGate = 0x7E5C1000;

// Also false when no effect has that id, so a false result alone does not prove that the effect is
// attached.
bool EffectVisible(const Vorn::Animated& piece, std::uint32_t id)
{
    const auto found = piece.GetAttachedEffects().find(id);
    return found != piece.GetAttachedEffects().end() && found->second.Visible;
}

class MiniLevelTriggerTest : public testing::Test
{
protected:
    MiniLevelTriggerTest()
    {
        // Mount, file, load, in that order: the templates are read through the mount. The name
        // "Gate" that tests pass to PlayTrigger is this template.
        System::FileAccessor::CreateInst().Mount("tpl", m_Folder.Path(), System::FileAccessor::Read);
        m_Folder.WriteFile("templates/Gate.tpl",
                           "<Template parent=\"MiniLevelTriggerOut\"><OpenAnim> open </OpenAnim></Template>");
        CF::TemplateFactory::Inst().LoadTemplates("tpl/templates/", false, false);
        m_Rig.Manager().ResetIDDispenser(2, FirstGate);
    }
    ~MiniLevelTriggerTest() override
    {
        // The flush comes first, so that pending gates are settled while their template and the
        // file accessor still exist.
        m_Rig.Manager().Flush();
        CF::TemplateFactory::Inst().ClearTemplates();
        System::FileAccessor::DestroyInst();
    }

    // A trigger of mini-level 1 at (0, 0), 19 wide from level start on, with its two cues.
    InGame<MiniLevelTrigger> PlayTrigger(bool fromRight = false, const char* gateTemplate = "")
    {
        // Everything is set before Play, since entering the game is what attaches the arrows and
        // spawns the gate from the values found then.
        auto* trigger = static_cast<MiniLevelTrigger*>(MiniLevelTrigger::Inst());
        trigger->SetMaxDistance(MiniLevelTrigger::Width);
        trigger->SetMaxHeight(MiniLevelTrigger::Height);
        trigger->SetArriveFromRight(fromRight);
        trigger->SetOutPieceTemplateName(gateTemplate);
        trigger->SetArrowEffect("arrow.emt");
        m_Rig.GiveCues(*trigger, {"vorn_saved", "raise_flag"});
        m_Scene.Game().ZoneAt = 1;
        // Listed as a level's pieces are, so that its gate's loaded call finds it.
        trigger->SetId(m_Rig.Manager().GenerateUniqueEntityId(0));
        m_Rig.Manager().AddToList(trigger);
        // Lists the trigger before Play spawns the gate. The gate itself is still pending on
        // return, which the opening tests rely on.
        m_Rig.Manager().Flush();
        return m_Rig.Play(m_Scene.Game(), trigger, Math::Vec2(0.0f, 0.0f));
    }

    // A weightless creature at (x, 3), saved by the trigger, its post-save second over unless asked.
    Character& Save(MiniLevelTrigger& trigger, float x, bool secondOver = true)
    {
        Character& creature =
            m_Scene.AddCreature(Math::Vec2(x, 3.0f), FirstSaved + static_cast<System::EntityId>(m_Saved++));
        // Without gravity the creature does not fall, so its movement comes from the row alone.
        creature.GetMainObject()->SetGravityMode(false);
        trigger.ProcessMessage(creature.GetId(), TriggerTest::ZoneRig::Touch(&creature));
        // One update of 1000 milliseconds uses up the second in which the row leaves a newly saved
        // creature alone.
        if (secondOver)
            creature.Update(1000.0f);
        // Stops whatever that update set going, so that the tests start from a creature at rest at
        // x.
        creature.GetMainObject()->SetLinearVelocity(Math::Vec2(0.0f, 0.0f));
        return creature;
    }

    // The body's x, which is also the distance into the row because the trigger stands at 0.
    static float RowPlace(Character& creature) { return creature.GetMainObject()->GetPosition().x; }

    TestSupport::ScratchFolder m_Folder;
    // Declared before the scene that is built from it, so it is destroyed after the scene.
    TriggerTest::ZoneRig m_Rig;
    CharacterTest::WalkingScene m_Scene{m_Rig};
    int m_Saved = 0;
};

// ---- the row

struct RowRow
{
    const char* Name;
    bool FromRight;
    // In the order of saving. The figures fit a row over the middle 70 percent of the width: 19 *
    // 0.7 = 13.3, in three slots of 4.4333 starting at 2.85. Their centres are 5.0667, 9.5 and
    // 13.9333.
    float Targets[3];
};

const RowRow RowRows[] = {
    {"from the left: the first in goes to the far right", false, {13.9333f, 9.5f, 5.0667f}},
    {"from the right: mirrored", true, {5.0667f, 9.5f, 13.9333f}},
};

TEST_F(MiniLevelTriggerTest, SavedCreaturesLineUpEvenlyOverTheMiddleOfTheWidth)
{
    for (const RowRow& row : RowRows)
    {
        SCOPED_TRACE(row.Name);
        InGame<MiniLevelTrigger> trigger = PlayTrigger(row.FromRight);
        std::vector<Character*> saved;
        for (float x : {8.0f, 9.0f, 10.0f})
            saved.push_back(&Save(*trigger, x));
        // More than enough: the longest way is from 8 to 13.9333, about 60 updates at the pace of
        // 2 units in 20.
        for (int k = 0; k < 200; ++k)
            trigger->Update(20.0f);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(RowPlace(*saved[static_cast<std::size_t>(i)]), row.Targets[i], 1e-3f) << i;
            // The computed place must agree with where the creature really ends up; the second
            // argument is the number of creatures in the row.
            EXPECT_NEAR(trigger->GetRowTarget(static_cast<std::size_t>(i), 3), row.Targets[i], 1e-3f) << i;
        }
    }
}

TEST_F(MiniLevelTriggerTest, ACreatureWalksTwoUnitsToItsPlaceInTwentyStepsAndStopsOnIt)
{
    InGame<MiniLevelTrigger> trigger = PlayTrigger();
    // A single creature belongs in the middle, 19 / 2 = 9.5, so it has 2 units to walk.
    Character& creature = Save(*trigger, 11.5f);
    for (int k = 0; k < 19; ++k)
        trigger->Update(20.0f);
    // At a tenth of a unit per update it is still about 0.1 away after 19; the margin of 0.05
    // allows for rounding.
    EXPECT_GT(RowPlace(creature), 9.5f + 0.05f);
    trigger->Update(20.0f);
    // Exact equality: the last step lands on the place itself and not merely near it.
    EXPECT_EQ(RowPlace(creature), 9.5f);
    for (int k = 0; k < 5; ++k)
        trigger->Update(20.0f);
    EXPECT_EQ(RowPlace(creature), 9.5f) << "no overshoot";
}

TEST_F(MiniLevelTriggerTest, TheRowSlowsACreatureAndTurnsItToTheViewer)
{
    InGame<MiniLevelTrigger> trigger = PlayTrigger();
    // Already at its place, so the row has no reason to move it and the slowing can be seen alone.
    Character& creature = Save(*trigger, 9.5f);
    creature.GetMainObject()->SetLinearVelocity(Math::Vec2(0.5f, 0.25f));
    // Both the yaw and its target are turned away, as both must come back to 0; a target left at 1
    // would turn the creature away again.
    creature.SetTargetYaw(1.0f);
    creature.SetYaw(1.0f);
    trigger->Update(20.0f);
    // One update keeps 98 percent of the speed: 0.5 * 0.98 = 0.49 and 0.25 * 0.98 = 0.245.
    EXPECT_NEAR(creature.GetLinearVelocity().x, 0.49f, 1e-5f);
    EXPECT_NEAR(creature.GetLinearVelocity().y, 0.245f, 1e-5f);
    EXPECT_EQ(creature.GetYaw(), 0.0f);
    EXPECT_EQ(creature.GetTargetYaw(), 0.0f);
}

TEST_F(MiniLevelTriggerTest, ACreatureSavedLessThanASecondAgoIsNotMoved)
{
    InGame<MiniLevelTrigger> trigger = PlayTrigger();
    // Its place would be 9.5, so an unchanged 12 shows that the row is waiting and not that the
    // creature has arrived.
    Character& creature = Save(*trigger, 12.0f, false);
    trigger->Update(20.0f);
    EXPECT_EQ(RowPlace(creature), 12.0f);
}

TEST_F(MiniLevelTriggerTest, TheWidthIsNineteenAtEveryUpdate)
{
    InGame<MiniLevelTrigger> trigger = PlayTrigger();
    // Sizes set during play last only until the next update, which puts back 19 by 12.
    trigger->SetMaxDistance(40.0f);
    trigger->SetMaxHeight(30.0f);
    trigger->Update(20.0f);
    EXPECT_EQ(trigger->GetMaxDistance(), 19.0f);
    EXPECT_EQ(trigger->GetMaxHeight(), 12.0f);
}

// ---- saving, cues and arrows

TEST_F(MiniLevelTriggerTest, TheFirstSavedCreatureRaisesTheFlagAndEveryLaterOneCheers)
{
    InGame<MiniLevelTrigger> trigger = PlayTrigger();
    // Creatures arrive from the left by default, so the left arrow shows until the first one is
    // saved; then both are hidden.
    EXPECT_TRUE(EffectVisible(*trigger, trigger->GetLeftArrow()));
    EXPECT_FALSE(EffectVisible(*trigger, trigger->GetRightArrow()));
    Character& first = Save(*trigger, 8.0f, false);
    EXPECT_TRUE(first.IsSavedForMiniLevel());
    EXPECT_TRUE(first.IsProtected());
    EXPECT_TRUE(trigger->IsFlagRaised());
    EXPECT_NE(trigger->GetScriptedAction(), nullptr) << "raise, then idle";
    EXPECT_FALSE(EffectVisible(*trigger, trigger->GetLeftArrow()));
    EXPECT_FALSE(EffectVisible(*trigger, trigger->GetRightArrow()));
    EXPECT_EQ(m_Rig.CountPlays(*trigger, "vorn_saved"), 1);
    // The first creature plays "vorn_saved" and not "raise_flag". The later two play "raise_flag"
    // once each, which gives 1 and 2 in the end.
    EXPECT_EQ(m_Rig.CountPlays(*trigger, "raise_flag"), 0);
    Save(*trigger, 9.0f, false);
    Save(*trigger, 10.0f, false);
    EXPECT_EQ(m_Rig.CountPlays(*trigger, "vorn_saved"), 1);
    EXPECT_EQ(m_Rig.CountPlays(*trigger, "raise_flag"), 2);
}

struct SavedEffectRow
{
    const char* Name;
    float CreatureX;
    // The creature's x held between 6 and 15: 3 becomes 6, 10 stays, 17 becomes 15.
    float EffectX;
};

const SavedEffectRow SavedEffectRows[] = {
    {"near the post: kept 6 units in", 3.0f, 6.0f},
    {"between: where the creature is", 10.0f, 10.0f},
    {"far in: kept within 15 units", 17.0f, 15.0f},
};

TEST_F(MiniLevelTriggerTest, TheSavedEffectShowsAtTheCreatureWithinTheMiddleOfTheWidth)
{
    // The effect is a piece of its own, so its class and the effect manager must be there before a
    // creature is saved.
    Entities::EffectActor::RegClass();
    Effects::EffectManager::CreateInst();
    constexpr int FirstEffect = 0x7E5C2000;
    for (const SavedEffectRow& row : SavedEffectRows)
    {
        SCOPED_TRACE(row.Name);
        // Set again for each row, so that the effect always gets the id FirstEffect and can be
        // queried by it.
        m_Rig.Manager().ResetIDDispenser(1, FirstEffect);
        auto* trigger = static_cast<MiniLevelTrigger*>(MiniLevelTrigger::Inst());
        trigger->SetVornSavedEffect("saved.emt");
        m_Scene.Game().ZoneAt = 1;
        // The trigger stands at height 2 and the creature at 3, so the check of y tells whose
        // height the effect takes.
        InGame<MiniLevelTrigger> played = m_Rig.Play(m_Scene.Game(), trigger, Math::Vec2(0.0f, 2.0f));
        Save(*played, row.CreatureX, false);
        m_Rig.Manager().Flush();
        auto* effect = dynamic_cast<Entities::EffectActor*>(
            m_Rig.Manager().QueryEntity(static_cast<System::EntityId>(FirstEffect)));
        ASSERT_NE(effect, nullptr);
        EXPECT_NEAR(effect->GetWorldPosition().x, row.EffectX, 1e-4f);
        EXPECT_NEAR(effect->GetWorldPosition().y, 2.0f, 1e-4f) << "at the trigger's height";
        // Frees the id, as the next row gives its effect the same one.
        m_Rig.Manager().Release(effect->GetId(), true);
        m_Rig.Manager().Flush();
    }
}

struct ArrowRow
{
    const char* Name;
    const char* Arrow;
    // The last four characters give way to "_mirror.emt": "arrow.emt" becomes "arrow_mirror.emt".
    // A name with fewer than four is kept as it is.
    const char* Mirrored;
};

const ArrowRow ArrowRows[] = {
    {"an effect file", "arrow.emt", "arrow_mirror.emt"},
    {"four characters", ".emt", "_mirror.emt"},
    {"shorter than four: the same name", "arw", "arw"},
    {"the empty default", "", ""},
};

TEST_F(MiniLevelTriggerTest, TheRightArrowIsTheLeftOneWithItsExtensionReplaced)
{
    for (const ArrowRow& row : ArrowRows)
    {
        SCOPED_TRACE(row.Name);
        TriggerTest::InGame<MiniLevelTrigger> trigger(
            static_cast<MiniLevelTrigger*>(MiniLevelTrigger::Inst()));
        trigger->SetArrowEffect(row.Arrow);
        trigger->OnInitialized();
        const auto& effects = trigger->GetAttachedEffects();
        // Both arrows are attached even when the name is empty or cannot be changed, so the
        // lookups below find an entry.
        ASSERT_EQ(effects.count(trigger->GetRightArrow()), 1u);
        EXPECT_EQ(effects.at(trigger->GetLeftArrow()).Name, row.Arrow);
        EXPECT_EQ(effects.at(trigger->GetRightArrow()).Name, row.Mirrored);
        // Changed after initialisation and without an update in between: the setter itself must
        // swap the visible arrow.
        trigger->SetArriveFromRight(true);
        EXPECT_FALSE(EffectVisible(*trigger, trigger->GetLeftArrow())) << "shown at once";
        EXPECT_TRUE(EffectVisible(*trigger, trigger->GetRightArrow()));
    }
}

// ---- opening and the gate

struct OpenRow
{
    const char* Name;
    int MiniLevelId;
    // Whether a flush registers the gate before the mini-level ends.
    bool GateLoaded;
    bool Opens;
    // Differs from Opens in the middle row: the trigger opens there, but its gate does not.
    bool GateOpens;
};

const OpenRow OpenRows[] = {
    {"another mini-level", 2, true, false, false},
    {"its own, before the gate has loaded", 1, false, true, false},
    {"its own, the gate loaded", 1, true, true, true},
};

TEST_F(MiniLevelTriggerTest, TheEndOfItsMiniLevelOpensTheTriggerAndItsLoadedGate)
{
    // Counts over all rows, because the dispenser goes on from one row to the next: the gates get
    // FirstGate, then + 1, then + 2.
    int spawned = 0;
    for (const OpenRow& row : OpenRows)
    {
        SCOPED_TRACE(row.Name);
        InGame<MiniLevelTrigger> trigger = PlayTrigger(false, "Gate");
        const System::EntityId gateId = static_cast<System::EntityId>(FirstGate + spawned++);
        ASSERT_EQ(trigger->GetGateId(), gateId);
        if (row.GateLoaded)
            m_Rig.Manager().Flush();
        EXPECT_EQ(trigger->IsGateLoaded(), row.GateLoaded);
        Msg::Message next(MiniLevelTrigger::NextMiniLevelMessage);
        // The id the trigger compares with its own mini-level, which is 1.
        next.SetIntData(row.MiniLevelId);
        trigger->ProcessMessage(0, next);
        EXPECT_EQ(trigger->IsOpen(), row.Opens);

        // In the middle row the gate loads only now, after the message has passed, and it is
        // expected to stay closed.
        m_Rig.Manager().Flush();
        auto* gate = dynamic_cast<Vorn::MiniLevelTriggerOut*>(m_Rig.Manager().QueryEntity(gateId));
        ASSERT_NE(gate, nullptr);
        // The trigger starts at x = 0 and is 19 wide.
        EXPECT_NEAR(gate->GetWorldPosition().x, 19.0f, 1e-4f) << "at the trigger's far end";
        EXPECT_EQ(gate->GetCurrentMoveNode() == gate->GetOpenAnimation(), row.GateOpens);
    }
}

TEST_F(MiniLevelTriggerTest, AGateLoadedAfterItsTriggerWentFindsNoTrigger)
{
    {
        // The gate is requested but not flushed, so when this scope ends the trigger goes while
        // its gate is still pending.
        InGame<MiniLevelTrigger> trigger = PlayTrigger(false, "Gate");
        ASSERT_NE(trigger->GetGateId(), 0u);
    }
    // The gate's loaded call runs here and looks for a trigger that no longer exists; it has to
    // end quietly and leave the gate registered.
    m_Rig.Manager().Flush();
    EXPECT_NE(m_Rig.Manager().QueryEntity(static_cast<System::EntityId>(FirstGate)), nullptr)
        << "the gate loaded";
}

// ---- the mirrored trigger

enum class TriggerForm
{
    Xml,
    Binary
};

// The trigger written in the form and read back as a new piece, created as a level load creates it.
MiniLevelTrigger* WriteAndReadBack(MiniLevelTrigger& trigger, TriggerForm form)
{
    System::AutoMemStream stream(4096);
    CF::IPropContainer* loaded = nullptr;
    if (form == TriggerForm::Xml)
    {
        // A level file holds its objects under one root.
        stream.Printf("<Level>\n");
        // Open, Serialize and Close must come in this order and with the same piece, here and in
        // the binary form.
        CF::XMLSerializer serializer(stream);
        serializer.Open(&trigger, nullptr);
        trigger.Serialize(&serializer, nullptr);
        serializer.Close(&trigger);
        stream.Printf("</Level>\n");
        // Writing leaves the position at the end, so the stream is wound back before the loader
        // reads it.
        stream.Seek(0, System::IDataStream::SeekStart);
        CF::XMLLoader(stream).Load(&loaded, CF::LoadingSessionHolder(), false);
    }
    else
    {
        CF::BinSerializer serializer(stream);
        serializer.Open(&trigger, nullptr);
        trigger.Serialize(&serializer, nullptr);
        serializer.Close(&trigger);
        stream.Seek(0, System::IDataStream::SeekStart);
        CF::BinLoader(stream).Load(&loaded, CF::LoadingSessionHolder(), false);
    }
    // Null when nothing was loaded or the piece is of another class; the caller checks for that.
    // Otherwise the new piece is the caller's to hold.
    auto* copy = dynamic_cast<MiniLevelTrigger*>(loaded);
    if (copy)
    {
        // As its registration does: the world transform from the one read, then the initialisation.
        copy->TransformUpdated();
        copy->OnInitialized();
    }
    return copy;
}

struct MirrorRow
{
    // The 18 units run along the trigger's first axis, which points to -x here: 10 - 18 = -8.
    const char* Name;
    bool EditFlags;
    // The x shown after every creation, and whether it still faces away.
    float ShownX;
    bool Mirrored;
};

// Stored at x = 10, turned half round about y: its first axis points to -x.
const MirrorRow MirrorRows[] = {
    {"the repair leaves it mirrored: 18 units from its stored place each time", true, -8.0f, true},
    {"the repair turns it: shifted once, kept there", false, -8.0f, false},
};

TEST_F(MiniLevelTriggerTest, AMirroredTriggerStaysEighteenUnitsFromItsStoredPlace)
{
    for (const MirrorRow& row : MirrorRows)
    {
        SCOPED_TRACE(row.Name);
        auto* first = static_cast<MiniLevelTrigger*>(MiniLevelTrigger::Inst());
        // The flags must be set before OnInitialized, which reads them when it repairs the
        // mirrored transform.
        first->SetRotatable(row.EditFlags);
        first->SetFlippableVert(row.EditFlags);
        first->SetFlippableHoriz(row.EditFlags);
        Math::Mat4 stored = Math::Mat4::MakeRotation(Math::Vec3(0.0f, static_cast<float>(M_PI), 0.0f));
        // Replaces the position alone and keeps the rotation, so it has to follow MakeRotation.
        stored.SetPosition(Math::Vec3(10.0f, 0.0f, 0.0f));
        first->SetTransform(stored);
        TestSupport::LogCapture log;
        first->OnInitialized();
        // The warning also comes in the row where the repair turns the trigger, as it was still
        // mirrored when initialisation began.
        EXPECT_EQ(log.Count("WARNING> a MiniLevelTrigger is mirrored, using hack to display it correctly\n"),
                  1);
        EXPECT_TRUE(first->GetArriveFromRight());
        TriggerTest::InGame<MiniLevelTrigger> current(first);
        // Save and load, Play and Stop: each a write and a new creation from what was written.
        for (TriggerForm form :
             {TriggerForm::Xml, TriggerForm::Binary, TriggerForm::Binary, TriggerForm::Xml})
        {
            // Checked before each write. A correction applied again to the shown place would give
            // -26 after one round in the mirrored row.
            EXPECT_NEAR(current->GetTransform().GetPosition().x, row.ShownX, 1e-3f);
            EXPECT_EQ(current->IsMirrored(), row.Mirrored);
            MiniLevelTrigger* next = WriteAndReadBack(*current, form);
            ASSERT_NE(next, nullptr);
            // Only now is the previous trigger let go, after its copy has been read back and
            // checked.
            current.reset(next);
            EXPECT_TRUE(current->GetArriveFromRight());
        }
        // The loop checks a trigger before writing it, so the last copy needs this check of its
        // own.
        EXPECT_NEAR(current->GetTransform().GetPosition().x, row.ShownX, 1e-3f);
    }
}

} // namespace
