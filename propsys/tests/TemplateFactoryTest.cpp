/*
 * Exercises the template factory against real files: loading a folder, building instances through
 * chains of parents, lookup by name, notification and the text dump. The fixture mounts a scratch
 * folder as "tpl" and writes the same mix of good and bad templates before each test, which then
 * loads them and checks the factory's answers and the captured log. The factory is a singleton
 * shared by the tests, so TearDown has to empty it. The last test needs no files and checks only
 * how a path is split into category and name.
 */
#include "CF/TemplateFactory.h"
#include "System/FileAccessor.h"
#include "System/IDDispenser.h"
#include "TestSupport/ScratchFolder.h"
#include "support/FormatSupport.h"

#include <gtest/gtest.h>

using namespace PropTest;
using System::TString;

namespace
{

// Counts into an int owned by the test, so the total can still be read after the callback has been
// removed. That int must outlive the registration.
class CountingTemplateCallback : public CF::TemplateFactory::ICallback
{
public:
    explicit CountingTemplateCallback(int& calls) : m_Calls(calls) {}
    void OnTemplatesChanged(const CF::TemplateFactory::Templates&) override { ++m_Calls; }

private:
    int& m_Calls;
};

class TemplateFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Classes come first: the templates below name Gadget as their parent, and the load
        // resolves it to a class descriptor.
        RegisterFormatClasses();
        System::FileAccessor::CreateInst().Mount("tpl", m_Folder.Path(), System::FileAccessor::Read);
        // The root of the chain box, chest, big. It names a class as parent and gives a min but no
        // max, so the load test reads the default for the latter.
        Write("templates/box.tpl", "<Template parent=\"Gadget\" image=\"box.png\" model=\"box.mesh\" "
                                   "instoffset=\"(0,0.5,0)\" min=\"(-1,-1,-1)\" unlinkable=\"1\">"
                                   "<Count> 5 </Count><Name> box </Name></Template>");
        // The parent is spelled "Box" though the file is box.tpl: parent names are matched without
        // regard to case.
        Write("templates/pieces/chest.tpl", "<Template parent=\"Box\"><Name> chest </Name></Template>");
        Write("templates/pieces/big.tpl", "<Template parent=\"chest\"><Count> 9 </Count></Template>");
        // a and b name each other and self names itself. All three load, as the loop only matters
        // once an instance is built.
        Write("templates/loops/a.tpl", "<Template parent=\"b\"/>");
        Write("templates/loops/b.tpl", "<Template parent=\"a\"/>");
        Write("templates/loops/self.tpl", "<Template parent=\"self\"/>");
        Write("templates/orphan.tpl", "<Template parent=\"Nothing\"/>");
        // The upper case extension keeps this file out of the load altogether, without a message.
        Write("templates/Shouting.TPL", "<Template parent=\"Gadget\"/>");
        // No other template has this name: it is refused because it clashes with the class Widget,
        // again whatever the case.
        Write("templates/widget.tpl", "<Template parent=\"Gadget\"/>");
        Write("templates/noparent.tpl", "<Template/>");
        // The root element is left open, so the XML parser rejects the file.
        Write("templates/broken.tpl", "<Template parent=\"Gadget\">");
    }

    void TearDown() override
    {
        // The factory outlives the test. Templates left in it would make the next load report each
        // name as already existing.
        factory.Clear();
        System::FileAccessor::DestroyInst();
    }

    void Write(const std::string& path, const std::string& contents) { m_Folder.WriteFile(path, contents); }

    // Editor data is what GetInfo() returns. Only the first test reads it, so the other callers
    // pass false.
    void LoadAll(bool keepEditorData = true)
    {
        factory.LoadTemplates("tpl/templates/", keepEditorData, true);
    }

    CF::TemplateFactory& factory = CF::TemplateFactory::Inst();

private:
    // Kept for the whole test because an instance may be built from its file long after the load.
    TestSupport::ScratchFolder m_Folder;
};

TEST_F(TemplateFactoryTest, LoadsEveryTemplateOfTheFolder)
{
    TestSupport::LogCapture log;
    LoadAll();
    System::TVector<TString> names;
    // Seven of the eleven files are expected, in the sorted order of the container: widget,
    // noparent, broken and Shouting are left out. Templates whose parent loops or is missing still
    // count as loaded.
    for (const auto& entry : factory.GetTemplates())
        names.push_back(entry.first);
    EXPECT_EQ(names, (System::TVector<TString>{"a", "b", "big", "box", "chest", "orphan", "self"}));
    EXPECT_NE(log.Text().find("LOADING> Template factory, loading templates from : tpl/templates/\n"),
              TString::npos);
    EXPECT_NE(log.Text().find("LOADING>  Loading template tpl/templates/box.tpl...\n"), TString::npos);
    EXPECT_NE(log.Text().find("ERROR> A template with name \"widget\" already exist\n"), TString::npos);
    EXPECT_NE(log.Text().find("ERROR> Failed loading template: tpl/templates/noparent.tpl\n"), TString::npos);
    EXPECT_NE(log.Text().find("ERROR> XML file 'tpl/templates/broken.tpl' does not parse"), TString::npos);
    // A missing parent is only a warning at load time; orphan stays in the list and fails later,
    // in Create.
    EXPECT_NE(
        log.Text().find("WARNING> Template cannot be instanced as parent cannot be found: 'Nothing'...\n"),
        TString::npos);
    EXPECT_EQ(log.Text().find("Shouting"), TString::npos);

    const CF::TemplateInfo* box = factory.GetTemplateData("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetParentName(), "Gadget");
    EXPECT_EQ(box->GetClassParent(), Gadget::GetClassDescriptorStatic());
    EXPECT_EQ(box->GetFilename(), "tpl/templates/box.tpl");
    // The id is derived from the whole file path, not from the template's name.
    EXPECT_EQ(box->GetId(), System::IDDispenser::FromString("tpl/templates/box.tpl"));
    const CF::TemplateInfo::MetaInfo* editor = box->GetInfo();
    ASSERT_NE(editor, nullptr);
    // The category is the path below the loaded folder: empty for box, which lies directly in it,
    // and "pieces" for chest.
    EXPECT_EQ(editor->GetCategory(), "");
    EXPECT_EQ(editor->GetName(), "box");
    EXPECT_EQ(editor->GetImage(), "box.png");
    EXPECT_EQ(editor->GetModel(), "box.mesh");
    EXPECT_EQ(editor->GetInstOffset().y, 0.5f);
    EXPECT_EQ(editor->GetMin().x, -1.0f);
    // The file gives no max, so this is the default value.
    EXPECT_EQ(editor->GetMax().x, 0.1f);
    EXPECT_EQ(editor->GetFlags(), CF::TemplateInfo::MetaInfo::Unlinkable);
    EXPECT_EQ(factory.GetTemplateData("chest")->GetInfo()->GetCategory(), "pieces");
    EXPECT_EQ(factory.GetTemplateData("chest")->GetTemplateParent(), box);

    // Loading again adds nothing.
    TestSupport::LogCapture again;
    LoadAll();
    // The second load refuses the names it already knows and keeps the existing entries.
    EXPECT_EQ(factory.GetTemplates().size(), 7u);
    EXPECT_NE(again.Text().find("ERROR> A template with name \"box\" already exist\n"), TString::npos);
}

// Values are layered from the root down. box sets Count 5 and Name box, chest replaces the name,
// and big replaces the count, so big ends with Count 9 and Name chest.
TEST_F(TemplateFactoryTest, ATemplateStartsFromItsParentsInstance)
{
    LoadAll(false);
    // Loading only records the template; its instance is built by the first Create.
    EXPECT_FALSE(factory.GetTemplates().at("big")->CanBeInstanciated());
    CF::IPropContainer* big = factory.Create("big");
    ASSERT_NE(big, nullptr);
    // The class of the result is the one at the end of the parent chain, here three templates up.
    EXPECT_EQ(big->GetClassId(), Gadget::StaticClassId);
    EXPECT_EQ(big->GetProp_Int("Count"), 9);
    EXPECT_EQ(big->GetProp_String("Name"), TString("chest"));
    // Building it built its parents on the way.
    EXPECT_TRUE(factory.GetTemplates().at("chest")->CanBeInstanciated());
    EXPECT_TRUE(factory.GetTemplates().at("box")->CanBeInstanciated());
    big->Destruct(true);

    // Objects are clones, and the instance is built again from the file once cleared.
    Write("templates/pieces/big.tpl", "<Template parent=\"chest\"><Count> 10 </Count></Template>");
    // The file already says 10, but the instance built earlier is cloned, so the count is still 9.
    // The name is found in upper case too.
    CF::IPropContainer* same = factory.Create("BIG");
    EXPECT_EQ(same->GetProp_Int("Count"), 9);
    same->Destruct(true);
    // Drops the built instances but keeps the templates, so the next Create works without another
    // load and reads the changed file.
    factory.ClearTemplatesInstances();
    CF::IPropContainer* rebuilt = factory.Create("big");
    EXPECT_EQ(rebuilt->GetProp_Int("Count"), 10);
    rebuilt->Destruct(true);
}

// Each row gives null. A loop or a missing parent logs one error, while an unknown name logs
// nothing. The whole log is compared, so an extra message fails the row as well.
TEST_F(TemplateFactoryTest, TemplatesThatCannotBeBuiltGiveNothing)
{
    LoadAll(false);
    const struct
    {
        const char* name;
        const char* logged;
    } rows[] = {
        {"a", "ERROR> The parents of template \"tpl/templates/loops/a.tpl\" loop: it cannot be built\n"},
        {"self",
         "ERROR> The parents of template \"tpl/templates/loops/self.tpl\" loop: it cannot be built\n"},
        {"orphan", "ERROR> Can't find template or class \"Nothing\" as parent of template "
                   "\"tpl/templates/orphan.tpl\"\n"},
        {"unknown", ""},
    };
    for (const auto& row : rows)
    {
        TestSupport::LogCapture log;
        EXPECT_EQ(factory.Create(row.name), nullptr) << row.name;
        EXPECT_EQ(log.Text(), row.logged) << row.name;
    }
    // A failed build does not remove the template, so existing does not mean that Create will
    // succeed.
    EXPECT_TRUE(factory.TemplateExists("a"));
    EXPECT_FALSE(factory.TemplateExists("unknown"));
}

TEST_F(TemplateFactoryTest, CaseSensitiveFileNamesFindOnlyLowerCaseNames)
{
    LoadAll(false);
    // The switch belongs to the file accessor but also governs template names: "Box" no longer
    // finds box, as "BIG" finds big in the test above. TearDown destroys the accessor, so the
    // setting does not reach other tests.
    System::FileAccessor::Inst()->SetCaseSensitive(true);
    EXPECT_FALSE(factory.TemplateExists("Box"));
    EXPECT_TRUE(factory.TemplateExists("box"));
}

TEST_F(TemplateFactoryTest, LoadersCreateTemplateInstancesByName)
{
    LoadAll(false);
    // The class id is 0, so the name "big" has to lead to the template. The data holds no Count;
    // the 9 comes from the template instance.
    CF::IPropContainer* fromBinary =
        ReadBinary(Bytes().Header("big", 0).Record(1, "Speed", WordBytes(0), "CCLA").Data());
    ASSERT_NE(fromBinary, nullptr);
    EXPECT_EQ(fromBinary->GetProp_Int("Count"), 9);
    fromBinary->Destruct(true);
    // The values of the file go over those of the template: Count 2 replaces the inherited 5, and
    // Name stays chest.
    CF::IPropContainer* fromXML =
        ReadXML("<Scene><Class classname=\"chest\"><Count> 2 </Count></Class></Scene>");
    ASSERT_NE(fromXML, nullptr);
    EXPECT_EQ(fromXML->GetProp_String("Name"), TString("chest"));
    EXPECT_EQ(fromXML->GetProp_Int("Count"), 2);
    fromXML->Destruct(true);
}

TEST_F(TemplateFactoryTest, CallbacksAreToldOfEachLoad)
{
    int calls = 0;
    auto* callback = new CountingTemplateCallback(calls);
    factory.AddCallback(callback);
    // Adding the same callback twice registers it once: one load gives one call, however many
    // templates it brings, and a single removal is enough.
    factory.AddCallback(callback);
    LoadAll(false);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(factory.RemoveCallback(callback));
    EXPECT_FALSE(factory.RemoveCallback(callback));
    LoadAll(false);
    EXPECT_EQ(calls, 1);
}

TEST_F(TemplateFactoryTest, DumpListsEveryTemplate)
{
    // Only the pieces folder is loaded, so box is absent. The dump still prints the parent as the
    // file spells it, "Box", and the category is empty because chest lies directly in the folder
    // given.
    factory.LoadTemplates("tpl/templates/pieces", true, false);
    TestSupport::LogCapture log;
    factory.DumpTemplates();
    // The dump prints the id as a signed number, so the expected text goes through the same cast.
    const TString chestId = TString::FromInt(static_cast<int>(factory.GetTemplates().at("chest")->GetId()));
    EXPECT_NE(log.Text().find("TEMPLATES> Template: 'chest', parent 'Box', category: '', id: '" + chestId +
                              "', filename: 'tpl/templates/pieces/chest.tpl'\n"),
              TString::npos)
        << log.Text();
    // Searching backwards from position 0 can only match at the very start, so the header must be
    // the first thing logged.
    EXPECT_EQ(log.Text().rfind("TEMPLATES> ---- DUMPING TEMPLATES ---- \n\n", 0), 0u);
    EXPECT_NE(log.Text().find("\nTEMPLATES> ---- END OF TEMPLATE DUMP ---- \n\n"), TString::npos);
}

// The folder is cut from the front of the path whatever its case, and the name loses its extension
// but keeps its capitals. If the path does not start with the folder, as for "other/Box.tpl", its
// whole directory becomes the category.
TEST(TemplateNamesTest, NameAndCategoryComeFromThePath)
{
    const struct
    {
        const char* path;
        const char* folder;
        const char* category;
        const char* name;
    } rows[] = {
        {"templates/pieces/Box.tpl", "templates/", "pieces", "Box"},
        // Without its "/", the folder leaves the separator in front of the category.
        {"templates/pieces/Box.tpl", "templates", "/pieces", "Box"},
        {"templates/Box.tpl", "templates", "", "Box"},
        {"TEMPLATES/Box.tpl", "templates/", "", "Box"},
        {"templates/a/b/Box.tpl", "templates/", "a/b", "Box"},
        {"other/Box.tpl", "templates/", "other", "Box"},
    };
    for (const auto& row : rows)
    {
        TString category;
        TString name;
        CF::TemplateFactory::ExtractInfos(row.path, row.folder, &category, &name);
        EXPECT_EQ(category, row.category) << row.path << " " << row.folder;
        EXPECT_EQ(name, row.name) << row.path << " " << row.folder;
    }
}

} // namespace
