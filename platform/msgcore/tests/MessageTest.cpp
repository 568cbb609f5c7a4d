#include "Msg/IMessageListener.h"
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
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(message.GetTransformData()(row, col), row == col ? 1.0f : 0.0f);
    EXPECT_TRUE(message.GetStringData().empty());
    EXPECT_EQ(message.GetVoidData(), nullptr);
    EXPECT_TRUE(message.GetIntArrayData().empty());
    EXPECT_TRUE(message.GetScriptLabel().empty());
    EXPECT_FALSE(message.IsEvent());
    EXPECT_FALSE(message.IsVeto());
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
    EXPECT_EQ(copy.GetVoidData(), &piece);
    EXPECT_EQ(copy.GetIntArrayData(), (System::TVector<int>{1, 0}));
    EXPECT_EQ(copy.GetScriptLabel(), "OnKill");
    EXPECT_TRUE(copy.IsEvent());

    Message assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GetStringData(), "death_blow");
}

namespace
{

// Vetoes every message whose integer is negative, the way a handler stops a message going on.
class VetoingListener : public Msg::IMessageListener
{
public:
    void ProcessMessage(System::EntityId sender, const Message& message) override
    {
        lastSender = sender;
        if (message.GetIntData() < 0)
            message.SetVeto(true);
    }
    System::EntityId lastSender = 0;
};

} // namespace

TEST(Message, AHandlerVetoesTheConstMessageItReceives)
{
    VetoingListener listener;
    Msg::IMessageListener& asListener = listener;
    Message message(1);
    message.SetIntData(-1);
    asListener.ProcessMessage(42, message);
    EXPECT_EQ(listener.lastSender, 42u);
    EXPECT_TRUE(message.IsVeto());

    Message allowed(1);
    asListener.ProcessMessage(0, allowed);
    EXPECT_FALSE(allowed.IsVeto());
}
