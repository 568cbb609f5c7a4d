// The registration of the program's classes against the class factory, and of its enumerations against the
// enums manager.
#include "CF/ClassFactory.h"
#include "Cam/CameraController.h"
#include "Cam/CameraManager.h"
#include "Cam/EditorCameraController.h"
#include "Cam/FixedCameraMode.h"
#include "Cam/ICameraMode.h"
#include "Cam/RotCameraMode.h"
#include "Entities/Camera.h"
#include "Entities/EffectActor.h"
#include "Entities/FSM.h"
#include "Font/Font3D.h"
#include "GameState/ISMState.h"
#include "GameState/SM.h"
#include "GameState/ScriptedState.h"
#include "System/EnumsManager.h"
#include "System/ManagersManager.h"
#include "TestSupport/LogCapture.h"
#include "UI/Button.h"
#include "UI/Pointer.h"
#include "UI/Window3D.h"
#include "Vorn/Enumerations.h"
#include "Vorn/RegisterClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// One class of the program's registration, in the order the factory receives them. `Call` is the
// registration call that registers it (a base comes with the first call that needs it). A row is
// present once its class exists; each issue that builds a class marks its row.
struct ClassRow
{
    // Runs from 1 upwards without gaps, one more than the row's index: GameController at index 0
    // has 1, TargetHelper at index 92 has 93.
    int Order;
    // Rows share a number when one call brings in a whole chain of bases. Call 4 covers the seven
    // rows from Piece to Spawner, because Spawner derives from Triggerable, that from Colored, and
    // so on down to Piece, and none of them was registered earlier.
    int Call;
    // Must match the registered name letter for letter: it is compared with the descriptor's name,
    // looked up in the factory to get the id back, and searched for in the registration log.
    const char* Name;
    // Ids use the full 32 bits, so those from 0x80000000 up turn negative where the log prints
    // them as int.
    System::ClassId Id;
    // A base other than 0 is either the id of an earlier row or that of a library class, which has
    // no row here. The chain test tells the two apart by whether FindRow finds the id.
    System::ClassId Base; // 0: none
    // True for Piece, RigidBody, AIState and SACamera. For these the factory must still have a
    // descriptor, but Create must return null.
    bool Abstract;
    // False for Sling and ItemFactory, whose ids must then be unknown to the factory. No other row
    // has either of them as its base, so leaving them out breaks no chain.
    bool Present;
};

// Library bases: Entities::Actor 0x4621B441, Entities::IController 0xFD65ACA8, Entities::IState
// 0xFE8A7F89, Cam::ICameraMode 0x00911969, GameState::ScriptedState 0x09A3871B.
const ClassRow ProgramClasses[] = {
    {1, 1, "GameController", 0x00777441, 0xFD65ACA8, false, true},
    {2, 2, "LightController", 0x0672B442, 0x00777441, false, true},
    {3, 3, "GlobalInfo", 0x92E3542A, 0, false, true},
    {4, 4, "Piece", 0x0671B441, 0x4621B441, true, true},
    {5, 4, "RigidBody", 0x0671B451, 0x0671B441, true, true},
    {6, 4, "DynamicBody", 0x00771233, 0x0671B451, false, true},
    {7, 4, "Animated", 0x00981233, 0x00771233, false, true},
    {8, 4, "Colored", 0x08612345, 0x00981233, false, true},
    {9, 4, "Triggerable", 0x03612345, 0x08612345, false, true},
    {10, 4, "Spawner", 0x01012345, 0x03612345, false, true},
    {11, 5, "Swallower", 0x02012345, 0x00981233, false, true},
    {12, 6, "TeleporterOut", 0x00101115, 0x00981233, false, true},
    {13, 7, "Trigger", 0x07612345, 0x08612345, false, true},
    {14, 8, "TimedTrigger", 0x09612345, 0x07612345, false, true},
    {15, 9, "ScrollCameraMode", 0x52AC618B, 0x00911969, false, true},
    {16, 9, "GameCameraMode", 0x0B4FA929, 0x52AC618B, false, true},
    {17, 10, "SplinePieceTemplate", 0x513FC10B, 0, false, true},
    {18, 11, "Rope", 0x00991234, 0x0671B451, false, true},
    {19, 12, "Bouncer", 0x01112345, 0x00981233, false, true},
    {20, 13, "LevelProperties", 0x06871B41, 0x0671B441, false, true},
    {21, 14, "Character", 0x00881233, 0x00981233, false, true},
    {22, 15, "StaticBody", 0x00781233, 0x0671B451, false, true},
    {23, 15, "MiniLevelZone", 0x00F0A5E3, 0x00781233, false, true},
    {24, 16, "SplinePiece", 0x54FCE21B, 0x00781233, false, true},
    {25, 17, "DoubleSpring", 0x00442345, 0x00771233, false, true},
    {26, 18, "Canon", 0x09912345, 0x00981233, false, true},
    {27, 19, "Door", 0x07612445, 0x03612345, false, true},
    {28, 20, "ForceField", 0x09112345, 0x03612345, false, true},
    {29, 21, "AutomaticCameraMode", 0x0A1F0949, 0x00911969, false, true},
    {30, 22, "Light", 0x905A3D64, 0x0671B441, false, true},
    {31, 23, "Sling", 0x00318752, 0x00981233, false, false},
    {32, 24, "LevelEditor", 0x00091968, 0x09A3871B, false, true},
    {33, 25, "GamePage", 0x00101968, 0x00091968, false, true},
    {34, 26, "AIController", 0x79BAB3AF, 0xFD65ACA8, false, true},
    {35, 31, "ItemFactory", 0x01BD2345, 0x00981233, false, false},
    {36, 32, "SplineDecoration", 0x52F1C2E0, 0x0671B441, false, true},
    {37, 33, "Planet", 0x51E0C60F, 0x4621B441, false, true},
    {38, 34, "MoveState", 0x7A09D167, 0xFE8A7F89, false, true},
    {39, 34, "MoveAttached", 0x0C09D168, 0x7A09D167, false, true},
    {40, 35, "MoveAttachedTrolley", 0x50E14F9A, 0x7A09D167, false, true},
    {41, 36, "MoveEmpty", 0x0D19D168, 0x7A09D167, false, true},
    {42, 37, "MoveFalling", 0x0B09D168, 0x7A09D167, false, true},
    {43, 38, "MoveTrail", 0x0D20D168, 0x7A09D167, false, true},
    {44, 38, "MoveFlying", 0x0B10D168, 0x0D20D168, false, true},
    {45, 39, "MoveIdle", 0x9A09D168, 0x7A09D167, false, true},
    {46, 40, "MoveNormal", 0x7A09D168, 0x7A09D167, false, true},
    {47, 42, "Killer", 0x02612345, 0x03612345, false, true},
    {48, 44, "StaticAnimated", 0x51AC1EB6, 0x00781233, false, true},
    {49, 45, "Pickable", 0x19BA39ED, 0x00771233, false, true},
    {50, 46, "Explosive", 0x00312345, 0x03612345, false, true},
    {51, 47, "LineKiller", 0x0AA12345, 0x03612345, false, true},
    {52, 48, "VornZone", 0xA8B35FE0, 0x00981233, false, true},
    {53, 48, "MiniLevelTrigger", 0x0A5F20DC, 0xA8B35FE0, false, true},
    {54, 49, "MiniLevelTriggerOut", 0xF1642B5B, 0x00981233, false, true},
    {55, 50, "MiniLevelCheckPoint", 0x0A25635B, 0xA8B35FE0, false, true},
    {56, 51, "VelForcer", 0x02112345, 0x00981233, false, true},
    {57, 51, "Vehicle", 0x23DC504A, 0x02112345, false, true},
    {58, 52, "Rocker", 0xB5FC0614, 0x00981233, false, true},
    {59, 53, "AIState", 0xBBC9D167, 0xFE8A7F89, true, true},
    {60, 53, "CreatureAI", 0x00BBCDCC, 0xBBC9D167, false, true},
    {61, 54, "BadGuyAI", 0x0BBCDDCC, 0x00BBCDCC, false, true},
    {62, 55, "AIWait", 0x1F2BC5E0, 0xBBC9D167, false, true},
    {63, 56, "Magnet", 0x4E02F06A, 0x0671B441, false, true},
    {64, 57, "ScriptPiece", 0x05CB2F1A, 0x0671B441, false, true},
    {65, 57, "ScriptAction", 0xD52E0BC3, 0x05CB2F1A, false, true},
    {66, 57, "SACamera", 0x1B3C09E4, 0xD52E0BC3, true, true},
    {67, 57, "SACLookat", 0x61EB05CA, 0x1B3C09E4, false, true},
    {68, 58, "SACounter", 0x51E0BD52, 0xD52E0BC3, false, true},
    {69, 59, "SADisableCamera", 0x513B0E93, 0xD52E0BC3, false, true},
    {70, 60, "SAVornCounter", 0x51E0BD54, 0xD52E0BC3, false, true},
    {71, 61, "SAPlayAnim", 0x1310C5E0, 0xD52E0BC3, false, true},
    {72, 62, "SAStop", 0x311F0CBE, 0xD52E0BC3, false, true},
    {73, 63, "SATalk", 0x40ABB23D, 0xD52E0BC3, false, true},
    {74, 64, "SATalkGlobal", 0x5E04F0C6, 0x40ABB23D, false, true},
    {75, 65, "SAWalk", 0x21C0E66C, 0xD52E0BC3, false, true},
    {76, 66, "SAPlayerControl", 0x5C0E645B, 0xD52E0BC3, false, true},
    {77, 67, "SARelay", 0xECF50A98, 0xD52E0BC3, false, true},
    {78, 68, "SARandomAction", 0x51E0BD56, 0xD52E0BC3, false, true},
    {79, 69, "SASetVelocity", 0x13E0CD5B, 0xD52E0BC3, false, true},
    {80, 70, "SAShowTuto", 0x51A0BD49, 0xD52E0BC3, false, true},
    {81, 71, "SAEnableSpecialCamera", 0x15AC0EB0, 0xD52E0BC3, false, true},
    {82, 72, "SATimer", 0x1F40CE0B, 0xD52E0BC3, false, true},
    {83, 73, "SATimeScale", 0x51C06A8F, 0xD52E0BC3, false, true},
    {84, 74, "SAActivator", 0x1E0C95BA, 0xD52E0BC3, false, true},
    {85, 74, "SAAInverter", 0x46F1C0EA, 0x1E0C95BA, false, true},
    {86, 75, "SAAToggle", 0x31F0CE16, 0x1E0C95BA, false, true},
    {87, 76, "ScriptEvent", 0x5131BC2E, 0x05CB2F1A, false, true},
    {88, 76, "SEDeath", 0x13E0CA94, 0x5131BC2E, false, true},
    {89, 77, "SELevel", 0x5413CE0B, 0x5131BC2E, false, true},
    {90, 78, "SELineTrigger", 0x450FB8C6, 0x5131BC2E, false, true},
    {91, 82, "ScriptRelGroup", 0x21B0EC35, 0x05CB2F1A, false, true},
    {92, 84, "StartLevelPOI", 0x00046541, 0x0671B441, false, true},
    {93, 85, "TargetHelper", 0x51C6843E, 0x05CB2F1A, false, true},
};
constexpr int ProgramClassCount = sizeof(ProgramClasses) / sizeof(ProgramClasses[0]);
// Adding or dropping a row has to change this number too, so a row lost by accident stops the
// build instead of quietly shrinking what the tests cover.
static_assert(ProgramClassCount == 93);

// Gives the table row of a class id, or null when the table has none. Null is an ordinary answer:
// it comes for the base 0 and for library bases such as 0x4621B441, and it is what ends the walks
// up the chain of bases.
const ClassRow* FindRow(System::ClassId id)
{
    for (const ClassRow& row : ProgramClasses)
        if (row.Id == id)
            return &row;
    return nullptr;
}

// Gives each test a registration of its own: SetUp registers the classes and keeps what was logged
// meanwhile, TearDown finalizes the managers. The tests can therefore run alone or in any order.
class RegisterClassesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The capture has to exist before RegisterClasses runs, since the order test reads the
        // lines that this first registration writes.
        m_Log = std::make_unique<TestSupport::LogCapture>();
        Vorn::RegisterClasses();
        // The text is copied out because the capture is destroyed on the next line, before the
        // test body starts. A test that wants later output makes its own capture.
        m_FirstLog = m_Log->Text();
        m_Log.reset();
    }

    // The factory goes with the managers, as at the program's end: a later test of the process finds none
    // of these classes registered under ids its own stand-ins take, and each test here sees the first
    // registration.
    void TearDown() override { System::ManagersManager::Inst().Finalize(); }

    // Asks for the instance at each use instead of keeping a reference, as the managers are
    // finalized between tests.
    CF::ClassFactory& Factory() const { return CF::ClassFactory::Inst(); }

    // Holds a capture only while SetUp runs and is null during the test body.
    std::unique_ptr<TestSupport::LogCapture> m_Log;
    // The log of the first registration alone, which is what the order test searches.
    std::string m_FirstLog;
};

// Checks each row in both directions: a present class must be registered with the table's data,
// and an absent one must not be known at all. Registering a class without turning its Present flag
// therefore fails here, as does the reverse.
TEST_F(RegisterClassesTest, ThePresentRowsAreRegisteredAsTheTableSaysAndNothingElseIs)
{
    int present = 0;
    for (const ClassRow& row : ProgramClasses)
    {
        // Adds the class name to any failure below, which would otherwise show only ids and
        // values.
        SCOPED_TRACE(row.Name);
        // An ASSERT, so the first row that disagrees ends the test, and the rows after it are not
        // looked at.
        ASSERT_EQ(Factory().Exists(row.Id), row.Present)
            << "a row is registered exactly when its class exists";
        if (!row.Present)
            continue;
        ++present;
        const CF::ClassDescriptor* descriptor = Factory().GetDescriptor(row.Id);
        // The descriptor is dereferenced right after this, so a null one must end the test here.
        ASSERT_NE(descriptor, nullptr);
        EXPECT_STREQ(descriptor->GetName(), row.Name);
        EXPECT_EQ(descriptor->GetBaseId(), row.Base);
        // All program classes are expected at version 1. The table has no column for it, so
        // raising the version of one class needs a change here.
        EXPECT_EQ(descriptor->GetVersion(), 1);
        EXPECT_EQ(descriptor->GetAbstract(), row.Abstract);
        // The way back from name to id. It also fails if two classes were registered under one
        // name, since the lookup can give only one id.
        EXPECT_EQ(Factory().GetClassId(row.Name), row.Id);
        CF::IPropContainer* object = Factory().Create(row.Id);
        // Compares two truth values, so both mistakes are caught: an abstract class that yields an
        // object and a concrete one that yields none.
        EXPECT_EQ(object == nullptr, row.Abstract) << "abstract classes create nothing";
        if (object)
        {
            // The object must name its own class. This catches a registration whose id is right
            // but whose creation function belongs to another class, for example its base.
            EXPECT_EQ(object->GetClassId(), row.Id);
            // The test owns what Create returned and gives it back through the object's own
            // Destruct. This also runs construction and destruction once for each concrete class.
            object->Destruct(true);
        }
    }
    // Keeps the test from passing without having checked anything, as it would if every row were
    // marked absent.
    EXPECT_GE(present, 1) << "GlobalInfo at least";
}

// Checks InheritsFrom against every ancestor and not just the direct base, which the descriptor
// test already covers. A link missing halfway up would show here.
TEST_F(RegisterClassesTest, EachPresentClassInheritsFromItsWholeChain)
{
    for (const ClassRow& row : ProgramClasses)
    {
        if (!row.Present)
            continue;
        SCOPED_TRACE(row.Name);
        // A class counts as inheriting from itself, so callers can ask for "this class or a
        // derived one" with one question.
        EXPECT_TRUE(Factory().InheritsFrom(row.Id, row.Id));
        // Up the table's bases to a library class or none.
        for (const ClassRow* base = FindRow(row.Base); base; base = FindRow(base->Base))
            EXPECT_TRUE(Factory().InheritsFrom(row.Id, base->Id)) << base->Name;
        // Climbs to the topmost row of the chain. From Spawner the walk goes through Triggerable,
        // Colored, Animated, DynamicBody and RigidBody to Piece, whose base 0x4621B441 has no row,
        // so `last` stays on Piece.
        const ClassRow* last = &row;
        while (const ClassRow* base = FindRow(last->Base))
            last = base;
        // GlobalInfo and SplinePieceTemplate have base 0 and so no library class to ask about. For
        // the other rows the topmost base is a library class.
        if (last->Base != 0)
        {
            EXPECT_TRUE(Factory().InheritsFrom(row.Id, last->Base)) << "the library base";
        }
    }
}

// Finds each class's line in the first log and compares the positions: if the table order is the
// registration order, the offsets rise from row to row.
TEST_F(RegisterClassesTest, ThePresentClassesReachTheFactoryInTheTablesOrder)
{
    // The registration into a fresh factory logs one line per class; bases show before their classes.
    std::vector<int> orders;
    int present = 0;
    for (const ClassRow& row : ProgramClasses)
    {
        if (!row.Present)
            continue;
        ++present;
        // Ids are printed as signed int. GlobalInfo, 0x92E3542A with no base, gives " class
        // GlobalInfo -1830595542 base 0". The blank after the name keeps Trigger from matching the
        // line of Triggerable, and the line end keeps a base from matching the front of a longer
        // number.
        const std::string line = std::string(" class ") + row.Name + " " +
                                 std::to_string(static_cast<int>(row.Id)) + " base " +
                                 std::to_string(static_cast<int>(row.Base)) + "\n";
        const std::string::size_type at = m_FirstLog.find(line);
        EXPECT_NE(at, std::string::npos) << row.Name;
        // A missing line is left out of the offsets, because npos cast to int would add a false
        // order failure to the one already reported.
        if (at != std::string::npos)
            orders.push_back(static_cast<int>(at));
    }
    // Together with the sort check: a sorted list proves the order only if no row is missing from
    // it.
    EXPECT_EQ(static_cast<int>(orders.size()), present);
    EXPECT_TRUE(std::is_sorted(orders.begin(), orders.end()));
}

TEST_F(RegisterClassesTest, TheLibrariesClassesComeFirstAndASecondRegistrationAddsNothing)
{
    // Classes of the libraries that have no row in ProgramClasses but must be in the factory after
    // the fixture's single RegisterClasses call. ICameraMode and ScriptedState are among them
    // because program classes derive from them.
    const System::ClassId libraryClasses[] = {
        Entities::FSM::StaticClassId,
        Entities::Camera::StaticClassId,
        Entities::EffectActor::StaticClassId,
        UI::Button::StaticClassId,
        UI::Window3D::StaticClassId,
        UI::Pointer::StaticClassId,
        Font::Font3D::StaticClassId,
        Cam::CameraManager::StaticClassId,
        Cam::CameraController::StaticClassId,
        Cam::EditorCameraController::StaticClassId,
        Cam::ICameraMode::StaticClassId,
        Cam::FixedCameraMode::StaticClassId,
        Cam::RotCameraMode::StaticClassId,
        GameState::ISMState::StaticClassId,
        GameState::ScriptedState::StaticClassId,
        GameState::SM::StaticClassId,
    };
    for (System::ClassId id : libraryClasses)
        EXPECT_TRUE(Factory().Exists(id)) << std::hex << id;
    EXPECT_NE(System::EnumsManager::Inst().GetEnum(0x96B325DB), nullptr) << "the entities' ClassOrder";

    // The count is taken after SetUp's registration and includes library and program classes
    // alike.
    const std::size_t classes = Factory().GetDescriptors().size();
    // Made only after the first registration, so the text searched below holds nothing but the
    // output of the second call.
    TestSupport::LogCapture log;
    Vorn::RegisterClasses();
    EXPECT_EQ(Factory().GetDescriptors().size(), classes);
    // An unchanged count alone would not show an attempt that the factory turned down with a
    // message, so the log must have no factory line either.
    EXPECT_EQ(log.Text().find("CLASSFACTORY>"), std::string::npos) << log.Text();
}

// An enumeration as it must read after registration: its name and its members in registration order.
struct EnumRow
{
    // The key under which the enums manager is asked for the enumeration.
    std::uint32_t Id;
    const char* Name;
    // Written as name and value, the reverse of the pairs in the registry. Entries must stand by
    // rising value, and those that share a value in registration order, because the comparison
    // takes them as listed.
    std::vector<std::pair<const char*, int>> Members;
};

// The expected content of the registry. Members may share a value, as PRT_Mat4 and
// PRT_LastBinaryType do with 12, and a "Last" member need not be the highest: KT_Padded is 4,
// after KT_Last with 3. A new member in the program needs its entry here.
const EnumRow ProgramEnums[] = {
    {0x51C0A93D, "PlayerControlAction", {{"PCA_Remove", 0}, {"PCA_Restore", 1}, {"PCA_Last", 2}}},
    {0x51E0B93F, "SATalkGlobalSpeaker", {{"TGS_Vorn", 0}, {"TGS_Last", 1}}},
    {0x02A15B6C, "CutsceneItem", {{"CI_None", 0}, {"CI_Bird", 1}, {"CI_BadGuy", 2}, {"CI_Last", 3}}},
    {0xDA4D2F50,
     "CharacterScoreType",
     {{"CST_All", 0}, {"CST_Male", 1}, {"CST_Female", 2}, {"CST_Other", 3}}},
    {0x3501B045,
     "PieceWorld",
     {{"PW_Normal", 0},
      {"PW_Mountain", 1},
      {"PW_Ice", 2},
      {"PW_Volcano", 3},
      {"PW_Space", 4},
      {"PW_Last", 5}}},
    {0xE0B0FD44,
     "SoundGroup",
     {{"SG_Game", 0},
      {"SG_Shouts", 1},
      {"SG_Bounces", 2},
      {"SG_Explosions", 3},
      {"SG_Deaths", 4},
      {"SG_Scores", 5},
      {"SG_Bumps", 6},
      {"SG_ObjectBreaks", 7},
      {"SG_Triggers", 8},
      {"SG_Triggerables", 9},
      {"SG_Decoration", 10},
      {"SG_Contact", 11},
      {"SG_UI", 12},
      {"SG_Continous", 13},
      {"SG_EventMusic", 14},
      {"SG_Last", 15}}},
    {0x2C89AFF2, "ShapeType", {{"ST_Circle", 0}, {"ST_Rect", 1}, {"ST_Last", 2}}},
    {0x0A56161F,
     "PhysReason",
     {{"PR_None", 0}, {"PR_Flying", 1}, {"PR_Wind", 2}, {"PR_Fire", 3}, {"PR_Explosion", 4}, {"PR_Last", 5}}},
    {0x01A51A62,
     "CharacterGroup",
     {{"CG_Male", 0},
      {"CG_Female", 1},
      {"CG_Baby", 2},
      {"CG_BadGuy", 3},
      {"CG_SpaceCharacter", 4},
      {"CG_Last", 5}}},
    {0x01A51A63, "CharacterLayer", {{"CL_Good", 0}, {"CL_Bad", 1}, {"CL_All", 2}, {"CL_Last", 3}}},
    {0x1E056D08, "MagnetTargetClass", {{"MTC_Pinball", 0}, {"MTC_Last", 1}}},
    {0xA5DF1137,
     "SplineInit",
     {{"SI_FullInit", 0},
      {"SI_LengthInit", 1},
      {"SI_SegmentLengthInit", 2},
      {"SI_NoInit", 3},
      {"SI_Last", 4}}},
    {0x4E216770, "Vec2Axis", {{"V2_X", 0}, {"V2_Y", 1}, {"V2_Last", 2}}},
    {0x39AAD068, "Vec3Axis", {{"V3_X", 0}, {"V3_Y", 1}, {"V3_Z", 2}, {"V3_W", 3}, {"V3_Last", 4}}},
    {0xD16804FF, "Vec4Axis", {{"V4_X", 0}, {"V4_Y", 1}, {"V4_Z", 2}, {"V4_W", 3}, {"V4_Last", 4}}},
    {0xB14EC256,
     "PropType",
     {{"PRT_Bool", 0},
      {"PRT_Int", 1},
      {"PRT_Enum", 2},
      {"PRT_UInt", 3},
      {"PRT_Float", 4},
      {"PRT_ClassId", 5},
      {"PRT_EntityId", 6},
      {"PRT_Color", 7},
      {"PRT_Vec2", 8},
      {"PRT_Vec3", 9},
      {"PRT_Vec4", 10},
      {"PRT_Mat3", 11},
      {"PRT_Mat4", 12},
      {"PRT_LastBinaryType", 12},
      {"PRT_String", 13},
      {"PRT_ManagedPtr", 14},
      {"PRT_LastStdType", 14},
      {"PRT_PropContainer", 15},
      {"PRT_PropContainerPtr", 16},
      {"PRT_Last", 17}}},
    {0xC7BD2654, "ParticleCoordinateSystem", {{"PCS_Relative", 0}, {"PCS_Absolute", 1}}},
    {0x28AD107E, "ParticleDirection", {{"PD_NormalizedVelocity", 0}, {"PD_Velocity", 1}}},
    {0x41064125, "ParticleOrientation", {{"PO_ScreenAligned", 0}, {"PO_Up", 1}, {"PO_Right", 2}}},
    {0x79CC5059, "ParticleTurnTo", {{"PTT_Screen", 0}, {"PTT_Point", 1}}},
    {0xCEA9AD5F,
     "KeyType",
     {{"KT_Translation", 0}, {"KT_Rotation", 1}, {"KT_Scale", 2}, {"KT_Last", 3}, {"KT_Padded", 4}}},
};

// "Name=value ..." in the registry's order: by value, members of one value in registration order.
std::string Members(const System::EnumDesc& desc)
{
    std::string text;
    // The registry's pairs come with the value first, whereas those of an EnumRow have the name
    // first.
    for (const auto& [value, name] : desc.GetEntries())
        text += name + "=" + std::to_string(value) + " ";
    return text;
}

// Builds the same text from the expected row, so that one string comparison covers names, values,
// order and number of members. ShapeType reads "ST_Circle=0 ST_Rect=1 ST_Last=2 ", with a trailing
// blank on both sides.
std::string Members(const EnumRow& row)
{
    std::string text;
    for (const auto& [name, value] : row.Members)
        text += std::string(name) + "=" + std::to_string(value) + " ";
    return text;
}

// Makes no registration call itself: these enumerations have to be known from static
// initialization, which has run before main.
TEST(EnumerationsTest, TheStaticRegistrationsAreInPlaceBeforeAnyCall)
{
    const std::uint32_t statics[] = {
        Vorn::PlayerControlActionEnumId, Vorn::SATalkGlobalSpeakerEnumId, Vorn::CutsceneItemEnumId,
        Vorn::CharacterScoreTypeEnumId,  Vorn::PieceWorldEnumId,          Vorn::SoundGroupEnumId,
        Vorn::ShapeTypeEnumId,           Vorn::PhysReasonEnumId,          Vorn::CharacterGroupEnumId,
        Vorn::CharacterLayerEnumId,      Vorn::MagnetTargetClassEnumId};
    for (std::uint32_t id : statics)
        EXPECT_NE(System::EnumsManager::Inst().GetEnum(id), nullptr) << std::hex << id;
}

TEST(EnumerationsTest, EveryEnumerationHasItsMembersOnceInOrder)
{
    // Called twice on purpose. If a repeated registration added its members again, each name would
    // appear twice in the text compared below.
    Vorn::RegisterEnumerations();
    Vorn::RegisterEnumerations();
    for (const EnumRow& row : ProgramEnums)
    {
        SCOPED_TRACE(row.Name);
        const System::EnumDesc* desc = System::EnumsManager::Inst().GetEnum(row.Id);
        // Ends the test on an unknown id, since the pointer is dereferenced next.
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(desc->GetName(), row.Name);
        EXPECT_EQ(Members(*desc), Members(row));
    }

    const System::EnumDesc& sounds = *System::EnumsManager::Inst().GetEnum(Vorn::SoundGroupEnumId);
    // The fifteen groups from 0 to 14 and SG_Last with 15.
    EXPECT_EQ(sounds.GetEntries().size(), 16u) << "registered before main and again, kept once";
    const System::EnumDesc& types = *System::EnumsManager::Inst().GetEnum(CF::PropTypeEnumId);
    // Value 12 belongs to PRT_Mat4 and PRT_LastBinaryType, and 14 to PRT_ManagedPtr and
    // PRT_LastStdType. The entries must keep both names of a value, so a container with unique
    // keys would lose one.
    EXPECT_EQ(types.GetEntries().count(12), 2u);
    EXPECT_EQ(types.GetEntries().count(14), 2u);
    EXPECT_STREQ(System::EnumsManager::Inst().GetEnumEntryName(Vorn::KeyTypeEnumId, 4), "KT_Padded");
    // Starts at a number that is no member's value, so a FindValue that reports success without
    // writing the result is noticed.
    int value = -1;
    EXPECT_TRUE(System::EnumsManager::Inst().FindValue(Vorn::CutsceneItemEnumId, "CI_BadGuy", value));
    EXPECT_EQ(value, 2);
}

} // namespace
