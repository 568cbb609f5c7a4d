#include "CF/MetaData.h"
#include "Entities/EntitiesManager.h"
#include "Vorn/Light.h"
#include "support/ShellRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

constexpr float Pi = 3.1415927f;

struct Destroy
{
    void operator()(Vorn::Light* light) const { delete light; }
};
using LightPtr = std::unique_ptr<Vorn::Light, Destroy>;

class LightTest : public testing::Test
{
protected:
    void SetUp() override { Vorn::Light::RegClass(); }
    static LightPtr NewLight() { return LightPtr(static_cast<Vorn::Light*>(Vorn::Light::Inst())); }

    ShellTest::ShellRig m_Rig;
};

TEST_F(LightTest, TheDirectionFollowsBothAnglesLessTheOffset)
{
    const struct
    {
        const char* label;
        float angle, depth, offset;
        Math::Vec3 expected;
    } cases[] = {
        {"the defaults shine straight down", -Pi / 2, -Pi / 2, 0.0f, {0, -1, 0}},
        {"level angles", 0.0f, 0.0f, 0.0f, {1, 0, 0}},
        {"straight up whatever the depth", Pi / 2, 0.7f, 0.0f, {0, 1, 0}},
        {"straight up whatever the offset", Pi / 2, -2.0f, 0.3f, {0, 1, 0}},
        {"depth a quarter turn", 0.0f, Pi / 2, 0.0f, {0, 0, 1}},
        {"the offset turns back", 0.0f, Pi / 2, Pi / 2, {1, 0, 0}},
        {"the offset equal to the depth", 0.5f, 1.2f, 1.2f, {std::cos(0.5f), std::sin(0.5f), 0}},
        {"the offset past the depth", 0.0f, 0.0f, Pi / 2, {0, 0, -1}},
    };
    LightPtr light = NewLight();
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.label);
        light->SetAngleDirection(entry.angle);
        light->SetDepthDirection(entry.depth);
        light->SetAngleOffset(entry.offset);
        const Math::Vec3 direction = light->GetDirection();
        EXPECT_NEAR(direction.x, entry.expected.x, 1e-5f);
        EXPECT_NEAR(direction.y, entry.expected.y, 1e-5f);
        EXPECT_NEAR(direction.z, entry.expected.z, 1e-5f);
    }
}

struct PropertyRow
{
    const char* name;
    const char* defaultText;
    const char* editable; // the "globalseditmode" meta's value; null: none
    bool hasRange;
    float min, max;
};

TEST_F(LightTest, PropertiesFollowThePieceInOrderWithTheirDefaultsAndMetas)
{
    const PropertyRow rows[] = {
        {"AngleDirection", "-1.5707964", "#props:AngleDirection", true, -Pi, Pi},
        {"DepthDirection", "-1.5707964", "#props:DepthDirection", true, -Pi, Pi},
        {"Diffus", "(1,1,1,1)", "#props:ColorDiffus", false, 0, 0},
        {"Ambient", "(1,1,1,1)", "#props:ColorAmbient", false, 0, 0},
        {"Specular", "(1,1,1,1)", "#props:ColorSpecular", false, 0, 0},
        {"ArrowEndSize", "2", nullptr, true, 0, 100},
        {"ArrowGurth", "1.25", nullptr, true, 0, 10},
        {"ArrowVInc", "0.1", nullptr, true, 0, 10},
        {"ArrowChronometerScale", "0.001", nullptr, true, 0, 1},
        {"ArrowColor", "(0.800000,0,0,1)", nullptr, false, 0, 0},
        {"ArrowMaterial", nullptr, nullptr, false, 0, 0},
        {"IsAmbient", "false", nullptr, false, 0, 0},
        {"IsRimLight", "false", nullptr, false, 0, 0},
        {"IsDirectional", "true", nullptr, false, 0, 0},
        {"IsMainLight", "false", nullptr, false, 0, 0},
        {"Attenuation", "(1,0,0)", nullptr, false, 0, 0},
    };
    LightPtr light = NewLight();
    const auto& own = Vorn::Light::GetPropertyDescriptor()->GetOrdered();
    ASSERT_EQ(own.size(), std::size(rows));
    for (unsigned i = 0; i < std::size(rows); ++i)
    {
        const PropertyRow& row = rows[i];
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(own[i]->GetName(), row.name);
        if (row.defaultText)
        {
            System::TString text;
            ASSERT_TRUE(light->GetProperty(System::TString(row.name), &text));
            EXPECT_EQ(text, row.defaultText);
        }
        const CF::Meta* meta = own[i]->GetMeta();
        auto* editable =
            meta ? dynamic_cast<CF::MetaEditable*>(meta->FindFirstMeta(CF::MetaEditable::StaticClassId, true))
                 : nullptr;
        EXPECT_EQ(editable != nullptr, row.editable != nullptr);
        if (editable && row.editable)
        {
            EXPECT_EQ(editable->GetEditableLabel(), "globalseditmode");
            EXPECT_EQ(editable->GetEditableValue(), row.editable);
        }
        auto* range = meta ? dynamic_cast<CF::MetaMinMaxFloat*>(
                                 meta->FindFirstMeta(CF::MetaMinMaxFloat::StaticClassId, true))
                           : nullptr;
        ASSERT_EQ(range != nullptr, row.hasRange);
        if (range)
        {
            EXPECT_FLOAT_EQ(range->GetMin(), row.min);
            EXPECT_FLOAT_EQ(range->GetMax(), row.max);
        }
    }
    auto* material = dynamic_cast<CF::MetaSubType*>(
        own[10]->GetMeta()->FindFirstMeta(CF::MetaSubType::StaticClassId, true));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetSubType(), 0x8063B551u);
    auto* attenuation = dynamic_cast<CF::MetaMinMaxVec3*>(
        own[15]->GetMeta()->FindFirstMeta(CF::MetaMinMaxVec3::StaticClassId, true));
    ASSERT_NE(attenuation, nullptr);
    EXPECT_EQ(attenuation->GetMin().x, 0.0f);
    EXPECT_EQ(attenuation->GetMax().z, 100.0f);
    auto* classMeta = dynamic_cast<CF::MetaEditable*>(light->FindFirstMeta(CF::MetaEditable::StaticClassId));
    ASSERT_NE(classMeta, nullptr);
    EXPECT_EQ(classMeta->GetEditableLabel(), "editmode");
    EXPECT_EQ(classMeta->GetEditableValue(), "globalseditmode");
    EXPECT_EQ(light->GetAngleOffset(), 0.0f);
}

TEST_F(LightTest, EveryNewLightTakesANewIdAndACopyTakesNone)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    entities.ResetIDDispenser(1, 500);
    LightPtr first = NewLight();
    LightPtr second = NewLight();
    EXPECT_NE(first->GetId(), 0u);
    EXPECT_NE(first->GetId(), second->GetId());

    second->SetDiffus(Math::Color(0.2f, 0.4f, 0.6f, 1.0f));
    second->SetIsMainLight(true);
    second->SetAngleOffset(0.5f);
    entities.ResetIDDispenser(1, 600);
    const System::EntityId firstAfterReset = NewLight()->GetId();
    entities.ResetIDDispenser(1, 600);
    LightPtr copy(static_cast<Vorn::Light*>(second->Clone()));
    // The copy did not draw the id the dispenser would hand out next.
    EXPECT_EQ(NewLight()->GetId(), firstAfterReset);
    EXPECT_EQ(copy->GetDiffus().b, 0.6f);
    EXPECT_TRUE(copy->GetIsMainLight());
    EXPECT_EQ(copy->GetAngleOffset(), 0.0f);
}

} // namespace
