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

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <strings.h>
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

// The mean colours of a four-by-four grid over a part of a picture (pixels, right and bottom excluded).
std::vector<double> GridMeans(const TestSupport::Picture& picture, unsigned left, unsigned top,
                              unsigned width, unsigned height)
{
    std::vector<double> means;
    for (unsigned row = 0; row < 4; ++row)
        for (unsigned column = 0; column < 4; ++column)
        {
            double sum[3] = {};
            unsigned count = 0;
            for (unsigned y = top + row * height / 4; y < top + (row + 1) * height / 4; ++y)
                for (unsigned x = left + column * width / 4; x < left + (column + 1) * width / 4; ++x)
                {
                    if (x >= picture.Width() || y >= picture.Height())
                        continue;
                    const std::uint32_t pixel = picture.At(x, y);
                    for (int channel = 0; channel < 3; ++channel)
                        sum[channel] += (pixel >> (16 - 8 * channel)) & 0xFF;
                    ++count;
                }
            for (double channel : sum)
                means.push_back(count ? channel / count : 0.0);
        }
    return means;
}

// How far the look of a part of the screen is from an icon drawn over it: the grid means compared.
double LookDifference(const TestSupport::Picture& screen, const Box& part, const TestSupport::Picture& icon)
{
    const unsigned left = unsigned(part.X * ScreenWidth), top = unsigned(part.Y * ScreenHeight);
    const std::vector<double> shown = GridMeans(screen, left, top, unsigned(part.Width * ScreenWidth),
                                                unsigned(part.Height * ScreenHeight));
    const std::vector<double> wanted = GridMeans(icon, 0, 0, icon.Width(), icon.Height());
    double difference = 0.0;
    for (std::size_t i = 0; i < shown.size(); ++i)
        difference += std::abs(shown[i] - wanted[i]);
    return difference;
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
        const TestSupport::LiveGameCommand command = TestSupport::LiveGameCommand::Read();
        ASSERT_TRUE(command.Missing.empty()) << command.Missing;
        m_Demo = command.GameData;
        m_Kept = command.PicturesFolder;
        m_Screen = std::make_unique<TestSupport::VirtualScreen>(ScreenWidth, ScreenHeight);
        ASSERT_FALSE(m_Screen->Display().empty()) << "Xvfb did not start";
        m_Window = std::make_unique<TestSupport::LiveWindow>(command.Run(m_User.Path(), m_Screen->Display()));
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
    // left, the entries of its list, and OK.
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

    // The native folder of a game-data folder: the data mixes "DATA/" and "data/", which the game's file
    // reading takes in any case.
    std::filesystem::path DataFolder(const std::string& folder) const
    {
        std::filesystem::path path = m_Demo;
        std::stringstream parts(folder);
        for (std::string part; std::getline(parts, part, '/');)
        {
            std::filesystem::path next = path / part;
            if (!std::filesystem::exists(next) && std::filesystem::is_directory(path))
                for (const auto& entry : std::filesystem::directory_iterator(path))
                    if (strcasecmp(entry.path().filename().c_str(), part.c_str()) == 0)
                        next = entry.path();
            path = next;
        }
        return path;
    }

    // Where the dialog lists `name` in the game data's folder `folder` ("DATA/levels"): ".." first, then
    // the sub-folders, then the files that end as `ending`, each group by name.
    int GameEntry(const std::string& folder, const std::string& name, const std::string& ending) const
    {
        std::set<std::string> folders, files;
        for (const auto& entry : std::filesystem::directory_iterator(DataFolder(folder)))
        {
            const std::string found = entry.path().filename().string();
            if (entry.is_directory())
                folders.insert(found);
            else if (found.size() >= ending.size() &&
                     found.compare(found.size() - ending.size(), ending.size(), ending) == 0)
                files.insert(found);
        }
        int index = 1;
        for (const std::string& shown : folders)
        {
            if (shown == name)
                return index;
            ++index;
        }
        for (const std::string& shown : files)
        {
            if (shown == name)
                return index;
            ++index;
        }
        ADD_FAILURE() << name << " is not in " << folder;
        return 0;
    }

    // The inventory button of the shown world window whose picture is most like the piece's icon (the
    // data builder's "data/textures/icons/<piece>.png", or the texture the template names), wherever the
    // window's scrolling has put it: the designer finds the piece by its look.
    Box InventoryButton(const TestSupport::Picture& screen, const std::string& picture,
                        double* difference = nullptr)
    {
        const TestSupport::Picture icon = TestSupport::ReadPngPicture(m_Demo + "/" + picture);
        EXPECT_FALSE(icon.Empty()) << picture;
        const Box window = Editor("/Inventory/InventoryWindowCenterPiece");
        const Box first = window.Inside(0.004f, 0.04f, 0.115f, 0.85f);
        Box best = first;
        double bestDifference = 1e18;
        const float step = 2.0f / ScreenWidth;
        for (Box button = first; button.X + button.Width <= window.X + window.Width; button.X += step)
        {
            const double difference = LookDifference(screen, button, icon);
            if (difference < bestDifference)
            {
                bestDifference = difference;
                best = button;
            }
        }
        if (difference)
            *difference = bestDifference;
        return best;
    }

    // The button showing the picture, wherever the scroll bar must be for it to show: the bar is taken to
    // the end and then back step by step, the step whose view shows the picture best is taken again.
    Box ScrollToInventoryButton(const std::string& picture, const std::string& step)
    {
        constexpr int Steps = 10;
        int bestStep = 0;
        double bestDifference = 1e18;
        for (int back = 0; back <= Steps; ++back)
        {
            ScrollInventoryBack(back);
            double difference = 0.0;
            InventoryButton(Settle(step + "-" + std::to_string(back), 300), picture, &difference);
            if (difference < bestDifference)
            {
                bestDifference = difference;
                bestStep = back;
            }
        }
        ScrollInventoryBack(bestStep);
        return InventoryButton(Settle(step, 400), picture);
    }

    // The scroll bar at its end, then its thumb dragged back `back` tenths of the bar.
    void ScrollInventoryBack(int back)
    {
        ScrollInventoryToTheEnd();
        if (back == 0)
            return;
        const Box window = Editor("/Inventory/InventoryWindowCenterPiece");
        const int y = window.PixelY(0.975f);
        ASSERT_TRUE(m_Window->Drag(window.PixelX(0.99f), y,
                                   window.PixelX(std::max(0.0f, 0.99f - 0.1f * float(back))), y, 400));
    }

    // Drags the shown world window's scroll bar from its start to its end.
    void ScrollInventoryToTheEnd()
    {
        const Box window = Editor("/Inventory/InventoryWindowCenterPiece");
        const int y = window.PixelY(0.975f);
        ASSERT_TRUE(m_Window->Drag(window.PixelX(0.02f), y, window.PixelX(0.999f), y, 600));
    }

    // Waits, as a designer does, until the dialog's window shows (its frame colour along its top).
    void WaitForDialog(const std::string& step)
    {
        const Box frame = Dialog();
        const TestSupport::PictureArea top{unsigned(frame.PixelX(0.0f)), unsigned(frame.PixelY(0.0f)),
                                           unsigned(frame.Width * ScreenWidth), 20};
        bool shown = false;
        m_Window->WaitForPicture([&](const TestSupport::Picture& picture)
                                 { return picture.ShareNear(0x40404D, 12, top) > 0.5; },
                                 20000, Shot(step), shown);
        ASSERT_TRUE(shown) << step;
        TestSupport::LiveWindow::Pause(300);
    }

    // Saves through "Save as": the dialog starts in "My levels"; the name typed, Return.
    void SaveAs(const std::string& name)
    {
        Click(Editor("/Inventory/InventoryWindowSaveas"));
        WaitForDialog("save-" + name + "-dialog");
        Type(name);
        ASSERT_TRUE(m_Window->Tap("Return", 100));
        Settle("saved-" + name, 500);
    }
    void OpenMine(const std::string& name)
    {
        Click(Editor("/Inventory/InventoryWindowOpen"));
        WaitForDialog("open-" + name + "-dialog");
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
        std::transform(piece.Name.begin(), piece.Name.end(), piece.Name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The piece's own data block (a script piece's links) follows its record.
        if (const TiXmlElement* custom = entity->FirstChildElement("CustomData"))
            piece.Properties["CustomData"] = custom->GetText() ? custom->GetText() : "";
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

std::uint32_t IdNumber(const SavedPiece& piece)
{
    std::smatch digits;
    const std::string id = IdOf(piece);
    return std::regex_search(id, digits, std::regex("[0-9]+")) ? std::uint32_t(std::stoul(digits[0])) : 0;
}

// A 32-bit word as a data block shows it: its four bytes in file order (least significant first), in hex.
std::string WordHex(std::uint32_t word)
{
    char text[9];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF,
                  word >> 24);
    return text;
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

// The first demo planet's world and its first level, from the list the data builder writes.
bool FirstDemoLevel(const std::string& demo, std::string& world, std::string& level)
{
    std::ifstream stream(demo + "/SCRIPTS/demolevels.lua");
    std::stringstream text;
    text << stream.rdbuf();
    const std::regex first("world = '([a-z_]+)', levels = \\{ '([a-z_0-9]+)'");
    std::smatch found;
    const std::string script = text.str();
    if (!std::regex_search(script, found, first))
        return false;
    world = found[1];
    level = found[2];
    return true;
}

TEST_F(EditorDesigner, OpensADemoLevelAddsEditsAndLinksPiecesSavesBothFormsPlaysStopsAndReopensThem)
{
    std::string world, level;
    ASSERT_TRUE(FirstDemoLevel(m_Demo, world, level));
    bool drawn = false;
    m_Window->WaitForPicture(Drawn, 30000, Shot("players"), drawn);
    ASSERT_TRUE(drawn) << Log();

    // The players' screen's editor button.
    Click(Place("Profiles.layout", "/ProfilesUI/Editor"));
    // The editor is up when its property window's panel shows on the right.
    bool up = false;
    const TestSupport::PictureArea panel{unsigned(0.75f * ScreenWidth), unsigned(0.5f * ScreenHeight), 50,
                                         50};
    m_Window->WaitForPicture([&](const TestSupport::Picture& picture)
                             { return picture.ShareNear(0x333352, 16, panel) > 0.8; },
                             30000, Shot("editor-up"), up);
    ASSERT_TRUE(up) << Log();
    const TestSupport::Picture editor = Settle("editor", 1500);
    // The editing area: below the toolbar and inventory, left of the property window.
    const TestSupport::PictureArea area{0, unsigned(0.25f * ScreenHeight), unsigned(0.7f * ScreenWidth),
                                        unsigned(0.75f * ScreenHeight)};
    const TestSupport::PictureArea toolbar{0, 0, ScreenWidth, unsigned(0.18f * ScreenHeight)};
    EXPECT_GT(editor.DistinctColours(toolbar), 50u) << "the toolbar and inventory are drawn";

    // The first demo level through the dialog: "Game levels", its world's folder, the level, OK.
    Click(Editor("/Inventory/InventoryWindowOpen"));
    WaitForDialog("open-dialog");
    Click(DialogPlace(1));
    Settle("open-game-levels", 400);
    Click(DialogEntry(GameEntry("DATA/levels", world, ".blv")));
    Settle("open-world", 400);
    Click(DialogEntry(GameEntry("DATA/levels/" + world, level + ".blv", ".blv")));
    Settle("open-level-chosen", 300);
    Click(DialogOk());
    const TestSupport::Picture opened = Settle("level", 2000);
    EXPECT_LT(opened.NearBlackShare(area), 0.05) << "no near-black pieces";
    // An untouched copy, to tell the new pieces from the level's own.
    SaveAs("untouched.xlv");

    // The crate, found by its picture in the inventory wherever it is scrolled to, dropped on the level,
    // then dragged aside.
    Click(ScrollToInventoryButton("data/textures/icons/crate.png", "inventory"));
    const int dropX = int(0.3f * ScreenWidth), dropY = int(0.45f * ScreenHeight);
    ASSERT_TRUE(m_Window->MoveTo(dropX, dropY, 400));
    Settle("crate-carried", 300);
    ASSERT_TRUE(m_Window->Click(dropX, dropY, 110));
    const TestSupport::Picture dropped = Settle("crate-dropped", 500);
    EXPECT_GT(MeanDifference(opened, dropped, area), 0.05) << "the crate shows on the level";
    const int crateX = dropX + 90, crateY = dropY;
    ASSERT_TRUE(m_Window->Drag(dropX, dropY, crateX, crateY, 700));
    Settle("crate-dragged", 500);

    // The first row of the property window is a check box, "Respawn after destruction": ticked, it shows
    // lighter.
    const Box properties = Editor("/Prop/PropWindow");
    const int boxX = properties.PixelX(0.067f), boxY = properties.PixelY(0.108f);
    const TestSupport::PictureArea box{unsigned(boxX - 2), unsigned(boxY - 2), 5, 5};
    const TestSupport::Picture unticked = m_Window->Grab();
    ASSERT_TRUE(m_Window->Click(boxX, boxY, 110));
    const TestSupport::Picture ticked = Settle("property-changed", 500);
    EXPECT_GT(MeanDifference(unticked, ticked, box), 40.0) << "the ticked box shows its state";

    // A relation group found in the inventory by its picture, put down above the crate and linked to it with
    // a right drag from the group to the crate.
    Click(ScrollToInventoryButton("data/textures/icons/script_group.png", "inventory-scrolled"));
    const int groupX = crateX, groupY = crateY - 110;
    ASSERT_TRUE(m_Window->MoveTo(groupX, groupY, 400));
    ASSERT_TRUE(m_Window->Click(groupX, groupY, 110));
    Settle("group-dropped", 500);
    ASSERT_TRUE(m_Window->Drag(groupX, groupY, crateX, crateY, 700, 120, 3));
    Settle("group-linked", 500);

    SaveAs("designed.xlv");
    SaveAs("designed.blv");
    const std::string userLevels = m_User.Path() + "/Glimmerdale/Levels/";
    ASSERT_TRUE(std::filesystem::exists(userLevels + "designed.xlv")) << Log();
    ASSERT_TRUE(std::filesystem::exists(userLevels + "designed.blv")) << Log();

    // Play: Go lets the creatures out; Stop puts the level back as it was before Play.
    const TestSupport::Picture beforePlay = Settle("before-play", 300);
    Click(Editor("/Inventory/InventoryWindowPlay"));
    Settle("playing", 1500);
    Click(Editor("/Menu/Go"));
    const TestSupport::Picture running = Settle("creatures-out", 3000);
    EXPECT_GT(MeanDifference(beforePlay, running, area), 0.05) << "the level moves in play";
    Click(Editor("/Inventory/InventoryWindowStop"));
    const TestSupport::Picture stopped = Settle("stopped", 1000);
    // The editing view shows the level again, not an empty sky, and every piece is as before Play.
    EXPECT_GT(stopped.DistinctColours(area), 300u) << "the level shows after Stop";
    SaveAs("stopped.xlv");

    // Both files open again and keep the new pieces where they were put, with the property and the link:
    // each is saved again as XML to be read here.
    OpenMine("designed.xlv");
    SaveAs("reopened_xlv.xlv");
    OpenMine("designed.blv");
    const TestSupport::Picture reopened = Settle("reopened-blv", 500);
    EXPECT_LT(reopened.NearBlackShare(area), 0.05);
    EXPECT_GT(reopened.DistinctColours(area), 300u) << "the reopened level shows";
    SaveAs("reopened_blv.xlv");

    const std::vector<SavedPiece> original = ReadXmlLevel(userLevels + "untouched.xlv");
    ASSERT_GT(original.size(), 1u) << "the demo level was opened";
    const std::vector<SavedPiece> designed = ReadXmlLevel(userLevels + "designed.xlv");
    const std::vector<SavedPiece> added = NewPieces(designed, original);
    ASSERT_EQ(added.size(), 2u) << "the crate and the group were added";
    const SavedPiece& crate = added[0].Name == "crate" ? added[0] : added[1];
    const SavedPiece& group = added[0].Name == "crate" ? added[1] : added[0];
    EXPECT_EQ(crate.Name, "crate");
    EXPECT_EQ(group.Name, "scriptgroup");
    EXPECT_EQ(crate.Properties.count("RespawnAfterDestruction"), 1u) << "the property ticked in the window";
    ASSERT_EQ(group.Properties.count("CustomData"), 1u);
    EXPECT_NE(group.Properties.at("CustomData").find(WordHex(IdNumber(crate))), std::string::npos)
        << "the group's data block keeps its link to the crate";
    const std::vector<SavedPiece> stoppedPieces = ReadXmlLevel(userLevels + "stopped.xlv");
    ASSERT_EQ(stoppedPieces.size(), designed.size()) << "Stop gives back the level as it was before Play";
    for (std::size_t i = 0; i < designed.size(); ++i)
    {
        EXPECT_EQ(stoppedPieces[i].Name, designed[i].Name);
        EXPECT_EQ(stoppedPieces[i].Properties, designed[i].Properties) << designed[i].Name;
    }
    for (const char* again : {"reopened_xlv.xlv", "reopened_blv.xlv"})
    {
        SCOPED_TRACE(again);
        const std::vector<SavedPiece> reread = NewPieces(ReadXmlLevel(userLevels + again), original);
        ASSERT_EQ(reread.size(), added.size());
        for (std::size_t i = 0; i < added.size(); ++i)
        {
            EXPECT_EQ(reread[i].Name, added[i].Name);
            EXPECT_EQ(reread[i].Properties, added[i].Properties);
        }
    }

    Click(Editor("/Inventory/InventoryWindowMain"));
    Settle("back-to-players", 1500);
    ASSERT_TRUE(m_Window->Tap("Escape", 120));
    EXPECT_EQ(m_Window->WaitForExit(15000), 0) << Log();
    EXPECT_EQ(Log().find("ERROR>"), std::string::npos) << Log();
}

} // namespace
