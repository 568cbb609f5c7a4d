/*
 * Checks that the camera classes register with the class factory, that their descriptors and
 * properties are as tabulated, and that objects survive being written and read back. kClassTable
 * gives the name, id, base and abstractness of each class and drives both the descriptor test and
 * the round trip. Registration is observed through the factory's log lines, which RegisteredNames
 * parses, so those tests start the capture before they register a camera class. ConfiguredObject
 * fills objects with values for the round trip through the binary and XML formats.
 */
#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "CF/PropContainer.h"
#include "Cam/AttachedCameraMode.h"
#include "Cam/CameraController.h"
#include "Cam/CameraManager.h"
#include "Cam/EditorCameraController.h"
#include "Cam/FixedCameraMode.h"
#include "Cam/ICameraMode.h"
#include "Cam/RotCameraMode.h"
#include "support/CameraRig.h"
#include "support/FormatSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace CameraTest
{

// Counts the target changes it is told of.
class NotifiedController : public Cam::CameraController
{
    CF_DECLARE_CLASS(NotifiedController, Cam::CameraController, 0x7E57CA02)
public:
    void OnEntityToLookatChanged() override { ++Changes; }
    int Changes = 0;
};

CF_IMPLEMENT_CLASS(NotifiedController, "NotifiedController", 1)

void NotifiedController::Describe(CF::ClassBuilder<NotifiedController>&) {}

} // namespace CameraTest

namespace
{

using CameraTest::NotifiedController;
using Math::Vec3;
using Strings = std::vector<std::string>;

// The class names of the "Registering" lines of the log, in order.
Strings RegisteredNames(const System::TString& log)
{
    Strings names;
    const std::string marker = "CLASSFACTORY> Registering ";
    for (std::size_t at = log.find(marker); at != System::TString::npos; at = log.find(marker, at + 1))
    {
        // The name starts after the six characters of "class " and runs to the next space. The
        // search is case sensitive, so the marker's own CLASSFACTORY is not matched.
        std::size_t name = log.find("class ", at) + 6;
        names.push_back(log.substr(name, log.find(' ', name) - name));
    }
    return names;
}

Strings OwnPropertyNames(const CF::PropContainer* table)
{
    Strings names;
    // Only the properties the class itself adds are in its table: RotCameraMode lists Time and its
    // phases and amplitudes, but not the Position it takes from ICameraMode.
    for (const CF::IPropertyJoinDesc* desc : table->GetOrdered())
        names.push_back(desc->GetName());
    return names;
}

TEST(CameraClassRegistration, AModeRegistersItsBaseFirstAndEachClassOnce)
{
    // A plain scene rig, since the test needs the camera classes still unregistered when the
    // capture starts.
    EntityTest::SceneRig rig;
    TestSupport::LogCapture log;
    Cam::FixedCameraMode::RegClass();
    EXPECT_EQ(RegisteredNames(log.Text()), (Strings{"ICameraMode", "FixedCameraMode"}));
    const CF::ClassDescriptor* fixed =
        CF::ClassFactory::Inst().GetDescriptor(Cam::FixedCameraMode::StaticClassId);
    Cam::FixedCameraMode::RegClass();
    Cam::ICameraMode::RegClass();
    // Registering a class again, or its base on its own, logs nothing more, and the descriptor
    // stays the same object.
    EXPECT_EQ(RegisteredNames(log.Text()).size(), 2u);
    EXPECT_EQ(CF::ClassFactory::Inst().GetDescriptor(Cam::FixedCameraMode::StaticClassId), fixed);
}

// The expected descriptor of one class. The ids are written out rather than taken from
// StaticClassId, so a changed id fails the test instead of changing the expectation with it.
struct ClassRow
{
    const char* Name;
    System::ClassId Id;
    System::ClassId Base;
    bool Abstract;
};

// The rows are in registration order, which the test compares as a whole; a base that has a row
// comes before the classes derived from it.
const ClassRow kClassTable[] = {
    {"ICameraMode", 0x00911969, 0, true},
    {"FixedCameraMode", 0x09118969, 0x00911969, false},
    {"RotCameraMode", 0x01A18969, 0x00911969, false},
    {"AttachedCameraMode", 0x3E0F672B, 0x00911969, false},
    {"CameraManager", 0x00091969, 0, false},
    {"CameraController", 0x001ABAB5, 0xFD65ACA8, false},
    {"EditorCameraController", 0x34FD4661, 0x001ABAB5, false},
};

TEST(CameraClassRegistration, TheClassesRegisterInTheirTableOrderWithTheirData)
{
    EntityTest::SceneRig rig;
    TestSupport::LogCapture log;
    CameraTest::RegisterCameraClasses();
    Strings expected;
    for (const ClassRow& row : kClassTable)
        expected.push_back(row.Name);
    // Other classes may register along the way, such as the base of CameraController, which has no
    // row, so the names are filtered to those containing "Camera".
    Strings registered;
    for (const std::string& name : RegisteredNames(log.Text()))
        if (name.find("Camera") != std::string::npos)
            registered.push_back(name);
    EXPECT_EQ(registered, expected);

    CF::ClassFactory& factory = CF::ClassFactory::Inst();
    for (const ClassRow& row : kClassTable)
    {
        SCOPED_TRACE(row.Name);
        const CF::ClassDescriptor* desc = factory.GetDescriptor(row.Id);
        ASSERT_NE(desc, nullptr);
        EXPECT_STREQ(desc->GetName(), row.Name);
        EXPECT_EQ(desc->GetBaseId(), row.Base);
        EXPECT_EQ(desc->GetVersion(), 1);
        EXPECT_EQ(desc->GetAbstract(), row.Abstract);
        EXPECT_TRUE(desc->GetResponseTable()->empty());
        EXPECT_TRUE(desc->GetEventTable()->empty());
        EXPECT_EQ(factory.GetClassId(row.Name), row.Id);
        CF::IPropContainer* object = factory.Create(factory.GetClassId(row.Name));
        // An abstract class has a descriptor and can be looked up by name, but creating it gives
        // null.
        EXPECT_EQ(object == nullptr, row.Abstract);
        if (object)
        {
            EXPECT_EQ(object->GetClassId(), row.Id);
            EXPECT_EQ(object->GetBaseId(), row.Base);
            object->Destruct(true);
        }
    }
    EXPECT_TRUE(Cam::EditorCameraController::CanBeCopied());
    EXPECT_TRUE(Cam::RotCameraMode::CanBeTested());

    log.Clear();
    CameraTest::RegisterCameraClasses();
    EXPECT_EQ(RegisteredNames(log.Text()), Strings{});
}

class CameraClassTest : public ::testing::Test
{
protected:
    CameraTest::CameraRig m_Rig;
};

TEST_F(CameraClassTest, ARotatingModeIsMadeByNameOrIdWithItsDefaults)
{
    CF::ClassFactory& factory = CF::ClassFactory::Inst();
    // The lower-case name shows that the lookup ignores case; both ways have to give the same
    // class with the same defaults.
    for (CF::IPropContainer* object :
         {factory.Create(factory.GetClassId("rotcameramode")), factory.Create(0x01A18969)})
    {
        auto* mode = dynamic_cast<Cam::RotCameraMode*>(object);
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->GetTime(), 0.0f);
        EXPECT_EQ(mode->GetPositionPhase(), Vec3(1, 1, 1));
        EXPECT_EQ(mode->GetLookatAmplitude(), Vec3(1, 1, 1));
        EXPECT_EQ(mode->GetPosition(), Vec3(0, 0, 100));
        mode->Destruct(true);
    }
    EXPECT_EQ(factory.Create(0x00911969), nullptr);
}

TEST_F(CameraClassTest, PropertiesComeInTheirOrderWithTheirRanges)
{
    EXPECT_EQ(OwnPropertyNames(Cam::ICameraMode::GetPropertyDescriptor()),
              (Strings{"Position", "Lookat", "Up", "FOV", "Zmin", "Zmax", "Name"}));
    EXPECT_EQ(OwnPropertyNames(Cam::FixedCameraMode::GetPropertyDescriptor()), Strings{});
    EXPECT_EQ(OwnPropertyNames(Cam::RotCameraMode::GetPropertyDescriptor()),
              (Strings{"Time", "PositionPhase", "PositionAmplitude", "LookatPhase", "LookatAmplitude"}));
    EXPECT_EQ(OwnPropertyNames(Cam::AttachedCameraMode::GetPropertyDescriptor()),
              Strings{"KeepDefaultUpVector"});
    EXPECT_EQ(OwnPropertyNames(Cam::CameraManager::GetPropertyDescriptor()), Strings{});
    EXPECT_EQ(OwnPropertyNames(Cam::CameraController::GetPropertyDescriptor()), Strings{"EntityToLookatID"});
    EXPECT_EQ(OwnPropertyNames(Cam::EditorCameraController::GetPropertyDescriptor()),
              (Strings{"PhantomRadius", "SelectionPosition", "SelectionSize", "LookatOffset"}));

    struct Range
    {
        const CF::PropContainer* Table;
        // Position in the ordered table, as listed by the checks above: for ICameraMode 3 is FOV,
        // 4 is Zmin and 5 is Zmax. A property inserted ahead of these shifts the indices.
        int Index;
        float Min;
        float Max;
    };
    // The FOV limits stay just inside 0 and pi, the range in which tan(FOV / 2) is positive and
    // finite.
    for (const Range& r : {Range{Cam::ICameraMode::GetPropertyDescriptor(), 3, 0.0001f, 3.1414928f},
                           Range{Cam::ICameraMode::GetPropertyDescriptor(), 4, 0.0f, 10.0f},
                           Range{Cam::ICameraMode::GetPropertyDescriptor(), 5, 10.0f, 100000.0f},
                           Range{Cam::RotCameraMode::GetPropertyDescriptor(), 0, 0.0f, FLT_MAX},
                           Range{Cam::EditorCameraController::GetPropertyDescriptor(), 0, 0.1f, 3.0f}})
    {
        const CF::IPropertyJoinDesc* desc = r.Table->GetOrdered()[r.Index];
        SCOPED_TRACE(desc->GetName());
        ASSERT_NE(desc->GetMeta(), nullptr);
        auto* range = static_cast<CF::MetaMinMaxFloat*>(
            desc->GetMeta()->FindFirstMeta(CF::MetaMinMaxFloat::StaticClassId, true));
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(range->GetMin(), r.Min);
        EXPECT_EQ(range->GetMax(), r.Max);
    }
    const CF::IPropertyJoinDesc* up = Cam::ICameraMode::GetPropertyDescriptor()->GetOrdered()[2];
    auto* upRange = static_cast<CF::MetaMinMaxVec3*>(
        up->GetMeta()->FindFirstMeta(CF::MetaMinMaxVec3::StaticClassId, true));
    ASSERT_NE(upRange, nullptr);
    EXPECT_EQ(upRange->GetMin(), Vec3(-1, -1, -1));
    EXPECT_EQ(upRange->GetMax(), Vec3(1, 1, 1));
    const CF::IPropertyJoinDesc* offset =
        Cam::EditorCameraController::GetPropertyDescriptor()->GetOrdered()[3];
    // LookatOffset must have no range. It may have no meta data at all, so the pointer is tested
    // before the search.
    EXPECT_TRUE(!offset->GetMeta() ||
                !offset->GetMeta()->FindFirstMeta(CF::MetaMinMaxVec3::StaticClassId, false));
}

TEST_F(CameraClassTest, AnEditorControllerFindsPropertiesOfEveryLevel)
{
    auto* controller = static_cast<Cam::EditorCameraController*>(Cam::EditorCameraController::Inst());
    // One name from each level: SelectionSize is the editor controller's own, EntityToLookatID
    // comes from CameraController, and Active is in neither of those tables, so it comes from
    // further up.
    for (const char* name : {"SelectionSize", "EntityToLookatID", "Active"})
        EXPECT_TRUE(controller->FindProperty(System::TString(name))) << name;
    EXPECT_FALSE(controller->FindProperty(System::TString("FOV")));
    EXPECT_TRUE(controller->SetProperty("EntityToLookatID", "17"));
    EXPECT_EQ(controller->GetEntityToLookatID(), 17u);
    EXPECT_TRUE(controller->KeyboardEnabled);
    controller->Destruct(true);
}

TEST_F(CameraClassTest, SettingOrResettingTheTargetNotifies)
{
    NotifiedController::RegClass();
    auto* controller = static_cast<NotifiedController*>(NotifiedController::Inst());
    // Zeroed after creation so that only the two changes below are counted: one from setting the
    // property by text, one from SetDefaults putting the id back to 0.
    controller->Changes = 0;
    EXPECT_TRUE(controller->SetProperty("EntityToLookatID", "9"));
    EXPECT_EQ(controller->Changes, 1);
    controller->SetDefaults(false);
    EXPECT_EQ(controller->GetEntityToLookatID(), 0u);
    EXPECT_EQ(controller->Changes, 2);
    controller->Destruct(true);
}

// ---- both object formats

CF::IPropContainer* ConfiguredObject(System::ClassId id)
{
    // The casts below are not exclusive: a RotCameraMode takes the mode values and then its own,
    // an editor controller goes through both controller blocks, and a CameraManager matches none
    // and stays as created. If Create gives null, each cast gives null too and null is returned.
    CF::IPropContainer* object = CF::ClassFactory::Inst().Create(id);
    if (auto* mode = dynamic_cast<Cam::ICameraMode*>(object))
    {
        // The angle brackets are markup in XML, so the name comes back whole only if they are
        // escaped on writing.
        mode->SetName("gate <one>");
        mode->SetPosition(Vec3(1.5f, -2, 3));
        mode->SetLookat(Vec3(4, 5, 6.25f));
        mode->SetUp(Vec3(0, 0, 1));
        mode->SetFOV(0.875f);
        mode->SetZmin(0.5f);
        mode->SetZmax(900);
    }
    if (auto* rot = dynamic_cast<Cam::RotCameraMode*>(object))
    {
        rot->SetTime(1250.5f);
        rot->SetPositionPhase(Vec3(0.25f, 0, 0.5f));
        rot->SetPositionAmplitude(Vec3(100, 40, 100));
        rot->SetLookatPhase(Vec3(2, 0, 3));
        rot->SetLookatAmplitude(Vec3(0, 0, 0));
    }
    if (auto* attached = dynamic_cast<Cam::AttachedCameraMode*>(object))
        attached->SetKeepDefaultUpVector(true);
    // The id is above 2147483647, so a conversion limited to signed 32-bit numbers could not carry
    // it.
    if (auto* controller = dynamic_cast<Cam::CameraController*>(object))
        controller->SetEntityToLookatID(4000000000u);
    if (auto* editor = dynamic_cast<Cam::EditorCameraController*>(object))
    {
        editor->SetPhantomRadius(1.25f);
        editor->SetSelectionPosition(Vec3(-1, 2, -3));
        editor->SetSelectionSize(Vec3(2, 4, 3));
        editor->SetLookatOffset(Vec3(0, 1.5f, 0));
    }
    return object;
}

TEST_F(CameraClassTest, EveryClassTravelsThroughBothFormats)
{
    for (const ClassRow& row : kClassTable)
    {
        if (row.Abstract)
            continue;
        SCOPED_TRACE(row.Name);
        CF::IPropContainer* object = ConfiguredObject(row.Id);
        ASSERT_NE(object, nullptr);
        for (bool xml : {false, true})
        {
            SCOPED_TRACE(xml ? "XML" : "binary");
            CF::IPropContainer* read = xml ? PropTest::ReadXML(PropTest::WriteXML(*object))
                                           : PropTest::ReadBinary(PropTest::WriteBinary(*object));
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->GetClassId(), row.Id);
            // The class id alone would also match an object left at its defaults, so the values
            // are compared as well.
            EXPECT_EQ(PropTest::ValueTexts(*read), PropTest::ValueTexts(*object));
            read->Destruct(true);
        }
        object->Destruct(true);
    }
}

} // namespace
