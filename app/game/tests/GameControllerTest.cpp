// The game's controllers: the services record is handed over, never copied; the light controller's flag
// is an ordinary property.
#include "CF/ClassFactory.h"
#include "CF/IPropContainer.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LightController.h"
#include "support/PieceRig.h"

#include <gtest/gtest.h>

namespace
{

class GameControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Vorn::GameController::RegClass();
        Vorn::LightController::RegClass();
        CF::ClassFactory::Inst().BuildInheritanceTable();
    }

    PieceTest::PieceRig m_Rig;
    Vorn::LevelContext m_Context;
};

TEST_F(GameControllerTest, TheFactoryMakesBothControllersWithoutServices)
{
    for (System::ClassId id : {Vorn::GameController::StaticClassId, Vorn::LightController::StaticClassId})
    {
        SCOPED_TRACE(id);
        CF::IPropContainer* object = CF::ClassFactory::Inst().Create(id);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(CF::ClassFactory::Inst().InheritsFrom(id, Entities::IController::StaticClassId));
        EXPECT_EQ(static_cast<Vorn::GameController*>(object)->GetServices(), nullptr);
        object->Destruct(true);
    }
}

TEST_F(GameControllerTest, ACopyKeepsBackgroundButNotTheServices)
{
    auto* light = static_cast<Vorn::LightController*>(Vorn::LightController::Inst());
    EXPECT_FALSE(light->GetBackground());
    EXPECT_TRUE(light->SetProperty("Background", "1"));
    light->SetServices(&m_Context);
    auto* copy = static_cast<Vorn::LightController*>(CF::CloneObject(*light));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->GetBackground());
    EXPECT_EQ(copy->GetServices(), nullptr);
    copy->Destruct(true);
    light->Destruct(true);
}

} // namespace
