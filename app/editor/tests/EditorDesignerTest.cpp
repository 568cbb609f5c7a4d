// The level editor as a designer meets it: the program on the demo data in a real window on a private X
// screen, driven by real X input at human timings, every widget found where the shipped layouts put it.
// From the players' screen the designer opens the editor, opens a demo level through the dialog, takes a
// piece from the inventory and drops it, drags it, changes a property in the property window, saves the
// level in both forms in "My levels", plays it (Go lets the creatures out) and stops it, and opens both
// files again. Every step's picture is kept (VORN_SCREENSHOT_DIR); the saved files are read back here.
// Without a screen it is skipped, unless the test command promised one (VORN_REQUIRE_SCREEN=1).
#include "TestSupport/LiveWindow.h"
#include "TestSupport/ScratchFolder.h"
#include "TestSupport/Screen.h"
#include "TestSupport/VirtualScreen.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

constexpr unsigned ScreenWidth = 1024;
constexpr unsigned ScreenHeight = 768;

struct Box
{
    float X = 0.0f, Y = 0.0f, Width = 0.0f, Height = 0.0f; // fractions of the screen

    Box Inside(float x, float y, float width, float height) const
    {
        return {X + x * Width, Y + y * Height, width * Width, height * Height};
    }
    int CentreX() const { return static_cast<int>((X + Width / 2) * ScreenWidth); }
    int CentreY() const { return static_cast<int>((Y + Height / 2) * ScreenHeight); }
    int PixelX(float fraction) const { return static_cast<int>((X + fraction * Width) * ScreenWidth); }
    int PixelY(float fraction) const { return static_cast<int>((Y + fraction * Height) * ScreenHeight); }
};

bool ReadPair(const TiXmlElement& widget, const char* name, float& a, float& b)
{
    const TiXmlElement* element = widget.FirstChildElement(name);
    const char* text = element ? element->GetText() : nullptr;
    return text && std::sscanf(text, " (%f,%f)", &a, &b) == 2;
}

// The place on the screen of the widget at `path` ("/LevelEditor/Inventory/InventoryWindowOpen") of a
// shipped layout, from the positions and sizes of it and its parents.
bool FindInLayout(const TiXmlElement& parent, const Box& parentBox, std::vector<std::string> path, Box& found)
{
    for (const TiXmlElement* child = parent.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const TiXmlElement* nameElement = child->FirstChildElement("Name");
        std::string name = nameElement && nameElement->GetText() ? nameElement->GetText() : "";
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        if (name != path.front())
            continue;
        float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
        ReadPair(*child, "Position", x, y);
        ReadPair(*child, "Size", width, height);
        const Box box = parentBox.Inside(x, y, width, height);
        if (path.size() == 1)
        {
            found = box;
            return true;
        }
        path.erase(path.begin());
        const TiXmlElement* children = child->FirstChildElement("Children");
        return children && FindInLayout(*children, box, path, found);
    }
    return false;
}

class EditorDesigner : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
        {
            if (TestSupport::IsScreenPromised())
                FAIL() << "no X server, but VORN_REQUIRE_SCREEN=1 promised a screen";
            GTEST_SKIP() << "the live window needs an X server (Xvfb)";
        }
        const char* program = std::getenv("VORN_GAME_PROGRAM");
        const char* demo = std::getenv("VORN_DEMO_DATA");
        const char* kept = std::getenv("VORN_SCREENSHOT_DIR");
        ASSERT_NE(program, nullptr) << "the test command names the game program";
        ASSERT_NE(demo, nullptr) << "the test command names the demo data's folder";
        ASSERT_NE(kept, nullptr) << "the test command names the folder that keeps the pictures";
        std::filesystem::create_directories(kept);
        m_Demo = demo;
        m_Kept = kept;
        m_Screen = std::make_unique<TestSupport::VirtualScreen>(ScreenWidth, ScreenHeight);
        ASSERT_FALSE(m_Screen->Display().empty()) << "Xvfb did not start";
        const char* sanitizer = std::getenv("LSAN_OPTIONS");
        const std::string leakOptions = std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
        m_Window =
            std::make_unique<TestSupport::LiveWindow>(TestSupport::LiveRun{program,
                                                                           demo,
                                                                           m_User.Path(),
                                                                           m_Screen->Display(),
                                                                           "Glimmerdale",
                                                                           {},
                                                                           {{"LSAN_OPTIONS", leakOptions}}});
        ASSERT_TRUE(m_Window->Start()) << m_Window->Failure() << "\n" << Log();
    }

    std::string Log() const
    {
        return m_User.ReadFile("Glimmerdale/LOG/Log.txt") + m_User.ReadFile("output.txt");
    }
    std::string Shot(const std::string& step) const { return m_Kept + "/designer-" + step + ".png"; }

    // The widget's place from the shipped layout `layout` (below "data/uimenu/").
    Box Place(const std::string& layout, const std::string& path)
    {
        TiXmlDocument document;
        const std::string file = m_Demo + "/data/uimenu/" + layout;
        std::ifstream stream(file);
        std::stringstream text;
        text << stream.rdbuf();
        document.Parse(text.str().c_str());
        std::vector<std::string> parts;
        std::stringstream names(path);
        for (std::string part; std::getline(names, part, '/');)
            if (!part.empty())
                parts.push_back(part);
        Box found;
        const TiXmlElement* root = document.RootElement();
        EXPECT_TRUE(root && FindInLayout(*root, Box{0.0f, 0.0f, 1.0f, 1.0f}, parts, found)) << layout << path;
        return found;
    }
    Box Editor(const std::string& path) { return Place("LevelEditor.layout", "/LevelEditor" + path); }

    void Click(const Box& box) { ASSERT_TRUE(m_Window->Click(box.CentreX(), box.CentreY(), 110)); }
    // Taps each character of the text as its key.
    void Type(const std::string& text)
    {
        static const std::map<char, std::string> named = {
            {'.', "period"}, {'/', "slash"}, {'_', "underscore"}};
        for (char c : text)
        {
            const auto found = named.find(c);
            ASSERT_TRUE(m_Window->Tap(found != named.end() ? found->second : std::string(1, c), 60));
            TestSupport::LiveWindow::Pause(60);
        }
    }
    TestSupport::Picture Settle(const std::string& step, int milliseconds = 700)
    {
        TestSupport::LiveWindow::Pause(milliseconds);
        return m_Window->Screenshot(Shot(step));
    }

    // The in-game file dialog: the window the dialog opens (fractions of the screen), its places down the
    // left, the list of entries, and OK.
    static Box Dialog() { return {0.2f, 0.15f, 0.6f, 0.7f}; }
    static Box DialogPlace(int index)
    {
        return Dialog().Inside(0.02f, 0.1f + 0.09f * float(index), 0.22f, 0.08f);
    }
    static Box DialogEntry(int index)
    {
        return Dialog().Inside(0.26f, 0.1f, 0.72f, 0.5f).Inside(0.01f, 0.1f * float(index), 0.9f, 0.1f);
    }
    static Box DialogOk() { return Dialog().Inside(0.52f, 0.9f, 0.2f, 0.07f); }

    // Saves through "Save as": the dialog starts in "My levels"; the name typed, Return.
    void SaveAs(const std::string& name)
    {
        Click(Editor("/Inventory/InventoryWindowSaveas"));
        Settle("save-" + name + "-dialog");
        Type(name);
        ASSERT_TRUE(m_Window->Tap("Return", 100));
        Settle("saved-" + name, 500);
    }
    void OpenMine(const std::string& name)
    {
        Click(Editor("/Inventory/InventoryWindowOpen"));
        Settle("open-" + name + "-dialog");
        Type(name);
        ASSERT_TRUE(m_Window->Tap("Return", 100));
        Settle("opened-" + name, 1200);
    }

    std::string m_Demo;
    std::string m_Kept;
    TestSupport::ScratchFolder m_User;
    std::unique_ptr<TestSupport::VirtualScreen> m_Screen;
    std::unique_ptr<TestSupport::LiveWindow> m_Window;
};

// The pieces of an XML level: each record's template (or class) name, its id and its other properties.
struct SavedPiece
{
    std::string Name;
    std::map<std::string, std::string> Properties;
};
std::vector<SavedPiece> ReadXmlLevel(const std::string& path)
{
    std::ifstream stream(path);
    std::stringstream text;
    text << stream.rdbuf();
    TiXmlDocument document;
    document.Parse(text.str().c_str());
    std::vector<SavedPiece> pieces;
    const TiXmlElement* scene = document.RootElement();
    // Each piece is an "Entity" holding its object record.
    for (const TiXmlElement* entity = scene ? scene->FirstChildElement("Entity") : nullptr; entity;
         entity = entity->NextSiblingElement("Entity"))
    {
        const TiXmlElement* record = entity->FirstChildElement("Class");
        if (!record)
            continue;
        SavedPiece piece;
        piece.Name = record->Attribute("classname") ? record->Attribute("classname") : "";
        for (const TiXmlElement* property = record->FirstChildElement(); property;
             property = property->NextSiblingElement())
        {
            std::ostringstream value;
            value << *property;
            piece.Properties[property->Value()] = value.str();
        }
        pieces.push_back(piece);
    }
    return pieces;
}

std::string IdOf(const SavedPiece& piece)
{
    const auto found = piece.Properties.find("Id");
    return found == piece.Properties.end() ? std::string() : found->second;
}

// The pieces of `level` whose ids `original` does not hold.
std::vector<SavedPiece> NewPieces(const std::vector<SavedPiece>& level,
                                  const std::vector<SavedPiece>& original)
{
    std::set<std::string> ids;
    for (const SavedPiece& piece : original)
        ids.insert(IdOf(piece));
    std::vector<SavedPiece> added;
    for (const SavedPiece& piece : level)
        if (!ids.count(IdOf(piece)))
            added.push_back(piece);
    return added;
}

// The mean difference of the channels of two pictures over the area, 0 to 255.
double MeanDifference(const TestSupport::Picture& a, const TestSupport::Picture& b,
                      const TestSupport::PictureArea& area)
{
    if (a.Empty() || b.Empty() || a.Width() != b.Width() || a.Height() != b.Height())
        return 255.0;
    const unsigned right = area.Width ? area.Left + area.Width : a.Width();
    const unsigned bottom = area.Height ? area.Top + area.Height : a.Height();
    double sum = 0.0;
    unsigned count = 0;
    for (unsigned y = area.Top; y < bottom; ++y)
        for (unsigned x = area.Left; x < right; ++x)
        {
            const std::uint32_t p = a.At(x, y), q = b.At(x, y);
            for (int shift : {0, 8, 16})
                sum += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
            count += 3;
        }
    return count ? sum / count : 255.0;
}

bool Drawn(const TestSupport::Picture& picture)
{
    return picture.NearBlackShare() < 0.5 && picture.DistinctColours() > 100;
}

TEST_F(EditorDesigner, OpensADemoLevelAddsAndEditsAPieceSavesBothFormsPlaysStopsAndReopensThem)
{
    bool drawn = false;
    m_Window->WaitForPicture(Drawn, 30000, Shot("players"), drawn);
    ASSERT_TRUE(drawn) << Log();

    // The players' screen's editor button.
    Click(Place("Profiles.layout", "/ProfilesUI/Editor"));
    const TestSupport::Picture editor = Settle("editor", 2500);
    // The editing area: below the toolbar and inventory, left of the property window.
    const TestSupport::PictureArea level{0, unsigned(0.25f * ScreenHeight), unsigned(0.7f * ScreenWidth),
                                         unsigned(0.75f * ScreenHeight)};
    const TestSupport::PictureArea toolbar{0, 0, ScreenWidth, unsigned(0.18f * ScreenHeight)};
    EXPECT_GT(editor.DistinctColours(toolbar), 50u) << "the toolbar and inventory are drawn";

    // Open demo level 1 through the dialog: "Game levels", its planet's folder, the level, OK.
    Click(Editor("/Inventory/InventoryWindowOpen"));
    Settle("open-dialog");
    Click(DialogPlace(1));
    Settle("open-game-levels", 400);
    Click(DialogEntry(1));
    Settle("open-planet", 400);
    Click(DialogEntry(1));
    Settle("open-level1-chosen", 300);
    Click(DialogOk());
    const TestSupport::Picture opened = Settle("level1", 2000);
    EXPECT_LT(opened.NearBlackShare(level), 0.05) << "no near-black pieces";

    // The crate (the fourth button of the shown window: the buttons follow the templates' names), dropped
    // on the level, then dragged to the right.
    const Box window = Editor("/Inventory/InventoryWindowCenterPiece");
    Click(window.Inside(0.004f + 3 * 0.12f, 0.04f, 0.115f, 0.85f));
    const int dropX = int(0.3f * ScreenWidth), dropY = int(0.45f * ScreenHeight);
    ASSERT_TRUE(m_Window->MoveTo(dropX, dropY, 400));
    const TestSupport::Picture carried = Settle("piece-carried", 300);
    ASSERT_TRUE(m_Window->Click(dropX, dropY, 110));
    const TestSupport::Picture dropped = Settle("piece-dropped", 500);
    EXPECT_GT(MeanDifference(opened, dropped, level), 0.05) << "the piece shows on the level";
    ASSERT_TRUE(m_Window->Drag(dropX, dropY, dropX + 90, dropY, 700));
    Settle("piece-dragged", 500);

    // Its first property in the property window, a check box at the start of the first row.
    const Box properties = Editor("/Prop/PropWindow");
    ASSERT_TRUE(m_Window->Click(properties.PixelX(0.05f + 0.017f), properties.PixelY(0.1f + 0.008f), 110));
    Settle("property-changed", 500);

    SaveAs("designed.xlv");
    SaveAs("designed.blv");
    const std::string userLevels = m_User.Path() + "/Glimmerdale/Levels/";
    ASSERT_TRUE(std::filesystem::exists(userLevels + "designed.xlv")) << Log();
    ASSERT_TRUE(std::filesystem::exists(userLevels + "designed.blv")) << Log();

    // Play: Go lets the creatures out; Stop puts the level back as it was before Play.
    const TestSupport::Picture beforePlay = Settle("before-play", 300);
    Click(Editor("/Inventory/InventoryWindowPlay"));
    Settle("playing", 1500);
    ASSERT_TRUE(m_Window->Tap("space", 120));
    const TestSupport::Picture running = Settle("creatures-out", 3000);
    EXPECT_GT(MeanDifference(beforePlay, running, level), 0.05) << "the level moves in play";
    Click(Editor("/Inventory/InventoryWindowStop"));
    const TestSupport::Picture stopped = Settle("stopped", 1000);
    EXPECT_LT(MeanDifference(beforePlay, stopped, level), MeanDifference(beforePlay, running, level))
        << "back as before Play";

    // Both files open again and keep the new piece where it was put, with its property: each is saved
    // again as XML to be read here.
    OpenMine("designed.xlv");
    SaveAs("reopened_xlv.xlv");
    OpenMine("designed.blv");
    const TestSupport::Picture reopened = Settle("reopened-blv", 500);
    EXPECT_LT(reopened.NearBlackShare(level), 0.05);
    SaveAs("reopened_blv.xlv");

    const std::vector<SavedPiece> original = ReadXmlLevel(m_Demo + "/DATA/levels/mountains/level1.xlv");
    const std::vector<SavedPiece> designed = ReadXmlLevel(userLevels + "designed.xlv");
    const std::vector<SavedPiece> added = NewPieces(designed, original);
    ASSERT_EQ(added.size(), 1u) << "one piece was added";
    // Its record holds more than its template and where it lies: the property changed in the window.
    std::size_t changed = 0;
    for (const auto& property : added.front().Properties)
        changed += std::set<std::string>{"Id", "Transform", "Flags", "Parent_", "Template"}.count(property.first) ? 0 : 1;
    EXPECT_GE(changed, 1u) << "the property changed in the window is saved";
    for (const char* again : {"reopened_xlv.xlv", "reopened_blv.xlv"})
    {
        SCOPED_TRACE(again);
        const std::vector<SavedPiece> reread = NewPieces(ReadXmlLevel(userLevels + again), original);
        ASSERT_EQ(reread.size(), 1u);
        EXPECT_EQ(reread.front().Name, added.front().Name);
        EXPECT_EQ(reread.front().Properties, added.front().Properties);
    }

    ASSERT_TRUE(m_Window->Click(Editor("/Inventory/InventoryWindowMain").CentreX(),
                                Editor("/Inventory/InventoryWindowMain").CentreY(), 110));
    Settle("back-to-players", 1500);
    ASSERT_TRUE(m_Window->Tap("Escape", 120));
    EXPECT_EQ(m_Window->WaitForExit(15000), 0) << Log();
    EXPECT_EQ(Log().find("ERROR>"), std::string::npos) << Log();
}

} // namespace
