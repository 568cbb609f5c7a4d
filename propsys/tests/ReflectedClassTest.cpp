/*
 * The classes here write a line to one shared journal each time their constructors, setters or
 * default-setters run, so a test can compare whole sequences of calls with an expected list.
 * OrderRoot, OrderLeaf and OrderCustom form a chain of three levels, the last with hand-written
 * constructors and Serialize. The tests build, copy, clone, register and save these objects, and
 * do much the same with the Gadget, Widget and Locked classes from the support code. The fixture
 * registers the classes and empties the journal before each test, and a test that looks only at
 * copying empties it again after its setup.
 */
#include "CF/ClassFactory.h"
#include "support/FormatSupport.h"
#include "support/TestClasses.h"

#include <gtest/gtest.h>

using namespace PropTest;

namespace PropTest
{

// What the classes below did, in order.
System::TVector<System::TString> journal;

// Held as a member with an in-class initialiser, it journals when a constructor does not
// initialise it itself. A defaulted copy constructor would copy it silently, so "root constructed"
// in the journal of a clone shows that the copy went through a written constructor.
struct Mark
{
    explicit Mark(const char* text) { journal.push_back(text); }
};

// Each level journals its construction (a member initialiser), its defaults (the
// default-setters) and its copies (the setters).
class OrderRoot : public CF::IPropContainer
{
    CF_DECLARE_CLASS(OrderRoot, CF::IPropContainer, 0x7E570101)
public:
    const int& GetValue() const { return m_Value; }
    void SetValue(const int& value)
    {
        journal.push_back("root set");
        m_Value = value;
    }
    // Stores the value just as SetValue does. Only the journal text differs, and that is how a
    // test tells a default being applied from a value being copied.
    void ResetValue(const int& value)
    {
        journal.push_back("root defaults");
        m_Value = value;
    }
    OrderRoot* const& GetOwned() const { return m_Owned; }
    void SetOwned(OrderRoot* const& owned)
    {
        journal.push_back("root set owned");
        Replace(owned);
    }
    void ResetOwned(OrderRoot* const& owned)
    {
        journal.push_back("root reset owned");
        Replace(owned);
    }

    void OnCreated() override { journal.push_back("created"); }
    void OnCopied(const CF::IPropContainer&) override { journal.push_back("copied"); }

private:
    void Replace(OrderRoot* owned)
    {
        // Setting the pointer already held must not destroy the object, or m_Owned would be left
        // pointing at freed memory. A different pointer, null included, ends the old object first.
        if (m_Owned && m_Owned != owned)
            m_Owned->Destruct(true);
        m_Owned = owned;
    }

    // Declared before the other members, so it journals first. Members are initialised before the
    // constructor body runs, which puts "constructed" ahead of the defaults of the same level.
    Mark m_Mark{"root constructed"};
    int m_Value = 0;
    OrderRoot* m_Owned = nullptr;
};

class OrderLeaf : public OrderRoot
{
    CF_DECLARE_CLASS(OrderLeaf, OrderRoot, 0x7E570102)
public:
    const int& GetLeafValue() const { return m_LeafValue; }
    void SetLeafValue(const int& value)
    {
        journal.push_back("leaf set");
        m_LeafValue = value;
    }
    void ResetLeafValue(const int& value)
    {
        journal.push_back("leaf defaults");
        m_LeafValue = value;
    }

private:
    Mark m_Mark{"leaf constructed"};
    int m_LeafValue = 0;
};

CF_IMPLEMENT_CLASS(OrderRoot, "OrderRoot", 1)

void OrderRoot::Describe(CF::ClassBuilder<OrderRoot>& c)
{
    // The last argument is the default: 4 here, against the 0 of the member initialiser, so a test
    // can see that the default was applied. The journal follows the order of these calls, "Value"
    // before "Owned".
    c.Property<CF::PRT_Int>("Value", &OrderRoot::GetValue, &OrderRoot::SetValue, &OrderRoot::ResetValue, 4);
    c.Property<CF::PRT_PropContainerPtr>("Owned", &OrderRoot::GetOwned, &OrderRoot::SetOwned,
                                         &OrderRoot::ResetOwned);
}

CF_IMPLEMENT_CLASS(OrderLeaf, "OrderLeaf", 1)

void OrderLeaf::Describe(CF::ClassBuilder<OrderLeaf>& c)
{
    c.Property<CF::PRT_Int>("LeafValue", &OrderLeaf::GetLeafValue, &OrderLeaf::SetLeafValue,
                            &OrderLeaf::ResetLeafValue, 8);
}

// Writes its own constructors (which also set a member outside the property table) and
// a Serialize that stops the chain and adds a record; keeps the generated CopyFrom.
class OrderCustom : public OrderLeaf
{
    CF_DECLARE_CLASS(OrderCustom, OrderLeaf, 0x7E570103)
public:
    const int& GetExtra() const { return m_Extra; }
    void SetExtra(const int& extra) { m_Extra = extra; }
    int GetTag() const { return m_Tag; }
    void SetTag(int tag) { m_Tag = tag; }

private:
    int m_Extra = 0;
    int m_Tag = 0;
};

// Unlike the two classes above, this one has its constructors and Serialize written out below.
// CopyFrom is still generated, by the separate macro on the next line.
CF_IMPLEMENT_CLASS_CUSTOM(OrderCustom, "OrderCustom", 1)
CF_GENERATE_COPY_FROM(OrderCustom)

void OrderCustom::Describe(CF::ClassBuilder<OrderCustom>& c)
{
    c.Property<CF::PRT_Int>("Extra", &OrderCustom::GetExtra, &OrderCustom::SetExtra, 2);
}

// The base constructor has finished its own levels by the time the body runs, so ConstructDefaults
// deals with this level only and turns Extra from 0 into 2. The tag is not in the property table
// and has to be set by hand.
OrderCustom::OrderCustom() : OrderLeaf()
{
    CF::ClassLevel<OrderCustom>::ConstructDefaults(*this);
    journal.push_back("custom constructed");
    m_Tag = 7;
}

// Passing source to the base copies the lower levels, and ConstructCopy adds the properties of
// this one. Without the last assignment a clone would keep the tag's initial 0, since the table
// does not know the member.
OrderCustom::OrderCustom(const OrderCustom& source) : OrderLeaf(source)
{
    CF::ClassLevel<OrderCustom>::ConstructCopy(*this, source);
    journal.push_back("custom copied");
    m_Tag = source.m_Tag;
}

// Saves this level through its own descriptor and does not call OrderLeaf::Serialize, so Value,
// Owned and LeafValue are left out. The tag follows as an extra record under a name of its own.
void OrderCustom::Serialize(CF::ISerializer* serializer, CF::SerializeCallback* callback)
{
    GetPropertyDescriptor()->Serialize(this, serializer, callback);
    serializer->SerializeCustom("Tag", &m_Tag, CF::PRT_Int, nullptr);
}

} // namespace PropTest

namespace
{

class ReflectedClassTest : public ::testing::Test
{
protected:
    // The journal is global and outlives each test, so it is emptied here. Registering OrderCustom
    // brings in its bases too, which restores them after the test that unregisters the chain.
    void SetUp() override
    {
        RegisterTestClasses();
        OrderCustom::RegClass();
        journal.clear();
    }
};

using Journal = System::TVector<System::TString>;

TEST_F(ReflectedClassTest, RegClassRegistersTheBaseFirstAndOnlyOnce)
{
    // SetUp has already registered the chain, so it is taken down again, derived classes first.
    // The capture starts afterwards and sees the registrations alone: three calls, but two lines,
    // because the second and third find their class already there.
    OrderCustom::UnRegClass();
    OrderLeaf::UnRegClass();
    OrderRoot::UnRegClass();
    TestSupport::LogCapture log;
    OrderLeaf::RegClass();
    OrderLeaf::RegClass();
    OrderRoot::RegClass();
    EXPECT_EQ(log.Text(), "CLASSFACTORY> Registering class OrderRoot 2119631105 base 0\n"
                          "CLASSFACTORY> Registering class OrderLeaf 2119631106 base 2119631105\n");
    EXPECT_EQ(OrderLeaf::GetClassDescriptorStatic()->GetParentDesc(), OrderRoot::GetClassDescriptorStatic());
}

TEST_F(ReflectedClassTest, ConstructionRunsEachLevelThenItsDefaultsFromTheRootDown)
{
    CF::IPropContainer* object = OrderLeaf::Inst();
    // Each level is complete, defaults included, before the next one starts. OnCreated comes once
    // at the very end, when the values of both levels are in place.
    EXPECT_EQ(journal, (Journal{"root constructed", "root defaults", "root reset owned", "leaf constructed",
                                "leaf defaults", "created"}));
    EXPECT_EQ(object->GetProp_Int("Value"), 4);
    EXPECT_EQ(object->GetProp_Int("LeafValue"), 8);
    object->Destruct(true);
}

TEST_F(ReflectedClassTest, DefaultBuildsWithDefaultsWithoutOnCreated)
{
    // The object is held by value, so it is ended with Destruct(false), where the objects from
    // Inst get Destruct(true).
    OrderLeaf leaf = OrderLeaf::Default();
    EXPECT_EQ(journal, (Journal{"root constructed", "root defaults", "root reset owned", "leaf constructed",
                                "leaf defaults"}));
    EXPECT_EQ(leaf.GetLeafValue(), 8);
    leaf.Destruct(false);
}

TEST_F(ReflectedClassTest, CopyResetsOwnedPointersThenCopiesPerLevelWithoutOnCreatedOrOnCopied)
{
    auto* original = static_cast<OrderLeaf*>(OrderLeaf::Inst());
    original->SetValue(40);
    original->SetLeafValue(80);
    journal.clear();

    CF::IPropContainer* copy = CF::CloneObject(*original);
    // No "defaults" line appears, since the values come from the source. The owned pointer is the
    // exception: it is reset before the setters run, so that the setter finds null and not an
    // indeterminate pointer to destroy.
    EXPECT_EQ(journal, (Journal{"root constructed", "root reset owned", "root set", "root set owned",
                                "leaf constructed", "leaf set"}));
    EXPECT_EQ(copy->GetProp_Int("Value"), 40);
    EXPECT_EQ(copy->GetProp_Int("LeafValue"), 80);
    copy->Destruct(true);
    original->Destruct(true);
}

TEST_F(ReflectedClassTest, FreshObjectsAndDefaultHoldEveryDefault)
{
    CF::IPropContainer* widget = Widget::Inst();
    Widget byValue = Widget::Default();
    // The two lists are compared index by index, which is why the sizes are asserted first. Each
    // property's text must equal its default text, both for the object from Inst and for the one
    // built by value.
    CF::PropertyList properties = widget->GetOrderedProperties();
    CF::PropertyList defaults = byValue.GetOrderedProperties();
    ASSERT_EQ(properties->Properties.size(), defaults->Properties.size());
    for (std::size_t i = 0; i < properties->Properties.size(); ++i)
    {
        System::TString value, defaultValue, byValueText;
        properties->Properties[i]->GetValueString(value);
        properties->Properties[i]->GetDefaultString(defaultValue);
        defaults->Properties[i]->GetValueString(byValueText);
        EXPECT_EQ(value, defaultValue) << properties->Properties[i]->GetName();
        EXPECT_EQ(byValueText, defaultValue) << properties->Properties[i]->GetName();
    }
    EXPECT_EQ(widget->GetProp_Int("Settings.Volume"), 5);
    EXPECT_STREQ(widget->GetProp_String("Mesh"), "NULL");
    EXPECT_STREQ(widget->GetProp_String("Child"), "NULL");
    byValue.Destruct(false);
    widget->Destruct(true);
}

TEST_F(ReflectedClassTest, CloneCopiesOwnedSubObjectsIndependently)
{
    auto* original = static_cast<Gadget*>(Gadget::Inst());
    auto* child = static_cast<Gadget*>(Gadget::Inst());
    child->SetCount(11);
    original->SetChild(child);
    original->SetName("original");

    // The clone must hold a child of its own: a different pointer with the same count of 11.
    // Destroying the original together with its child then proves the independence, as the copy's
    // child still reads 11.
    auto* copy = static_cast<Gadget*>(CF::CloneObject(*original));
    ASSERT_NE(copy->GetChild(), nullptr);
    EXPECT_NE(copy->GetChild(), child);
    EXPECT_EQ(copy->GetChild()->GetCount(), 11);
    EXPECT_EQ(copy->GetName(), "original");

    original->Destruct(true); // takes its child along
    EXPECT_EQ(copy->GetChild()->GetCount(), 11);
    copy->Destruct(true);
}

TEST_F(ReflectedClassTest, CopyFromItselfChangesNothing)
{
    auto* gadget = static_cast<Gadget*>(Gadget::Inst());
    Gadget* child = static_cast<Gadget*>(Gadget::Inst());
    gadget->SetChild(child);
    gadget->SetCount(9);
    gadget->CopyFrom(*gadget);
    // Compares the pointer and not just the contents: the child has to be the very same object,
    // neither destroyed nor replaced by a clone.
    EXPECT_EQ(gadget->GetChild(), child);
    EXPECT_EQ(gadget->GetCount(), 9);
    gadget->Destruct(true);
}

TEST_F(ReflectedClassTest, CopyFromAnotherClassCopiesTheLevelsBothShare)
{
    auto* widget = static_cast<Widget*>(Widget::Inst());
    auto* gadget = static_cast<Gadget*>(Gadget::Inst());
    gadget->SetCount(21);
    widget->SetLabel("mine");

    // Widget is derived from Gadget, so the count travels and becomes 21, while the label, which
    // Gadget does not have, stays "mine". The other direction works on the same shared level and
    // carries 33 back.
    widget->CopyFrom(*gadget);
    EXPECT_EQ(widget->GetCount(), 21);
    EXPECT_EQ(widget->GetLabel(), "mine");

    widget->SetCount(33);
    gadget->CopyFrom(*widget);
    EXPECT_EQ(gadget->GetCount(), 33);
    widget->Destruct(true);
    gadget->Destruct(true);
}

TEST_F(ReflectedClassTest, CopyFlagFollowsTheBases)
{
    EXPECT_TRUE(Gadget::CanBeCopied());
    EXPECT_TRUE(Widget::CanBeCopied());
    EXPECT_FALSE(Locked::CanBeCopied());
    EXPECT_FALSE(LockedChild::CanBeCopied()); // its own "true" does not lift its base's "false"
    // The descriptor hands out a function, called here by the second pair of parentheses. It has
    // to give the same combined answer as the static call, not the class's own flag.
    EXPECT_FALSE(LockedChild::GetClassDescriptorStatic()->GetCanBeCopied()());
    EXPECT_TRUE(LockedChild::CanBeTested());
    EXPECT_TRUE(Widget::GetClassDescriptorStatic()->GetCanBeTested()());
}

TEST_F(ReflectedClassTest, IdentityOfAnObject)
{
    // Held through the base interface on purpose: the answers must come from the object's real
    // class, so Size gives the size of Widget and not of the interface.
    CF::IPropContainer* widget = Widget::Inst();
    EXPECT_EQ(widget->GetClassId(), Widget::StaticClassId);
    EXPECT_EQ(widget->GetBaseId(), Gadget::StaticClassId);
    EXPECT_EQ(widget->GetClassDescriptor(), Widget::GetClassDescriptorStatic());
    EXPECT_EQ(widget->GetResponseTable(), Widget::GetResponseTableStatic());
    EXPECT_EQ(widget->Size(), sizeof(Widget));
    EXPECT_TRUE(widget->HasClassInfo());
    EXPECT_FALSE(widget->GetIsIndexed());
    widget->Destruct(true);
}

} // namespace

namespace
{

TEST_F(ReflectedClassTest, AClassMayWriteItsOwnConstructorsSerializeAndCopyFrom)
{
    auto* original = static_cast<OrderCustom*>(OrderCustom::Inst());
    EXPECT_EQ(journal, (Journal{"root constructed", "root defaults", "root reset owned", "leaf constructed",
                                "leaf defaults", "custom constructed", "created"}));
    EXPECT_EQ(original->GetExtra(), 2);
    EXPECT_EQ(original->GetTag(), 7);
    original->SetValue(40);
    original->SetExtra(3);
    original->SetTag(9);

    journal.clear();
    auto* copy = static_cast<OrderCustom*>(CF::CloneObject(*original));
    // The hand-written copy constructor adds only "custom copied". "custom constructed" is absent
    // because the default constructor does not run for a clone, and "created" is absent as well.
    EXPECT_EQ(journal, (Journal{"root constructed", "root reset owned", "root set", "root set owned",
                                "leaf constructed", "leaf set", "custom copied"}));
    EXPECT_EQ(copy->GetValue(), 40);
    EXPECT_EQ(copy->GetExtra(), 3);
    EXPECT_EQ(copy->GetTag(), 9);

    // The generated CopyFrom copies every level's properties, and nothing else.
    auto* target = static_cast<OrderCustom*>(OrderCustom::Inst());
    target->CopyFrom(*original);
    EXPECT_EQ(target->GetValue(), 40);
    EXPECT_EQ(target->GetExtra(), 3);
    // The target keeps the 7 of its own constructor although the original holds 9. The clone above
    // did get the 9, because its copy constructor assigns the tag explicitly.
    EXPECT_EQ(target->GetTag(), 7);

    // Its own Serialize: the own level and the record, no base level.
    const System::TString xml = WriteXML(*original);
    EXPECT_NE(xml.find("<Extra"), System::TString::npos) << xml;
    EXPECT_NE(xml.find("<Tag_"), System::TString::npos) << xml;
    EXPECT_EQ(xml.find("<Value"), System::TString::npos) << xml;

    for (OrderCustom* object : {original, copy, target})
        object->Destruct(true);
}

} // namespace
