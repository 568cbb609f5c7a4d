/*
 * Exercises property containers as a whole: finding properties by name or path, listing and
 * merging their handles, serializing, dumping, typed access and the release of owned objects. Most
 * tests work on one Gadget that the fixture creates and destroys, and reach its values through
 * handles bound to it. Tracked and Pair exist to make the order of destruction visible, and a
 * recording serializer turns each written property into a text that can be compared. The journal
 * of destroyed objects is shared by the tests, so the fixture empties it before each one.
 */
#include "CF/ConcretePropertyDesc.h"
#include "CF/ISerializer.h"
#include "CF/PropContainer.h"
#include "CF/SerializeCallback.h"
#include "support/TestClasses.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PropTest;
using Names = System::TVector<System::TString>;

namespace PropTest
{

// Journals the destruction of each object.
System::TVector<System::TString> destroyed;

class Tracked : public CF::IPropContainer
{
    CF_DECLARE_CLASS(Tracked, CF::IPropContainer, 0x7E570201)
public:
    // The tag is the object's only trace in the journal, so it has to be set before the object
    // goes.
    ~Tracked() override { destroyed.push_back(m_Tag); }
    const System::TString& GetTag() const { return m_Tag; }
    void SetTag(const System::TString& tag) { m_Tag = tag; }

private:
    System::TString m_Tag;
};

// Owns up to two Tracked objects, held as pointer properties, so that destroying a Pair has to
// release them.
class Pair : public CF::IPropContainer
{
    CF_DECLARE_CLASS(Pair, CF::IPropContainer, 0x7E570202)
public:
    Tracked* const& GetFirst() const { return m_First; }
    void SetFirst(Tracked* const& first) { Replace(m_First, first); }
    Tracked* const& GetSecond() const { return m_Second; }
    void SetSecond(Tracked* const& second) { Replace(m_Second, second); }

private:
    static void Replace(Tracked*& slot, Tracked* object)
    {
        // Setting the pointer that is already held must do nothing. Without the second test the
        // object would be destroyed and the slot would keep its dead address. A null object simply
        // empties the slot.
        if (slot && slot != object)
            slot->Destruct(true);
        slot = object;
    }

    Tracked* m_First = nullptr;
    Tracked* m_Second = nullptr;
};

CF_IMPLEMENT_CLASS(Tracked, "Tracked", 1)

void Tracked::Describe(CF::ClassBuilder<Tracked>& c)
{
    c.Property<CF::PRT_String>("Tag", &Tracked::GetTag, &Tracked::SetTag);
}

CF_IMPLEMENT_CLASS(Pair, "Pair", 1)

void Pair::Describe(CF::ClassBuilder<Pair>& c)
{
    // The order of these two lines matters: owned objects are released in the reverse order, so
    // "Second" goes before "First".
    c.Property<CF::PRT_PropContainerPtr>("First", &Pair::GetFirst, &Pair::SetFirst);
    c.Property<CF::PRT_PropContainerPtr>("Second", &Pair::GetSecond, &Pair::SetSecond);
}

} // namespace PropTest

namespace
{

// The caller receives a heap object and has to destroy it or hand it to an owner such as a Pair.
Tracked* MakeTracked(const char* tag)
{
    auto* tracked = static_cast<Tracked*>(Tracked::Inst());
    tracked->SetTag(tag);
    return tracked;
}

// Records each property record as "name:type" or "name:type=text".
class RecordingSerializer : public CF::ISerializer
{
public:
    void Open(CF::IPropContainer*, CF::SerializeCallback*) override {}
    void Close(CF::IPropContainer*) override {}
    void Serialize(const System::TString& name, const void* value, CF::PropType type,
                   CF::SerializeCallback* callback) override
    {
        EXPECT_EQ(callback, nullptr); // the table's callback is not handed on
        System::TString record = name + ":" + System::TString::FromInt(type);
        // Type numbers up to PRT_String, which is 13, can be turned into text. Resources (14),
        // embedded objects (15) and object pointers (16) are recorded by name and type alone, as
        // in "Child:16".
        if (type <= CF::PRT_String)
        {
            System::TString text;
            CF::StringConverter::FromValDyn(value, &text, type);
            record += "=" + text;
        }
        Records.push_back(record);
    }
    // Nothing is recorded here, so a property written this way would be missing from Records.
    void SerializeCustom(const System::TString&, const void*, CF::PropType, CF::SerializeCallback*) override
    {
    }

    Names Records;
};

// Leaves out one property by name and chooses whether values equal to their defaults are written.
class Callback : public CF::SerializeCallback
{
public:
    Callback(bool defaults, const char* skipped) : m_Defaults(defaults), m_Skipped(skipped) {}
    bool ShouldSerialize(CF::IPropContainer*, const CF::IPropertyJoinDesc* desc) override
    {
        return m_Skipped != desc->GetName();
    }
    System::TString GetTemplateName(CF::IPropContainer*) override { return {}; }
    bool SerializeDefaults() override { return m_Defaults; }

private:
    bool m_Defaults;
    System::TString m_Skipped;
};

class PropContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestClasses();
        Pair::RegClass();
        destroyed.clear();
        gadget = static_cast<Gadget*>(Gadget::Inst());
    }
    // Also releases a child the gadget still holds, so tests that set one need not clean it up.
    void TearDown() override { gadget->Destruct(true); }

    static Names NamesOf(const CF::PropertyList& list)
    {
        Names names;
        for (CF::IPropertyDesc* handle : list->Properties)
            names.push_back(handle->GetName());
        return names;
    }

    Gadget* gadget = nullptr;
};

TEST_F(PropContainerTest, FindPropertyByNameAndPath)
{
    gadget->SetSpeed(2.5f);
    gadget->SetChild(static_cast<Gadget*>(Gadget::Inst()));
    // Differs from the default of 3, so "Child.Count" cannot pass by reading the outer gadget.
    gadget->GetChild()->SetCount(12);
    // Case does not matter in a path, and a dot steps into an embedded or pointed-to object.
    // "Count.x" fails because an integer has nothing inside, and "Child.Child.Count" because the
    // child has no child of its own.
    const struct
    {
        const char* path;
        const char* value; // null: no handle
    } rows[] = {
        {"Speed", "2.5"},
        {"speed", "2.5"},
        {"SPEED", "2.5"},
        {"Settings.Volume", "5"},
        {"settings.VOLUME", "5"},
        {"Child.Count", "12"},
        {"Child.Settings.Volume", "5"},
        {"", nullptr},
        {"Missing", nullptr},
        {"Count.x", nullptr},
        {"Speed[2]", nullptr},
        {"Settings.", nullptr},
        {"Settings.Missing", nullptr},
        {"[2]", nullptr},
        {".", nullptr},
        {"Child.Child.Count", nullptr},
    };
    for (const auto& row : rows)
    {
        CF::PropertyHandle handle = gadget->FindProperty(row.path);
        // An assertion that ends the test, since the handle is dereferenced below.
        ASSERT_EQ(handle.IsEmpty(), row.value == nullptr) << row.path;
        if (!row.value)
            continue;
        System::TString value;
        handle->GetValueString(value);
        EXPECT_EQ(value, row.value) << row.path;
    }
}

TEST_F(PropContainerTest, HandlesReadAndWriteTheirObject)
{
    CF::PropertyHandle speed = gadget->FindProperty("speed");
    ASSERT_TRUE(speed);
    // The handle reports the name as it was registered, not as it was looked up.
    EXPECT_STREQ(speed->GetName(), "Speed");
    EXPECT_EQ(speed->GetType(), CF::PRT_Float);
    EXPECT_FALSE(speed->IsOwnedPointer());
    EXPECT_EQ(speed->GetContainer(), nullptr);
    ASSERT_NE(static_cast<CF::ConcretePropertyDesc*>(speed.Get())->GetMeta(), nullptr);
    EXPECT_EQ(static_cast<CF::ConcretePropertyDesc*>(speed.Get())->GetClassDescriptor(),
              Gadget::GetClassDescriptorStatic());

    speed->SetValueString("4.25");
    EXPECT_EQ(gadget->GetSpeed(), 4.25f);
    System::TString defaultText;
    // The default comes from the class and stays 1.5, although the object now holds 4.25.
    speed->GetDefaultString(defaultText);
    EXPECT_EQ(defaultText, "1.5");

    CF::PropertyHandle copy(static_cast<CF::IPropertyDesc*>(speed->Clone()));
    // Releases the original first, to show that the clone is bound to the gadget by itself and
    // still writes to it.
    speed = CF::PropertyHandle();
    copy->ResetToDefault();
    EXPECT_EQ(gadget->GetSpeed(), 1.5f);

    CF::PropertyHandle settings = gadget->FindProperty("Settings");
    EXPECT_EQ(settings->GetContainer(), &gadget->GetSettings());
    // Ownership is a trait of the property, so it holds even while the pointer is null.
    EXPECT_TRUE(gadget->FindProperty("Child")->IsOwnedPointer());
}

TEST_F(PropContainerTest, GetPropertyAnswersFromTheMostDerivedLevelAndGetPropertiesKeepsTheBase)
{
    CF::IPropContainer* widget = Widget::Inst();
    // The two look-ups disagree when a derived class repeats a name. GetProp_Int finds Widget's 7,
    // while the map from GetProperties keeps Gadget's 3, so one cannot stand in for the other.
    EXPECT_EQ(widget->GetProp_Int("Count"), 7); // Widget's own "Count"

    CF::PropertyMap byName = widget->GetProperties();
    System::TString count;
    byName->Properties.at("count")->GetValueString(count);
    EXPECT_EQ(count, "3"); // Gadget's entry stays
    // The map is keyed by lower-case names, and at() or count() on it does not fold case as
    // FindProperty does.
    EXPECT_EQ(byName->Properties.count("label"), 1u);
    EXPECT_EQ(byName->Properties.count("Label"), 0u);

    const Names ordered = NamesOf(widget->GetOrderedProperties());
    // Widget's two properties come first and Gadget's 16 follow, 18 in all. "Count" appears twice,
    // because the list drops no duplicates.
    const Names expected = {"Count", "Label",     "Active", "Count", "Mode",     "Flags",
                            "Speed", "Kind",      "Target", "Tint",  "Offset",   "Position",
                            "Plane", "Transform", "Name",   "Mesh",  "Settings", "Child"};
    EXPECT_EQ(ordered, expected);
    widget->Destruct(true);
}

TEST_F(PropContainerTest, MergeMovesTheSecondListInFrontAndEmptiesBothInputs)
{
    // The handle from FindProperty is released at the end of this expression, so the list is given
    // a clone that outlives it.
    auto handle = [&](const char* name) -> CF::IPropertyDesc*
    { return static_cast<CF::IPropertyDesc*>(gadget->FindProperty(name)->Clone()); };
    CF::PropertyList ab(new CF::VectorPropertiesDescImpl);
    ab->Properties = {handle("Active"), handle("Count")};
    CF::PropertyList c(new CF::VectorPropertiesDescImpl);
    c->Properties = {handle("Speed")};
    // These share the two lists with ab and c, which are moved away below, and so let the test see
    // what merging left in them.
    CF::PropertyList keptAb = ab;
    CF::PropertyList keptC = c;

    CF::PropertyList merged = CF::IPropContainer::MergeProperties(std::move(ab), std::move(c));
    EXPECT_EQ(NamesOf(merged), (Names{"Speed", "Active", "Count"}));
    EXPECT_TRUE(keptAb->Properties.empty());
    EXPECT_TRUE(keptC->Properties.empty());
    // Frees the emptied input lists. The merged list has to keep working, which shows that the
    // handles were moved and are not shared.
    keptAb = CF::PropertyList();
    keptC = CF::PropertyList();
    EXPECT_EQ(NamesOf(merged), (Names{"Speed", "Active", "Count"}));

    // An empty holder counts as an empty list, and the three handles pass through unchanged.
    CF::PropertyList alone = CF::IPropContainer::MergeProperties(CF::PropertyList(), std::move(merged));
    EXPECT_EQ(alone->Properties.size(), 3u);
}

TEST_F(PropContainerTest, MergeOfMapsKeepsTheFirstListsHandleOfAName)
{
    CF::PropertyMap first(new CF::MapPropertiesDescImpl);
    first->Properties["speed"] = static_cast<CF::IPropertyDesc*>(gadget->FindProperty("Speed")->Clone());
    CF::PropertyMap second(new CF::MapPropertiesDescImpl);
    // Files the "Count" handle under the key "speed" on purpose, so that the surviving handle's
    // name tells which map it came from. The two keys of this map and the one of the first then
    // give two entries.
    second->Properties["speed"] = static_cast<CF::IPropertyDesc*>(gadget->FindProperty("Count")->Clone());
    second->Properties["name"] = static_cast<CF::IPropertyDesc*>(gadget->FindProperty("Name")->Clone());

    CF::PropertyMap merged = CF::IPropContainer::MergeProperties(std::move(first), std::move(second));
    ASSERT_EQ(merged->Properties.size(), 2u);
    EXPECT_STREQ(merged->Properties.at("speed")->GetName(), "Speed");
}

TEST_F(PropContainerTest, SerializeWithoutCallbackWritesOnlyWhatDiffersFromDefaults)
{
    RecordingSerializer fresh;
    gadget->Serialize(&fresh, nullptr);
    EXPECT_EQ(fresh.Records, Names{"Settings:15"}); // an embedded object is always written

    // Has to exist before the mesh is set by name, and has to outlive the resource the gadget
    // holds.
    FakeMeshManager meshes;
    gadget->SetProperty("Mesh", "rock");
    gadget->SetChild(static_cast<Gadget*>(Gadget::Inst()));
    gadget->SetName("Gadget"); // differs from "gadget" in case only
    gadget->SetCount(4);
    RecordingSerializer changed;
    gadget->Serialize(&changed, nullptr);
    // Records follow the order of declaration, not the order of the calls above. Only changed
    // values appear beside Settings: Count went from 3 to 4.
    EXPECT_EQ(changed.Records, (Names{"Count:1=4", "Name:13=Gadget", "Mesh:14", "Settings:15", "Child:16"}));
    gadget->SetChild(nullptr);
    // The mesh manager is local and goes at the end of this test, while the gadget lives until
    // TearDown, so the resource is given back here.
    gadget->SetProperty("Mesh", "NULL");
}

TEST_F(PropContainerTest, SerializeComparesTheBytesOfFloats)
{
    CF::MetaMinMaxFloat::RegClass();
    // As numbers -0 and 0 are equal, but their sign bits differ. "Min" is therefore written and
    // "Max", which matches the default byte for byte, is not. IsEqual on a float property would
    // call both equal.
    CF::MetaMinMaxFloat range(-0.0f, 0.0f);
    RecordingSerializer serializer;
    range.Serialize(&serializer, nullptr);
    EXPECT_EQ(serializer.Records, Names{"Min:4=-0"});
}

TEST_F(PropContainerTest, SerializeWithCallback)
{
    Callback allButName(true, "Name");
    RecordingSerializer all;
    gadget->Serialize(&all, &allButName);
    EXPECT_EQ(all.Records.size(), 13u); // 16 properties: no name, no resource, no child
    EXPECT_EQ(all.Records.front(), "Active:0=true");

    // Without defaults only Settings would be written, as for the fresh gadget above, and skipping
    // it by name leaves nothing.
    Callback changesOnly(false, "Settings");
    RecordingSerializer none;
    gadget->Serialize(&none, &changesOnly);
    EXPECT_TRUE(none.Records.empty());
}

TEST_F(PropContainerTest, DumpShowsEveryLevelAndSubObject)
{
    auto* shelf = static_cast<Shelf*>(Shelf::Inst());
    TextStream dump;
    shelf->Dump(dump.Stream);
    EXPECT_EQ(dump.Text(), "\nClass Shelf\n\tItems = \n\t\tEMPTY\n");
    shelf->Destruct(true);

    CF::IPropContainer* widget = Widget::Inst();
    TextStream widgetDump;
    widget->DumpProperties(widgetDump.Stream, "\t", "ignored");
    const System::TString text = widgetDump.Text();
    // Searching backwards from position 0 can only match at the start, so this checks how the text
    // begins.
    EXPECT_EQ(text.rfind("\n\tClass Gadget\n\t\tActive = true\n\t\tCount = 3\n", 0), 0u) << text;
    EXPECT_NE(text.find("\t\tSettings = \n\n\t\t\tClass Settings\n\t\t\t\tVolume = 5\n"),
              System::TString::npos);
    // The dump goes from the base class to the derived one, the reverse of GetOrderedProperties,
    // and shows both "Count" values under their own class.
    EXPECT_NE(text.find("\t\tChild = NULL\n\n\tClass Widget\n\t\tCount = 7\n\t\tLabel = widget\n"),
              System::TString::npos)
        << text;
    widget->Destruct(true);
}

TEST_F(PropContainerTest, DestroyPropertiesReleasesOwnedObjectsInReverseOrder)
{
    auto* pair = static_cast<Pair*>(Pair::Inst());
    pair->SetFirst(MakeTracked("first"));
    pair->SetSecond(MakeTracked("second"));
    pair->Destruct(true);
    EXPECT_EQ(destroyed, (Names{"second", "first"}));
}

TEST_F(PropContainerTest, SetDefaultsHandsArraysTheirPropertysMetaData)
{
    auto* shelf = static_cast<Shelf*>(Shelf::Inst());
    CF::Meta* itemsMeta = Shelf::GetPropertyDescriptor()->Find("items")->GetMeta();
    ASSERT_NE(itemsMeta, nullptr);
    // The array holds the very Meta of its property, not a copy. Cloning has to set it up again
    // for the new object.
    EXPECT_EQ(shelf->GetItems().GetElementMeta(), itemsMeta);
    auto* copy = static_cast<Shelf*>(CF::CloneObject(*shelf));
    EXPECT_EQ(copy->GetItems().GetElementMeta(), itemsMeta);
    copy->Destruct(true);
    shelf->Destruct(true);
}

TEST_F(PropContainerTest, TypedAccessRoundTrips)
{
    gadget->SetProp_Bool("Active", false);
    gadget->SetProp_Int("Count", -12);
    gadget->SetProp_Enum("Mode", Mode_Fly);
    // Lies above 2147483647, so a path through a signed integer would not return it unchanged.
    gadget->SetProp_UInt("Flags", 4000000000u);
    gadget->SetProp_Float("Speed", 0.1f);
    gadget->SetProp_ClassId("Kind", Widget::StaticClassId);
    gadget->SetProp_EntityId("Target", 0xFFFFFFF0u);
    gadget->SetProp_Color("Tint", Math::Color(0.5f, 0.25f, 0.0f, 1.0f));
    gadget->SetProp_Vec2("Offset", Math::Vec2(1.0f, -2.0f));
    gadget->SetProp_Vec3("Position", Math::Vec3(0.5f, 0.0f, -3.0f));
    Math::Mat4 transform;
    // A single changed element away from the diagonal also reveals a swap of rows and columns.
    transform(3, 0) = 7.0f;
    gadget->SetProp_Mat4("Transform", transform);
    gadget->SetProp_String("Name", "renamed");
    gadget->SetProp_Int("Settings.Volume", 9);

    EXPECT_FALSE(gadget->GetProp_Bool("Active"));
    EXPECT_EQ(gadget->GetProp_Int("Count"), -12);
    EXPECT_EQ(gadget->GetProp_Enum("Mode"), Mode_Fly);
    EXPECT_EQ(gadget->GetProp_UInt("Flags"), 4000000000u);
    EXPECT_EQ(gadget->GetProp_Float("Speed"), 0.1f);
    EXPECT_EQ(gadget->GetProp_ClassId("Kind"), Widget::StaticClassId);
    EXPECT_EQ(gadget->GetProp_EntityId("Target"), 0xFFFFFFF0u);
    EXPECT_EQ(gadget->GetProp_Color("Tint"), Math::Color(0.5f, 0.25f, 0.0f, 1.0f));
    EXPECT_EQ(gadget->GetProp_Vec2("Offset"), Math::Vec2(1.0f, -2.0f));
    EXPECT_EQ(gadget->GetProp_Vec3("Position"), Math::Vec3(0.5f, 0.0f, -3.0f));
    EXPECT_EQ(gadget->GetProp_Mat4("Transform")(3, 0), 7.0f);
    EXPECT_STREQ(gadget->GetProp_String("Name"), "renamed");
    EXPECT_EQ(gadget->GetSettings().GetVolume(), 9);
}

TEST_F(PropContainerTest, TypedAccessOfUnknownNamesGivesTheEmptyTextValue)
{
    // A name that exists comes first, so the empty text on the next line is the answer for a
    // missing one.
    EXPECT_STREQ(gadget->GetProp_String("Name"), "gadget");
    EXPECT_STREQ(gadget->GetProp_String("Missing"), "");
    EXPECT_FALSE(gadget->GetProp_Bool("Missing"));
    EXPECT_EQ(gadget->GetProp_Int("Missing"), 0);
    EXPECT_EQ(gadget->GetProp_UInt("Missing"), 0u);
    EXPECT_EQ(gadget->GetProp_Float("Missing"), 0.0f);
    EXPECT_EQ(gadget->GetProp_Vec2("Missing"), Math::Vec2());
    EXPECT_EQ(gadget->GetProp_Vec3("Missing"), Math::Vec3());
    const Math::Mat4 identity;
    const Math::Mat4 missing = gadget->GetProp_Mat4("Missing");
    // A missing matrix reads as a default-constructed Mat4. The comparison covers all of its
    // bytes.
    EXPECT_EQ(std::memcmp(&missing, &identity, sizeof(identity)), 0);
    gadget->SetProp_Int("Missing", 3); // ignored
    // SetProperty reports an unknown name with false, whereas the typed setter above gives no
    // sign.
    EXPECT_FALSE(gadget->SetProperty("Missing", "3"));
    EXPECT_TRUE(gadget->SetProperty("count", "3"));
}

TEST_F(PropContainerTest, ObjectPointerValuesAreNativePointers)
{
    auto* child = static_cast<Gadget*>(Gadget::Inst());
    CF::PropertyHandle handle = gadget->FindProperty("Child");
    // The value is passed as an untyped pointer, so it has to be converted to IPropContainer*
    // first. Writing takes the object pointer itself; reading, below, takes the address of a
    // variable to fill.
    handle->SetValue(static_cast<CF::IPropContainer*>(child));
    EXPECT_EQ(gadget->GetChild(), child);
    CF::IPropContainer* read = nullptr;
    handle->GetValue(&read);
    EXPECT_EQ(read, child);
    EXPECT_EQ(handle->GetContainer(), child);
    EXPECT_EQ(CF::GetPropSize(CF::PRT_PropContainerPtr), 4u); // the files' width, not the pointer's
}

TEST_F(PropContainerTest, ObjectPointerRefusesAnObjectOfAnotherClass)
{
    TestSupport::LogCapture log;
    CF::IPropContainer* settings = Settings::Inst();
    // The property takes charge of the object even when it refuses it, so settings must not be
    // used or destroyed after this call.
    gadget->FindProperty("Child")->SetValue(settings); // destroyed, not kept
    EXPECT_EQ(gadget->GetChild(), nullptr);
    EXPECT_EQ(log.Text(), "ERROR> Property Child cannot hold an object of class Settings\n");
}

} // namespace
