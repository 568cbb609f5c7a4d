#include "CF/MetaData.h"
#include "Input/IKeyboard.h"
#include "Input/InputManager.h"
#include "System/MemoryStream.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/BackgroundManager.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/StreamStrings.h"
#include "support/PieceRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A piece that records the skin its world chooses.
class SkinRecorder : public Vorn::Piece
{
    CF_DECLARE_CLASS(SkinRecorder, Vorn::Piece, 0x7E57B442)
public:
    void ApplySkin(Vorn::PieceSkin skin) override { Applied.push_back(skin); }
    std::vector<Vorn::PieceSkin> Applied;
};

CF_IMPLEMENT_CLASS(SkinRecorder, "SkinRecorder", 1)

void SkinRecorder::Describe(CF::ClassBuilder<SkinRecorder>&) {}

namespace
{

using Bytes = std::vector<unsigned char>;

using LevelPtr = PieceTest::Owned<Vorn::LevelProperties>;

class LevelPropertiesTest : public testing::Test
{
protected:
    LevelPropertiesTest() { Vorn::LevelProperties::RegClass(); }

    LevelPtr NewLevel()
    {
        return LevelPtr(static_cast<Vorn::LevelProperties*>(Vorn::LevelProperties::Inst()));
    }

    // The table written after the properties, in the stream's byte order.
    static Bytes Write(Vorn::LevelProperties& level, bool swap)
    {
        Bytes bytes(4096);
        System::MemoryStream stream(bytes.data(), bytes.size(), swap);
        level.FinalizeSerialization(stream);
        bytes.resize(stream.Tell());
        return bytes;
    }
    // Reads the bytes into the level; returns the stream position afterwards.
    static std::uint64_t Read(Vorn::LevelProperties& level, Bytes bytes, bool swap)
    {
        System::MemoryStream stream(bytes.data(), bytes.size(), swap);
        level.FinalizeDeserialization(stream, -1);
        return stream.Tell();
    }

    PieceTest::PieceRig m_Rig;
};

// ---- properties

struct PropertyRow
{
    const char* Name;
    const char* Default;
    const char* EditableValue; // null: no editable meta
};

const PropertyRow LevelPropertyRows[] = {
    {"GravityAngle", "-1.5707964", "#props:GRAVITYANGLENAME"},
    {"GravityForce", "40", "#props:GRAVITYFORCENAME"},
    {"Background", "NULL", "#props:BACKGROUNDNAME"},
    {"BackgroundPos", "(0,0,0)", nullptr},
    {"BackgroundAngle", "0", nullptr},
    {"ArrowEndSize", "2", nullptr},
    {"ArrowGurth", "1.25", nullptr},
    {"ArrowVInc", "0.1", nullptr},
    {"ArrowChronometerScale", "0.001", nullptr},
};

TEST_F(LevelPropertiesTest, PropertiesFollowThePieceInOrderWithTheirDefaultsAndGlobalsMetas)
{
    LevelPtr level = NewLevel();
    const auto& own = Vorn::LevelProperties::GetPropertyDescriptor()->GetOrdered();
    ASSERT_EQ(own.size(), 11u);
    for (unsigned i = 0; i < std::size(LevelPropertyRows); ++i)
    {
        const PropertyRow& row = LevelPropertyRows[i];
        SCOPED_TRACE(row.Name);
        EXPECT_STREQ(own[i]->GetName(), row.Name);
        System::TString text;
        ASSERT_TRUE(level->GetProperty(System::TString(row.Name), &text));
        EXPECT_EQ(text, row.Default);
        const CF::Meta* meta = own[i]->GetMeta();
        auto* editable =
            meta ? dynamic_cast<CF::MetaEditable*>(meta->FindFirstMeta(CF::MetaEditable::StaticClassId, true))
                 : nullptr;
        if (!row.EditableValue)
        {
            EXPECT_EQ(editable, nullptr);
            continue;
        }
        ASSERT_NE(editable, nullptr);
        EXPECT_EQ(editable->GetEditableLabel(), "globalseditmode");
        EXPECT_EQ(editable->GetEditableValue(), row.EditableValue);
    }
    auto* classMeta = dynamic_cast<CF::MetaEditable*>(level->FindFirstMeta(CF::MetaEditable::StaticClassId));
    ASSERT_NE(classMeta, nullptr);
    EXPECT_EQ(classMeta->GetEditableLabel(), "editmode");
    EXPECT_EQ(classMeta->GetEditableValue(), "globalseditmode");
}

TEST_F(LevelPropertiesTest, DefaultGravityPointsDownWithStrengthForty)
{
    LevelPtr level = NewLevel();
    EXPECT_NEAR(level->GetGravity().x, 0.0f, 1e-5f);
    EXPECT_NEAR(level->GetGravity().y, -40.0f, 1e-5f);
    level->SetGravityAngle(0.0f);
    level->SetGravityForce(10.0f);
    EXPECT_FLOAT_EQ(level->GetGravity().x, 10.0f);
}

TEST_F(LevelPropertiesTest, OnlyTheCopyBecomesTheCurrentPieceAndLeavesItWhenDestroyed)
{
    LevelPtr first = NewLevel();
    EXPECT_NE(Vorn::LevelProperties::GetCurrent(), first.get());
    LevelPtr copy(static_cast<Vorn::LevelProperties*>(first->Clone()));
    EXPECT_EQ(Vorn::LevelProperties::GetCurrent(), copy.get());
    first.reset();
    EXPECT_EQ(Vorn::LevelProperties::GetCurrent(), copy.get());
    copy.reset();
    EXPECT_EQ(Vorn::LevelProperties::GetCurrent(), nullptr);
}

TEST_F(LevelPropertiesTest, PlacementSettersMarkThePlacementDirty)
{
    LevelPtr level = NewLevel();
    // Defaults go through the setters, so a new piece starts dirty.
    EXPECT_TRUE(level->IsPlacementDirty());
}

TEST_F(LevelPropertiesTest, ADefaultSkinTakesTheWorldOfTheLevelsBackground)
{
    SkinRecorder::RegClass();
    LevelPtr level = NewLevel();
    level->SetBackground("volcano");
    PieceTest::Owned<SkinRecorder> piece(static_cast<SkinRecorder*>(SkinRecorder::Inst()));
    Vorn::LevelContext context;
    piece->SetContext(&context);
    piece->ApplyWorldSkin();
    context.CurrentLevel = level.get();
    piece->ApplyWorldSkin();
    level->SetBackground("Volcano");
    piece->ApplyWorldSkin();
    // A skin of its own wins over the world's.
    level->SetBackground("volcano");
    piece->SetDefaultSkin(Vorn::PS_Ice);
    piece->ApplyWorldSkin();
    const std::vector<Vorn::PieceSkin> expected = {Vorn::PS_Default, Vorn::PS_Volcano, Vorn::PS_Default,
                                                   Vorn::PS_Ice};
    EXPECT_EQ(piece->Applied, expected);
}

// Counts the skin refreshes a background change asks for.
class RefreshCounter : public Vorn::IPieceOwner
{
public:
    void OnPieceCreated(Vorn::Piece*) override {}
    void RemovePiece(Vorn::Piece*) override {}
    void RefreshPieceSkins() override { ++Refreshes; }
    Vorn::IGame* GetGame() override { return nullptr; }
    Vorn::GameCameraMode* GetGameCameraMode() override { return nullptr; }
    Vorn::GameCameraMode* GetZoomCameraMode() override { return nullptr; }
    Vorn::AutomaticCameraMode* GetReplayCameraMode() override { return nullptr; }
    void SetPointerScreenPosition(const Math::Vec2&) override {}
    void ReleaseLevelResources() override {}

    int Refreshes = 0;
};

TEST_F(LevelPropertiesTest, NullBackgroundTakesTheCataloguesEntryZero)
{
    struct Row
    {
        const char* Name;
        std::int32_t Id;
        const char* Expected;
    };
    for (const Row& row : {Row{"entry 0", 0, "mountains"}, Row{"no entry 0", 3, "NULL"}})
    {
        SCOPED_TRACE(row.Name);
        Vorn::BackgroundManager backgrounds;
        backgrounds.AddMapping("mountains", "scenes/none.xml", row.Id);
        RefreshCounter owner;
        Vorn::LevelContext context;
        context.Background = &backgrounds;
        context.PieceOwner = &owner;
        LevelPtr level = NewLevel();
        level->SetContext(&context);
        TestSupport::LogCapture log;
        level->Update(20.0f);
        EXPECT_EQ(level->GetBackground(), row.Expected);
        // The scene does not load, so no background becomes current: the next update switches again.
        level->Update(20.0f);
        EXPECT_EQ(owner.Refreshes, 2);
        EXPECT_TRUE(backgrounds.GetCurrentBackground().empty());
        level->SetContext(nullptr);
    }
}

// A keyboard whose held keys the test sets.
class HeldKeys : public Input::IKeyboard
{
public:
    bool IsAvailable() const override { return true; }
    bool Read() override { return true; }
    void Poll() override {}
    const unsigned char* GetKeys() const override { return Keys; }
    const unsigned char* GetPreviousKeys() const override { return Keys; }
    unsigned char GetLastPressedKey() const override { return 0; }
    void SetKeyRepeat(unsigned char, bool) override {}
    void SetRepeatDelay(float) override {}
    void AddListener(Input::IKeyListener*) override {}
    void RemoveListener(Input::IKeyListener*) override {}

    unsigned char Keys[256] = {};

private:
    void ApplyKey(unsigned char, bool) override {}
    void AdvanceTime(float) override {}
};

TEST_F(LevelPropertiesTest, TheKeypadMovesAndTurnsTheBackgroundInAdjustMode)
{
    struct Row
    {
        const char* Name;
        std::vector<unsigned char> Held;
        bool AdjustMode;
        Math::Vec3 ExpectedPos;
        float ExpectedAngle;
    };
    const Row rows[] = {
        {"6 moves along x at 100 a second", {0x4D}, true, {2, 0, 0}, 0.0f},
        {"9 and 2 move up and deeper", {0x49, 0x50}, true, {0, 2, 2}, 0.0f},
        {"the decimal point turns", {0x53}, true, {0, 0, 0}, 0.008f},
        {"decimal point and 0 together do not turn", {0x53, 0x52}, true, {0, 0, 0}, 0.0f},
        {"outside adjust mode nothing moves", {0x4D}, false, {0, 0, 0}, 0.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Name);
        auto* keyboard = new HeldKeys;
        for (unsigned char key : row.Held)
            keyboard->Keys[key] = 0x80;
        Input::InputManager::Inst().Init(nullptr, nullptr, keyboard, nullptr);
        Vorn::LevelContext context;
        LevelPtr level = NewLevel();
        level->SetContext(&context);
        level->SetAdjustMode(row.AdjustMode);
        level->Update(20.0f);
        EXPECT_NEAR(level->GetBackgroundPos().x, row.ExpectedPos.x, 1e-5f);
        EXPECT_NEAR(level->GetBackgroundPos().y, row.ExpectedPos.y, 1e-5f);
        EXPECT_NEAR(level->GetBackgroundPos().z, row.ExpectedPos.z, 1e-5f);
        EXPECT_NEAR(level->GetBackgroundAngle(), row.ExpectedAngle, 1e-7f);
        level->SetContext(nullptr);
    }
    Input::InputManager::Inst().Init(nullptr, nullptr, nullptr, nullptr);
}

TEST_F(LevelPropertiesTest, WithoutServicesAnUpdateLeavesTheBackgroundAlone)
{
    LevelPtr level = NewLevel();
    level->Update(20.0f);
    EXPECT_EQ(level->GetBackground(), "NULL");
    EXPECT_TRUE(level->IsPlacementDirty());
}

// ---- mesh names

TEST_F(LevelPropertiesTest, MeshIdsAreHandedOutFromOneAndLookedUpByExactName)
{
    LevelPtr level = NewLevel();
    EXPECT_EQ(level->GetMeshId("rock", false), 0u);
    EXPECT_EQ(level->GetMeshId("rock", true), 1u);
    EXPECT_EQ(level->GetMeshId("tree", true), 2u);
    EXPECT_EQ(level->GetMeshId("rock", true), 1u);
    EXPECT_EQ(level->GetMeshId("Rock", false), 0u);
    EXPECT_EQ(level->GetMeshName(2), "tree");
    TestSupport::LogCapture log;
    EXPECT_EQ(level->GetMeshName(9), "");
    EXPECT_TRUE(log.Contains("ERROR> Can't find mesh name for id 9\n"));
}

// begin tag, count 2, (1, "crate") padded from 19 to 20, (2, "ab") ending aligned at 28, end tag.
Bytes GoldenTable(bool bigEndian)
{
    auto word = [bigEndian](Bytes& out, std::uint32_t w)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<unsigned char>(w >> (bigEndian ? 24 - 8 * i : 8 * i)));
    };
    auto half = [bigEndian](Bytes& out, std::uint16_t h)
    {
        out.push_back(static_cast<unsigned char>(bigEndian ? h >> 8 : h));
        out.push_back(static_cast<unsigned char>(bigEndian ? h : h >> 8));
    };
    Bytes out;
    word(out, 0x53BC0001);
    word(out, 2);
    word(out, 1);
    half(out, 5);
    for (char c : std::string("crate"))
        out.push_back(static_cast<unsigned char>(c));
    out.push_back(0);
    word(out, 2);
    half(out, 2);
    out.push_back('a');
    out.push_back('b');
    word(out, 0x53BC04D8);
    return out;
}

TEST_F(LevelPropertiesTest, TableIsWrittenAsGoldenBytesInBothByteOrders)
{
    LevelPtr level = NewLevel();
    level->GetMeshId("crate", true);
    level->GetMeshId("ab", true);
    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap);
        // This machine writes little-endian; a swapped stream asks for the other order.
        EXPECT_EQ(Write(*level, swap), GoldenTable(swap));
    }
}

TEST_F(LevelPropertiesTest, TableReadsBackInBothByteOrdersAndTheCounterMovesPastItsIds)
{
    for (bool swap : {false, true})
    {
        SCOPED_TRACE(swap);
        LevelPtr level = NewLevel();
        const Bytes golden = GoldenTable(swap);
        EXPECT_EQ(Read(*level, golden, swap), golden.size());
        ASSERT_EQ(level->GetMeshNames().size(), 2u);
        EXPECT_EQ(level->GetMeshName(1), "crate");
        EXPECT_EQ(level->GetMeshName(2), "ab");
        // Ids 1 and 2 are taken: a new name never gets one of them.
        EXPECT_EQ(level->GetMeshId("new", true), 3u);
    }
}

TEST_F(LevelPropertiesTest, EveryTruncationReadsWholeEntriesOnlyAndNeverPassesTheEnd)
{
    const Bytes golden = GoldenTable(false);
    for (std::size_t size = 0; size < golden.size(); ++size)
    {
        SCOPED_TRACE(size);
        LevelPtr level = NewLevel();
        TestSupport::LogCapture log;
        const Bytes cut(golden.begin(), golden.begin() + static_cast<long>(size));
        EXPECT_LE(Read(*level, cut, false), size);
        // The count must fit the bytes left (six at least per entry); then an entry counts once its id,
        // length and characters are in.
        const std::size_t expected = size >= 28 ? 2 : size >= 20 ? 1 : 0;
        EXPECT_EQ(level->GetMeshNames().size(), expected);
        EXPECT_LE(log.Count("ERROR> "), 1);
    }
}

TEST_F(LevelPropertiesTest, FirstWordDecidesWhetherATableFollows)
{
    struct Row
    {
        std::uint32_t FirstWord;
        bool IsTable;
    };
    const Row rows[] = {{0x53BC0001, true}, {0x53BC0000, true}, {0x53BD0001, false}, {0x00000000, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.FirstWord);
        Bytes bytes = GoldenTable(false);
        std::memcpy(bytes.data(), &row.FirstWord, 4);
        LevelPtr level = NewLevel();
        level->GetMeshId("stale", true);
        const std::uint64_t position = Read(*level, bytes, false);
        EXPECT_EQ(position, row.IsTable ? bytes.size() : 0u);
        EXPECT_EQ(level->GetMeshNames().size(), row.IsTable ? 2u : 0u);
    }
}

TEST_F(LevelPropertiesTest, CountBeyondTheBytesLeftStopsWithOneLine)
{
    Bytes bytes = GoldenTable(false);
    const std::uint32_t huge = 0x40000000;
    std::memcpy(bytes.data() + 4, &huge, 4);
    LevelPtr level = NewLevel();
    TestSupport::LogCapture log;
    Read(*level, bytes, false);
    EXPECT_TRUE(level->GetMeshNames().empty());
    EXPECT_EQ(log.Count("ERROR> "), 1);
}

TEST_F(LevelPropertiesTest, FirstNameOfAnIdStays)
{
    Bytes bytes = GoldenTable(false);
    // Both entries under id 1.
    const std::uint32_t one = 1;
    std::memcpy(bytes.data() + 20, &one, 4);
    LevelPtr level = NewLevel();
    Read(*level, bytes, false);
    ASSERT_EQ(level->GetMeshNames().size(), 1u);
    EXPECT_EQ(level->GetMeshName(1), "crate");
}

// ---- words and strings

TEST(StreamWords, ReversedInASwappedStreamAndFalseWhenShort)
{
    const struct
    {
        Bytes Data;
        bool Swapped;
        bool Reads;
        std::uint32_t Word;
    } rows[] = {
        {{0x01, 0x02, 0x03, 0x04}, false, true, 0x04030201u},
        {{0x01, 0x02, 0x03, 0x04}, true, true, 0x01020304u},
        {{0x01, 0x02, 0x03}, false, false, 0xDEADBEEFu},
        {{}, true, false, 0xDEADBEEFu},
    };
    for (const auto& row : rows)
    {
        Bytes data = row.Data;
        System::MemoryStream stream(data.data(), data.size(), row.Swapped);
        std::uint32_t word = 0xDEADBEEFu;
        EXPECT_EQ(Vorn::ReadWord(stream, word), row.Reads);
        EXPECT_EQ(word, row.Word);
    }

    for (const bool swapped : {false, true})
    {
        Bytes bytes(4);
        System::MemoryStream out(bytes.data(), bytes.size(), swapped);
        ASSERT_TRUE(Vorn::WriteWord(out, 0x21C00001u));
        EXPECT_FALSE(Vorn::WriteWord(out, 1u)) << "no room left";
        System::MemoryStream in(bytes.data(), bytes.size(), swapped);
        std::uint32_t word = 0;
        ASSERT_TRUE(Vorn::ReadWord(in, word));
        EXPECT_EQ(word, 0x21C00001u);
    }
}

TEST(StreamStrings, LengthIsCheckedAgainstTheBytesLeft)
{
    struct Row
    {
        Bytes Data;
        bool Reads;
        const char* Text;
    };
    const Row rows[] = {
        {{3, 0, 'a', 'b', 'c'}, true, "abc"},
        {{0, 0}, true, ""},
        {{4, 0, 'a', 'b', 'c'}, false, ""},
        {{3}, false, ""},
        // Lengths above 32767 are read as unsigned.
        {{0xFF, 0xFF}, false, ""},
    };
    for (const Row& row : rows)
    {
        Bytes data = row.Data;
        System::MemoryStream stream(data.data(), data.size(), false);
        System::TString text("old");
        EXPECT_EQ(Vorn::ReadString(stream, text), row.Reads);
        EXPECT_EQ(text, row.Text);
    }
}

TEST(StreamStrings, LongNameRoundTrips)
{
    const System::TString name(40000, 'x');
    Bytes bytes(name.size() + 2);
    System::MemoryStream stream(bytes.data(), bytes.size(), false);
    ASSERT_TRUE(Vorn::WriteString(stream, name));
    stream.Seek(0, System::IDataStream::SeekStart);
    System::TString read;
    ASSERT_TRUE(Vorn::ReadString(stream, read));
    EXPECT_EQ(read, name);
}

} // namespace
