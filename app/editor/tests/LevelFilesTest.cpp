// Level files without the page: both forms round trip, what the saving policy writes of a piece, the
// file kinds, and damaged streams read in part.
#include "System/MemoryStream.h"
#include "TestSupport/FailingStream.h"
#include "TestSupport/LogCapture.h"
#include "Vorn/LevelFiles.h"
#include "Vorn/StartLevelPOI.h"
#include "support/LevelRig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using EditorTest::DestroyAll;
using EditorTest::PropertyTexts;
using Vorn::LevelFiles::ReadLevel;
using Vorn::LevelFiles::WriteLevel;

class LevelFilesTest : public testing::Test
{
protected:
    ~LevelFilesTest() override { DestroyAll(m_Pieces); }

    // A crate as its template, a crate moved and made moveable again, a piece without a template and a
    // start point.
    void BuildLevel()
    {
        m_Pieces.push_back(m_Rig.NewCrate(10, Math::Vec3(1, 2, 0)));
        PieceTest::TestPiece* changed = m_Rig.NewCrate(11, Math::Vec3(-5, 7.5f, 0));
        changed->SetMoveable(true);
        changed->SetImage("other.png");
        m_Pieces.push_back(changed);
        m_Pieces.push_back(m_Rig.NewLoosePiece(12, Math::Vec3(0, -3, 0)));
        auto* start = static_cast<Vorn::StartLevelPOI*>(Vorn::StartLevelPOI::Inst());
        start->SetId(13);
        m_Pieces.push_back(start);
    }

    System::TString Write(bool binary)
    {
        // A budget no level here reaches: a stream that grows as it is written.
        TestSupport::FailingStream stream(1u << 30);
        EXPECT_TRUE(WriteLevel(stream, m_Pieces, binary));
        return stream.Bytes();
    }

    EditorTest::LevelRig m_Rig;
    System::TVector<Vorn::Piece*> m_Pieces;
};

TEST_F(LevelFilesTest, BothFormsGiveBackEveryPieceWithItsIdClassAndValues)
{
    BuildLevel();
    for (bool binary : {true, false})
    {
        SCOPED_TRACE(binary ? "binary" : "XML");
        System::TString bytes = Write(binary);
        System::MemoryStream stream(bytes.data(), bytes.size(), false);
        Entities::LoadSave::EntityList read;
        TestSupport::LogCapture log;
        EXPECT_TRUE(ReadLevel(stream, binary, read));
        ASSERT_EQ(read.size(), m_Pieces.size());
        for (size_t i = 0; i < read.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(read[i]->GetClassId(), m_Pieces[i]->GetClassId());
            EXPECT_EQ(read[i]->GetId(), m_Pieces[i]->GetId());
            EXPECT_EQ(PropertyTexts(*static_cast<Vorn::Piece*>(read[i])), PropertyTexts(*m_Pieces[i]));
        }
        DestroyAll(read);
    }
}

TEST_F(LevelFilesTest, APieceIsWrittenAsItsTemplatePlusTheValuesThatDifferFromIt)
{
    BuildLevel();
    const System::TString xml = Write(false);
    // One element per piece, in order.
    const size_t asTemplate = xml.find("<Class classname=\"crate\">");
    const size_t changed = xml.find("<Class classname=\"crate\">", asTemplate + 1);
    const size_t loose = xml.find("classname=\"TestPiece\"");
    ASSERT_NE(asTemplate, System::TString::npos);
    ASSERT_NE(changed, System::TString::npos);
    ASSERT_NE(loose, System::TString::npos);
    const std::string first = xml.substr(asTemplate, changed - asTemplate);
    const std::string second = xml.substr(changed, loose - changed);
    const std::string third = xml.substr(loose);

    const struct
    {
        const char* Property;
        bool InFirst;  // equal to the template
        bool InSecond; // differs from the template, back at the class default for "Moveable"
        bool InThird;  // no template: every value the type filter lets through
    } cases[] = {
        {"<Moveable>", false, true, true},
        {"<Image>", false, true, true},
        // The template's instance names no template: the name is written with the piece.
        {"<Template>", true, true, true},
        {"<Placeable>", false, false, true},
        // Managed pointers and embedded objects are never written.
        {"<TrailMaterial>", false, false, false},
        {"<Children>", false, false, false},
        {"<Sounds>", false, false, false},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.Property);
        EXPECT_EQ(first.find(entry.Property) != std::string::npos, entry.InFirst);
        EXPECT_EQ(second.find(entry.Property) != std::string::npos, entry.InSecond);
        EXPECT_EQ(third.find(entry.Property) != std::string::npos, entry.InThird);
    }
}

TEST_F(LevelFilesTest, APieceWithAnUnknownTemplateIsWrittenByClassWhole)
{
    PieceTest::TestPiece* piece = m_Rig.NewLoosePiece(20, Math::Vec3(0, 0, 0));
    piece->SetTemplate("nosuchtemplate");
    piece->SetMoveable(false);
    m_Pieces.push_back(piece);
    const System::TString xml = Write(false);
    EXPECT_EQ(xml.find("classname=\"nosuchtemplate\""), System::TString::npos);

    System::MemoryStream stream(const_cast<char*>(xml.data()), xml.size(), false);
    Entities::LoadSave::EntityList read;
    TestSupport::LogCapture log;
    EXPECT_TRUE(ReadLevel(stream, false, read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(PropertyTexts(*static_cast<Vorn::Piece*>(read[0])), PropertyTexts(*piece));
    DestroyAll(read);
}

TEST(LevelFileKind, OnlyANameEndingInBlvIsBinary)
{
    const struct
    {
        const char* Path;
        bool Binary;
    } cases[] = {
        {"@/levels/a.blv", true},  {"@/levels/A.BLV", true},   {"x.Blv", true},  {".blv", true},
        {"@/levels/a.xlv", false}, {"a.blv.xlv", false},       {"a.rpl", false}, {"blv", false},
        {"a_blv", false},          {"@/dir.blv/level", false}, {"", false},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(Vorn::LevelFiles::IsBinaryLevelFile(entry.Path), entry.Binary) << entry.Path;
}

TEST_F(LevelFilesTest, EveryTruncationOfABinaryLevelReadsInPartWithoutLosingWholePieces)
{
    BuildLevel();
    const System::TString bytes = Write(true);
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        SCOPED_TRACE(length);
        System::TString cut = bytes.substr(0, length);
        System::MemoryStream stream(cut.data(), cut.size(), false);
        Entities::LoadSave::EntityList read;
        TestSupport::LogCapture log;
        EXPECT_FALSE(ReadLevel(stream, true, read));
        // What was read whole comes first and is right.
        ASSERT_LE(read.size(), m_Pieces.size());
        for (size_t i = 0; i < read.size(); ++i)
            EXPECT_EQ(read[i]->GetId(), m_Pieces[i]->GetId());
        DestroyAll(read);
    }
}

TEST_F(LevelFilesTest, ABinaryLevelIsReadFromWhereTheStreamStands)
{
    BuildLevel();
    const System::TString bytes = "TAG!" + Write(true);
    System::MemoryStream stream(const_cast<char*>(bytes.data()), bytes.size(), false);
    Entities::LoadSave::EntityList read;
    TestSupport::LogCapture log;
    // From the end there is no scene.
    ASSERT_TRUE(stream.Seek(0, System::IDataStream::SeekEnd));
    EXPECT_FALSE(ReadLevel(stream, true, read));
    EXPECT_TRUE(read.empty());

    ASSERT_TRUE(stream.Seek(4, System::IDataStream::SeekStart));
    EXPECT_TRUE(ReadLevel(stream, true, read));
    EXPECT_EQ(read.size(), m_Pieces.size());
    DestroyAll(read);
}

TEST_F(LevelFilesTest, ADamagedXmlLevelIsReportedAndAFailedWriteToo)
{
    BuildLevel();
    const System::TString xml = Write(false);
    System::TString cut = xml.substr(0, xml.size() / 2);
    System::MemoryStream stream(cut.data(), cut.size(), false);
    Entities::LoadSave::EntityList read;
    TestSupport::LogCapture log;
    EXPECT_FALSE(ReadLevel(stream, false, read));
    DestroyAll(read);

    for (bool binary : {true, false})
    {
        TestSupport::FailingStream failing(64);
        EXPECT_FALSE(WriteLevel(failing, m_Pieces, binary));
    }
}

} // namespace
