// Writes the seed corpus of every fuzz target, one folder a target below the folder given, each made
// afresh: binary data through the writers the libraries and their tests have, text formats as small
// hand-written files that use what their readers know, and files of the demo data (the data folder given).
#include "CheckpointLevel.h"
#include "ExampleLevels.h"
#include "FuzzSupport.h"
#include "ProfileRecord.h"

#include "Anim/AnimationFileWriter.h"
#include "Anim/ConstraintsWriter.h"
#include "Anim/SkeletonWriter.h"
#include "CF/BinSerializer.h"
#include "CF/ClassFactory.h"
#include "CF/PropType.h"
#include "CF/XMLSerializer.h"
#include "Entities/LoadSave.h"
#include "Entities/SceneEntity.h"
#include "Input/Recording.h"
#include "MeshWriter/MeshWriter.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/MemoryStream.h"
#include "TestSupport/FailingStream.h"
#include "Vorn/Game.h"
#include "Vorn/LevelFiles.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/StartLevelPOI.h"
#include "WorldWriter/WorldWriter.h"
#include "support/AnimTestKit.h"
#include "support/EditorRig.h"
#include "support/FormatSupport.h"
#include "support/LevelPlay.h"
#include "support/LevelRig.h"
#include "support/MeshRig.h"
#include "support/ModelWriter.h"
#include "support/PhysicsScene.h"
#include "support/TestImages.h"
#include "support/WorldRig.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{

// Target must come before the first Add: m_Folder is empty until then, and a seed would be written
// relative to the working directory. Only the current folder is carried from call to call.
class Corpus
{
public:
    explicit Corpus(const std::filesystem::path& root) : m_Root(root) {}

    // Starts the folder of a target afresh; the seeds that follow go there.
    void Target(const char* name)
    {
        m_Folder = m_Root / name;
        // Keeps seeds that were renamed or dropped since the last run from lingering. A folder
        // that does not exist yet is no error for remove_all.
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
    }
    // A seed of text, or of bytes (anything with data() and size()). A seed that cannot be written stops
    // the program, and so the build.
    void Add(const char* name, const char* text) const { Add(name, std::string(text)); }
    // A file of the demo data (a path below its folder), under its own name unless one is given.
    void AddDemoFile(const std::filesystem::path& dataFolder, const std::string& path,
                     std::string name = std::string()) const
    {
        std::ifstream file(dataFolder / path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The stream tests false when the file did not open. The iterators read the buffer
        // directly and leave the stream's state alone, so an empty result is tested for
        // separately.
        if (!file || bytes.empty())
        {
            std::fprintf(stderr, "fuzz_seeds: cannot read %s\n", (dataFolder / path).c_str());
            std::exit(1);
        }
        if (name.empty())
            name = std::filesystem::path(path).filename().string();
        Add(name.c_str(), bytes);
    }
    // String literals go to the const char* overload and end at their first zero byte, so a seed
    // with zeros inside comes as a std::string or a vector. size() is used as a byte count:
    // elements must be one byte wide.
    template <class Bytes> void Add(const char* name, const Bytes& bytes) const
    {
        std::ofstream file(m_Folder / name, std::ios::binary | std::ios::trunc);
        if (!file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size())))
        {
            std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", (m_Folder / name).c_str());
            std::exit(1);
        }
    }

private:
    std::filesystem::path m_Root;
    std::filesystem::path m_Folder;
};

// The same three objects feed both targets, so they are destroyed only after the XML seeds are
// written. The classes are registered before the first object is made, and the mesh manager is
// made before the crate and outlives it.
void ObjectSeeds(Corpus& corpus)
{
    PropTest::RegisterFormatClasses();
    PropTest::FakeMeshManager meshes;
    PropTest::Crate* crate = PropTest::MakeCrate();
    auto* hill = static_cast<PropTest::Hill*>(PropTest::Hill::Inst());
    CF::ArrayOfInts heights;
    for (int height : {3, 1, 4})
        heights.Append(height);
    hill->SetP(heights);
    auto* anchor = static_cast<PropTest::Anchor*>(PropTest::Anchor::Inst());
    anchor->SetSize(5);

    corpus.Target("bin_object");
    corpus.Add("crate.bin", PropTest::WriteBinary(*crate));
    corpus.Add("hill-anchor.bin", PropTest::WriteBinary(*hill) + PropTest::WriteBinary(*anchor));
    // A custom record as scenes write their parent, and a record of the other byte order.
    corpus.Add("anchor-parent.bin", PropTest::Bytes()
                                        .Header("Anchor", PropTest::Anchor::StaticClassId)
                                        .Record(CF::PRT_Int, "Size", PropTest::WordBytes(2), "CPRP")
                                        .Record(CF::PRT_EntityId, "Parent_", PropTest::WordBytes(77), "CCLA")
                                        .Data());
    // The flag goes to both builders: the outer one lays out the header and the record, the inner
    // one the value 6, and the two have to agree on the byte order.
    corpus.Add("dot-other-order.bin",
               PropTest::Bytes(true)
                   .Header("Dot", PropTest::Dot::StaticClassId)
                   .Record(CF::PRT_Int, "A", PropTest::Bytes(true).Word(6).Data(), "CCLA")
                   .Data());

    corpus.Target("xml_object");
    corpus.Add("crate.xml", PropTest::WriteXML(*crate));
    corpus.Add("hill.xml", PropTest::WriteXML(*hill));
    corpus.Add("anchor.xml", PropTest::WriteXML(*anchor));

    crate->Destruct(true);
    hill->Destruct(true);
    anchor->Destruct(true);
}

// Template files as the template target takes them: separated by zero bytes.
std::string TemplateFiles(std::initializer_list<std::string> files)
{
    std::string joined;
    for (const std::string& file : files)
    {
        // The first file is told by its address, not its text, so equal files are still separated.
        // Files a, b, c give a, zero, b, zero, c with no zero at the end; an empty list gives an
        // empty string.
        if (&file != files.begin())
            joined += '\0';
        joined += file;
    }
    return joined;
}

void TemplateSeeds(Corpus& corpus)
{
    corpus.Target("template");
    // A parent chain needs several files at once, so one seed holds four: the first has Gadget as
    // its parent, the others name t0, t1 and t3.
    corpus.Add(
        "chain.tpl",
        TemplateFiles({"<Template parent=\"Gadget\" image=\"box.png\" model=\"box.mesh\" "
                       "instoffset=\"(0,0.5,0)\" min=\"(-1,-1,-1)\" unlinkable=\"1\">"
                       "<Count> 5 </Count><Name> box </Name><Mode>Mode_Run</Mode></Template>",
                       "<Template parent=\"t0\"><Name> chest </Name></Template>",
                       "<Template parent=\"t1\"><Count>9</Count></Template>", "<Template parent=\"t3\"/>"}));
    // Properties as the XML object format writes them: embedded objects, arrays and a mesh.
    corpus.Add("crate.tpl",
               "<Template parent=\"Crate\"><Orientation> (1,0,0,0,1,0,0,0,1) </Orientation>"
               "<Mesh> rock </Mesh><Settings classname=\"Settings\"><Volume> 3 </Volume></Settings>"
               "<Switches classname=\"ArrayOfBools\"><_1> false </_1><_0> true </_0></Switches>"
               "<Child classname=\"Widget\"><Label> kid </Label></Child></Template>");
}

// A root and its child, saved as the level editor saves a scene.
template <typename Serializer> std::string SceneOfTwo()
{
    // The class is registered and the inheritance table built before Inst makes objects. This runs
    // again for each serializer, so both seeds come from equal scenes.
    Entities::SceneEntity::RegClass();
    CF::ClassFactory::Inst().BuildInheritanceTable();
    auto* root = static_cast<Entities::SceneEntity*>(Entities::SceneEntity::Inst());
    auto* child = static_cast<Entities::SceneEntity*>(Entities::SceneEntity::Inst());
    root->SetId(1);
    root->SetName("root");
    child->SetId(2);
    child->SetParent(1);
    child->SetFlags(0);
    child->SetPosition(Math::Vec3(0, 2, 0));
    // The child names its parent by id 1, the root's id, and the root gets its pointer to the
    // child by hand, since nothing here hands the two to an entities manager.
    root->SetFirstChildPtr(child);
    // A fixed block of 65536 bytes that the stream writes into by pointer, so the string must not
    // grow or move while the stream is in use.
    std::string bytes(1 << 16, '\0');
    System::MemoryStream stream(bytes.data(), bytes.size(), false);
    {
        // The inner scope ends the serializer before Tell is read, so anything it may still write
        // on its way out counts as part of the seed.
        Serializer serializer(stream);
        Entities::LoadSave scene;
        scene.BeginSaveScene(&serializer, false);
        scene.SaveRootTo(root, &serializer, true, nullptr, false);
        scene.EndSaveScene(&serializer, false);
    }
    // Unlinked first, so the root goes without a way to the child, which is destroyed on its own.
    root->SetFirstChildPtr(nullptr);
    root->Destruct(true);
    child->Destruct(true);
    // Cuts off the unwritten rest: after 900 bytes Tell gives 900, and the other 64636 zeros go.
    bytes.resize(stream.Tell());
    return bytes;
}

void SceneSeeds(Corpus& corpus)
{
    corpus.Target("scene");
    corpus.Add("two.bin", SceneOfTwo<CF::BinSerializer>());
    corpus.Add("two.xml", SceneOfTwo<CF::XMLSerializer>());
    // An entity's own data after its object, as hexadecimal text.
    corpus.Add("custom_data.xml", "<Scene version=\"1.0\">\n\n<Entity>\n<Class classname=\"SceneEntity\">\n"
                                  "</Class>\n<CustomData>\n\t0102ff\n</CustomData>\n</Entity>\n\n</Scene>");
}

// A level as the editor saves it: its properties, then a start point.
std::string LevelOfTwo(bool binary)
{
    Vorn::LevelProperties::RegClass();
    Vorn::StartLevelPOI::RegClass();
    CF::ClassFactory::Inst().BuildInheritanceTable();
    System::TVector<Vorn::Piece*> pieces = {static_cast<Vorn::Piece*>(Vorn::LevelProperties::Inst()),
                                            static_cast<Vorn::Piece*>(Vorn::StartLevelPOI::Inst())};
    pieces[0]->SetId(65535);
    pieces[1]->SetId(7);
    pieces[1]->SetPosition(Math::Vec3(10, -5, 0));
    // A budget no seed reaches: a stream that grows as it is written.
    TestSupport::FailingStream stream(1u << 24);
    Vorn::LevelFiles::WriteLevel(stream, pieces, binary);
    for (Vorn::Piece* piece : pieces)
        piece->Destruct(true);
    return stream.Bytes();
}

void LevelSeeds(Corpus& corpus)
{
    corpus.Target("level");
    corpus.Add("two.blv", LevelOfTwo(true));
    corpus.Add("two.xlv", LevelOfTwo(false));
    // A play snapshot: the byte-order tag, then the binary level.
    corpus.Add("snapshot.bin", std::string("NEIL") + LevelOfTwo(true));
}

void CollisionModelSeeds(Corpus& corpus)
{
    corpus.Target("collision_model");
    corpus.Add("full.meshcol", GameTest::FullModel().GetBytes());
    corpus.Add("full-other-order.meshcol", GameTest::FullModel(true).GetBytes());
}

void MaterialSeeds(Corpus& corpus)
{
    // Two shapes of the format: settings straight below MATERIAL, and settings inside PASS
    // elements. The first seed spells its three switches differently, as yes, 1 and true.
    corpus.Target("material");
    corpus.Add("single-pass.mat", "<MATERIAL><TEXTURE>wood</TEXTURE><DOUBLE_SIDED>yes</DOUBLE_SIDED>"
                                  "<TRANSPARENT>1</TRANSPARENT><DIFFUSECOLOR>(1,0.5,0,1)</DIFFUSECOLOR>"
                                  "<DISABLEMIP>true</DISABLEMIP></MATERIAL>");
    corpus.Add("passes.mat",
               "<MATERIAL><PASS><MAP>wood</MAP><UVGEN>envcamspacepos</UVGEN><ADDRESSU>clamp</ADDRESSU>"
               "<MINFILTER>anisotropic</MINFILTER><SOURCEOP>invdestalpha</SOURCEOP>"
               "<ZFUNC>lessorequal</ZFUNC><SHADER>blinn</SHADER><ALPHAREF>12</ALPHAREF>"
               "<UVMATRIX>(2,0,0,0,0,3,0,0,0,0,1,0,0.5,0.25,0,1)</UVMATRIX></PASS>"
               "<PASS><TCEFFECT><Scroll>(0.5,0)</Scroll></TCEFFECT>"
               "<MapEffect type='AlphaBlend'><Color>(1,0,0,1)</Color><BlendFactor>0.5</BlendFactor>"
               "</MapEffect></PASS></MATERIAL>");
}

void TextureSeeds(Corpus& corpus)
{
    const D3D8Test::Rgba pixels[4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
    // Nothing here checks the length, so the bytes given must fit the header's width, height and
    // depth: 2 by 2 pixels at 24 bits take 12 bytes.
    const auto withPixels = [](std::vector<BYTE> file, std::vector<BYTE> data)
    {
        file.insert(file.end(), data.begin(), data.end());
        return file;
    };
    corpus.Target("texture");
    // TGA stores blue first, so 0, 0, 255 is red; the four pixels are red, green, blue and white.
    corpus.Add("true-colour-24.tga", withPixels(D3D8Test::TgaHeader(2, 2, 2, 24, 0),
                                                {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}));
    // The descriptor 0x28 is 0x20 for the top row first plus 8 for the alpha bits. Each pixel now
    // takes four bytes, alpha last.
    corpus.Add("true-colour-32-top-first.tga",
               withPixels(D3D8Test::TgaHeader(2, 2, 2, 32, 0x28),
                          {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 128}));
    // The last two arguments describe a palette of 2 entries at 24 bits. Its six bytes are red and
    // blue, and the four after them are one index for each pixel: 0, 1, 1, 0.
    corpus.Add("colour-mapped.tga",
               withPixels(D3D8Test::TgaHeader(1, 2, 2, 8, 0, 2, 24), {0, 0, 255, 255, 0, 0, 0, 1, 1, 0}));
    // A packet byte with the high bit set is a run: 0x81 repeats the grey 40 for 1 + 1 = 2 pixels.
    // 0x01 has the bit clear and is followed by 2 plain pixels, 90 and 200, which makes the 4 of a
    // 2 by 2 image.
    corpus.Add("grey-run-length.tga",
               withPixels(D3D8Test::TgaHeader(11, 2, 2, 8, 0), {0x81, 40, 0x01, 90, 200}));
    corpus.Add("alpha.png", D3D8Test::Png(2, 2, {pixels, pixels + 4}, true));
    corpus.Add("opaque.png", D3D8Test::Png(2, 2, {pixels, pixels + 4}, false));
    corpus.Add("colour.jpg", D3D8Test::Jpeg(8, 8, {40, 120, 200, 255}));
}

void IniSeeds(Corpus& corpus)
{
    corpus.Target("ini");
    // One file gathers the awkward cases: a key before any section, a CR LF line among plain ones,
    // a quoted value with outer spaces, an empty value, a section named twice with the same key
    // (rpm 1000, then 2000), and a line without an equals sign.
    corpus.Add("sections.ini", "; comment\n# comment\nloose = before any section\n[effect]\n"
                               "type = carengine\nrpm=1000\r\n[alpha]\npath = \" a b \"\n"
                               "usage3d=true\nempty =\n[effect]\nrpm = 2000\nnot a line\n");
}

void LuaStateSeeds(Corpus& corpus)
{
    // The first script's OnClick raises an error, so a failing call is covered too. In the second,
    // co(3) starts the loop with n = 3 and the three calls yield 1, 2, 3; the sorted table has
    // length 3, and the text becomes "3 xbxbxb".
    corpus.Target("lua_state");
    // Every function the target calls, with the change parameters and the state's own user datum.
    corpus.Add("every-call.lua", "local state = {}\n"
                                 "function state:BeginState(previous, ...)\n"
                                 "  lgame.SetChangeStateParameters(previous, select('#', ...))\n"
                                 "  self.cself:SetNeedsPauseForCheatCode(true)\n"
                                 "  self.steps = 0\n"
                                 "end\n"
                                 "function state:Update(step) self.steps = self.steps + step end\n"
                                 "function state:OnEvent() self.events = (self.events or 0) + 1 end\n"
                                 "function state:GetText() return 'steps ' .. self.steps end\n"
                                 "function state:OnClick() error('clicked') end\n"
                                 "function state:EndState(nextName) self.cself = nil end\n"
                                 "return state\n");
    // Functions from a base table, coroutines and the libraries that stay.
    corpus.Add("base-table.lua",
               "local base = {}\n"
               "function base:Update(step)\n"
               "  local co = coroutine.wrap(function(n) for i = 1, n do coroutine.yield(i) end end)\n"
               "  local t = { co(3), co(), co() }\n"
               "  table.sort(t, function(a, b) return a > b end)\n"
               "  self.text = string.format('%d %s', #t, string.rep('ab', 3)):gsub('a', 'x')\n"
               "end\n"
               "function base:GetText() return math.floor(math.pi * 100) end\n"
               "local ok, message = pcall(require, 'missing')\n"
               "return setmetatable({ message = message }, { __index = base })\n");
    // Fields found through an __index function, and a cself kept while its state lives.
    corpus.Add("index-function.lua",
               "local names = { OnEvent = function(self) Kept = self.cself end }\n"
               "return setmetatable({}, { __index = function(t, name) return names[name] end,\n"
               "                          __newindex = function(t, k, v) rawset(t, k, v) end })\n");
    corpus.Add("not-a-table.lua", "return 42\n");
}

void AnimationSeeds(Corpus& corpus)
{
    Anim::AnimationDesc step = AnimTest::SwingAnimation("step", 12, 3, 0.5f, false);
    // Assigned rather than or-ed in, so any flags the helper set are replaced.
    step.Flags = Anim::FileFormat::AnimOffset;
    step.Markers = {{3.0f, "left"}, {9.0f, "right"}};
    step.Tracks.push_back(
        AnimTest::ValueTrack(1, Anim::FileFormat::TrackScale, {0, 6}, {{1, 1, 1}, {2, 1, 1}}));
    corpus.Target("animation");
    corpus.Add("pack.all", Anim::WriteAnimationFile(
                               {{"Walker", {AnimTest::SwingAnimation("walk", 30, 4, 0.3f, true), step}},
                                {"Door", {AnimTest::SwingAnimation("open", 20, 1, 0.0f, false)}}}));

    corpus.Target("skeleton");
    corpus.Add("chain.skel", Anim::WriteSkeletonImage(AnimTest::ChainSkeleton(5), false));
    corpus.Add("chain-other-order.skel", Anim::WriteSkeletonImage(AnimTest::ChainSkeleton(5), true));

    Anim::ConstraintsDesc constraints;
    // Each joint has a lower and an upper limit: the first leaves room in x and y, the second in
    // z, the third a little in x. Only chains 2 and 3 are filled.
    constraints.Joints = {
        {{-1, -0.5f, 0}, {1, 0.5f, 0}}, {{0, 0, -2}, {0, 0, 2}}, {{-0.1f, 0, 0}, {0.1f, 0, 0}}};
    constraints.Chains[2] = {0, 1, 2};
    constraints.Chains[3] = {2, 1};
    constraints.RootOffsetMin = -0.25f;
    constraints.RootOffsetMax = 0.75f;
    corpus.Target("constraints");
    corpus.Add("arms.cstr", Anim::WriteConstraintsImage(constraints, false));
    corpus.Add("arms-other-order.cstr", Anim::WriteConstraintsImage(constraints, true));
}

// The profile file as the profiles manager writes it, for a new profile and for one played a little.
void ProfileSeeds(Corpus& corpus)
{
    // Made first and so destroyed last: the manager's files go through the accessor that Folders
    // creates, and DestroyInst takes the manager down at the end while the accessor still exists.
    const Fuzz::Folders folders;
    auto* profiles = new Fuzz::ProfilesManager;
    profiles->PreInitialize(1);
    profiles->SetCurrentPlayer(Fuzz::ProfilePlayer);
    profiles->Initialize();
    const auto saved = [&]
    {
        // Marked by hand before each save, because nothing else here does it: the loop below
        // writes to Bytes directly.
        static_cast<Fuzz::ProfileRecord*>(profiles->GetProfileData(0))->SetModified(true);
        profiles->SaveAll();
        // Read back from the file rather than copied from the record, so the seed has whatever the
        // manager stores around the 60 bytes. If the file cannot be opened, the string is empty.
        std::unique_ptr<System::IDataStream> stream(System::FileAccessor::Inst()->Open(
            std::string("@/") + Fuzz::ProfileFile, System::FileAccessor::Read));
        std::string bytes(stream ? stream->GetSize() : 0, '\0');
        if (stream)
            stream->Read(bytes.data(), bytes.size());
        return bytes;
    };
    corpus.Target("profile");
    corpus.Add("new.sav", saved());
    auto* record = static_cast<Fuzz::ProfileRecord*>(profiles->GetProfileData(0));
    // Multiples of 7 cut to a byte: 252 at index 36, then 259 - 256 = 3 at index 37, and 157 at
    // the end; all 60 values differ. The loop comes after new.sav is saved, as both seeds share
    // this record.
    for (std::size_t i = 0; i < sizeof(record->Bytes); ++i)
        record->Bytes[i] = std::uint8_t(i * 7);
    corpus.Add("played.sav", saved());
    Save::ProfilesManager::DestroyInst();
}

void RecordingSeeds(Corpus& corpus)
{
    Input::Recording recording;
    recording.Width = 640;
    recording.Height = 480;
    // This frame presses key 57 and button 0, and the next releases both, so nothing is left held.
    // The two frames together use six kinds of event, with negative values among them.
    recording.Frames.push_back({16.5f,
                                {Input::InputEvent::Key(57, true), Input::InputEvent::Move(320, 200),
                                 Input::InputEvent::Button(0, true), Input::InputEvent::Character(0x263A)}});
    recording.Frames.push_back(
        {17.0f,
         {Input::InputEvent::Key(57, false), Input::InputEvent::Button(0, false),
          Input::InputEvent::Wheel(-120), Input::InputEvent::Joystick(0.5f, -1.0f, 5)}});
    recording.Frames.push_back({1000.0f, {}});
    corpus.Target("recording");
    corpus.Add("frames.rec", recording.ToText());
}

void EffectSeeds(Corpus& corpus)
{
    corpus.Target("effect");
    corpus.Add(
        "emitter.emt",
        "<Scene><Class classname=\"EmitterDescription\"><MaxParticles>64</MaxParticles>"
        "<PaletteSize>8</PaletteSize><CountMin>2</CountMin><CountMax>6</CountMax>"
        "<EmissionRateMin>20</EmissionRateMin><EmissionRateMax>40</EmissionRateMax>"
        "<DirectionMin>(0,1,0)</DirectionMin><DirectionMax>(0,1,0)</DirectionMax>"
        "<Tiles>(4,2)</Tiles><RandomStartFrame>true</RandomStartFrame>"
        "<CoordinateSystem>PCS_Relative</CoordinateSystem><EmissionTime>0.1</EmissionTime>"
        "<ColorScale><_0 classname=\"ColorKeyDescription\"><Color>(1,0,0,1)</Color><Time>0</Time></_0>"
        "<_1 classname=\"ColorKeyDescription\"><Color>(0,0,1,0)</Color><Time>1</Time></_1></ColorScale>"
        "</Class></Scene>");
    // The first entry's Offset has twelve numbers, a 3 by 3 identity followed by 0, 2, 0. The
    // second gives only a File, itself a .seq, so nesting and absent settings are covered.
    corpus.Add("sequence.seq",
               "<Scene><Class classname=\"SequenceDescription\"><Entries>"
               "<_0 classname=\"SequenceEntry\"><File>fuzz.emt</File><StartTime>10</StartTime>"
               "<Offset>(1,0,0,0,1,0,0,0,1,0,2,0)</Offset></_0>"
               "<_1 classname=\"SequenceEntry\"><File>fuzz.seq</File></_1>"
               "</Entries></Class></Scene>");
}

void MeshSeeds(Corpus& corpus)
{
    MeshWriter::LevelDesc skinned = MeshWriterTest::SkinnedLevel();
    // Both images are built for the same count, 3, so the constraints match the skeleton they go
    // with.
    skinned.skeleton = RenderTest::SkeletonImage(RenderTest::ChainSkeleton(3));
    skinned.constraints = RenderTest::ConstraintsImage(3);
    corpus.Target("mesh");
    corpus.Add("minimal-rigid.meshdx", MeshWriter::WriteLevel(MeshWriterTest::MinimalRigidLevel()));
    corpus.Add("skinned-hand-made-images.meshdx", MeshWriter::WriteLevel(MeshWriterTest::SkinnedLevel()));
    corpus.Add("skinned.meshdx", MeshWriter::WriteLevel(skinned));
}

void WorldSeeds(Corpus& corpus)
{
    corpus.Target("world");
    corpus.Add("row-of-three.wrldx8", WorldWriter::WriteWorld(WorldTest::RowWorld(3)));
    corpus.Add("one-cell.wrldx8", WorldWriter::WriteWorld(WorldTest::RowWorld(0)));
}

void LayoutSeeds(Corpus& corpus, const std::filesystem::path& data)
{
    corpus.Target("layout");
    // These names have to exist in the demo data: AddDemoFile ends the program at the first file
    // it cannot read, so a layout renamed there must be renamed here.
    for (const char* layout : {"GameUI", "LevelEditor", "Planet", "Pointer", "Profiles"})
        corpus.AddDemoFile(data, std::string("data/uimenu/") + layout + ".layout");
}

// Cut-scenes over the target's block and meshes: every setting, actors of each type with hidden
// materials, and events of both kinds.
void CutSceneSeeds(Corpus& corpus)
{
    corpus.Target("cut_scene");
    // The elements refer to each other by name: playeffect has the actor hero as its first PARAM,
    // and setcam the actor cam.
    corpus.Add(
        "every-element.cut",
        "<CUTSCENE><NAME>intro</NAME><SOUNDTRACK>music/intro.ogg</SOUNDTRACK>"
        "<ANIMBLOCK>block.anm</ANIMBLOCK><LOOPS>2</LOOPS><BGCOLOR>(0.1,0.2,0.3,1)</BGCOLOR>"
        "<TIMESCALE>1</TIMESCALE><OFFSET>(1,0,0,0,0,1,0,0,0,0,1,0,0,0,10,1)</OFFSET>"
        "<ACTOR><NAME>cam</NAME><TYPE>camera</TYPE><ANIMATION>pan</ANIMATION></ACTOR>"
        "<ACTOR><NAME>hero</NAME><TYPE>animated</TYPE><ANIMATION>walk</ANIMATION><MODEL>hero</MODEL>"
        "<HIDEMAT>EYES</HIDEMAT><BACKGROUND>false</BACKGROUND></ACTOR>"
        "<ACTOR><NAME>rock</NAME><TYPE>static</TYPE><MODEL>rock</MODEL>"
        "<OFFSET>(1,0,0,0,0,1,0,0,0,0,1,0,2,0,0,1)</OFFSET></ACTOR>"
        "<EVENT><TIME>0.3</TIME><TYPE>playeffect</TYPE><PARAM>hero</PARAM><PARAM>sparks</PARAM></EVENT>"
        "<EVENT><TIME>0.5</TIME><TYPE>setcam</TYPE><PARAM>cam</PARAM></EVENT></CUTSCENE>");
    // The second actor has no TYPE, and the material it hides, SK, is only the beginning of the
    // SKIN that the first one hides, so matching by prefix and by whole name can give different
    // results.
    corpus.Add("skinned-hidden.cut",
               "<CUTSCENE><ANIMBLOCK>block.anm</ANIMBLOCK><TIMESCALE>2</TIMESCALE>"
               "<ACTOR><NAME>a</NAME><TYPE>animated</TYPE><ANIMATION>walk</ANIMATION><MODEL>skinned</MODEL>"
               "<HIDEMAT>SKIN</HIDEMAT></ACTOR>"
               "<ACTOR><NAME>b</NAME><MODEL>hero</MODEL><HIDEMAT>SK</HIDEMAT></ACTOR></CUTSCENE>");
}

void LightSeeds(Corpus& corpus, const std::filesystem::path& data)
{
    corpus.Target("light");
    for (const char* light : {"cutscene", "default", "ice", "planets", "space"})
        corpus.AddDemoFile(data, std::string("data/lights/") + light + ".light");
}

void FontSeeds(Corpus& corpus, const std::filesystem::path& data)
{
    corpus.Target("font");
    for (const char* font : {"arial", "kidcobalt", "sf_fedora"})
        corpus.AddDemoFile(data, std::string("data/fonts/") + font + ".fnt");
    // Ranges mixes a hexadecimal range, a single code and a decimal range, with a comment on the
    // same line. The byte 0x01 comes after the last line break, outside the settings.
    corpus.Add("outlined-hex-ranges.fnt", "[Font]\nFace = DejaVuSans.ttf\nPixelSize = 12\n"
                                          "Ranges = 0x20-0x7E 0x263A 1000-1010 ; a comment\n\x01");

    corpus.Target("font_face");
    corpus.AddDemoFile(data, "data/fonts/DejaVuSans.ttf");
    // A bitmap face of two glyphs at the size the target bakes.
    std::string bdf = "STARTFONT 2.1\nFONT -fuzz-fixed-medium-r-normal--16-160-72-72-c-80-iso10646-1\n"
                      "SIZE 16 72 72\nFONTBOUNDINGBOX 8 16 0 -4\nSTARTPROPERTIES 3\nPIXEL_SIZE 16\n"
                      "FONT_ASCENT 12\nFONT_DESCENT 4\nENDPROPERTIES\nCHARS 2\n";
    for (const auto& [name, code] : {std::pair<const char*, int>{"space", 32}, {"A", 65}})
    {
        // The box is 8 by 16, so 16 rows of one byte, two hexadecimal digits each, must follow.
        // The widths agree: 500 / 1000 of 16 points at 72 dpi is 8 pixels.
        bdf += std::string("STARTCHAR ") + name + "\nENCODING " + std::to_string(code) +
               "\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 16 0 -4\nBITMAP\n";
        // The space is blank. For A, rows 0, 4, 8 and 12 are 7E, a bar six pixels wide, and the
        // others 42, a pixel under either end of that bar.
        for (int row = 0; row < 16; ++row)
            bdf += code == 32 ? "00\n" : (row % 4 == 0 ? "7E\n" : "42\n");
        bdf += "ENDCHAR\n";
    }
    corpus.Add("two-glyphs.bdf", bdf + "ENDFONT\n");
}

void TranslationSeeds(Corpus& corpus, const std::filesystem::path& data)
{
    corpus.Target("translation");
    for (const char* language : {"English", "French"})
    {
        // Both languages have a ui.ini and a tutorial.ini, which would overwrite each other in one
        // folder, so the language goes in front: English-ui.ini, French-ui.ini.
        for (const char* group : {"ui", "tutorial"})
            corpus.AddDemoFile(data, std::string("DATABASE/languages/") + language + "/" + group + ".ini",
                               std::string(language) + "-" + group + ".ini");
    }
}

// The checkpoints the game saves in the checkpoint level: at mini-level 1 with the counters' states, and
// the same words in the other byte order (the target's last bit then asks for it).
void CheckpointSeeds(Corpus& corpus)
{
    // The order of engine, rig and play matters: they are destroyed in reverse, so the play goes
    // before the rig it was given, and the engine session goes last.
    const GameTest::EngineSession engine;
    GameTest::LevelRig rig;
    GameTest::LevelPlay play(rig, &Fuzz::BuildCheckpointLevel);
    play.Play();
    play.Steps(2);
    // The level runs before the change and again after it, so the checkpoint comes from a level in
    // play and not from one that has just started.
    play.Game().ChangeMiniLevel(1);
    play.Steps(3);
    play.Game().SaveCheckpoint();
    // Copied before Stop, while the play's stream is sure to hold the checkpoint.
    const auto* memory = static_cast<const std::uint8_t*>(play.Stream().GetMemory());
    std::string saved(memory, memory + play.Stream().GetSize());
    play.Stop();
    corpus.Target("checkpoint");
    // The target reads the stream swapped when the last bit is set: a zero byte after the words keeps it
    // as saved; the other seed turns every word and sets the bit.
    corpus.Add("mini-level-1.chk", saved + std::string(1, '\0'));
    std::string turned = saved;
    // Reverses each whole word of four bytes: 01 00 00 00 becomes 00 00 00 01. A rest of one to
    // three bytes stays as it is, and adding 4 to i, not taking it from the size, keeps short
    // input from wrapping below zero.
    for (std::size_t i = 0; i + 4 <= turned.size(); i += 4)
        std::reverse(turned.begin() + static_cast<std::ptrdiff_t>(i),
                     turned.begin() + static_cast<std::ptrdiff_t>(i + 4));
    // The flag byte is added after the turning, so it is not swapped into a word itself.
    corpus.Add("mini-level-1-other-order.chk", turned + std::string(1, '\x01'));
}

// Levels as the editor page saves them: crates and a spline piece, in both forms.
void EditorLevelSeeds(Corpus& corpus)
{
    const GameTest::EngineSession engine;
    EditorTest::EditorRig rig;
    rig.AddCrate(-10.0f, 0.0f);
    rig.AddCrate(12.0f, 5.0f, 3.0f, 1.5f);
    rig.AddSplinePiece({Math::Vec3(-30, -10, 0), Math::Vec3(0, -15, 0), Math::Vec3(30, -10, 0)});
    corpus.Target("editor_level");
    for (const bool binary : {false, true})
    {
        // A new stream for each form, so the second seed does not begin with the bytes of the
        // first.
        TestSupport::FailingStream stream(1u << 24);
        rig.Page().SaveLevelToStream(stream, binary);
        corpus.Add(binary ? "crates-spline.blv" : "crates-spline.xlv", stream.Bytes());
    }
    corpus.Add("two.blv", LevelOfTwo(true));
    corpus.Add("two.xlv", LevelOfTwo(false));
}

} // namespace

// Each seed function opens its own target or targets, so a new one only needs a call here. Those
// that copy demo files also take the data folder. Wrong arguments return 2, while a seed that
// Corpus finds it cannot read or write exits with 1.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER DATA-FOLDER\n", argv[0]);
        return 2;
    }
    Fuzz::SilenceLog();
    Corpus corpus(argv[1]);
    const std::filesystem::path data(argv[2]);
    ObjectSeeds(corpus);
    TemplateSeeds(corpus);
    SceneSeeds(corpus);
    LevelSeeds(corpus);
    CollisionModelSeeds(corpus);
    MaterialSeeds(corpus);
    TextureSeeds(corpus);
    IniSeeds(corpus);
    LuaStateSeeds(corpus);
    AnimationSeeds(corpus);
    ProfileSeeds(corpus);
    RecordingSeeds(corpus);
    EffectSeeds(corpus);
    MeshSeeds(corpus);
    WorldSeeds(corpus);
    LayoutSeeds(corpus, data);
    CutSceneSeeds(corpus);
    LightSeeds(corpus, data);
    FontSeeds(corpus, data);
    TranslationSeeds(corpus, data);
    CheckpointSeeds(corpus);
    EditorLevelSeeds(corpus);
    return 0;
}
