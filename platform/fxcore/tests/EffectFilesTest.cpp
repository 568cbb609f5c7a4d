/*
 * Tests how emitter and sequence files are read into a flat list of emitters with start times and
 * offsets. Each test writes small files to a data folder, reads one by name, and checks both the
 * description and the log. A readable file may bring warnings for values that were limited. A file
 * that can't be read must give no emitters and exactly one error, even when the fault lies in a
 * file it names.
 */
#include "Effects/EffectFiles.h"
#include "Effects/EffectManager.h"
#include "support/RenderRig.h"

#include <gtest/gtest.h>

#include <string>

using Effects::EffectDescription;
using Effects::ReadEffectFile;

namespace
{

// A valid emitter file with fields of several kinds: numbers, a vector, enum names, a string and a
// list of color keys. The truncation test cuts this same text at every length.
const std::string kSpark = "<Scene><Class classname=\"EmitterDescription\">"
                           "<MaxParticles>32</MaxParticles>"
                           "<CountMin>2</CountMin><CountMax>5</CountMax>"
                           "<PositionMin>(1,2,3)</PositionMin>"
                           "<CoordinateSystem>PCS_Relative</CoordinateSystem>"
                           "<Orientation>PO_Right</Orientation>"
                           "<Material>spark</Material>"
                           "<ColorScale>"
                           "<_0 classname=\"ColorKeyDescription\"><Color>(1,0,0,1)</Color><Time>0</Time></_0>"
                           "<_1 classname=\"ColorKeyDescription\"><Color>(0,0,1,1)</Color><Time>1</Time></_1>"
                           "</ColorScale>"
                           "</Class></Scene>";

// Wraps entries made by Entry; an empty string gives a valid sequence with no entries.
std::string Sequence(const std::string& entries)
{
    return "<Scene><Class classname=\"SequenceDescription\"><Entries>" + entries +
           "</Entries></Class></Scene>";
}

// Builds one list element, named by its index as _0, _1 and so on. The start time is in
// milliseconds, and an offset left out is written as an empty element.
std::string Entry(int index, const std::string& file, float startTime, const std::string& offset = "")
{
    const std::string name = "_" + std::to_string(index);
    return "<" + name + " classname=\"SequenceEntry\"><File>" + file + "</File><StartTime>" +
           std::to_string(startTime) + "</StartTime><Offset>" + offset + "</Offset></" + name + ">";
}

// The log is captured for each test from its start, so tests that read several files clear it
// between reads.
class EffectFilesTest : public ::testing::Test
{
protected:
    TestSupport::LogCapture log;
    RenderTest::DataFolder data;
};

TEST_F(EffectFilesTest, AnEmitterFileGivesOneEmitterWithItsFields)
{
    data.Write("effects/spark.emt", kSpark);
    EffectDescription description;
    ASSERT_TRUE(ReadEffectFile("effects/spark.emt", description)) << log.Text();
    ASSERT_EQ(description.emitters.size(), 1u);
    const New3D::ParticleEmitterProperties& properties = description.emitters[0].properties;
    EXPECT_EQ(properties.maxParticles, 32u);
    EXPECT_EQ(properties.countRange.min, 2);
    EXPECT_EQ(properties.countRange.max, 5);
    EXPECT_EQ(properties.positionRange.min, Math::Vec3(1, 2, 3));
    EXPECT_EQ(properties.coordinateSystem, New3D::PCS_Relative);
    EXPECT_EQ(properties.orientation, New3D::PO_Right);
    EXPECT_EQ(properties.materialName, "spark");
    ASSERT_EQ(properties.colorScale.size(), 2u);
    EXPECT_FLOAT_EQ(properties.colorScale[0].color.r, 1.0f);
    EXPECT_FLOAT_EQ(properties.colorScale[1].color.b, 1.0f);
    EXPECT_FLOAT_EQ(properties.colorScale[1].time, 1.0f);
    // Valid values must pass without being limited, so no warning is expected.
    EXPECT_FALSE(log.Contains("WARNING>"));
}

// Out-of-range values are limited, not refused: the file still reads.
TEST_F(EffectFilesTest, SizesThatMemoryAndLoopsDependOnAreBounded)
{
    data.Write("big.emt",
               "<Scene><Class classname=\"EmitterDescription\"><MaxParticles>4000000000</MaxParticles>"
               "<PaletteSize>70000</PaletteSize><CountMin>-3</CountMin><CountMax>90000</CountMax>"
               "</Class></Scene>");
    EffectDescription description;
    ASSERT_TRUE(ReadEffectFile("big.emt", description));
    const New3D::ParticleEmitterProperties& properties = description.emitters[0].properties;
    EXPECT_EQ(properties.maxParticles, Effects::MaxParticlesLimit);
    EXPECT_EQ(properties.paletteSize, Effects::PaletteSizeLimit);
    // A count of -3 is raised to 0 and one of 90000 is lowered to 65536.
    EXPECT_EQ(properties.countRange.min, 0);
    EXPECT_EQ(properties.countRange.max, 65536);
    // One warning for each limited field: MaxParticles, PaletteSize, CountMin and CountMax.
    EXPECT_EQ(log.Count("WARNING> Effect 'big.emt'"), 4) << log.Text();
}

// Runs from the empty file up to the text without its last character. It doesn't fix which cuts
// can be read, only that the result, the emitter list and the log agree.
TEST_F(EffectFilesTest, EveryTruncationOfAnEmitterFileReadsOrGivesNoEmittersWithOneError)
{
    for (std::size_t length = 0; length < kSpark.size(); ++length)
    {
        SCOPED_TRACE(length);
        data.Write("cut.emt", kSpark.substr(0, length));
        // Counts add up in the log, so an earlier error would otherwise be counted for this
        // length.
        log.Clear();
        EffectDescription description;
        const bool read = ReadEffectFile("cut.emt", description);
        EXPECT_EQ(description.emitters.size(), read ? 1u : 0u);
        EXPECT_EQ(log.Count("ERROR> Effect"), read ? 0 : 1) << log.Text();
    }
}

TEST_F(EffectFilesTest, ASequencePlacesAndDelaysTheEffectsItNames)
{
    data.Write("spark.emt", kSpark);
    // The first nine offset numbers are an identity rotation and the last three the position, here
    // (0,5,0).
    data.Write("inner.seq", Sequence(Entry(0, "spark.emt", 50.0f, "(1,0,0,0,1,0,0,0,1,0,5,0)")));
    data.Write("outer.seq", Sequence(Entry(0, "spark.emt", 0.0f) +
                                     Entry(1, "inner.seq", 100.0f, "(1,0,0,0,1,0,0,0,1,2,0,0)")));
    EffectDescription description;
    ASSERT_TRUE(ReadEffectFile("outer.seq", description)) << log.Text();
    // The nested sequence is flattened: one emitter comes directly from the outer file and one
    // through the inner file.
    ASSERT_EQ(description.emitters.size(), 2u);
    EXPECT_FLOAT_EQ(description.emitters[0].startTime, 0.0f);
    // Start times add up through the levels: 100 ms for the inner sequence plus 50 ms for its
    // entry.
    EXPECT_FLOAT_EQ(description.emitters[1].startTime, 150.0f);
    // Offsets combine in the same way: (2,0,0) from the outer entry and (0,5,0) from the inner
    // one.
    EXPECT_EQ(description.emitters[1].offset.GetPosition(), Math::Vec3(2, 5, 0));
}

// Covers sequences that name each other, files that don't exist, content that doesn't match the
// extension, and an extension that isn't known.
TEST_F(EffectFilesTest, BadFilesGiveNoEmittersWithOneError)
{
    data.Write("spark.emt", kSpark);
    // A good entry comes first, so an emitter may already have been read when the loop is found.
    // It must not be left in the result.
    data.Write("loop.seq", Sequence(Entry(0, "spark.emt", 0.0f) + Entry(1, "again.seq", 0.0f)));
    data.Write("again.seq", Sequence(Entry(0, "loop.seq", 0.0f)));
    data.Write("holds_sequence.emt", Sequence(""));
    data.Write("holds_emitter.seq", kSpark);
    data.Write("names_missing.seq", Sequence(Entry(0, "spark.emt", 0.0f) + Entry(1, "missing.emt", 0.0f)));
    // The content is a valid emitter, so the extension alone makes the read fail.
    data.Write("spark.txt", kSpark);
    for (const char* name : {"loop.seq", "missing.emt", "holds_sequence.emt", "holds_emitter.seq",
                             "names_missing.seq", "spark.txt"})
    {
        SCOPED_TRACE(name);
        log.Clear();
        EffectDescription description;
        EXPECT_FALSE(ReadEffectFile(name, description));
        EXPECT_TRUE(description.emitters.empty());
        EXPECT_EQ(log.Count("ERROR> Effect"), 1) << log.Text();
        // The error names the file that was asked for, as with names_missing.seq, where the nested
        // missing.emt is at fault.
        EXPECT_TRUE(log.Contains(std::string("ERROR> Effect '") + name + "'")) << log.Text();
    }
}

} // namespace
