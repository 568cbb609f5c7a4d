/*
 * Exercises the class registry from registration to shutdown: entries are added, replaced and
 * removed, then read back through id and name lookups, inheritance queries, object creation, log
 * lines and dumps. The later tests use the factory's static resource loading, its lifetime under
 * the ManagersManager, and PropertyResource. Registry tests work on one process-wide factory, so a
 * class registered by a test has to be unregistered before the test ends, or later counts and
 * lookups would see it. Expected texts are compared literally, which makes tabs, line order and
 * number formats part of what is checked.
 */
#include "CF/ClassFactory.h"
#include "CF/PropContainer.h"
#include "CF/PropertyResource.h"
#include "System/ManagedPointer.h"
#include "System/ManagersManager.h"
#include "support/TestClasses.h"

#include <gtest/gtest.h>

#include <memory>

using CF::ClassFactory;
using namespace PropTest;

namespace
{

// GoogleTest builds a new fixture for each test, so the factory reference is bound again by Inst()
// each time, before SetUp registers the shared test classes. That lets one test destroy the
// factory without leaving the next one a dead reference.
class ClassFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterTestClasses(); }

    // A class of the test's own, without tables or factory.
    const CF::ClassDescriptor* RegisterBare(System::ClassId id, System::ClassId base, const char* name,
                                            bool abstract = false)
    {
        return factory.RegClass(id, base, 1, nullptr, name, nullptr, nullptr, nullptr, nullptr, abstract,
                                nullptr, nullptr);
    }

    ClassFactory& factory = ClassFactory::Inst();
};

// The capture starts after SetUp, so only this test's own lines appear in it. Ids are printed as
// signed 32-bit numbers: 0xA7000001 is 2801795073 unsigned, and less 4294967296 that gives
// -1493172223, while 0x7E57F002 stays positive as 2119692290. The abstract flag changes the
// wording of both the registering and the un-registering line.
TEST_F(ClassFactoryTest, RegistrationLinesPrintIdsAsSignedDecimal)
{
    TestSupport::LogCapture log;
    RegisterBare(0xA7000001, Gadget::StaticClassId, "Negative");
    RegisterBare(0x7E57F002, 0, "Shape", true);
    factory.UnRegClass(0xA7000001);
    factory.UnRegClass(0x7E57F002);
    factory.UnRegClass(0x7E57F002); // no longer registered: nothing
    EXPECT_EQ(log.Text(), "CLASSFACTORY> Registering class Negative -1493172223 base 2119630849\n"
                          "CLASSFACTORY> Registering abstract class Shape 2119692290 base 0\n"
                          "CLASSFACTORY> Un-registering class Negative -1493172223 base 2119630849\n"
                          "CLASSFACTORY> Un-registering abstract class Shape 2119692290 base 0\n");
}

TEST_F(ClassFactoryTest, NamesAndIds)
{
    // Id 0 has a name of its own, whereas an unknown id gives an empty string and not null, so the
    // result can be printed without a check.
    EXPECT_STREQ(factory.GetClassNameFromId(0), "NullClass");
    EXPECT_STREQ(factory.GetClassNameFromId(Gadget::StaticClassId), "Gadget");
    EXPECT_STREQ(factory.GetClassNameFromId(0x7E57FFFF), "");

    // Name lookup ignores case but does not trim: "gADGET" finds Gadget, and "Gadget " with its
    // trailing space gives 0, the same answer as for an unknown or empty name.
    const struct
    {
        const char* name;
        System::ClassId id;
    } names[] = {
        {"MetaData", CF::MetaData::StaticClassId},
        {"metadata", CF::MetaData::StaticClassId},
        {"METADATA", CF::MetaData::StaticClassId},
        {"gADGET", Gadget::StaticClassId},
        {"Gadget ", 0},
        {"NoSuchClass", 0},
        {"", 0},
    };
    for (const auto& row : names)
        EXPECT_EQ(factory.GetClassId(row.name), row.id) << row.name;
}

// Three ids share one name when case is ignored, and they are registered neither in ascending nor
// in descending order, so the result can't come from the first or the last registration. Removing
// the current winner must uncover the next smallest id, so the other candidates have to be kept or
// searched for again.
TEST_F(ClassFactoryTest, NamesDifferingInCaseResolveToTheSmallerId)
{
    RegisterBare(0x7E57F010, 0, "Twin");
    RegisterBare(0xA7E57F00, 0, "twin");
    RegisterBare(0x7E57F00F, 0, "TWIN");
    EXPECT_EQ(factory.GetClassId("twin"), 0x7E57F00Fu);
    factory.UnRegClass(0x7E57F00F);
    // As signed numbers 0xA7E57F00 would be negative and win here; compared unsigned, it comes
    // last.
    EXPECT_EQ(factory.GetClassId("Twin"), 0x7E57F010u) << "the next smallest, unsigned";
    factory.UnRegClass(0x7E57F010);
    EXPECT_EQ(factory.GetClassId("Twin"), 0xA7E57F00u);
    factory.UnRegClass(0xA7E57F00);
    EXPECT_EQ(factory.GetClassId("Twin"), 0u);
}

// Replacing an entry must also drop the old name from name lookup, otherwise "OldName" would still
// lead to an id whose descriptor now says "NewName".
TEST_F(ClassFactoryTest, AnIdRegisteredAgainUnderAnotherNameAnswersOnlyToTheNewName)
{
    // The replaced descriptor is the caller's to destroy.
    std::unique_ptr<const CF::ClassDescriptor> replaced(RegisterBare(0x7E57F020, 0, "OldName"));
    RegisterBare(0x7E57F020, 0, "NewName");
    EXPECT_EQ(factory.GetClassId("OldName"), 0u);
    EXPECT_EQ(factory.GetClassId("newname"), 0x7E57F020u);
    factory.UnRegClass(0x7E57F020);
    EXPECT_EQ(factory.GetClassId("NewName"), 0u);
}

TEST_F(ClassFactoryTest, UnknownIdsGiveNullZeroOrFalse)
{
    // Id 0 counts as existing although it has no descriptor, so a true result from Exists does not
    // promise a non-null GetDescriptor.
    EXPECT_TRUE(factory.Exists(0));
    EXPECT_EQ(factory.GetDescriptor(0), nullptr);
    EXPECT_FALSE(factory.Exists(0x7E57FFFF));
    EXPECT_EQ(factory.GetDescriptor(0x7E57FFFF), nullptr);
    EXPECT_EQ(factory.GetPropertyDescriptor(0x7E57FFFF), nullptr);
    EXPECT_EQ(factory.Create(0x7E57FFFF), nullptr);
    EXPECT_EQ(factory.Create(0), nullptr);
    // A registered class can also fail to create: AbstractThing has a descriptor, but being
    // abstract it yields null just like an unknown id.
    EXPECT_EQ(factory.Create(AbstractThing::StaticClassId), nullptr);
    EXPECT_EQ(factory.GetVersion(0x7E57FFFF), 0);
}

TEST_F(ClassFactoryTest, DescriptorsOfRegisteredClasses)
{
    const CF::ClassDescriptor* widget = factory.GetDescriptor(Widget::StaticClassId);
    ASSERT_NE(widget, nullptr);
    // The registry hands out the very descriptor that the class holds statically, so the two are
    // compared by address and not by content.
    EXPECT_EQ(widget, Widget::GetClassDescriptorStatic());
    EXPECT_EQ(widget->GetParentDesc(), Gadget::GetClassDescriptorStatic());
    EXPECT_EQ(widget->GetBaseId(), Gadget::StaticClassId);
    EXPECT_STREQ(widget->GetName(), "Widget");
    EXPECT_FALSE(widget->GetAbstract());
    EXPECT_TRUE(factory.GetDescriptor(AbstractThing::StaticClassId)->GetAbstract());
    EXPECT_EQ(factory.GetVersion(Gadget::StaticClassId), 2);

    // Its own table only: "Label" is Widget's, "Active" Gadget's.
    const CF::PropContainer* table = factory.GetPropertyDescriptor(Widget::StaticClassId);
    EXPECT_EQ(table, Widget::GetPropertyDescriptor());
    EXPECT_NE(table->Find("label"), nullptr);
    EXPECT_EQ(table->Find("active"), nullptr);

    CF::IPropContainer* object = factory.Create(Widget::StaticClassId);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetClassId(), Widget::StaticClassId);
    object->Destruct(true);
}

// The same rows are checked against a freshly built table and again after a registration has made
// it stale, so both ways of answering must agree on them. A class inherits from itself, even when
// its id is unregistered, and a registered class inherits from 0, but 0 inherits from no
// registered class.
TEST_F(ClassFactoryTest, InheritsFromWithCurrentAndStaleTable)
{
    const System::ClassId unregistered = 0x7E57FFFF;
    const struct
    {
        System::ClassId a, b;
        bool inherits;
    } rows[] = {
        {Widget::StaticClassId, Gadget::StaticClassId, true},
        {LockedChild::StaticClassId, Gadget::StaticClassId, true},
        {Gadget::StaticClassId, Widget::StaticClassId, false},
        {Widget::StaticClassId, Widget::StaticClassId, true},
        {Widget::StaticClassId, Settings::StaticClassId, false},
        {Widget::StaticClassId, unregistered, false},
        {unregistered, Gadget::StaticClassId, false},
        {unregistered, unregistered, true},
        {0, Gadget::StaticClassId, false},
        {Gadget::StaticClassId, 0, true},
        {CF::MetaEnumId::StaticClassId, CF::MetaData::StaticClassId, true},
    };
    const auto checkRows = [&](const char* state)
    {
        for (const auto& row : rows)
            EXPECT_EQ(factory.InheritsFrom(row.a, row.b), row.inherits)
                << state << " " << row.a << " " << row.b;
    };

    factory.BuildInheritanceTable();
    checkRows("current");
    // This pair is kept out of the shared rows because its answer depends on the state: true from
    // the current table, false once queries walk the parents.
    EXPECT_TRUE(factory.InheritsFrom(0, 0));

    // A class registered after the build: every query walks.
    RegisterBare(0x7E57F030, Widget::StaticClassId, "Late");
    checkRows("stale");
    EXPECT_FALSE(factory.InheritsFrom(0, 0));
    EXPECT_TRUE(factory.InheritsFrom(0x7E57F030, Gadget::StaticClassId));
    EXPECT_TRUE(factory.InheritsFrom(0x7E57F030, 0));
    // The reverse direction makes sure that the walk goes from the derived class to its bases and
    // not the other way.
    EXPECT_FALSE(factory.InheritsFrom(Widget::StaticClassId, 0x7E57F030));

    // After a rebuild the late class must be answered from the table as well, with the same result
    // as the walk gave.
    factory.BuildInheritanceTable();
    EXPECT_TRUE(factory.InheritsFrom(0x7E57F030, Gadget::StaticClassId));
    factory.UnRegClass(0x7E57F030);
}

// The base id is remembered even though no parent can be linked. The size check catches a lookup
// that would insert an empty entry for the missing base: one registration may add exactly one
// entry.
TEST_F(ClassFactoryTest, UnregisteredBaseGivesNullParentAndAddsNoEntry)
{
    const std::size_t count = factory.GetDescriptors().size();
    const CF::ClassDescriptor* orphan = RegisterBare(0x7E57F020, 0x7E57F021, "Orphan");
    EXPECT_EQ(orphan->GetParentDesc(), nullptr);
    EXPECT_EQ(orphan->GetBaseId(), 0x7E57F021u);
    EXPECT_FALSE(factory.Exists(0x7E57F021));
    EXPECT_EQ(factory.GetDescriptors().size(), count + 1);
    factory.UnRegClass(0x7E57F020);
}

// Registering an id twice leaves the first descriptor alive, since other code may still hold a
// pointer to it. The factory no longer refers to it, so the test deletes it itself before removing
// the second one.
TEST_F(ClassFactoryTest, SecondRegistrationReplacesTheEntryAndKeepsTheOldDescriptor)
{
    const CF::ClassDescriptor* first = RegisterBare(0x7E57F040, 0, "Twice");
    const CF::ClassDescriptor* second = RegisterBare(0x7E57F040, 0, "Twice");
    EXPECT_EQ(factory.GetDescriptor(0x7E57F040), second);
    EXPECT_STREQ(first->GetName(), "Twice"); // still valid for whoever holds it
    delete first;
    factory.UnRegClass(0x7E57F040);
}

// Reports through references to the test's own variables, because the factory deletes the callback
// and its members can't be read afterwards. LastSize is a member, so it may be read only while the
// callback is still registered.
class CountingCallback : public ClassFactory::ICallback
{
public:
    CountingCallback(int& calls, bool& destroyed) : m_Calls(calls), m_Destroyed(destroyed) {}
    ~CountingCallback() override { m_Destroyed = true; }
    void OnClassesChanged(const ClassFactory::Registry& registry) override
    {
        ++m_Calls;
        LastSize = registry.size();
    }
    std::size_t LastSize = 0;

private:
    int& m_Calls;
    bool& m_Destroyed;
};

TEST_F(ClassFactoryTest, CallbacksAreToldOfChangesAndOwnedByTheFactory)
{
    int calls = 0;
    bool destroyed = false;
    auto* callback = new CountingCallback(calls, destroyed);
    factory.AddCallback(callback);
    // Adding the same pointer again has no effect: the one registration below raises the count to
    // 1, not 2. A double entry would also risk a double delete, as the factory owns its callbacks.
    factory.AddCallback(callback);
    const std::size_t count = factory.GetDescriptors().size();

    RegisterBare(0x7E57F050, 0, "Watched");
    EXPECT_EQ(calls, 1);
    // The registry passed in already contains the change, so the callback sees count + 1 after a
    // registration and count again after the removal.
    EXPECT_EQ(callback->LastSize, count + 1);
    factory.UnRegClass(0x7E57F050);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(callback->LastSize, count);

    // This one lives on the stack and was never added, so RemoveCallback must refuse it without
    // deleting it. Its own destructor sets the flag only at the end of the test, after the last
    // check.
    CountingCallback stranger(calls, destroyed);
    EXPECT_FALSE(factory.RemoveCallback(&stranger));
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(factory.RemoveCallback(callback));
    EXPECT_TRUE(destroyed);
}

TEST_F(ClassFactoryTest, DumpOfAClassWithPropertiesAndMetaData)
{
    TextStream settings;
    Settings::GetClassDescriptorStatic()->Dump(settings.Stream, true);
    EXPECT_EQ(settings.Text(), "CLASSDUMP> Class Settings, id 2119630864, base 0, version 1, abstract false\n"
                               "CLASSDUMP>    Prop Volume, type PRT_Int\n");

    TextStream gadget;
    Gadget::GetClassDescriptorStatic()->Dump(gadget.Stream, true);
    const System::TString text = gadget.Text();
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with this line.
    EXPECT_EQ(text.rfind("CLASSDUMP> Class Gadget, id 2119630849, base 0, version 2, abstract false\n", 0),
              0u);
    // Each meta object is dumped class by class, base first: MetaData with its Order, then the
    // derived class with its own values.
    EXPECT_NE(text.find("CLASSDUMP>    Prop Mode, type PRT_Enum\n"
                        "CLASSDUMP>\tMeta name MetaEnumId\n"
                        "\n\t\t\tClass MetaData\n\t\t\t\tOrder = 0\n"
                        "\n\t\t\tClass MetaEnumId\n\t\t\t\tEnumId = 2119688193\n"
                        "\n"
                        "CLASSDUMP>    Prop Flags, type PRT_UInt\n"),
              System::TString::npos)
        << text;
    // Meta data in ClassId order: MetaMinMaxFloat (0x5621C442) before the two MetaEditable.
    EXPECT_NE(
        text.find(
            "CLASSDUMP>    Prop Speed, type PRT_Float\n"
            "CLASSDUMP>\tMeta name MetaMinMaxFloat\n"
            "\n\t\t\tClass MetaData\n\t\t\t\tOrder = 0\n"
            "\n\t\t\tClass MetaMinMaxFloat\n\t\t\t\tMin = 0\n\t\t\t\tMax = 10\n"
            "\n"
            "CLASSDUMP>\tMeta name MetaEditable\n"
            "\n\t\t\tClass MetaData\n\t\t\t\tOrder = 1\n"
            "\n\t\t\tClass MetaEditable\n\t\t\t\tEditableLabel = editable\n\t\t\t\tEditableValue = true\n"
            "\n"),
        System::TString::npos)
        << text;

    TextStream withoutProperties;
    Gadget::GetClassDescriptorStatic()->Dump(withoutProperties.Stream, false);
    EXPECT_EQ(withoutProperties.Text(),
              "CLASSDUMP> Class Gadget, id 2119630849, base 0, version 2, abstract false\n");
}

// Comparing text positions keeps the test independent of which other classes are registered.
// Signed order would put MetaCanBeCopied before the other two.
TEST_F(ClassFactoryTest, FactoryDumpWalksInAscendingUnsignedIdOrder)
{
    TextStream dump;
    factory.Dump(dump.Stream, false);
    const System::TString text = dump.Text();
    EXPECT_EQ(text.rfind("\nDEBUG> Class Factory, dumping registered types\nCLASSDUMP> Class ", 0), 0u);
    const auto metaData = text.find("Class MetaData,");
    const auto gadget = text.find("Class Gadget,");
    const auto canBeCopied = text.find("Class MetaCanBeCopied,"); // 0xB621B448: negative as signed
    ASSERT_NE(canBeCopied, System::TString::npos);
    EXPECT_LT(metaData, gadget);
    EXPECT_LT(gadget, canBeCopied);
}

// The name "NULL" is handled before any manager is involved, so the request list still holds only
// "rock" after the pointer has been cleared. The comparison is case-sensitive: "null" is requested
// like any other resource name.
TEST_F(ClassFactoryTest, LoadResourceOfNullClearsThePointerWithoutAskingTheManager)
{
    FakeMeshManager manager;
    System::ManagedPointer<FakeMesh> pointer;
    ClassFactory::LoadResource(&pointer, "rock");
    ASSERT_NE(pointer.GetId(), 0u);
    EXPECT_EQ(pointer.GetManager(), &manager);

    ClassFactory::LoadResource(&pointer, "NULL");
    EXPECT_EQ(pointer.GetId(), 0u);
    EXPECT_EQ(manager.LoadRequests, System::TVector<System::TString>{"rock"});

    ClassFactory::LoadResource(&pointer, "null"); // only "NULL" means none
    EXPECT_NE(pointer.GetId(), 0u);
    EXPECT_EQ(manager.LoadRequests.back(), "null");
}

// When the manager strips extensions, the extension goes first and then a numeric part after the
// last underscore: "rock_2.mesh" becomes "rock_2" and then "rock". A sign is accepted, as in
// "a_b_-3.x", which gives "a_b", and so is an empty suffix, as in "rock_". "rock_2b" stays whole
// because its suffix is not entirely a number.
TEST_F(ClassFactoryTest, LoadResourceStripsExtensionAndNumericSuffix)
{
    FakeMeshManager manager;
    manager.StripsExtension = true;
    const struct
    {
        const char* name;
        const char* asked;
    } rows[] = {
        {"rock_2.mesh", "rock"}, {"rock_a.mesh", "rock_a"}, {"rock.mesh", "rock"},  {"rock_1.5", "rock"},
        {"rock_", "rock"},       {"a_b_-3.x", "a_b"},       {"rock_2b", "rock_2b"}, {"plain", "plain"},
    };
    for (const auto& row : rows)
    {
        System::ManagedPointer<FakeMesh> pointer;
        ClassFactory::LoadResource(&pointer, row.name);
        EXPECT_EQ(manager.LoadRequests.back(), row.asked) << row.name;
        EXPECT_NE(pointer.GetId(), 0u);
    }

    // Without extension stripping the numeric suffix is left alone too, and the manager is asked
    // for the full name.
    manager.StripsExtension = false;
    System::ManagedPointer<FakeMesh> kept;
    ClassFactory::LoadResource(&kept, "rock_2.mesh");
    EXPECT_EQ(manager.LoadRequests.back(), "rock_2.mesh");
}

// A failed load keeps the id of the earlier resource, unlike "NULL", which sets it to 0.
TEST_F(ClassFactoryTest, LoadResourceThatFailsLeavesThePointer)
{
    FakeMeshManager manager;
    System::ManagedPointer<FakeMesh> pointer;
    ClassFactory::LoadResource(&pointer, "rock");
    const System::EntityId before = pointer.GetId();
    ClassFactory::LoadResource(&pointer, "missing");
    EXPECT_EQ(pointer.GetId(), before);
}

// Supplies just the class id that a managed pointer needs, with no manager created for it, so the
// load ends in the logged error.
struct UnmanagedResource
{
    static constexpr System::ClassId ResourceClassId = 0x7E57AE99;
};

TEST_F(ClassFactoryTest, LoadResourceWithoutManagerIsLogged)
{
    TestSupport::LogCapture log;
    System::ManagedPointer<UnmanagedResource> pointer;
    ClassFactory::LoadResource(&pointer, "ghost");
    EXPECT_EQ(pointer.GetId(), 0u);
    EXPECT_EQ(log.Text(), "ERROR> No resource manager for resource 'ghost'\n");
}

// Clearing must leave the factory usable: registering again has to bring back working classes, not
// only ids. Creating a Widget and reading the default 1.5 of Speed shows that the property tables
// are in place as well.
TEST_F(ClassFactoryTest, ClearDestroysEveryClassAndRegistrationStartsAfresh)
{
    factory.Clear();
    EXPECT_TRUE(factory.GetDescriptors().empty());
    EXPECT_FALSE(factory.Exists(Gadget::StaticClassId));

    RegisterTestClasses();
    EXPECT_TRUE(factory.Exists(Widget::StaticClassId));
    CF::IPropContainer* widget = factory.Create(Widget::StaticClassId);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetProp_Float("Speed"), 1.5f);
    widget->Destruct(true);
}

TEST_F(ClassFactoryTest, TheManagersManagerOwnsTheFactory)
{
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(ClassFactory::ManagerId), &factory);
    EXPECT_STREQ(factory.GetName(), "ClassFactory");
    EXPECT_EQ(factory.GetId(), 0xAF23FE7Au);
    EXPECT_FALSE(factory.NeedsUpdate());

    // Finalize destroys the factory, so the fixture's reference is dead from here on and the
    // remaining lines go through the static functions and a new Inst().
    System::ManagersManager::Inst().Finalize();
    EXPECT_FALSE(ClassFactory::IsAlive());
    Gadget::UnRegClass(); // a late unregistration, as from static destruction: nothing

    RegisterTestClasses(); // a new factory
    EXPECT_TRUE(ClassFactory::IsAlive());
    EXPECT_TRUE(ClassFactory::Inst().Exists(Gadget::StaticClassId));
}

TEST_F(ClassFactoryTest, PropertyResourceKeepsItsNameLowerCasedAndItsHandleCounted)
{
    CF::IPropContainer* gadget = Gadget::Inst();
    CF::PropertyResource resource;
    EXPECT_TRUE(resource.GetProperty().IsEmpty());
    resource.SetName("Meshes/Rock_2.MESH");
    EXPECT_EQ(resource.GetName(), "meshes/rock_2.mesh");

    CF::PropertyHandle handle = gadget->FindProperty("Mesh");
    resource.SetInstance(handle);
    // One count belongs to the local handle and one to the resource. GetProperty returns another
    // counted handle, making 3, and storing an empty handle gives back the resource's share,
    // making 2.
    EXPECT_EQ(handle->GetRefCount(), 2u);
    CF::PropertyHandle again = resource.GetProperty();
    EXPECT_EQ(again.Get(), handle.Get());
    EXPECT_EQ(handle->GetRefCount(), 3u);
    resource.SetInstance(CF::PropertyHandle());
    EXPECT_EQ(handle->GetRefCount(), 2u);
    gadget->Destruct(true);
}

} // namespace
