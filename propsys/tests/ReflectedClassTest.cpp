#include "TestClasses.h"

#include "CF/ClassFactory.h"

#include <gtest/gtest.h>

using namespace PropTest;

namespace PropTest
{

// What the classes below did, in order.
System::TVector<System::TString> journal;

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
        if (m_Owned && m_Owned != owned)
            m_Owned->Destruct(true);
        m_Owned = owned;
    }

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

} // namespace PropTest

namespace
{

class ReflectedClassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestClasses();
        OrderLeaf::RegClass();
        journal.clear();
    }
};

using Journal = System::TVector<System::TString>;

TEST_F(ReflectedClassTest, RegClassRegistersTheBaseFirstAndOnlyOnce)
{
    OrderLeaf::UnRegClass();
    OrderRoot::UnRegClass();
    LogCapture log;
    OrderLeaf::RegClass();
    OrderLeaf::RegClass();
    OrderRoot::RegClass();
    EXPECT_EQ(log.Text, "CLASSFACTORY> Registering class OrderRoot 2119631105 base 0\n"
                        "CLASSFACTORY> Registering class OrderLeaf 2119631106 base 2119631105\n");
    EXPECT_EQ(OrderLeaf::GetClassDescriptorStatic()->GetParentDesc(), OrderRoot::GetClassDescriptorStatic());
}

TEST_F(ReflectedClassTest, ConstructionRunsEachLevelThenItsDefaultsFromTheRootDown)
{
    CF::IPropContainer* object = OrderLeaf::Inst();
    EXPECT_EQ(journal, (Journal{"root constructed", "root defaults", "root reset owned", "leaf constructed",
                                "leaf defaults", "created"}));
    EXPECT_EQ(object->GetProp_Int("Value"), 4);
    EXPECT_EQ(object->GetProp_Int("LeafValue"), 8);
    object->Destruct(true);
}

TEST_F(ReflectedClassTest, DefaultBuildsWithDefaultsWithoutOnCreated)
{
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
    EXPECT_FALSE(LockedChild::GetClassDescriptorStatic()->GetCanBeCopied()());
    EXPECT_TRUE(LockedChild::CanBeTested());
    EXPECT_TRUE(Widget::GetClassDescriptorStatic()->GetCanBeTested()());
}

TEST_F(ReflectedClassTest, IdentityOfAnObject)
{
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
