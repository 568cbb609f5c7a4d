/*
 * Sends a gate special messages with different texts and checks that its opening animation starts
 * only for the exact script label.
 */
#include "Msg/Message.h"
#include "Vorn/MiniLevelTriggerOut.h"
#include "support/ZoneRig.h"

#include <gtest/gtest.h>

namespace
{

using Vorn::MiniLevelTriggerOut;

struct GateTextRow
{
    const char* Name;
    const char* Label;
    const char* Text;
    bool Opens;
};

const GateTextRow GateTextRows[] = {
    {"the exact label", "MiniLevelTriggerOpen", "", true},
    {"a longer label", "MiniLevelTriggerOpened", "", false},
    {"a shorter part", "MiniLevelTrigger", "", false},
    {"no label", "", "", false},
    {"the text as string data only", "", "MiniLevelTriggerOpen", false},
};

TEST(MiniLevelTriggerOutTest, OnlyTheExactOpeningTextPlaysTheOpeningAnimation)
{
    TriggerTest::ZoneRig rig;
    for (const GateTextRow& row : GateTextRows)
    {
        SCOPED_TRACE(row.Name);
        // A new gate for every row, so an animation started by an earlier row cannot count.
        TriggerTest::InGame<MiniLevelTriggerOut> gate(
            static_cast<MiniLevelTriggerOut*>(MiniLevelTriggerOut::Inst()));
        gate->SetOpenAnim("open");
        gate->OnInitialized();
        // Needed for the comparison below: with no opening animation, two null pointers would be
        // equal and look like an open gate.
        ASSERT_NE(gate->GetOpenAnimation(), nullptr);
        Msg::Message special(Vorn::Animated::SpecialMessage);
        special.SetScriptLabel(row.Label);
        // Label and string data are separate fields, and the last row shows that the right text in
        // the string data does not open the gate.
        special.SetStringData(row.Text);
        gate->ProcessMessage(0, special);
        EXPECT_EQ(gate->GetCurrentMoveNode() == gate->GetOpenAnimation(), row.Opens);
    }
}

} // namespace
