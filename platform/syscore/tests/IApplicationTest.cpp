#include "System/IApplication.h"

#include <gtest/gtest.h>

namespace
{

class TurnedApplication : public System::IApplication
{
protected:
    float GetDisplayRotation() const override { return 1.5f; }
};

} // namespace

TEST(IApplication, DeviceRotationIsZeroWithoutApplication)
{
    EXPECT_EQ(System::IApplication::Inst(), nullptr);
    EXPECT_EQ(System::IApplication::GetDeviceRotation(), 0.0f);
    {
        TurnedApplication application;
        EXPECT_EQ(System::IApplication::Inst(), &application);
        EXPECT_EQ(System::IApplication::GetDeviceRotation(), 1.5f);
    }
    EXPECT_EQ(System::IApplication::Inst(), nullptr);
    EXPECT_EQ(System::IApplication::GetDeviceRotation(), 0.0f);
}
