/*
 * Checks how spline piece templates get from files into a catalogue and how they are looked up by
 * display name. Tests write template files to a scratch folder mounted as "tpl"; LoadAll has the
 * factory parse them and then files the ones of this class. The result is read back through the
 * registered enumeration and FindByEnumName. Factory, catalogue and file accessor are shared by
 * the whole process, so each test has to empty them behind it.
 */
#include "CF/TemplateFactory.h"
#include "System/EnumsManager.h"
#include "System/FileAccessor.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"
#include "Vorn/GlobalInfo.h"
#include "Vorn/SplinePieceTemplate.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Vorn
{
namespace
{

class SplinePieceTemplateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Both classes are registered before a test loads files, since the templates name them as
        // their parents.
        SplinePieceTemplate::RegClass();
        GlobalInfo::RegClass();
        System::FileAccessor::CreateInst().Mount("tpl", m_Folder.Path(), System::FileAccessor::Read);
    }
    void TearDown() override
    {
        // The factory has to be emptied first: the LoadAll after it rebuilds the catalogue from
        // whatever the factory still holds.
        CF::TemplateFactory::Inst().ClearTemplates();
        // An empty catalogue for the next test.
        SplinePieceTemplate::LoadAll();
        System::FileAccessor::DestroyInst();
    }

    void Write(const std::string& path, const std::string& properties,
               const char* parent = "SplinePieceTemplate")
    {
        // The parent may be a class or another template, which is how one file inherits the
        // properties of another.
        m_Folder.WriteFile("templates/" + path,
                           std::string("<Template parent=\"") + parent + "\">" + properties + "</Template>");
    }
    static std::string Name(const char* display)
    {
        return std::string("<DisplayName>") + display + "</DisplayName>";
    }

    void LoadAll()
    {
        // The order matters: the catalogue is filled from the factory, so files loaded after the
        // second call would not be in it.
        CF::TemplateFactory::Inst().LoadTemplates("tpl/templates/", false, false);
        SplinePieceTemplate::LoadAll();
    }

    // The registered enumeration as (name, value) in value order.
    static std::vector<std::pair<std::string, int>> Enumeration()
    {
        std::vector<std::pair<std::string, int>> entries;
        const System::EnumDesc* desc = System::EnumsManager::Inst().GetEnum(SplinePieceTemplate::EnumId);
        // A missing enumeration gives the same empty list as one without entries.
        if (!desc)
            return entries;
        EXPECT_EQ(desc->GetName(), "SplineTemplates");
        // The description stores (value, name), so the pair is turned round.
        for (const auto& entry : desc->GetEntries())
            entries.emplace_back(entry.second, entry.first);
        return entries;
    }

private:
    TestSupport::ScratchFolder m_Folder;
};

TEST_F(SplinePieceTemplateTest, LoadAllFilesTheTemplatesOfThisClassInTheFactorysOrder)
{
    // The folder is not part of the name: "ground/jungle.tpl" is known as "jungle", both as a
    // parent and in the factory.
    Write("ground/jungle.tpl",
          Name("jungle") + "<Thickness>3</Thickness><ModelNameTemplate>j_%d</ModelNameTemplate>");
    // A template of a spline template is one too.
    Write("ground/ice.tpl", Name("ice") + "<Kills>1</Kills>", "jungle");
    // A template of another class, which must take no value: candy, ice and jungle still count 0,
    // 1, 2.
    Write("settings.tpl", "<ScreenWidth>800</ScreenWidth>", "GlobalInfo");
    Write("candy.tpl", Name("candy"));
    LoadAll();

    // Factory order is the template names' order: candy, ice, jungle.
    const std::vector<std::pair<std::string, int>> expected = {{"candy", 0}, {"ice", 1}, {"jungle", 2}};
    EXPECT_EQ(Enumeration(), expected);

    const SplinePieceTemplate* ice = SplinePieceTemplate::FindByEnumName("ice");
    EXPECT_TRUE(ice->GetKills());
    EXPECT_FLOAT_EQ(ice->GetThickness(), 3.0f) << "inherited from its parent template";
    EXPECT_EQ(ice->GetModelNameTemplate(false), "j_%d");
    // The same pointer, so the catalogue refers to the factory's instance and not to a copy of it.
    EXPECT_EQ(SplinePieceTemplate::FindByEnumName("jungle"),
              CF::TemplateFactory::Inst().GetTemplateData("jungle")->GetInst());
}

TEST_F(SplinePieceTemplateTest, TemplatesSharingADisplayNameAreBothFiled)
{
    Write("rock_a.tpl", Name("rock") + "<Depth>5</Depth>");
    Write("rock_b.tpl", Name("rock") + "<Depth>6</Depth>");
    LoadAll();

    const std::vector<std::pair<std::string, int>> expected = {{"rock", 0}, {"rock", 1}};
    EXPECT_EQ(Enumeration(), expected);
    // The lookup stops at the lower value: rock_a with depth 5, not rock_b with depth 6.
    EXPECT_FLOAT_EQ(SplinePieceTemplate::FindByEnumName("rock")->GetDepth(), 5.0f);
}

TEST_F(SplinePieceTemplateTest, AMissingNameWarnsAndTakesTheTemplateOfValueZero)
{
    // The name "space" shows that the fallback goes by value and not by a special name; "a_first"
    // sorts first and so gets value 0.
    Write("a_first.tpl", Name("space") + "<Friction>7</Friction>");
    Write("b_second.tpl", Name("candy"));
    LoadAll();

    TestSupport::LogCapture log;
    const SplinePieceTemplate* found = SplinePieceTemplate::FindByEnumName("lava");
    EXPECT_EQ(log.Text(), "WARNING> Unable to find a spline template for enum name \"lava\"\n");
    EXPECT_FLOAT_EQ(found->GetFriction(), 7.0f);
}

TEST_F(SplinePieceTemplateTest, WithNoTemplateTheLookupGivesTheDefaultsAfterItsWarning)
{
    // The factory is not empty here, but it holds nothing of the spline template class.
    Write("settings.tpl", "<ScreenWidth>800</ScreenWidth>", "GlobalInfo");
    LoadAll();
    EXPECT_TRUE(Enumeration().empty());

    TestSupport::LogCapture log;
    const SplinePieceTemplate* found = SplinePieceTemplate::FindByEnumName("jungle");
    // Callers can use the result without a null check even when the catalogue is empty.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(log.Count("WARNING> Unable to find a spline template for enum name \"jungle\"\n"), 1);
    EXPECT_FLOAT_EQ(found->GetThickness(), 2.0f);
    EXPECT_FLOAT_EQ(found->GetDepth(), 14.0f);
    EXPECT_FLOAT_EQ(found->GetFriction(), 200.0f);
    EXPECT_FLOAT_EQ(found->GetSegmentLength(), 3.0f);
    EXPECT_EQ(found->GetNumModels(), 3);
    EXPECT_EQ(found->GetNumModelsFilled(), 3);
    EXPECT_TRUE(found->GetMirrorAllowed());
    EXPECT_FALSE(found->GetSymmetricalCollision());
    EXPECT_FALSE(found->GetKills());
}

TEST_F(SplinePieceTemplateTest, TheFilledPatternFallsBackOnThePlainOneAndCountsStopAtTen)
{
    SplinePieceTemplate plain;
    plain.SetModelNameTemplate("ground_%d");
    plain.SetNumModels(12);
    plain.SetNumModelsFilled(4);
    EXPECT_EQ(plain.GetModelNameTemplate(true), "ground_%d") << "an empty filled pattern";
    EXPECT_EQ(plain.GetModelNameTemplate(false), "ground_%d");
    // The stored count of 12 is cut to the limit when it is asked for, while the filled count of 4
    // is under it and comes back unchanged.
    EXPECT_EQ(plain.GetModelCount(false), SplinePieceTemplate::MaxModels);
    EXPECT_EQ(plain.GetModelCount(true), 4);

    plain.SetModelNameTemplateFilled("filled_%d");
    EXPECT_EQ(plain.GetModelNameTemplate(true), "filled_%d");
    EXPECT_EQ(plain.GetModelNameTemplate(false), "ground_%d");
}

} // namespace
} // namespace Vorn
