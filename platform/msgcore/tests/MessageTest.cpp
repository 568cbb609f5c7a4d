/*
 * Checks that a message starts out empty, carries its payloads, and yields copies that no longer
 * follow the original. The type numbers are arbitrary here, as nothing dispatches on them. The
 * veto gets its own test, because it is the one field that can change through a const reference.
 */
#include "Msg/IMessageManager.h"
#include "Msg/Message.h"

#include <gtest/gtest.h>

using Msg::Message;

TEST(Message, StartsEmptyWithAnIdentityTransform)
{
    const Message message(0x32E15C21);
    EXPECT_EQ(message.GetType(), 0x32E15C21u);
    EXPECT_EQ(message.GetIntData(), 0);
    EXPECT_EQ(message.GetFloatData(), 0.0f);
    EXPECT_FALSE(message.GetBoolData());
    EXPECT_EQ(message.GetVectorData(), Math::Vec3(0.0f, 0.0f, 0.0f));
    // Ones on the diagonal and zeros elsewhere: an unset transform moves nothing.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(message.GetTransformData()(row, col), row == col ? 1.0f : 0.0f);
    EXPECT_TRUE(message.GetStringData().empty());
    EXPECT_EQ(message.GetVoidData(), nullptr);
    EXPECT_TRUE(message.GetIntArrayData().empty());
    EXPECT_TRUE(message.GetScriptLabel().empty());
    EXPECT_FALSE(message.IsEvent());
    EXPECT_FALSE(message.IsVeto());
    // Without a type argument the number is 0.
    EXPECT_EQ(Message().GetType(), 0u);
}

TEST(Message, CarriesEveryPayloadAndCopiesThemIndependently)
{
    int piece = 0;
    Message kill(0xC216848A);
    kill.SetIntData(2);
    kill.SetFloatData(1.0f);
    kill.SetBoolData(true);
    kill.SetVectorData(Math::Vec3(0.0f, 1.0f, 0.0f));
    Math::Mat4 contact;
    contact.SetVector(0, Math::Vec3(1.0f, 2.0f, 3.0f));
    contact.SetVector(1, Math::Vec3(0.0f, 0.0f, -1.0f));
    kill.SetTransformData(contact);
    kill.SetStringData("death_blow");
    kill.SetVoidData(&piece);
    kill.SetIntArrayData({1, 0});
    kill.SetScriptLabel("OnKill");
    kill.SetEvent(true);

    // The copy is taken before the string and the array are changed, so storage shared between the
    // two messages would show up in the checks below.
    Message copy(kill);
    kill.SetStringData("changed");
    kill.SetIntArrayData({});
    EXPECT_EQ(copy.GetType(), 0xC216848Au);
    EXPECT_EQ(copy.GetIntData(), 2);
    EXPECT_EQ(copy.GetFloatData(), 1.0f);
    EXPECT_TRUE(copy.GetBoolData());
    EXPECT_EQ(copy.GetVectorData(), Math::Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(copy.GetTransformData().GetVector(0), Math::Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(copy.GetTransformData().GetVector(1), Math::Vec3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(copy.GetStringData(), "death_blow");
    // Only the address is copied: both messages point at the same int, which must outlive their
    // use of it.
    EXPECT_EQ(copy.GetVoidData(), &piece);
    EXPECT_EQ(copy.GetIntArrayData(), (System::TVector<int>{1, 0}));
    EXPECT_EQ(copy.GetScriptLabel(), "OnKill");
    EXPECT_TRUE(copy.IsEvent());

    Message assigned;
    // Declared first and assigned afterwards, so that the assignment operator runs and not the
    // copy constructor.
    assigned = copy;
    EXPECT_EQ(assigned.GetStringData(), "death_blow");
}

TEST(Message, AVetoSetThroughAConstReferenceStaysWithThatMessage)
{
    Message message(1);
    const Message copiedBefore(message);
    const Message& handed = message;
    // This compiles on a const reference because SetVeto is const and the flag is mutable; it
    // reaches the caller's own message.
    handed.SetVeto(true);
    EXPECT_TRUE(message.IsVeto());
    EXPECT_FALSE(copiedBefore.IsVeto()) << "copies are independent";

    // A copy made after the veto carries it along, by construction and by assignment alike, so a
    // copy meant to travel on needs its veto cleared.
    const Message copiedAfter(message);
    Message assigned;
    assigned = message;
    EXPECT_TRUE(copiedAfter.IsVeto());
    EXPECT_TRUE(assigned.IsVeto());

    // The veto can be withdrawn, and the earlier copy keeps its own.
    handed.SetVeto(false);
    EXPECT_FALSE(message.IsVeto());
    EXPECT_TRUE(copiedAfter.IsVeto());
}
