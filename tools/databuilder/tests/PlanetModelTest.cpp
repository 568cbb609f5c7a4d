#include "DataBuilder/GameTextures.h"
#include "DataBuilder/PlanetModel.h"
#include "New3D/MeshInstance.h"
#include "System/FileAccessor.h"
#include "TestSupport/LogCapture.h"
#include "support/MeshRig.h"

#include <gtest/gtest.h>

namespace
{

class PlanetModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.Ok());
        ASSERT_TRUE(System::FileAccessor::Inst()->Mount(
            "~", rig.Data().Path(), System::FileAccessor::Read | System::FileAccessor::Write));
        ASSERT_TRUE(DataBuilder::WriteGameTextures());
        ASSERT_TRUE(DataBuilder::WritePlanetMeshes());
    }

    New3D::MeshInstance* Load(const char* name)
    {
        const System::EntityId id = rig.Meshes().LoadAndInstanciateBlocking(name, 0, 0);
        return static_cast<New3D::MeshInstance*>(rig.Meshes().Query(id));
    }

    RenderTest::MeshRig rig;
    TestSupport::LogCapture log;
};

TEST_F(PlanetModelTest, LevelTagsLieOnTheSurfaceFacingTheCameraAndStopAfterTheLast)
{
    New3D::MeshInstance* planet = Load(DataBuilder::PlanetMeshName::Planet);
    ASSERT_NE(planet, nullptr);
    for (const char* tag : {"LV01", "LV02", "LV03", "LV04"})
    {
        SCOPED_TRACE(tag);
        ASSERT_TRUE(planet->TagExists(System::FourCC(tag)));
        const Math::Vec3 spot = planet->GetStaticTagMatrix(System::FourCC(tag)).GetPosition();
        EXPECT_NEAR(spot.Length(), DataBuilder::PlanetRadius, 1e-3f);
        EXPECT_LT(spot.z, 0.0f) << "on the side the camera sees at rest";
    }
    // The planet counts its levels up to the first missing tag.
    EXPECT_FALSE(planet->TagExists(System::FourCC("LV05")));
    EXPECT_FALSE(log.Contains("ERROR>")) << log.Text();
}

TEST_F(PlanetModelTest, EveryLevelMarkerLoads)
{
    for (const char* name :
         {DataBuilder::PlanetMeshName::UnlockedLevel, DataBuilder::PlanetMeshName::LockedLevel,
          DataBuilder::PlanetMeshName::SelectedLevel, DataBuilder::PlanetMeshName::FinishedLevel})
    {
        SCOPED_TRACE(name);
        EXPECT_NE(Load(name), nullptr);
    }
    EXPECT_FALSE(log.Contains("ERROR>")) << log.Text();
}

} // namespace
