// The game's controllers: the services record is handed over, never copied; the light controller's flag
// is an ordinary property, and its camera pass hands the record's light setup to the renderer.
#include "CF/ClassFactory.h"
#include "CF/IPropContainer.h"
#include "Entities/Camera.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LightController.h"
#include "Vorn/LightsManager.h"
#include "support/PieceRig.h"

#include <gtest/gtest.h>

namespace
{

// Classes are registered before the inheritance table is built, because InheritsFrom depends on
// it. m_Context stays without a lights manager, which one of the cases needs.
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
        // The cast holds for both ids, as LightController derives from GameController. A fresh
        // controller has a null record until SetServices is called.
        EXPECT_EQ(static_cast<Vorn::GameController*>(object)->GetServices(), nullptr);
        object->Destruct(true);
    }
}

// The services are set before the clone is made, so the copy's null shows that cloning leaves the
// pointer behind; a clone needs its own SetServices call. Background is set through the property
// system, from text, and does reach the copy.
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

// The light list tells whether the pass applied anything: each case starts with one light in it,
// and the empty manager replaces that with none. So a count of 0 means applied, and 1 means the
// list was left alone, as it must be for a null record or a null Lights.
TEST_F(GameControllerTest, TheCameraPassAppliesTheLightsOfARecordThatHasAManager)
{
    Vorn::LightsManager lights; // no setup: it applies as no lights
    New3D::DX8DisplayList& list = *New3D::DX8DisplayManager::Inst()->GetMainDisplayList();
    Entities::Camera* camera = m_Rig.AddCamera(10.0f);
    auto* controller = static_cast<Vorn::LightController*>(Vorn::LightController::Inst());
    Vorn::LevelContext withManager;
    withManager.Lights = &lights;
    const struct
    {
        const char* label;
        Vorn::LevelContext* services;
        bool applied;
    } cases[] = {
        {"no record", nullptr, false},
        {"a record without a lights manager", &m_Context, false},
        {"a record with one", &withManager, true},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.label);
        // A light the manager's empty setup replaces when it is applied.
        New3D::LightData record;
        record.Flags = 13;
        list.SetLights(&record, 1, Math::Color(), New3D::LightData());
        controller->SetServices(entry.services);
        controller->CameraUpdate(*camera, 0);
        EXPECT_EQ(list.GetCurrentLights()->Count, entry.applied ? 0u : 1u);
    }
    controller->Destruct(true);
}

} // namespace
