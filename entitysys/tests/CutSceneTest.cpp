/*
 * Tests a cut-scene from its XML text to the display list. Documents are built from small string
 * helpers and loaded through a memory stream or the fixture's files; the settings, actors and
 * events they give are then checked, including odd and broken input. Playback tests step the time
 * by hand and read fired effects from the shared journal, where a probe class registered as
 * "EffectActor" notes them. Two derived fixtures add a registered camera and a three-part mesh,
 * each running its base set-up first. Most expected positions follow from one animation that moves
 * 0.1 along z a frame at 30 frames a second.
 */
#include "Anim/AnimGroup.h"
#include "Anim/AnimationManager.h"
#include "CF/ClassFactory.h"
#include "Entities/Camera.h"
#include "Entities/CutScene.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8SubMesh.h"
#include "New3D/LodContainer.h"
#include "New3D/MaterialData.h"
#include "New3D/MaterialManager.h"
#include "New3D/Mesh.h"
#include "New3D/MeshManager.h"
#include "New3D/TextureManager.h"
#include "System/MemoryStream.h"
#include "support/AnimTestKit.h"
#include "support/DisplayScene.h"
#include "support/SceneRig.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

// Outside the anonymous namespace: the class macros define members that not every class uses.
namespace CutSceneProbes
{

// What the cut-scene creates by the class name "EffectActor": it notes the effect it was given.
class TestEffectActor : public Entities::SceneEntity
{
    CF_DECLARE_CLASS(TestEffectActor, Entities::SceneEntity, 0x7E570E21)
public:
    const System::TString& GetEffect() const { return m_Effect; }
    void SetEffect(const System::TString& effect)
    {
        m_Effect = effect;
        if (!effect.empty()) // not the default set at creation
            EntityTest::Note("Effect:" + effect);
    }

private:
    System::TString m_Effect;
};

// Registered under "EffectActor" and not under its C++ name, because the cut-scene finds the class
// by that string.
CF_IMPLEMENT_CLASS(TestEffectActor, "EffectActor", 1)

void TestEffectActor::Describe(CF::ClassBuilder<TestEffectActor>& c)
{
    // The empty default passes through the setter when an object is created, which is why
    // SetEffect keeps empty values out of the journal.
    c.Property<CF::PRT_String>("Effect", &TestEffectActor::GetEffect, &TestEffectActor::SetEffect,
                               System::TString());
}

} // namespace CutSceneProbes

namespace
{

using CutSceneProbes::TestEffectActor;
using Entities::CutScene;

// 120 frames at 30 per second: channel 0 moves along z by 0.1 a frame, keyed every 10 frames.
Anim::AnimationDesc Walk(const System::TString& name, unsigned frames = 120)
{
    System::TVector<float> keys;
    System::TVector<Math::Vec3> moves;
    // The keys stop ten frames before the end: 120 frames give keys up to 110 with z 11, and 60
    // frames give keys up to 50 with z 5.
    for (unsigned f = 0; f < frames; f += 10)
    {
        keys.push_back(static_cast<float>(f));
        moves.push_back(Math::Vec3(0.0f, 0.0f, 0.1f * static_cast<float>(f)));
    }
    Anim::AnimationDesc animation;
    animation.Name = name;
    animation.NumFrames = frames;
    animation.Flags = Anim::FileFormat::AnimBlending;
    animation.Tracks.push_back(AnimTest::ValueTrack(0, Anim::FileFormat::TrackTranslation, keys, moves));
    return animation;
}

class CutSceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Repeated for each test, since one of them removes the class again.
        TestEffectActor::RegClass();
        CF::ClassFactory::Inst().BuildInheritanceTable();
        // "walk" and "pan" last 120 frames or 4000 ms, "short" lasts 60 frames or 2000 ms. All
        // three carry the blending flag in the file.
        m_Anims.WriteFile("block.anm", Anim::WriteAnimationFile(
                                           {{"block", {Walk("walk"), Walk("short", 60), Walk("pan")}}}));
        // Clears what the set-up has logged, so that counts and searches see the test's own lines.
        m_Log.Clear();
    }

    // Loads the document from memory.
    bool Load(CutScene& scene, const std::string& xml)
    {
        // The fixture keeps the text, so the bytes under the stream stay alive for the whole load
        // and after it.
        m_Text = xml;
        System::MemoryStream stream(m_Text.data(), m_Text.size(), false);
        return scene.LoadFrom(&stream);
    }

    static std::string Doc(const std::string& body) { return "<CUTSCENE>" + body + "</CUTSCENE>"; }
    // The scene name "intro" is also the name under which the block's animations are grouped.
    static std::string Block()
    {
        return "<NAME>intro</NAME><ANIMBLOCK>block.anm</ANIMBLOCK><TIMESCALE>1</TIMESCALE>";
    }
    static std::string Actor(const std::string& name, const std::string& rest)
    {
        return "<ACTOR><NAME>" + name + "</NAME>" + rest + "</ACTOR>";
    }
    // The time is text in seconds, while updates and positions are in milliseconds. The first
    // parameter names the actor, the second the effect.
    static std::string Effect(const std::string& time, const std::string& actor, const std::string& effect)
    {
        return "<EVENT><TIME>" + time + "</TIME><TYPE>playeffect</TYPE><PARAM>" + actor + "</PARAM><PARAM>" +
               effect + "</PARAM></EVENT>";
    }

    EntityTest::SceneRig m_Scene;
    AnimTest::ManagerRig m_Anims;
    TestSupport::LogCapture m_Log;
    std::string m_Text;
};

// ---- loading

TEST_F(CutSceneTest, SettingsReadTheirElementsOrTheirDefaults)
{
    struct Case
    {
        const char* name;
        std::string xml;
        System::TString sceneName;
        int loops;
        float timeScale;
        Math::Color color;
        Math::Mat4 offset;
    };
    // Expected from "(2,5,0,0,3)": the numbers fill the matrix row by row, so the fifth lands in
    // row 1, column 0, and the elements not given keep their identity values.
    Math::Mat4 partial;
    partial(0, 0) = 2.0f;
    partial(0, 1) = 5.0f;
    partial(1, 0) = 3.0f;
    Math::Mat4 moved;
    moved.SetPosition(Math::Vec3(1.0f, 2.0f, 3.0f));
    const Math::Color black(0.0f, 0.0f, 0.0f, 1.0f);
    // Shows the parsing rules by value. " 3x" gives 3 loops, a number too large stops at INT_MAX,
    // and "abc" as a time scale gives 0. An element that appears twice counts as absent, so two
    // names give an empty one. A colour with two numbers keeps blue at 0 and alpha at 1. A foreign
    // root element still loads, with defaults throughout.
    const Case cases[] = {
        {"empty", Doc(""), "", 0, 0.0f, black, Math::Mat4::Identity},
        {"another root", "<SCENE><NAME>x</NAME><LOOPS>3</LOOPS></SCENE>", "", 0, 0.0f, black,
         Math::Mat4::Identity},
        {"all",
         Doc("<NAME>n</NAME><SOUNDTRACK>s.ogg</SOUNDTRACK><LOOPS> "
             "3x</LOOPS><BGCOLOR>(0.5,0.25,1,0.5)</BGCOLOR>"
             "<TIMESCALE>1.5</TIMESCALE><OFFSET>(1,0,0,0,0,1,0,0,0,0,1,0,1,2,3,1)</OFFSET>"),
         "n", 3, 1.5f, Math::Color(0.5f, 0.25f, 1.0f, 0.5f), moved},
        {"two names", Doc("<NAME>a</NAME><NAME>b</NAME>"), "", 0, 0.0f, black, Math::Mat4::Identity},
        {"few numbers", Doc("<BGCOLOR>(0.5,0.25)</BGCOLOR><OFFSET>(2,5,0,0,3)</OFFSET>"), "", 0, 0.0f,
         Math::Color(0.5f, 0.25f, 0.0f, 1.0f), partial},
        {"huge loops", Doc("<LOOPS>99999999999</LOOPS>"), "", INT_MAX, 0.0f, black, Math::Mat4::Identity},
        {"negative loops", Doc("<LOOPS>-2</LOOPS><TIMESCALE>abc</TIMESCALE>"), "", -2, 0.0f, black,
         Math::Mat4::Identity},
    };
    for (const Case& c : cases)
    {
        CutScene scene;
        ASSERT_TRUE(Load(scene, c.xml)) << c.name;
        EXPECT_EQ(scene.GetName(), c.sceneName) << c.name;
        EXPECT_EQ(scene.GetLoops(), c.loops) << c.name;
        EXPECT_FLOAT_EQ(scene.GetTimeScale(), c.timeScale) << c.name;
        EXPECT_EQ(scene.GetBGColor().r, c.color.r) << c.name;
        EXPECT_EQ(scene.GetBGColor().g, c.color.g) << c.name;
        EXPECT_EQ(scene.GetBGColor().b, c.color.b) << c.name;
        EXPECT_EQ(scene.GetBGColor().a, c.color.a) << c.name;
        EXPECT_TRUE(AnimTest::Near(scene.GetOffset(), c.offset)) << c.name;
        EXPECT_TRUE(scene.GetActors().empty()) << c.name;
        EXPECT_TRUE(scene.GetEvents().empty()) << c.name;
        // Loading alone does not start playback.
        EXPECT_FALSE(scene.IsPlaying()) << c.name;
    }
    // None of these odd values is reported in the log.
    EXPECT_FALSE(m_Log.Contains("cutscene"));
}

TEST_F(CutSceneTest, UnreadableInputGivesFalseAndAnEmptyCutScene)
{
    CutScene scene;
    // Fills the scene first, so the failed load that follows has an actor to remove.
    ASSERT_TRUE(Load(scene, Doc(Block() + Actor("a", "<ANIMATION>walk</ANIMATION>"))));
    ASSERT_EQ(scene.GetActors().size(), 1u);

    // The cast picks the stream overload, which a bare null would leave ambiguous with the one for
    // a name.
    EXPECT_FALSE(scene.LoadFrom(static_cast<System::IDataStream*>(nullptr)));
    EXPECT_TRUE(scene.GetActors().empty());
    // A file that cannot be found fails silently, whereas one that is found but cannot be parsed
    // logs a line with its name.
    EXPECT_FALSE(scene.LoadFrom(System::TString("missing.xml")));
    EXPECT_FALSE(m_Log.Contains("cutscene"));

    m_Anims.WriteFile("broken.xml", {'<', 'C', 'U', 'T', 'S', 'C', 'E', 'N', 'E', '>', '<', 'N'});
    EXPECT_FALSE(scene.LoadFrom(System::TString("broken.xml")));
    EXPECT_TRUE(m_Log.Contains("ERROR> Couldn't parse XML cutscene file 'broken.xml'...\n"));
    EXPECT_TRUE(scene.GetName().empty());

    const std::string good = Doc(Block());
    m_Anims.WriteFile("good.xml", System::TVector<std::uint8_t>(good.begin(), good.end()));
    // The same object loads normally after the failures.
    EXPECT_TRUE(scene.LoadFrom(System::TString("good.xml")));
    EXPECT_EQ(scene.GetName(), "intro");

    char text[] = "<CUTSCENE/>";
    // The size leaves out the terminating zero, so the text would be complete XML if the stream
    // were still open.
    System::MemoryStream closed(text, sizeof(text) - 1, false);
    closed.Close();
    EXPECT_FALSE(scene.LoadFrom(&closed));
}

TEST_F(CutSceneTest, EveryCutOfAFileLoadsOrFailsWithOneLineAndAnEmptyCutScene)
{
    const std::string whole = Doc(Block() + Actor("cam", "<TYPE>camera</TYPE><ANIMATION>pan</ANIMATION>") +
                                  Actor("b", "<HIDEMAT>SKIN</HIDEMAT>") + Effect("1", "b", "fx"));
    // Tries every proper prefix, from the empty text up to the one lacking just the final bracket.
    // Each must fail with exactly one error line, so a partial document never yields some of its
    // actors or events.
    for (std::size_t size = 0; size < whole.size(); ++size)
    {
        m_Log.Clear();
        CutScene scene;
        EXPECT_FALSE(Load(scene, whole.substr(0, size))) << size;
        EXPECT_EQ(m_Log.Count("ERROR> Couldn't parse XML cutscene file"), 1) << size;
        EXPECT_TRUE(scene.GetActors().empty()) << size;
        EXPECT_TRUE(scene.GetEvents().empty()) << size;
    }
    CutScene scene;
    // The control: the uncut text loads, so the failures above come from the cutting.
    ASSERT_TRUE(Load(scene, whole));
    EXPECT_EQ(scene.GetActors().size(), 2u);
    EXPECT_EQ(scene.GetEvents().size(), 1u);
}

TEST_F(CutSceneTest, ActorsReadTheirTypeBackgroundHiddenTagsAndOffset)
{
    CutScene scene;
    // Nine actors are given, but the name "c1" occurs twice. The first one is kept, as its camera
    // type shows below, and the second is dropped.
    ASSERT_TRUE(
        Load(scene, Doc("<OFFSET>(1,0,0,0,0,1,0,0,0,0,1,0,10,0,0,1)</OFFSET>" +
                        Actor("c1", "<TYPE>camera</TYPE><BACKGROUND>TRUE</BACKGROUND>") +
                        Actor("c2", "<TYPE>Camera</TYPE><BACKGROUND>On</BACKGROUND>") +
                        Actor("s", "<TYPE>static</TYPE><BACKGROUND>yes</BACKGROUND>") +
                        Actor("a", "<TYPE>animated</TYPE><BACKGROUND>1</BACKGROUND>") +
                        Actor("f1", "<BACKGROUND>false</BACKGROUND><HIDEMAT>ABCDEFGH</HIDEMAT>"
                                    "<HIDEMAT>XY</HIDEMAT><HIDEMAT></HIDEMAT>") +
                        Actor("f2", "<BACKGROUND>0</BACKGROUND><OFFSET>(1,0,0,0,0,1,0,0,0,0,1,0,0,5,0,1)"
                                    "</OFFSET>") +
                        Actor("f3", "<BACKGROUND>no</BACKGROUND><TYPE>static</TYPE><TYPE>camera</TYPE>") +
                        Actor("e", "<BACKGROUND></BACKGROUND>") + Actor("c1", "<TYPE>static</TYPE>"))));
    struct Expect
    {
        const char* name;
        int type;
        bool background;
    };
    // Listed in name order, which is how the actor map iterates. Types are case-sensitive, so
    // "Camera" gives -1, as do a type that is absent or given twice. For the background, "false",
    // "0" and "no" switch it off; "On", "yes", "1" and even empty text leave it on.
    const Expect expected[] = {{"a", CutScene::AT_Animated, true},
                               {"c1", CutScene::AT_Camera, true},
                               {"c2", -1, true},
                               {"e", -1, true},
                               {"f1", -1, false},
                               {"f2", -1, false},
                               {"f3", -1, false},
                               {"s", CutScene::AT_Static, true}};
    ASSERT_EQ(scene.GetActors().size(), 8u);
    auto it = scene.GetActors().begin();
    for (const Expect& e : expected)
    {
        const CutScene::ActorInfo& actor = *(it++)->second;
        EXPECT_EQ(actor.m_Name, e.name);
        EXPECT_EQ(actor.m_Type, e.type) << e.name;
        EXPECT_EQ(actor.m_Background, e.background) << e.name;
        // No animation and no model were named, so these stay null and 0.
        EXPECT_EQ(actor.m_Anim, nullptr) << e.name;
        EXPECT_EQ(actor.m_MeshInstance, 0u) << e.name;
    }
    // Tags are cut to four characters, so "ABCDEFGH" is kept as ABCD. Shorter ones are allowed,
    // and the empty element adds the default code.
    const CutScene::ActorInfo& hiding = *scene.FindActor("f1");
    EXPECT_EQ(hiding.m_HiddenMaterials,
              (std::set<System::FourCC>{System::FourCC("ABCD"), System::FourCC("XY"), System::FourCC()}));
    // The first character is in the lowest byte: X is 0x58 and Y is 0x59, with the upper bytes
    // zero.
    EXPECT_EQ(System::FourCC("XY").GetValue(), 0x5958u);

    const CutScene::ActorInfo& placed = *scene.FindActor("f2");
    // m_Offset holds the actor's own offset, while the base matrix also contains the scene's: x 10
    // from the scene and y 5 from the actor. Before any animation the current matrix equals the
    // base.
    EXPECT_EQ(placed.m_Offset.GetPosition(), Math::Vec3(0.0f, 5.0f, 0.0f));
    EXPECT_EQ(placed.m_BaseMatrix.GetPosition(), Math::Vec3(10.0f, 5.0f, 0.0f));
    EXPECT_EQ(placed.m_Matrix.GetPosition(), Math::Vec3(10.0f, 5.0f, 0.0f));
    EXPECT_EQ(scene.FindActor("Camera"), nullptr);
}

TEST_F(CutSceneTest, ActorNamesSortAsSignedCharacters)
{
    CutScene scene;
    // The accented name starts with byte 0xC3, which is negative as a signed character and so
    // sorts before every ASCII letter. "B" precedes "a", and "a" precedes the longer "ab".
    ASSERT_TRUE(Load(scene, Doc(Actor("b", "") + Actor("\xC3\xA9t\xC3\xA9", "") + Actor("ab", "") +
                                Actor("a", "") + Actor("B", ""))));
    std::vector<std::string> names;
    for (const auto& entry : scene.GetActors())
        names.push_back(entry.first);
    EXPECT_EQ(names, (std::vector<std::string>{"\xC3\xA9t\xC3\xA9", "B", "a", "ab", "b"}));
}

TEST_F(CutSceneTest, AnimationsComeFromTheBlockAndSetTheLength)
{
    CutScene scene;
    ASSERT_TRUE(Load(scene, Doc(Block() + Actor("a", "<ANIMATION>short</ANIMATION>") +
                                Actor("b", "<ANIMATION>walk</ANIMATION>") +
                                Actor("cam", "<TYPE>camera</TYPE><ANIMATION>pan</ANIMATION>") +
                                Actor("gone", "<ANIMATION>nosuch</ANIMATION>"))));
    // The longest animation counts: "short" has 60 frames or 2000 ms, "walk" and "pan" have 120
    // frames, and 120 / 30 is 4 seconds.
    EXPECT_FLOAT_EQ(scene.GetLength(), 4000.0f);
    const Anim::KeyframedAnimation* walk = scene.FindActor("b")->m_Anim;
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->GetName(), "walk");
    EXPECT_FALSE(walk->GetCalculateOffset());
    // Blending stays on for the ordinary actor but is switched off for the camera's animation,
    // although the file sets the flag for both.
    EXPECT_TRUE(walk->GetBlending());
    ASSERT_NE(scene.FindActor("cam")->m_Anim, nullptr);
    EXPECT_FALSE(scene.FindActor("cam")->m_Anim->GetBlending());
    // animcore warns of the name it lacks; the actor plays nothing.
    EXPECT_EQ(scene.FindActor("gone")->m_Anim, nullptr);
    // The group takes the scene's name and not that of the block file.
    EXPECT_NE(Anim::AnimationManager::Inst().QueryGroup("intro", false), nullptr);
}

TEST_F(CutSceneTest, ClearUnloadsTheBlockByItsNameAnEmptyOneToo)
{
    {
        CutScene scene;
        ASSERT_TRUE(Load(scene, Doc(Block() + Actor("b", "<ANIMATION>walk</ANIMATION>"))));
        Anim::AnimGroup* group = Anim::AnimationManager::Inst().QueryGroup("intro", false);
        ASSERT_NE(group, nullptr);
        // The whole block is loaded, though the scene uses one animation of it.
        EXPECT_EQ(group->GetNumAnimations(), 3u);
        scene.Clear();
        // The group object survives the unload and is merely emptied, so the pointer can still be
        // read.
        EXPECT_EQ(group->GetNumAnimations(), 0u);
        EXPECT_TRUE(scene.GetName().empty());
        // Clear sets one loop, while loading a document without a LOOPS element gives 0.
        EXPECT_EQ(scene.GetLoops(), 1);
    }
    {
        CutScene scene;
        // Two names leave the scene nameless, so the block lands in the group with the empty name,
        // and Clear must unload that one too.
        ASSERT_TRUE(Load(scene, Doc("<NAME>a</NAME><NAME>b</NAME><ANIMBLOCK>block.anm</ANIMBLOCK>" +
                                    Actor("b", "<ANIMATION>walk</ANIMATION>"))));
        ASSERT_NE(scene.FindActor("b")->m_Anim, nullptr);
        Anim::AnimGroup* group = Anim::AnimationManager::Inst().QueryGroup("", false);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetNumAnimations(), 3u);
        scene.Clear();
        EXPECT_EQ(group->GetNumAnimations(), 0u);
    }
}

TEST_F(CutSceneTest, TwoCutScenesOfOneFileKeepTheirAnimationsThroughTheOthersReloadAndClear)
{
    const std::string xml = Doc(Block() + Actor("b", "<ANIMATION>walk</ANIMATION>"));
    CutScene first;
    ASSERT_TRUE(Load(first, xml));
    // Held across the second scene's load and Clear, and read afterwards, so it must still point
    // to a live animation.
    const Anim::KeyframedAnimation* playing = first.FindActor("b")->m_Anim;
    first.Play();
    first.Update(1000.0f);
    const Math::Vec3 before = first.FindActor("b")->m_Matrix.GetPosition();
    {
        CutScene second;
        ASSERT_TRUE(Load(second, xml)); // refills the group under the same name
        // Loading the block again creates new animation objects under the same names; the first
        // scene's stay apart from them.
        EXPECT_NE(second.FindActor("b")->m_Anim, playing);
        second.Clear(); // unloads it
    }
    EXPECT_EQ(first.FindActor("b")->m_Anim, playing);
    EXPECT_EQ(playing->GetName(), "walk");
    // Goes on from 1000 to 2000 ms, so z grows from 3 to 6 if the animation is still intact.
    first.Update(1000.0f);
    EXPECT_GT(first.FindActor("b")->m_Matrix.GetPosition().z, before.z);
}

TEST_F(CutSceneTest, EventsReadTheirTimeTypeAndFourParametersAndSortStably)
{
    CutScene scene;
    // Times that are unreadable or given twice become 0 and move to the front in file order. "1"
    // and "1.0" are the same time and keep their order as well. The type is case-sensitive, so
    // "playEffect" gives -1, like the event with no type. The fifth parameter of the second event
    // is dropped.
    ASSERT_TRUE(
        Load(scene, Doc("<EVENT><TIME>2</TIME><TYPE>setcam</TYPE><PARAM>late</PARAM></EVENT>"
                        "<EVENT><TIME>1</TIME><TYPE>playeffect</TYPE><PARAM>p1</PARAM><PARAM>p2</PARAM>"
                        "<PARAM>p3</PARAM><PARAM>p4</PARAM><PARAM>p5</PARAM></EVENT>"
                        "<EVENT><TIME>1.0</TIME><TYPE>playEffect</TYPE><PARAM>second</PARAM></EVENT>"
                        "<EVENT><TIME>1.5</TIME></EVENT>"
                        "<EVENT><TIME>abc</TIME><TYPE>setcam</TYPE></EVENT>"
                        "<EVENT><TYPE>setcam</TYPE><TIME>1</TIME><TIME>2</TIME></EVENT>")));
    const auto& events = scene.GetEvents();
    // Events of unknown type are kept in the list.
    ASSERT_EQ(events.size(), 6u);
    const float times[] = {0.0f, 0.0f, 1000.0f, 1000.0f, 1500.0f, 2000.0f};
    const int types[] = {CutScene::ET_SetCam, CutScene::ET_SetCam, CutScene::ET_PlayEffect, -1, -1,
                         CutScene::ET_SetCam};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(events[i].m_Time, times[i]) << i;
        EXPECT_EQ(events[i].m_Type, types[i]) << i;
    }
    EXPECT_EQ(events[2].m_Params[0], "p1");
    EXPECT_EQ(events[2].m_Params[3], "p4");
    EXPECT_EQ(events[3].m_Params[0], "second");
    EXPECT_EQ(events[5].m_Params[0], "late");
}

TEST_F(CutSceneTest, ManyEventsOfEqualTimesKeepTheirFileOrder)
{
    std::string body;
    // Even numbers get 0.5 s and odd ones 1 s. On a short list an unstable sort could keep the
    // order by chance, so there are 40 events of each time.
    for (int i = 0; i < 80; ++i)
        body += Effect(i % 2 ? "1" : "0.5", "a", std::to_string(i));
    CutScene scene;
    ASSERT_TRUE(Load(scene, Doc(body)));
    const auto& events = scene.GetEvents();
    ASSERT_EQ(events.size(), 80u);
    for (int i = 0; i < 40; ++i)
    {
        // For i = 3, position 3 must hold event "6" and position 43 event "7".
        EXPECT_EQ(events[i].m_Params[1], std::to_string(2 * i));
        EXPECT_EQ(events[40 + i].m_Params[1], std::to_string(2 * i + 1));
    }
}

// ---- playback

TEST_F(CutSceneTest, PlaybackFiresEventsOnceInTheIntervalOfTheirTime)
{
    struct Case
    {
        const char* name;
        std::string settings; // besides the block, with a 4000 ms actor "a"
        std::string events;
        // The arguments of the successive updates in milliseconds, before the time scale is
        // applied.
        std::vector<float> steps;
        std::vector<std::string> fired;
        bool playing;
        float position;
    };
    const std::string animated = Actor("a", "<ANIMATION>walk</ANIMATION>");
    // The animated cases last 4000 ms. The update that reaches the end fires nothing: from 3900 a
    // step of 200 skips the event at 3950. The next pass starts at 0 without the surplus: 3800 +
    // 300 restarts, then 3800 + 150 gives 3950 and fires the event at 3900. A time scale of 0
    // never moves, so even an event at 0 stays unfired. A negative time sorts first, is never
    // reached, and blocks the events behind it in the list.
    const Case cases[] = {
        {"no animation: the first update ends it",
         "<TIMESCALE>1</TIMESCALE>" + Actor("s", ""),
         Effect("0", "s", "e0"),
         {10.0f},
         {},
         false,
         0.0f},
        {"time scale 0 stands still",
         "<TIMESCALE>0</TIMESCALE>" + animated,
         Effect("0", "a", "e0"),
         {100.0f, 100.0f},
         {},
         true,
         0.0f},
        {"time 0 fires on the first move",
         "<TIMESCALE>1</TIMESCALE>" + animated,
         Effect("0", "a", "e0") + Effect("0.1", "a", "e1"),
         {100.0f, 1.0f},
         {"e0", "e1"},
         true,
         101.0f},
        {"time scale doubles the step",
         "<TIMESCALE>2</TIMESCALE>" + animated,
         Effect("0.15", "a", "e"),
         {50.0f, 50.0f},
         {"e"},
         true,
         200.0f},
        {"at or past the length never",
         "<TIMESCALE>1</TIMESCALE>" + animated,
         Effect("4", "a", "end") + Effect("3.95", "a", "late"),
         {3900.0f, 200.0f},
         {},
         false,
         0.0f},
        {"a negative time holds back the rest",
         "<TIMESCALE>1</TIMESCALE>" + animated,
         Effect("-1", "a", "neg") + Effect("1", "a", "held"),
         {2000.0f},
         {},
         true,
         2000.0f},
        {"equal times in list order",
         "<TIMESCALE>1</TIMESCALE>" + animated,
         Effect("1", "a", "x") + Effect("0.5", "a", "y") + Effect("1", "a", "z"),
         {1500.0f},
         {"y", "x", "z"},
         true,
         1500.0f},
        {"each pass fires again",
         "<TIMESCALE>1</TIMESCALE><LOOPS>3</LOOPS>" + animated,
         Effect("1", "a", "e"),
         {2000.0f, 2500.0f, 2000.0f, 2500.0f, 2000.0f, 2500.0f},
         {"e", "e", "e"},
         false,
         0.0f},
        {"loops 1 is one pass",
         "<TIMESCALE>1</TIMESCALE><LOOPS>1</LOOPS>" + animated,
         Effect("1", "a", "e"),
         {2000.0f, 2500.0f, 2000.0f},
         {"e"},
         false,
         0.0f},
        {"the update that ends a pass fires nothing",
         "<TIMESCALE>1</TIMESCALE><LOOPS>2</LOOPS>" + animated,
         Effect("3.9", "a", "e"),
         {3800.0f, 300.0f, 3800.0f, 150.0f},
         {"e"},
         true,
         3950.0f},
    };
    for (const Case& c : cases)
    {
        // The journal is shared by all cases and would carry effects over from the one before.
        EntityTest::Journal().clear();
        CutScene scene;
        ASSERT_TRUE(Load(scene, Doc("<ANIMBLOCK>block.anm</ANIMBLOCK>" + c.settings + c.events))) << c.name;
        scene.Play();
        for (float step : c.steps)
            scene.Update(step);
        EXPECT_EQ(EntityTest::JournalOf("Effect:"), c.fired) << c.name;
        EXPECT_EQ(scene.IsPlaying(), c.playing) << c.name;
        EXPECT_FLOAT_EQ(scene.GetPosition(), c.position) << c.name;
        // Lets the manager take in the effect actors this case has registered, so none is left
        // pending for the next one.
        m_Scene.Manager().Flush();
    }
}

TEST_F(CutSceneTest, StopRestartsAndPauseContinues)
{
    CutScene scene;
    ASSERT_TRUE(Load(scene, Doc(Block() + "<LOOPS>2</LOOPS>" + Actor("a", "<ANIMATION>walk</ANIMATION>") +
                                Effect("1", "a", "e"))));
    scene.Update(500.0f);
    EXPECT_FLOAT_EQ(scene.GetPosition(), 0.0f); // not started by the load
    scene.Play();
    // Passes the event at 1000 ms and fires it for the first time.
    scene.Update(1500.0f);
    scene.Pause();
    scene.Update(1000.0f);
    // The paused update of 1000 ms is lost and not made up for later.
    EXPECT_FLOAT_EQ(scene.GetPosition(), 1500.0f);
    scene.Play();
    scene.Update(1000.0f);
    // 1500 + 1000: Play after a pause goes on from the same position.
    EXPECT_FLOAT_EQ(scene.GetPosition(), 2500.0f);
    const Math::Vec3 pose = scene.FindActor("a")->m_Matrix.GetPosition();
    scene.Stop();
    EXPECT_FALSE(scene.IsPlaying());
    EXPECT_FLOAT_EQ(scene.GetPosition(), 0.0f);
    EXPECT_EQ(scene.FindActor("a")->m_Matrix.GetPosition(), pose); // the last pose stays
    scene.Play();
    // Stop has also reset the events, so the one at 1000 ms fires a second time.
    scene.Update(1500.0f);
    EXPECT_EQ(EntityTest::JournalOf("Effect:"), (std::vector<std::string>{"e", "e"}));
}

TEST_F(CutSceneTest, AnimatedActorsFollowTheirRootAndTheOffset)
{
    CutScene scene;
    ASSERT_TRUE(Load(scene, Doc(Block() +
                                Actor("a", "<ANIMATION>walk</ANIMATION>"
                                           "<OFFSET>(1,0,0,0,0,1,0,0,0,0,1,0,0,1,0,1)</OFFSET>") +
                                Actor("s", "<OFFSET>(1,0,0,0,0,1,0,0,0,0,1,0,0,0,7,1)</OFFSET>"))));
    scene.Play();
    scene.Update(1000.0f); // frame 30: z 3
    EXPECT_TRUE(AnimTest::Near(scene.FindActor("a")->m_Matrix.GetPosition(), Math::Vec3(0.0f, 1.0f, 3.0f)));

    Math::Mat4 offset;
    offset.SetPosition(Math::Vec3(100.0f, 0.0f, 0.0f));
    scene.SetOffset(offset);
    EXPECT_TRUE(AnimTest::Near(scene.GetOffset(), offset));
    // SetOffset puts each actor on its base matrix at once, without the animated part: z drops
    // from 3 to 0 until the next update poses the actor again.
    EXPECT_EQ(scene.FindActor("a")->m_Matrix.GetPosition(), Math::Vec3(100.0f, 1.0f, 0.0f));
    EXPECT_EQ(scene.FindActor("s")->m_Matrix.GetPosition(), Math::Vec3(100.0f, 0.0f, 7.0f));
    // The time itself was not touched by the new offset, so this continues from 1000 to 2000 ms.
    scene.Update(1000.0f); // frame 60: z 6
    EXPECT_TRUE(AnimTest::Near(scene.FindActor("a")->m_Matrix.GetPosition(), Math::Vec3(100.0f, 1.0f, 6.0f)));
    // Past the last frame the pose holds at it.
    scene.Update(1990.0f);
    // 1000 + 1000 + 1990 is 3990 ms or frame 119.7, past the last key at frame 110, whose z is 11.
    EXPECT_TRUE(
        AnimTest::Near(scene.FindActor("a")->m_Matrix.GetPosition(), Math::Vec3(100.0f, 1.0f, 11.0f)));
}

// ---- effects

TEST_F(CutSceneTest, EffectEventsRegisterAnEffectActorAtTheActor)
{
    CutScene scene;
    ASSERT_TRUE(Load(scene, Doc(Block() + Actor("a", "<ANIMATION>walk</ANIMATION>") +
                                Actor("s", "<OFFSET>(1,0,0,0,0,1,0,0,0,0,1,0,4,5,6,1)</OFFSET>") +
                                Effect("0.1", "s", "spark.fx") + Effect("0.2", "nobody", "lost.fx") +
                                Effect("0.3", "s", "") + Effect("0.4", "s", "smoke.fx"))));
    scene.Play();
    // One step covers all four events. The one for an unknown actor and the one with an empty
    // effect create nothing, and the final check shows that neither is logged as a warning.
    scene.Update(500.0f);
    EXPECT_EQ(EntityTest::JournalOf("Effect:"), (std::vector<std::string>{"spark.fx", "smoke.fx"}));
    // The manager lists the new effect actors after a flush, so the search below must come after
    // it.
    m_Scene.Manager().Flush();
    std::vector<const TestEffectActor*> effects;
    for (const auto& entry : m_Scene.Manager().GetEntities())
    {
        // The exact class id is compared first, which makes the static cast valid.
        if (entry.second->GetClassId() == TestEffectActor::StaticClassId)
            effects.push_back(static_cast<const TestEffectActor*>(entry.second));
    }
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_NE(effects[0]->GetId(), effects[1]->GetId());
    for (const TestEffectActor* effect : effects)
    {
        // Each effect gets its own nonzero id from the cut-scene.
        EXPECT_NE(effect->GetId(), 0u);
        EXPECT_TRUE(effect->IsSceneRoot());
        // The effect is placed at the actor's position but is a scene root of its own, with no
        // parent to follow.
        EXPECT_EQ(effect->GetParent(), 0u);
        EXPECT_EQ(effect->GetTransform().GetPosition(), Math::Vec3(4.0f, 5.0f, 6.0f));
    }
    EXPECT_FALSE(m_Log.Contains("WARNING> "));
}

TEST_F(CutSceneTest, WithoutAnEffectActorClassAnEffectLogsOneLineAndCreatesNothing)
{
    // Removes the class for this test; the next set-up registers it again.
    TestEffectActor::UnRegClass();
    CutScene scene;
    ASSERT_TRUE(Load(scene, Doc(Block() + Actor("a", "<ANIMATION>walk</ANIMATION>") +
                                Effect("0.1", "a", "spark.fx") + Effect("0.2", "a", ""))));
    scene.Play();
    scene.Update(500.0f);
    m_Scene.Manager().Flush();
    EXPECT_TRUE(m_Scene.Manager().IsEmpty());
    // Two events fire but one warning is expected: the empty effect is dropped without a complaint
    // about the class.
    EXPECT_EQ(m_Log.Count("WARNING> "), 1);
    EXPECT_TRUE(m_Log.Contains("\"EffectActor\""));
    EXPECT_TRUE(m_Log.Contains("'spark.fx'"));
}

// ---- camera actors

class CutSceneCameraTest : public CutSceneTest
{
protected:
    void SetUp() override
    {
        // The base set-up must come first: it registers the probe class and writes the animation
        // block that the camera actors use.
        CutSceneTest::SetUp();
        m_Camera = static_cast<Entities::Camera*>(Entities::Camera::Inst());
        // The id is set before registration, because the tests attach the camera by it.
        m_Camera->SetId(500);
        m_Scene.Manager().Register(m_Camera, true, CF::LoadingSessionHolder(), true, 0);
        // An entity that is no camera, for the test that attaches a wrong id.
        m_Scene.Add(501, "probe");
        m_Scene.Manager().Flush();
        m_Log.Clear();
    }

    // The y offset marks the actor: the camera's y tells which one is driving it.
    static std::string CameraActor(const std::string& name, const std::string& y)
    {
        return Actor(name,
                     "<TYPE>camera</TYPE><ANIMATION>pan</ANIMATION><OFFSET>(1,0,0,0,0,1,0,0,0,0,1,0,0," + y +
                         ",0,1)</OFFSET>");
    }

    Entities::Camera* m_Camera = nullptr;
};

TEST_F(CutSceneCameraTest, TheLastCameraActorInNameOrderDrivesTheCameraUntilASetcam)
{
    CutScene scene;
    // "b" comes first in the file but last by name among the cameras, so it drives at the start.
    // "meshless" sorts after it but has no camera type and does not count.
    ASSERT_TRUE(Load(scene, Doc(Block() + CameraActor("b", "2") + CameraActor("a", "1") +
                                Actor("meshless", "<ANIMATION>walk</ANIMATION>") +
                                "<EVENT><TIME>1.5</TIME><TYPE>setcam</TYPE><PARAM>a</PARAM></EVENT>")));
    scene.Play();
    scene.Update(1000.0f);
    EXPECT_EQ(m_Camera->GetPosition(), Math::Vec3(0.0f, 0.0f, 0.0f)); // not attached yet
    scene.SetAttachedCamera(500);
    scene.Update(1000.0f); // frame 60; blending off keys at 60: z 6
    // y 2 is the mark of "b". The look-at point lies one unit from the position towards negative
    // z, so it has z 5.
    EXPECT_TRUE(AnimTest::Near(m_Camera->GetPosition(), Math::Vec3(0.0f, 2.0f, 6.0f)));
    EXPECT_TRUE(AnimTest::Near(m_Camera->GetLookat(), Math::Vec3(0.0f, 2.0f, 5.0f)));
    scene.Update(1000.0f); // the setcam fired in the last update
    // This update passed from 1500 to the actor "a" one step late: the event fired on the way to
    // 2000 ms, after which the camera still stood at "b". At 3000 ms, frame 90, y is 1 and z is 9.
    EXPECT_TRUE(AnimTest::Near(m_Camera->GetPosition(), Math::Vec3(0.0f, 1.0f, 9.0f)));
}

TEST_F(CutSceneCameraTest, AnAttachedIdOfNoCameraSkipsTheCameraStep)
{
    CutScene scene;
    ASSERT_TRUE(Load(scene, Doc(Block() + CameraActor("a", "1"))));
    scene.Play();
    // 501 is an entity of another class and 999 does not exist. Both must leave playback running
    // and move nothing.
    for (System::EntityId id : {System::EntityId(501), System::EntityId(999)})
    {
        scene.SetAttachedCamera(id);
        scene.Update(500.0f);
    }
    EXPECT_EQ(m_Scene.Manager().QueryEntity(501)->GetPosition(), Math::Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_Camera->GetPosition(), Math::Vec3(0.0f, 0.0f, 0.0f));
}

// ---- drawing

class CutSceneDrawingTest : public CutSceneCameraTest
{
protected:
    void SetUp() override
    {
        // The camera and the animation files come from the base fixtures, the mesh and its
        // managers from here.
        CutSceneCameraTest::SetUp();
        New3D::TextureManager::CreateInst();
        New3D::MaterialManager::CreateInst();
        New3D::MeshManager::CreateInst();
        New3D::DX8DisplayManager::CreateInst();
        RenderTest::PlaceCamera(*New3D::DX8RenderManager::Inst());
        New3D::MaterialSourceData source;
        source.SetName("part");
        source.flags = New3D::MaterialSourceData::NoTexture;
        // Gives an id; each sub-mesh below gets its own instance of this one material.
        m_Material = New3D::MaterialManager::Inst()->CreateMaterial(source);

        // "crate": BODY, SKIN, and LOST that reaches past a rigid instance's one transform.
        auto* mesh = new New3D::Mesh;
        // The number is the index of the transform a part uses. A rigid instance has one
        // transform, index 0, so LOST with index 1 has none.
        const std::pair<const char*, unsigned> parts[] = {{"BODY", 0}, {"SKIN", 0}, {"LOST", 1}};
        mesh->SetNumSubMeshes(3);
        for (unsigned i = 0; i < 3; ++i)
        {
            auto subMesh = RenderTest::MakeSubMesh(New3D::DX8RenderManager::Inst()->GetDirect3DDevice());
            subMesh->SetFourCC(System::FourCC(parts[i].first));
            subMesh->SetMatFourCC(System::FourCC(parts[i].first));
            subMesh->SetMatrixIndex(parts[i].second);
            subMesh->SetMaterial(New3D::MaterialManager::Inst()->Instanciate(m_Material));
            // The mesh takes over the sub-mesh, hence the release of the smart pointer.
            mesh->SetSubMesh(i, subMesh.release());
        }
        auto* container = new New3D::LodContainer;
        container->SetNumLods(1);
        container->SetLod(0, mesh);
        // "crate" is the name that the MODEL elements of the tests refer to.
        New3D::MeshManager::Inst()->RegisterResource(container, "crate", 0, 0);
        m_Log.Clear();
    }

    void TearDown() override
    {
        // The crate's materials wait for their manager; given back here, they leave no ERROR at its end.
        New3D::MeshManager::Inst()->DeleteUnusedResources();
        // Comes second, since the meshes deleted above hold instances of the material and must
        // give them up first.
        New3D::MaterialManager::Inst()->DestroyPendingResources();
    }

    New3D::DX8DisplayList& List() { return *New3D::DX8DisplayManager::Inst()->GetMainDisplayList(); }
    // Counts the draw keys in a layer, one for each sub-mesh queued there.
    std::size_t Queued(New3D::DX8DisplayList::e_Layer layer) { return List().GetKeys(layer).size(); }

    System::EntityId m_Material = 0;
};

TEST_F(CutSceneDrawingTest, ActorsQueueWholeOrByVisibleSubMeshOnTheirLayer)
{
    // In front of the view camera at z 10, and behind it.
    const std::string front = "<OFFSET>(1,0,0,0,0,1,0,0,0,0,1,0,0,0,10,1)</OFFSET>";
    const std::string behind = "<OFFSET>(1,0,0,0,0,1,0,0,0,0,1,0,0,0,-10,1)</OFFSET>";
    struct Case
    {
        const char* name;
        std::string actor;
        std::size_t layer0;
        std::size_t layer2;
    };
    // Two of the crate's three parts can be drawn, BODY and SKIN. Hiding SKIN leaves one. A hidden
    // tag that no part bears leaves two, though the actor is then queued by sub-mesh and no longer
    // as a whole. Background actors go to layer 0 and the others to layer 2, and an actor with no
    // BACKGROUND element counts as background.
    const Case cases[] = {
        // The whole instance: its own list form skips LOST, which reaches past its transforms.
        {"whole, background", Actor("a", "<MODEL>crate</MODEL>" + front), 2, 0},
        {"whole, foreground", Actor("a", "<MODEL>crate</MODEL><BACKGROUND>0</BACKGROUND>" + front), 0, 2},
        {"whole, behind: culled by its sub-meshes' boxes", Actor("a", "<MODEL>crate</MODEL>" + behind), 0, 0},
        {"hidden SKIN", Actor("a", "<MODEL>crate</MODEL><HIDEMAT>SKIN</HIDEMAT>" + front), 1, 0},
        {"hidden SKIN, behind: boxed and culled",
         Actor("a", "<MODEL>crate</MODEL><HIDEMAT>SKIN</HIDEMAT>" + behind), 0, 0},
        {"hidden other tag",
         Actor("a", "<MODEL>crate</MODEL><HIDEMAT>NONE</HIDEMAT><BACKGROUND>no</BACKGROUND>" + front), 0, 2},
        {"no model", Actor("a", front), 0, 0},
    };
    for (const Case& c : cases)
    {
        // The main display list is shared by the cases, so the keys of the last one must go first.
        List().Clear();
        CutScene scene;
        ASSERT_TRUE(Load(scene, Doc(c.actor))) << c.name;
        // Drawing does not depend on playback: the scene is loaded but never started.
        scene.CameraUpdate(*m_Camera, 0);
        EXPECT_EQ(Queued(New3D::DX8DisplayList::Layer0), c.layer0) << c.name;
        EXPECT_EQ(Queued(New3D::DX8DisplayList::Layer2), c.layer2) << c.name;
    }
}

TEST_F(CutSceneDrawingTest, AnInvisibleCutSceneQueuesNothingAndClearRemovesTheInstances)
{
    CutScene scene;
    ASSERT_TRUE(Load(
        scene, Doc(Actor("a", "<MODEL>crate</MODEL><OFFSET>(1,0,0,0,0,1,0,0,0,0,1,0,0,0,10,1)</OFFSET>"))));
    // Noted before Clear, which removes the actor that holds the id.
    const System::EntityId instance = scene.FindActor("a")->m_MeshInstance;
    ASSERT_NE(New3D::MeshManager::Inst()->QueryInlined(instance), nullptr);
    // The instance is created at the actor's offset when the document is loaded.
    EXPECT_EQ(New3D::MeshManager::Inst()->QueryInlined(instance)->GetTransforms()[0].GetPosition(),
              Math::Vec3(0.0f, 0.0f, 10.0f));
    scene.SetVisible(false);
    scene.CameraUpdate(*m_Camera, 0);
    EXPECT_EQ(Queued(New3D::DX8DisplayList::Layer0), 0u);
    scene.Clear();
    // The scene owns its mesh instances, so the manager no longer finds the id after Clear.
    EXPECT_EQ(New3D::MeshManager::Inst()->QueryInlined(instance), nullptr);
}

TEST_F(CutSceneDrawingTest, AStaticActorsMeshStaysWhereItWasMadeThroughSetOffset)
{
    CutScene scene;
    ASSERT_TRUE(Load(scene, Doc(Actor("a", "<MODEL>crate</MODEL>"))));
    Math::Mat4 offset;
    offset.SetPosition(Math::Vec3(3.0f, 0.0f, 0.0f));
    scene.SetOffset(offset);
    const New3D::MeshInstance* instance =
        New3D::MeshManager::Inst()->QueryInlined(scene.FindActor("a")->m_MeshInstance);
    ASSERT_NE(instance, nullptr);
    // SetOffset moves the actor's matrix to x 3, but the instance keeps the transform from its
    // creation, as no animation updates it.
    EXPECT_EQ(instance->GetTransforms()[0].GetPosition(), Math::Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(scene.FindActor("a")->m_Matrix.GetPosition(), Math::Vec3(3.0f, 0.0f, 0.0f));
}

TEST_F(CutSceneDrawingTest, SubMeshBoxesFollowTheActorsMatrixAndAnAnimatedMeshFollowsItsRoot)
{
    CutScene scene;
    ASSERT_TRUE(Load(scene, Doc(Block() +
                                Actor("a", "<MODEL>crate</MODEL><HIDEMAT>SKIN</HIDEMAT>"
                                           "<OFFSET>(1,0,0,0,0,1,0,0,0,0,1,0,0,0,-10,1)</OFFSET>") +
                                Actor("b", "<MODEL>crate</MODEL><ANIMATION>walk</ANIMATION>"))));
    Math::Mat4 offset;
    offset.SetPosition(Math::Vec3(0.0f, 0.0f, 20.0f));
    scene.SetOffset(offset);
    // a's mesh stays behind the view, but its sub-mesh boxes are taken at its matrix, in front.
    scene.CameraUpdate(*m_Camera, 0);
    // "a" now has its matrix at z -10 + 20 = 10 and queues BODY alone, since SKIN is hidden. "b"
    // is queued whole and adds BODY and SKIN.
    EXPECT_EQ(Queued(New3D::DX8DisplayList::Layer0), 1u + 2u);

    scene.Play();
    scene.Update(1000.0f); // frame 30: z 3
    const New3D::MeshInstance* animated =
        New3D::MeshManager::Inst()->QueryInlined(scene.FindActor("b")->m_MeshInstance);
    ASSERT_NE(animated, nullptr);
    // An animated actor's mesh is moved by the update, unlike a static one's: the offset 20 plus
    // the walk's 3 gives 23, the same as the actor's matrix.
    EXPECT_TRUE(AnimTest::Near(animated->GetTransforms()[0].GetPosition(), Math::Vec3(0.0f, 0.0f, 23.0f)));
    EXPECT_TRUE(AnimTest::Near(scene.FindActor("b")->m_Matrix.GetPosition(), Math::Vec3(0.0f, 0.0f, 23.0f)));
}

} // namespace
