/*
 * Checks how messages and event labels find their target through the class tables. A message goes
 * to the first handler found from a starting class up through its bases and stops there, and the
 * handlers record their calls in the object, so that the tests can tell which one ran. Loner is
 * registered and unregistered inside one test, to show that dispatch depends on the registry at
 * the time of the call.
 */
#include "CF/ClassFactory.h"
#include "support/TestClasses.h"

#include <gtest/gtest.h>

using namespace PropTest;
using Names = System::TVector<System::TString>;

namespace PropTest
{

class Loner : public CF::IPropContainer
{
    CF_DECLARE_CLASS(Loner, CF::IPropContainer, 0x7E570301)
public:
    void OnPing(System::EntityId, const Msg::Message&) { ++Pings; }
    int Pings = 0;
};

CF_IMPLEMENT_CLASS(Loner, "Loner", 1)

void Loner::Describe(CF::ClassBuilder<Loner>& c)
{
    c.Response(MSG_Ping, &Loner::OnPing, "OnPing");
}

} // namespace PropTest

namespace
{

class DispatchTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterTestClasses(); }
};

// Each recorded text joins the handler's name and the entity id passed in, here 5. The cast to
// Gadget holds for all rows, since Widget and LockedChild derive from it.
TEST_F(DispatchTest, TheFirstHandlerFromTheObjectsClassUpRuns)
{
    const struct
    {
        System::ClassId classId;
        unsigned type;
        Names handled;
    } rows[] = {
        {Widget::StaticClassId, MSG_Reset, {"OnWidgetReset 5"}}, // hides Gadget's
        {Widget::StaticClassId, MSG_Ping, {"OnPing 5"}},         // only the root handles it
        {Widget::StaticClassId, MSG_Unhandled, {}},
        {Gadget::StaticClassId, MSG_Reset, {"OnReset 5"}},
        {LockedChild::StaticClassId, MSG_Reset, {"OnReset 5"}},
    };
    for (const auto& row : rows)
    {
        auto* object = static_cast<Gadget*>(CF::ClassFactory::Inst().Create(row.classId));
        object->ProcessMessage(5, Msg::Message(row.type));
        EXPECT_EQ(object->Handled, row.handled) << row.classId << " " << row.type;
        object->Destruct(true);
    }
}

// Starting at Gadget skips Widget's own handler although the object is a Widget. Id 0 and an
// unknown id find no handler, so four calls leave two records.
TEST_F(DispatchTest, GenericProcessMessageStartsAtTheGivenClass)
{
    auto* widget = static_cast<Widget*>(Widget::Inst());
    CF::GenericProcessMessage(7, Msg::Message(MSG_Reset), Gadget::StaticClassId, widget);
    CF::GenericProcessMessage(7, Msg::Message(MSG_Reset), Widget::StaticClassId, widget);
    CF::GenericProcessMessage(7, Msg::Message(MSG_Reset), 0, widget);
    CF::GenericProcessMessage(7, Msg::Message(MSG_Reset), 0x7E57FFFF, widget);
    EXPECT_EQ(widget->Handled, (Names{"OnReset 7", "OnWidgetReset 7"}));
    widget->Destruct(true);
}

TEST_F(DispatchTest, AnObjectOfAnUnregisteredClassReceivesNothing)
{
    Loner::RegClass();
    auto* loner = static_cast<Loner*>(Loner::Inst());
    loner->ProcessMessage(0, Msg::Message(MSG_Ping));
    EXPECT_EQ(loner->Pings, 1);
    Loner::UnRegClass();
    // The object is unchanged, yet the count stays at 1, because the handler is looked up through
    // the registered class on each call.
    loner->ProcessMessage(0, Msg::Message(MSG_Ping));
    EXPECT_EQ(loner->Pings, 1);
    delete loner; // its class's tables are gone: nothing to release
}

TEST_F(DispatchTest, EventLabelsAreFoundUpTheClassChain)
{
    CF::IPropContainer* widget = Widget::Inst();
    CF::IPropContainer* gadget = Gadget::Inst();
    ASSERT_NE(widget->GetEventLabel(100), nullptr);
    EXPECT_EQ(*widget->GetEventLabel(100), "Opened");
    EXPECT_EQ(*widget->GetEventLabel(101), "Closed");
    EXPECT_EQ(widget->GetEventLabel(102), nullptr);
    // Label 101 is found from Widget but not from Gadget, so the search goes up to the bases and
    // never down to derived classes.
    EXPECT_EQ(gadget->GetEventLabel(101), nullptr);
    widget->Destruct(true);
    gadget->Destruct(true);
}

} // namespace
