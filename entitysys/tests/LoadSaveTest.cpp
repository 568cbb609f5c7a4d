#include "CF/BinFormat.h"
#include "CF/BinLoader.h"
#include "CF/BinSerializer.h"
#include "CF/ClassFactory.h"
#include "CF/XMLLoader.h"
#include "CF/XMLSerializer.h"
#include "Entities/LoadSave.h"
#include "System/FourCC.h"
#include "System/MemoryStream.h"
#include "TestSupport/FailingStream.h"
#include "TestSupport/LogCapture.h"
#include "support/SceneRig.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using Entities::LoadSave;
using Entities::SceneEntity;
using EntityTest::ChildNames;
using EntityTest::ProbeEntity;
using EntityTest::SceneRig;
using Strings = std::vector<std::string>;

namespace SceneFileTests
{

// A scene entity with data of its own after its properties, as the binary form carries it.
class DataEntity : public SceneEntity
{
    CF_DECLARE_CLASS(DataEntity, SceneEntity, 0x7E570E28)
public:
    void FinalizeSerialization(System::IDataStream& stream) override
    {
        stream.Write(Payload.data(), Payload.size());
    }
    void FinalizeDeserialization(System::IDataStream& stream, int size) override
    {
        ReadSize = size;
        Payload.assign(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
        stream.Read(Payload.data(), Payload.size());
    }
    void OnCreated() override { ++Created; }
    void OnDestructed() override
    {
        ++Destructed;
        SceneEntity::OnDestructed();
    }

    std::string Payload;
    // The size the loader handed over; -1 when it found no block.
    int ReadSize = -2;
    static int Created;
    static int Destructed;
};

CF_IMPLEMENT_CLASS(DataEntity, "DataEntity", 1)

void DataEntity::Describe(CF::ClassBuilder<DataEntity>&) {}

int DataEntity::Created = 0;
int DataEntity::Destructed = 0;

// A scene entity whose custom data, when read, loads another scene: a load within a load.
class NestingEntity : public SceneEntity
{
    CF_DECLARE_CLASS(NestingEntity, SceneEntity, 0x7E570E29)
public:
    void FinalizeSerialization(System::IDataStream& stream) override { stream.Write("n", 1); }
    void FinalizeDeserialization(System::IDataStream& stream, int size) override;

    // The binary scene the reading loads, and the names of the entities it gave.
    static std::string Inner;
    std::vector<std::string> InnerNames;
};

CF_IMPLEMENT_CLASS(NestingEntity, "NestingEntity", 1)

void NestingEntity::Describe(CF::ClassBuilder<NestingEntity>&) {}

std::string NestingEntity::Inner;

void NestingEntity::FinalizeDeserialization(System::IDataStream& stream, int size)
{
    char byte = 0;
    if (size == 1)
        stream.Read(&byte, 1);
    std::string inner = Inner;
    System::MemoryStream innerStream(inner.data(), inner.size(), false);
    CF::BinLoader loader(innerStream);
    LoadSave scene;
    LoadSave::EntityList entities;
    scene.LoadFullSceneFrom(&loader, &entities, false, false, false, nullptr);
    for (SceneEntity* entity : entities)
    {
        InnerNames.push_back(entity->GetName());
        entity->Destruct(true);
    }
}

} // namespace SceneFileTests

using SceneFileTests::DataEntity;
using SceneFileTests::NestingEntity;

namespace
{

enum class Form
{
    Xml,
    Binary
};

std::string FormName(const ::testing::TestParamInfo<Form>& info)
{
    return info.param == Form::Xml ? "Xml" : "Binary";
}

struct Loaded
{
    bool Result = false;
    bool ReadWhole = false;
    LoadSave::EntityList Entities;
    System::TVector<unsigned> Positions;

    Strings Names() const
    {
        Strings names;
        for (const SceneEntity* entity : Entities)
            names.push_back(entity->GetName());
        return names;
    }
    // For entities that were not registered.
    void Destroy()
    {
        for (SceneEntity* entity : Entities)
            entity->Destruct(true);
        Entities.clear();
    }
};

// The bytes of a binary scene put together by hand: chunk headers, count and blocks.
class SceneBytes
{
public:
    SceneBytes& Word(std::uint32_t word)
    {
        m_Bytes.append(reinterpret_cast<const char*>(&word), sizeof(word));
        return *this;
    }
    SceneBytes& Tag(const char* tag) { return Word(System::FourCC(tag).GetValue()); }
    SceneBytes& Header(const char* tag, std::uint32_t length, std::uint32_t version)
    {
        return Tag(tag).Word(length).Word(version).Word(0);
    }
    SceneBytes& Bytes(const std::string& bytes)
    {
        m_Bytes += bytes;
        return *this;
    }
    SceneBytes& Pad()
    {
        m_Bytes.append((4 - m_Bytes.size() % 4) % 4, '\0');
        return *this;
    }
    std::size_t Size() const { return m_Bytes.size(); }
    const std::string& Data() const { return m_Bytes; }

    // A whole scene of the count around the records (each with its block).
    static std::string Scene(std::int32_t count, const std::string& records)
    {
        SceneBytes bytes;
        bytes.Header("HEAD", 20, 0x10000).Word(static_cast<std::uint32_t>(count));
        bytes.Header("OBIN", 0, 0x10000).Bytes(records).Pad();
        const auto obinLength = static_cast<std::uint32_t>(bytes.Size() - 20);
        std::memcpy(&bytes.m_Bytes[24], &obinLength, sizeof(obinLength));
        return bytes.Header("END.", 16, 0).Data();
    }

private:
    std::string m_Bytes;
};

// The object record of an object alone, as the binary serializer writes it.
std::string RecordOf(CF::IPropContainer* object)
{
    std::vector<char> buffer(1 << 16);
    System::MemoryStream stream(buffer.data(), buffer.size(), false);
    CF::BinSerializer serializer(stream);
    serializer.Open(object, nullptr);
    object->Serialize(&serializer, nullptr);
    serializer.Close(object);
    return std::string(buffer.data(), stream.Tell());
}

// The object element of an object alone, as the XML serializer writes it.
std::string ElementOf(CF::IPropContainer* object)
{
    std::vector<char> buffer(1 << 16);
    System::MemoryStream stream(buffer.data(), buffer.size(), false);
    CF::XMLSerializer serializer(stream);
    serializer.Open(object, nullptr);
    object->Serialize(&serializer, nullptr);
    serializer.Close(object);
    return std::string(buffer.data(), stream.Tell());
}

template <typename Serializer>
bool SaveWith(System::IDataStream& stream, const std::vector<SceneEntity*>& roots, bool recursive,
              bool verbose)
{
    Serializer serializer(stream);
    LoadSave scene;
    scene.BeginSaveScene(&serializer, verbose);
    for (SceneEntity* root : roots)
        scene.SaveRootTo(root, &serializer, recursive, nullptr, false);
    scene.EndSaveScene(&serializer, false);
    return serializer.EndSave();
}

bool SaveTo(System::IDataStream& stream, Form form, const std::vector<SceneEntity*>& roots, bool recursive,
            bool verbose = false)
{
    return form == Form::Xml ? SaveWith<CF::XMLSerializer>(stream, roots, recursive, verbose)
                             : SaveWith<CF::BinSerializer>(stream, roots, recursive, verbose);
}

std::string Save(Form form, const std::vector<SceneEntity*>& roots, bool recursive = true)
{
    std::vector<char> buffer(1 << 20);
    System::MemoryStream stream(buffer.data(), buffer.size(), false);
    EXPECT_TRUE(SaveTo(stream, form, roots, recursive));
    return std::string(buffer.data(), stream.Tell());
}

struct LoadOptions
{
    bool Replace = false;
    bool Register = false;
    bool Verbose = false;
    bool WithOut = true;
};

Loaded LoadFrom(System::IDataStream& stream, Form form, const LoadOptions& options)
{
    Loaded loaded;
    LoadSave scene;
    LoadSave::EntityList* out = options.WithOut ? &loaded.Entities : nullptr;
    if (form == Form::Xml)
    {
        CF::XMLLoader loader(stream);
        loaded.Result =
            scene.LoadFullSceneFrom(&loader, out, options.Replace, options.Register, options.Verbose);
        loaded.ReadWhole = loader.WasReadWhole();
    }
    else
    {
        CF::BinLoader loader(stream);
        loaded.Result = scene.LoadFullSceneFrom(&loader, out, options.Replace, options.Register,
                                                options.Verbose, &loaded.Positions);
        loaded.ReadWhole = loader.WasReadWhole();
    }
    return loaded;
}

Loaded Load(Form form, const std::string& bytes, const LoadOptions& options = {})
{
    std::vector<char> copy(bytes.begin(), bytes.end());
    System::MemoryStream stream(copy.data(), copy.size(), false);
    return LoadFrom(stream, form, options);
}

class SceneFileTest : public ::testing::Test
{
protected:
    // R (1) with A (2, with A1 4) and B (3, with the data entity D 6); S (5) alone.
    void SetUp() override
    {
        DataEntity::RegClass();
        NestingEntity::RegClass();
        CF::ClassFactory::Inst().BuildInheritanceTable();
        DataEntity::Created = DataEntity::Destructed = 0;
        m_Rig.Add(1, "R");
        m_Rig.Add(2, "A", 1)->SetPosition(Math::Vec3(0, 2, 0));
        m_Rig.Add(3, "B", 1);
        m_Rig.Add(4, "A1", 2);
        m_Rig.Add(5, "S");
        auto* data = static_cast<DataEntity*>(DataEntity::Inst());
        data->SetId(6);
        data->SetName("D");
        data->SetParent(3);
        data->SetFlags(0);
        data->Payload = "xyz";
        Manager().Register(data, true, CF::LoadingSessionHolder(), true, 0);
        Manager().Flush();
    }

    Entities::EntitiesManager& Manager() { return m_Rig.Manager(); }
    SceneEntity* Entity(System::EntityId id) { return Manager().QueryEntity(id); }
    std::vector<SceneEntity*> Roots() { return {Entity(1), Entity(5)}; }
    void ClearScene()
    {
        Manager().ClearScene(false);
        Manager().Flush();
        ASSERT_TRUE(Manager().IsEmpty());
    }
    // The tree of SetUp under the root of that id, with its links and flags.
    void ExpectTree(System::EntityId rootId)
    {
        SceneEntity* root = Entity(rootId);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetName(), "R");
        EXPECT_TRUE(root->IsSceneRoot());
        ASSERT_EQ(ChildNames(root), (Strings{"A", "B"}));
        SceneEntity* a = root->GetFirstChildPtr();
        EXPECT_FALSE(a->IsSceneRoot());
        EXPECT_EQ(a->GetParent(), rootId);
        EXPECT_EQ(a->GetWorldPosition(), Math::Vec3(0, 2, 0));
        EXPECT_EQ(ChildNames(a), Strings{"A1"});
        EXPECT_EQ(ChildNames(a->GetSiblingPtr()), Strings{"D"});
    }

    SceneRig m_Rig;
};

class BothFormsTest : public SceneFileTest, public ::testing::WithParamInterface<Form>
{
};

TEST_P(BothFormsTest, ATreeIsSavedInItsOrderAndRegisteredBackIntoItsShape)
{
    const std::string bytes = Save(GetParam(), Roots());

    // Parents before children, children before the parent's next sibling.
    Loaded unregistered = Load(GetParam(), bytes);
    EXPECT_TRUE(unregistered.Result);
    EXPECT_TRUE(unregistered.ReadWhole);
    EXPECT_EQ(unregistered.Names(), (Strings{"R", "A", "A1", "B", "D", "S"}));
    unregistered.Destroy();

    ClearScene();
    Loaded loaded = Load(GetParam(), bytes, {false, true, false, true});
    EXPECT_TRUE(loaded.Result);
    EXPECT_EQ(loaded.Names(), (Strings{"R", "A", "A1", "B", "D", "S"}));
    Manager().Flush();
    EXPECT_EQ(Manager().CountEntities(), 6u);
    ExpectTree(1);
    EXPECT_TRUE(Entity(5)->IsSceneRoot());
    EXPECT_EQ(Entity(5)->GetFirstChildPtr(), nullptr);
}

TEST_P(BothFormsTest, WithoutTheRecursiveFlagOnlyTheEntityIsSaved)
{
    Loaded loaded = Load(GetParam(), Save(GetParam(), {Entity(2), Entity(5)}, false));
    EXPECT_EQ(loaded.Names(), (Strings{"A", "S"}));
    EXPECT_EQ(loaded.Entities[0]->GetParent(), 1u);
    loaded.Destroy();
}

TEST_P(BothFormsTest, ACopiedTreeIsSavedAndRegisteredBackUnderItsNewIds)
{
    const System::EntityId copy =
        Manager().DuplicateEntityTree(1, Math::Mat4::Identity, true, 50, CF::LoadingSessionHolder());
    Manager().Flush();
    const std::string bytes = Save(GetParam(), {Entity(copy)});
    ClearScene();
    Load(GetParam(), bytes, {false, true, false, true});
    Manager().Flush();
    EXPECT_EQ(Manager().CountEntities(), 5u);
    ExpectTree(copy);
}

TEST_P(BothFormsTest, IdsInUseAreDroppedOrReplaced)
{
    const std::string bytes = Save(GetParam(), Roots());
    Entity(1)->SetName("live");

    TestSupport::LogCapture log;
    Loaded dropped = Load(GetParam(), bytes, {false, true, false, true});
    EXPECT_TRUE(dropped.Result);
    EXPECT_TRUE(dropped.Entities.empty());
    EXPECT_EQ(DataEntity::Destructed, 1);
    Manager().Flush();
    EXPECT_EQ(Entity(1)->GetName(), "live");
    EXPECT_EQ(Manager().CountEntities(), 6u);

    Loaded replaced = Load(GetParam(), bytes, {true, true, false, true});
    EXPECT_EQ(replaced.Names(), (Strings{"R", "A", "A1", "B", "D", "S"}));
    Manager().Flush();
    EXPECT_EQ(Manager().CountEntities(), 6u);
    ExpectTree(1);
    EXPECT_EQ(DataEntity::Destructed, 2);
    EXPECT_EQ(log.Count("ERROR> "), 0);
}

TEST_P(BothFormsTest, UnregisteredEntitiesKeepTheirIdAndFlagsAndGoToNobodyWithoutOut)
{
    auto* loose = static_cast<DataEntity*>(DataEntity::Inst());
    loose->SetName("loose");
    loose->SetFlags(0);
    const std::string bytes = Save(GetParam(), {loose, Entity(6)}, false);
    const std::string looseAlone = Save(GetParam(), {loose}, false);
    loose->Destruct(true);

    Loaded kept = Load(GetParam(), bytes);
    ASSERT_EQ(kept.Names(), (Strings{"loose", "D"}));
    EXPECT_EQ(kept.Entities[0]->GetId(), 0u);
    EXPECT_FALSE(kept.Entities[0]->IsSceneRoot());
    kept.Destroy();

    // Registered: a parentless entity becomes a scene root, and id 0 takes an id nothing holds.
    ClearScene();
    m_Rig.Add(5, "S");
    Manager().Flush();
    Manager().ResetIDDispenser(1, 5);
    Loaded registered = Load(GetParam(), looseAlone, {false, true, false, true});
    ASSERT_EQ(registered.Names(), Strings{"loose"});
    Manager().Flush();
    SceneEntity* fixed = registered.Entities[0];
    EXPECT_EQ(fixed->GetId(), 6u);
    EXPECT_TRUE(fixed->IsSceneRoot());
    EXPECT_EQ(Entity(6), fixed);

    const int before = DataEntity::Destructed;
    Loaded handedToNobody = Load(GetParam(), bytes, {false, false, false, false});
    EXPECT_TRUE(handedToNobody.Result);
    EXPECT_EQ(DataEntity::Destructed, before + 2);
    EXPECT_EQ(DataEntity::Created - DataEntity::Destructed, 1);
}

TEST_P(BothFormsTest, DebugLinesNameTheStreamWhenVerbose)
{
    const char* const saving = GetParam() == Form::Xml ? "DEBUG> LoadSave: saving xml scene failing...\n"
                                                       : "DEBUG> LoadSave: saving binary scene failing...\n";
    const char* const loading = GetParam() == Form::Xml
                                    ? "DEBUG> LoadSave: loading XML scene failing...\n"
                                    : "DEBUG> LoadSave: loading Binary scene failing...\n";
    for (bool verbose : {false, true})
    {
        TestSupport::LogCapture log;
        TestSupport::FailingStream stream(1 << 20);
        ASSERT_TRUE(SaveTo(stream, GetParam(), {Entity(5)}, false, verbose));
        ASSERT_TRUE(stream.Seek(0, System::IDataStream::SeekStart));
        Loaded loaded = LoadFrom(stream, GetParam(), {false, false, verbose, true});
        EXPECT_EQ(loaded.Names(), Strings{"S"});
        loaded.Destroy();
        EXPECT_EQ(log.Count(saving), verbose ? 1 : 0);
        EXPECT_EQ(log.Count(loading), verbose ? 1 : 0);
        EXPECT_EQ(log.Count("DEBUG> LoadSave"), verbose ? 2 : 0);
    }
}

TEST_P(BothFormsTest, EveryFailedWriteReachesTheSerializersRecord)
{
    const std::vector<SceneEntity*> roots{Entity(3), Entity(5)};
    TestSupport::FailingStream whole(1 << 20);
    ASSERT_TRUE(SaveTo(whole, GetParam(), roots, true));
    // The budget counts the bytes that overwrite earlier ones, and a stream whose budget is spent fails
    // its seeks too: one byte more than it took saves it whole.
    const std::uint64_t taken = whole.Taken();
    for (std::uint64_t budget = 0; budget < taken; ++budget)
    {
        TestSupport::LogCapture log;
        TestSupport::FailingStream stream(budget);
        EXPECT_FALSE(SaveTo(stream, GetParam(), roots, true)) << "budget " << budget;
        EXPECT_EQ(log.Count("ERROR> Couldn't write 'failing'"), 1) << "budget " << budget;
    }
    TestSupport::FailingStream roomy(taken + 1);
    EXPECT_TRUE(SaveTo(roomy, GetParam(), roots, true));
    EXPECT_EQ(roomy.Bytes(), whole.Bytes());
}

INSTANTIATE_TEST_SUITE_P(Forms, BothFormsTest, ::testing::Values(Form::Xml, Form::Binary), FormName);

// ---- the XML form

TEST_F(SceneFileTest, XmlScenesWrapEachEntityAndEndWithoutABreak)
{
    const std::string bytes = Save(Form::Xml, {Entity(5), Entity(4)}, false);
    const std::string expected = "<Scene version=\"1.0\">\n\n<Entity>\n" + ElementOf(Entity(5)) +
                                 "</Entity>\n\n<Entity>\n" + ElementOf(Entity(4)) + "</Entity>\n\n</Scene>";
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(Save(Form::Xml, {}), "<Scene version=\"1.0\">\n\n</Scene>");
}

TEST_F(SceneFileTest, XmlEntitiesThatCannotBeReadAreSkippedWithErrorsWhenVerbose)
{
    auto* controller = static_cast<EntityTest::ProbeController*>(EntityTest::ProbeController::Inst());
    const std::string text = "<Level>\n<Entity>\n" + ElementOf(Entity(5)) + "</Entity>\n" +
                             "<Entity/>\n<Entity><Class classname=\"NoSuchClass\"/></Entity>\n" +
                             "<Entity>\n" + ElementOf(controller) + "</Entity>\n<Anything>\n" +
                             ElementOf(Entity(4)) + "</Anything>\n</Level>";
    controller->Destruct(true);
    for (bool verbose : {false, true})
    {
        TestSupport::LogCapture log;
        Loaded loaded = Load(Form::Xml, text, {false, false, verbose, true});
        EXPECT_TRUE(loaded.Result);
        EXPECT_EQ(loaded.Names(), (Strings{"S", "A1"}));
        loaded.Destroy();
        EXPECT_EQ(log.Count("ERROR> Could not read XML for an entity...\n"), verbose ? 1 : 0);
        EXPECT_EQ(log.Count("ERROR> Could not load an entity...\n"), verbose ? 1 : 0);
        EXPECT_EQ(log.Count("ERROR> An entity was not a SceneEntity...\n"), verbose ? 1 : 0);
    }
}

TEST_F(SceneFileTest, AnXmlSceneThatDoesNotParseLoadsNothing)
{
    for (const char* text : {"", "<Scene>", "<!-- nothing -->", "<Scene><Entity></Scene>"})
    {
        TestSupport::LogCapture log;
        Loaded loaded = Load(Form::Xml, text, {false, true, false, true});
        EXPECT_FALSE(loaded.Result) << text;
        EXPECT_FALSE(loaded.ReadWhole) << text;
        EXPECT_TRUE(loaded.Entities.empty()) << text;
    }
    // The element is the scene: it may hold nothing.
    Loaded empty = Load(Form::Xml, "<Scene version=\"1.0\">\n\n</Scene>");
    EXPECT_TRUE(empty.Result);
    EXPECT_TRUE(empty.ReadWhole);
    EXPECT_TRUE(empty.Entities.empty());
}

TEST_F(SceneFileTest, AnXmlEntityKeepsItsOwnDataAsHexadecimalText)
{
    auto* data = static_cast<DataEntity*>(Entity(6));
    std::string every;
    for (int byte = 0; byte < 256; ++byte)
        every += static_cast<char>(byte);
    for (const std::string& payload : {std::string("xyz"), every})
    {
        data->Payload = payload;
        const std::string text = Save(Form::Xml, {data}, false);
        EXPECT_NE(text.find("</Class>\n<CustomData>\n\t"), std::string::npos) << text.substr(0, 400);
        Loaded loaded = Load(Form::Xml, text);
        ASSERT_EQ(loaded.Entities.size(), 1u);
        auto* read = static_cast<DataEntity*>(loaded.Entities.front());
        EXPECT_EQ(read->ReadSize, static_cast<int>(payload.size()));
        EXPECT_EQ(read->Payload, payload);
        loaded.Destroy();
    }
    data->Payload = "xyz";
    EXPECT_NE(Save(Form::Xml, {data}, false).find("<CustomData>\n\t78797a\n</CustomData>\n</Entity>"),
              std::string::npos);
    // Without data of its own an entity's element holds none and reads none.
    data->Payload.clear();
    const std::string plain = Save(Form::Xml, {data}, false);
    EXPECT_EQ(plain.find("CustomData"), std::string::npos);
    Loaded loaded = Load(Form::Xml, plain);
    ASSERT_EQ(loaded.Entities.size(), 1u);
    EXPECT_EQ(static_cast<DataEntity*>(loaded.Entities.front())->ReadSize, -2);
    loaded.Destroy();
}

TEST_F(SceneFileTest, XmlCustomDataThatIsNotHexadecimalBytesIsRefusedWithOneError)
{
    const std::string element = ElementOf(Entity(6));
    struct Row
    {
        const char* Data;
        int ReadSize;
        const char* Payload;
    };
    const Row rows[] = {
        {"<CustomData>41 42\n\t43</CustomData>", 3, "ABC"},
        {"<CustomData>4142434</CustomData>", -2, ""},
        {"<CustomData>41zz</CustomData>", -2, ""},
        {"<CustomData>-1</CustomData>", -2, ""},
        {"<CustomData/>", 0, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.Data);
        TestSupport::LogCapture log;
        Loaded loaded = Load(Form::Xml, "<Scene>\n<Entity>\n" + element + row.Data + "\n</Entity>\n</Scene>");
        ASSERT_EQ(loaded.Entities.size(), 1u);
        auto* read = static_cast<DataEntity*>(loaded.Entities.front());
        EXPECT_EQ(read->ReadSize, row.ReadSize);
        EXPECT_EQ(read->Payload, row.Payload);
        EXPECT_EQ(
            log.Count("ERROR> The custom data of an entity in an XML scene is not hexadecimal bytes: it is "
                      "not read\n"),
            row.ReadSize == -2 ? 1 : 0);
        loaded.Destroy();
    }
}

// ---- the binary form

// D (data of its own) and S (none), as they lie in a binary scene.
class BinarySceneTest : public SceneFileTest
{
protected:
    std::string DataRecord() { return RecordOf(Entity(6)) + SceneBytes().Tag("HaCD").Word(3).Data() + "xyz"; }
    std::string PlainRecord() { return RecordOf(Entity(5)) + SceneBytes().Tag("NoCD").Data(); }
    std::string TwoEntities() { return Save(Form::Binary, {Entity(6), Entity(5)}, false); }
};

TEST_F(BinarySceneTest, TwoEntitiesLieInTheirChunksWithTheirBlocks)
{
    const std::string bytes = TwoEntities();
    EXPECT_EQ(bytes, SceneBytes::Scene(2, DataRecord() + PlainRecord()));

    Loaded loaded = Load(Form::Binary, bytes);
    ASSERT_EQ(loaded.Names(), (Strings{"D", "S"}));
    const auto* data = static_cast<DataEntity*>(loaded.Entities[0]);
    EXPECT_EQ(data->ReadSize, 3);
    EXPECT_EQ(data->Payload, "xyz");
    // Each record begins after the two headers and the count.
    EXPECT_EQ(loaded.Positions,
              (System::TVector<unsigned>{36, static_cast<unsigned>(36 + DataRecord().size())}));
    loaded.Destroy();
}

TEST_F(BinarySceneTest, NoEntitiesAndAnUnendedSaveReadAsEmpty)
{
    const std::string none = Save(Form::Binary, {});
    EXPECT_EQ(none, SceneBytes::Scene(0, ""));

    std::vector<char> buffer(1 << 16);
    System::MemoryStream stream(buffer.data(), buffer.size(), false);
    {
        CF::BinSerializer serializer(stream);
        LoadSave scene;
        scene.BeginSaveScene(&serializer, false);
        scene.SaveRootTo(Entity(5), &serializer, false, nullptr, false);
    }
    const std::string unended(buffer.data(), stream.Tell());
    for (const std::string& bytes : {none, unended})
    {
        TestSupport::LogCapture log;
        Loaded loaded = Load(Form::Binary, bytes, {false, true, true, true});
        EXPECT_TRUE(loaded.Result);
        EXPECT_TRUE(loaded.ReadWhole);
        EXPECT_TRUE(loaded.Entities.empty());
        EXPECT_EQ(log.Count("ERROR> "), 0);
    }
}

TEST_F(BinarySceneTest, CountsThatDisagreeWithTheRecordsKeepWhatWasRead)
{
    struct Case
    {
        std::int32_t Count;
        Strings Names;
        bool ReadWhole;
    };
    const Case cases[] = {
        // A count below the records: the rest are not read, and the scene is not whole.
        {1, {"D"}, false},
        {2, {"D", "S"}, true},
        // The end marker is no record.
        {3, {"D", "S"}, false},
        // Far more than the bytes could hold: nothing is reserved for them.
        {INT_MAX, {"D", "S"}, false},
        {-1, {}, false},
        {INT_MIN, {}, false},
    };
    for (const Case& c : cases)
    {
        TestSupport::LogCapture log;
        Loaded loaded = Load(Form::Binary, SceneBytes::Scene(c.Count, DataRecord() + PlainRecord()),
                             {false, false, true, true});
        EXPECT_TRUE(loaded.Result) << c.Count;
        EXPECT_EQ(loaded.Names(), c.Names) << c.Count;
        EXPECT_EQ(loaded.Positions.size(), c.Names.size()) << c.Count;
        EXPECT_EQ(loaded.ReadWhole, c.ReadWhole) << c.Count;
        EXPECT_EQ(log.Count("ERROR> "), c.ReadWhole ? 0 : 1) << c.Count;
        loaded.Destroy();
    }
}

TEST_F(BinarySceneTest, AnObjectThatIsNoSceneEntityIsDroppedWithItsPosition)
{
    auto* controller = static_cast<EntityTest::ProbeController*>(EntityTest::ProbeController::Inst());
    const std::string foreign = RecordOf(controller) + SceneBytes().Tag("NoCD").Data();
    controller->Destruct(true);
    const std::string bytes = SceneBytes::Scene(3, DataRecord() + foreign + PlainRecord());
    for (bool verbose : {false, true})
    {
        TestSupport::LogCapture log;
        Loaded loaded = Load(Form::Binary, bytes, {false, false, verbose, true});
        EXPECT_TRUE(loaded.ReadWhole);
        EXPECT_EQ(loaded.Names(), (Strings{"D", "S"}));
        EXPECT_EQ(loaded.Positions,
                  (System::TVector<unsigned>{
                      36, static_cast<unsigned>(36 + DataRecord().size() + foreign.size())}));
        EXPECT_EQ(log.Count("ERROR> An entity was not a SceneEntity...\n"), verbose ? 1 : 0);
        loaded.Destroy();
    }
}

TEST_F(BinarySceneTest, EveryCutLoadsWhatItHoldsOrFailsCleanly)
{
    const std::string bytes = TwoEntities();
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    {
        TestSupport::LogCapture log;
        Loaded loaded = Load(Form::Binary, bytes.substr(0, cut), {false, false, false, true});
        // Without its count the file is no scene.
        EXPECT_EQ(loaded.Result, cut >= 20) << "cut " << cut;
        EXPECT_FALSE(loaded.ReadWhole) << "cut " << cut;
        EXPECT_EQ(log.Count("ERROR> "), 1) << "cut " << cut;
        EXPECT_LE(loaded.Entities.size(), 2u) << "cut " << cut;
        if (!loaded.Entities.empty())
        {
            EXPECT_EQ(loaded.Entities[0]->GetName(), "D") << "cut " << cut;
        }
        loaded.Destroy();
    }
    EXPECT_EQ(DataEntity::Created - DataEntity::Destructed, 1);
}

TEST_F(BinarySceneTest, ALoadWithinALoadKeepsBothScenesApart)
{
    NestingEntity::Inner = Save(Form::Binary, {Entity(4), Entity(5)}, false);
    auto* nesting = static_cast<NestingEntity*>(NestingEntity::Inst());
    nesting->SetName("N");
    const std::string outer = Save(Form::Binary, {nesting, Entity(6)}, false);
    nesting->Destruct(true);

    Loaded loaded = Load(Form::Binary, outer);
    ASSERT_EQ(loaded.Names(), (Strings{"N", "D"}));
    EXPECT_EQ(static_cast<NestingEntity*>(loaded.Entities[0])->InnerNames, (Strings{"A1", "S"}));
    loaded.Destroy();
}

TEST_F(BinarySceneTest, TheBinaryFormAppendsToOutAndTheXmlFormReplacesIt)
{
    LoadSave scene;
    std::string bytes = TwoEntities();
    System::MemoryStream stream(bytes.data(), bytes.size(), false);
    CF::BinLoader loader(stream);
    LoadSave::EntityList out{Entity(1)};
    EXPECT_TRUE(scene.LoadFullSceneFrom(&loader, &out, false, false, false, nullptr));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], Entity(1));
    out[1]->Destruct(true);
    out[2]->Destruct(true);

    // The XML form replaces what out held.
    std::string text = Save(Form::Xml, {Entity(6), Entity(5)}, false);
    System::MemoryStream xmlStream(text.data(), text.size(), false);
    CF::XMLLoader xmlLoader(xmlStream);
    out = {Entity(1)};
    EXPECT_TRUE(scene.LoadFullSceneFrom(&xmlLoader, &out, false, false, false));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->GetName(), "D");
    out[0]->Destruct(true);
    out[1]->Destruct(true);
}

} // namespace
