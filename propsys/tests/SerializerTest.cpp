// Saves into streams that break after every possible number of bytes: each break reaches the saver,
// which reports it once, whichever write met it (the serializer's own or the saver's); a save that goes
// through writes the bytes it always wrote.
#include "StringStream.h"

#include "CF/BinSerializer.h"
#include "CF/XMLSerializer.h"
#include "System/ChunkWriter.h"
#include "TestSupport/FailingStream.h"
#include "TestSupport/LogCapture.h"
#include "support/FormatSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace PropTest;
using System::TString;

namespace
{

class SerializerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterFormatClasses();
        gadget = static_cast<Gadget*>(Gadget::Inst());
        gadget->SetName("saved <gadget>");
        auto* child = static_cast<Widget*>(Widget::Inst());
        child->SetLabel("child");
        gadget->SetChild(child);
    }
    void TearDown() override { gadget->Destruct(true); }

    Gadget* gadget = nullptr;
};

// A binary saver: a chunk holding a count and the object, then the end marker. The chunk writer's results
// join through Join, the count is written through the serializer.
bool SaveBinary(System::IDataStream& stream, CF::IPropContainer& object)
{
    CF::BinSerializer serializer(stream);
    System::ChunkWriter chunks(stream, 4);
    serializer.Join(chunks.BeginChunk("OBIN", 1));
    const std::uint32_t count = 1;
    serializer.Write(&count, sizeof(count));
    serializer.Open(&object, nullptr);
    object.Serialize(&serializer, nullptr);
    serializer.Close(&object);
    serializer.Join(chunks.EndChunk());
    serializer.Join(chunks.WriteEnd("END."));
    return serializer.EndSave();
}

// An XML saver: the object between lines of its own.
bool SaveXML(System::IDataStream& stream, CF::IPropContainer& object)
{
    CF::XMLSerializer serializer(stream);
    serializer.Printf("<%s>\n", "Scene");
    serializer.Open(&object, nullptr);
    object.Serialize(&serializer, nullptr);
    serializer.Close(&object);
    serializer.Printf("</%s>\n", "Scene");
    return serializer.EndSave();
}

TEST_F(SerializerTest, EveryBreakFailsTheSaveWithOneLineAndAWholeSaveKeepsItsBytes)
{
    const TString objectBytes = WriteBinary(*gadget);
    const struct
    {
        const char* format;
        std::function<bool(System::IDataStream&, CF::IPropContainer&)> save;
        // The bytes of the save, against those the serializer writes alone.
        std::function<void(const std::string&)> checkBytes;
        // Whether the save only writes forward, so that it fails where the stream broke.
        bool forwardOnly;
    } savers[] = {
        {"binary", SaveBinary,
         [&](const std::string& bytes)
         {
             EXPECT_EQ(bytes.substr(0, 4), "OBIN");
             EXPECT_EQ(bytes.substr(4, 4), WordBytes(static_cast<std::uint32_t>(bytes.size() - 16)));
             EXPECT_EQ(bytes.substr(16, 4), WordBytes(1));
             EXPECT_EQ(bytes.substr(20, objectBytes.size()), objectBytes);
         },
         false},
        {"XML", SaveXML, [&](const std::string& bytes) { EXPECT_EQ(bytes, WriteXML(*gadget)); }, true},
    };
    for (const auto& saver : savers)
    {
        SCOPED_TRACE(saver.format);
        TestSupport::FailingStream unlimited(1u << 20);
        ASSERT_TRUE(saver.save(unlimited, *gadget));
        saver.checkBytes(unlimited.Bytes());
        // Every byte taken, the ones written back over placeholders included.
        const std::uint64_t needed = unlimited.Taken();
        for (std::uint64_t budget = 0; budget < needed; ++budget)
        {
            TestSupport::FailingStream stream(budget);
            TestSupport::LogCapture log;
            EXPECT_FALSE(saver.save(stream, *gadget)) << budget;
            EXPECT_EQ(log.Count("ERROR> "), 1) << budget << ": " << log.Text();
            EXPECT_EQ(log.Text().rfind("ERROR> Couldn't write 'failing': writing failed at byte ", 0), 0u)
                << log.Text();
            if (saver.forwardOnly)
            {
                EXPECT_TRUE(log.Contains(" at byte " + std::to_string(budget) + "\n")) << log.Text();
            }
        }
        TestSupport::FailingStream exact(needed);
        TestSupport::LogCapture log;
        EXPECT_TRUE(saver.save(exact, *gadget));
        EXPECT_EQ(exact.Bytes(), unlimited.Bytes());
        EXPECT_EQ(log.Text(), "");
    }
}

// The object alone, as the serializer writes it.
bool SaveObject(CF::ISerializer& serializer, CF::IPropContainer& object)
{
    serializer.Open(&object, nullptr);
    object.Serialize(&serializer, nullptr);
    serializer.Close(&object);
    return serializer.EndSave();
}

// Takes every write but no seek, as a pipe does.
class ForwardStream : public CF::StringStream
{
public:
    ForwardStream() : StringStream(1u << 20) {}
    bool Seek(std::int64_t, int) override { return false; }
};

TEST_F(SerializerTest, ARefusedSeekFailsTheSave)
{
    // The binary form writes record sizes back; the XML form only goes forward.
    ForwardStream binary;
    CF::BinSerializer binarySerializer(binary);
    TestSupport::LogCapture log;
    EXPECT_FALSE(SaveObject(binarySerializer, *gadget));
    EXPECT_EQ(log.Count("ERROR> "), 1) << log.Text();
    ForwardStream xml;
    CF::XMLSerializer xmlSerializer(xml);
    EXPECT_TRUE(SaveObject(xmlSerializer, *gadget));
}

} // namespace
