/*
 * Checks the meta data objects that describe classes and properties, from their registration to
 * the look-ups that find them again. The kinds are ordinary registered classes with MetaData as
 * their base, so the same factory, descriptor and property calls serve them as serve the test
 * classes. Look-ups on a Meta collection can be exact or follow inheritance, while those on
 * objects and class descriptors climb from the class to its bases. The fixture has to register the
 * kinds before a test builds or searches them.
 */
#include "CF/ClassFactory.h"
#include "CF/Meta.h"
#include "CF/MetaData.h"
#include "CF/PropContainer.h"
#include "support/TestClasses.h"

#include <gtest/gtest.h>

using namespace PropTest;

namespace
{

class MetaTest : public ::testing::Test
{
protected:
    // Runs before each test, so in one process RegClass is called again for kinds that are already
    // registered and has to bear the repetition.
    void SetUp() override
    {
        RegisterTestClasses();
        CF::MetaSubType::RegClass();
        CF::MetaInheritsFrom::RegClass();
        CF::MetaMinMaxVec2::RegClass();
        CF::MetaMinMaxVec3::RegClass();
        CF::MetaMinMaxVec4::RegClass();
        CF::MetaHelp::RegClass();
        CF::MetaImage::RegClass();
        CF::MetaCanBeTested::RegClass();
        CF::MetaCanBePlaced::RegClass();
        CF::MetaSize::RegClass();
        CF::MetaInstOffset::RegClass();
        CF::MetaNonUniformScale::RegClass();
    }
};

TEST_F(MetaTest, KindsAreRegisteredWithTheirIdsNamesAndProperties)
{
    using Names = System::TVector<System::TString>;
    const struct
    {
        System::ClassId id;
        const char* name;
        Names properties;
    } kinds[] = {
        {0x5621B441, "MetaData", {"Order"}},
        {0x5621B448, "MetaSubType", {"SubType"}},
        {0x5621B449, "MetaInheritsFrom", {"BaseType"}},
        {0x5621C447, "MetaEnumId", {"EnumId"}},
        {0x5621C442, "MetaMinMaxFloat", {"Min", "Max"}},
        {0x5621C443, "MetaMinMaxInt", {"Min", "Max"}},
        {0x0121C444, "MetaMinMaxVec2", {"Min", "Max"}},
        {0x5621C444, "MetaMinMaxVec3", {"Min", "Max"}},
        {0x005AB444, "MetaMinMaxVec4", {"Min", "Max"}},
        {0x5621C445, "MetaEditable", {"EditableLabel", "EditableValue"}},
        {0x5621C446, "MetaHelp", {"HelpString"}},
        {0x56AFA446, "MetaImage", {"Image"}},
        {0xA621B448, "MetaCanBeTested", {"Val"}},
        {0xB621B448, "MetaCanBeCopied", {"Val"}},
        {0xB621B568, "MetaCanBePlaced", {"Val"}},
        {0x0056A446, "MetaSize", {"Size"}},
        {0x0000ABC6, "MetaInstOffset", {"Offset"}},
        {0x000AABC6, "MetaNonUniformScale", {"NonUniformScale"}},
    };
    const CF::ClassFactory& factory = CF::ClassFactory::Inst();
    for (const auto& kind : kinds)
    {
        const CF::ClassDescriptor* desc = factory.GetDescriptor(kind.id);
        ASSERT_NE(desc, nullptr) << kind.name;
        EXPECT_STREQ(desc->GetName(), kind.name);
        // MetaData is the root and has base id 0; each other kind in the table names MetaData as
        // its direct base.
        EXPECT_EQ(desc->GetBaseId(), kind.id == 0x5621B441 ? 0u : 0x5621B441u) << kind.name;
        EXPECT_EQ(desc->GetVersion(), 1);
        EXPECT_NE(desc->GetFactory(), nullptr);
        Names properties;
        // GetOrdered lists the class's own properties only: "Order" belongs to MetaData and is
        // missing from the rows of the derived kinds. A property added to a kind has to be added
        // to its row, in the order of its declaration.
        for (const CF::IPropertyJoinDesc* property : desc->GetProperties()->GetOrdered())
            properties.push_back(property->GetName());
        EXPECT_EQ(properties, kind.properties) << kind.name;

        // Every property defaults to zero.
        CF::IPropContainer* object = factory.Create(kind.id);
        CF::PropertyList values = object->GetOrderedProperties();
        for (CF::IPropertyDesc* value : values->Properties)
        {
            System::TString text;
            value->GetValueString(text);
            // Zero has a different text for each type, and the vector forms show the number of
            // components: a Vec2 gives "(0,0)" and a Vec4 "(0,0,0,0)".
            EXPECT_TRUE(text == "0" || text == "false" || text == "" || text == "(0,0)" ||
                        text == "(0,0,0)" || text == "(0,0,0,0)")
                << kind.name << " " << value->GetName() << " = " << text;
        }
        object->Destruct(true);
    }
}

TEST_F(MetaTest, ValueConstructorsStoreTheirArguments)
{
    CF::MetaEditable editable("editmode", "#props:mode");
    EXPECT_EQ(editable.GetEditableLabel(), "editmode");
    EXPECT_EQ(editable.GetEditableValue(), "#props:mode");
    EXPECT_EQ(editable.GetOrder(), 0);
    CF::MetaMinMaxVec3 range(Math::Vec3(-1.0f, 0.0f, 0.0f), Math::Vec3(1.0f, 2.0f, 3.0f));
    // Reading by property name also covers the registered accessor, so swapped "Min" and "Max"
    // registrations would show here as well as swapped constructor arguments.
    EXPECT_EQ(range.GetProp_Vec3("Max"), Math::Vec3(1.0f, 2.0f, 3.0f));
    CF::MetaInheritsFrom inherits(Gadget::StaticClassId);
    EXPECT_EQ(inherits.GetProp_ClassId("BaseType"), Gadget::StaticClassId);
}

TEST_F(MetaTest, ObjectsOfOneKindAreFoundInTheOrderAdded)
{
    CF::Meta meta;
    auto* first = new CF::MetaHelp("first");
    auto* second = new CF::MetaHelp("second");
    meta.AddMeta(new CF::MetaImage("picture"));
    meta.AddMeta(first);
    meta.AddMeta(second);
    // The order number comes from a count over all kinds in the collection. The image was added
    // before it, so the first help object gets 1, not 0.
    EXPECT_EQ(first->GetOrder(), 1);
    EXPECT_EQ(second->GetOrder(), 2);
    EXPECT_EQ(meta.FindFirstMeta(CF::MetaHelp::StaticClassId, true), first);
    // MetaEnumId is a known class, but the collection holds no object of it, so the answer is
    // null.
    EXPECT_EQ(meta.FindFirstMeta(CF::MetaEnumId::StaticClassId, true), nullptr);

    meta.Clear();
    EXPECT_EQ(meta.FindFirstMeta(CF::MetaHelp::StaticClassId, true), nullptr);
    auto* later = new CF::MetaHelp("later");
    meta.AddMeta(later);
    EXPECT_EQ(later->GetOrder(), 3); // the count goes on after a Clear
}

TEST_F(MetaTest, InexactLookUpFollowsTheInheritanceOfTheKinds)
{
    CF::Meta meta;
    meta.AddMeta(new CF::MetaHelp("help"));                              // 0x5621C446
    auto* smallest = new CF::MetaMinMaxVec2({0.0f, 0.0f}, {1.0f, 1.0f}); // 0x0121C444
    meta.AddMeta(smallest);
    meta.AddMeta(new CF::MetaCanBeTested(false)); // 0xA621B448
    // All three objects derive from MetaData. The one found has the lowest class id, although it
    // was added second: the search goes by id and not by insertion. Changing an id can therefore
    // change which object an inexact look-up returns.
    EXPECT_EQ(meta.FindFirstMeta(CF::MetaData::StaticClassId, false), smallest);
    EXPECT_EQ(meta.FindFirstMeta(CF::MetaData::StaticClassId, true), nullptr);

    System::TVector<CF::MetaData*> all;
    EXPECT_TRUE(meta.FindAllMetas(CF::MetaData::StaticClassId, all, false));
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(all.front(), smallest);
}

TEST_F(MetaTest, FindAllMetasCollectsEveryEditableInInsertionOrder)
{
    const CF::Meta* speedMeta = Gadget::GetPropertyDescriptor()->Find("speed")->GetMeta();
    System::TVector<CF::MetaData*> editables;
    EXPECT_TRUE(speedMeta->FindAllMetas(CF::MetaEditable::StaticClassId, editables, true));
    // Stops the test here if the count is wrong, because the next lines index the vector.
    ASSERT_EQ(editables.size(), 2u);
    EXPECT_EQ(static_cast<CF::MetaEditable*>(editables[0])->GetEditableLabel(), "editable");
    EXPECT_EQ(static_cast<CF::MetaEditable*>(editables[1])->GetEditableLabel(), "displayvalue");

    // True whenever the vector is not empty afterwards.
    EXPECT_TRUE(speedMeta->FindAllMetas(CF::MetaHelp::StaticClassId, editables, true));
    // The call above added nothing and still returned true, for the two editables left from
    // before. Only a vector that starts empty tells whether this search found something.
    System::TVector<CF::MetaData*> none;
    EXPECT_FALSE(speedMeta->FindAllMetas(CF::MetaHelp::StaticClassId, none, true));
}

TEST_F(MetaTest, ClassMetaDataIsFoundExactlyAndInherited)
{
    const System::ClassId copied = CF::MetaCanBeCopied::StaticClassId;
    // The cast is unchecked and the result is read at once, so this may only be given a non-null
    // MetaCanBeCopied.
    const auto val = [](const CF::MetaData* meta)
    { return static_cast<const CF::MetaCanBeCopied*>(meta)->GetVal(); };

    CF::IPropContainer* widget = Widget::Inst();
    CF::IPropContainer* lockedChild = LockedChild::Inst();
    ASSERT_NE(widget->FindFirstMeta(CF::MetaEditable::StaticClassId), nullptr);
    EXPECT_EQ(static_cast<CF::MetaEditable*>(widget->FindFirstMeta(CF::MetaEditable::StaticClassId))
                  ->GetEditableValue(),
              "move");
    EXPECT_EQ(widget->FindFirstMeta(copied), nullptr);
    EXPECT_EQ(widget->FindFirstMeta(CF::MetaData::StaticClassId), nullptr); // exact only
    EXPECT_TRUE(val(lockedChild->FindFirstMeta(copied)));                   // its own first

    const CF::ClassDescriptor* lockedDesc = Locked::GetClassDescriptorStatic();
    // Locked says false and its child class says true. Each descriptor answers with its own object
    // before it looks at the base, which lets a derived class overrule what it inherits.
    EXPECT_FALSE(val(lockedDesc->FindFirstMeta(copied)));
    EXPECT_TRUE(val(LockedChild::GetClassDescriptorStatic()->FindFirstMeta(copied)));
    EXPECT_EQ(Widget::GetClassDescriptorStatic()->FindFirstMeta(copied), nullptr);

    // A class without class meta data of its own finds its base's.
    auto* leafOfLocked =
        CF::ClassFactory::Inst().RegClass(0x7E570401, Locked::StaticClassId, 1, nullptr, "UnderLocked",
                                          nullptr, nullptr, nullptr, nullptr, true, nullptr, nullptr);
    EXPECT_FALSE(val(leafOfLocked->FindFirstMeta(copied)));
    // The factory is shared by the whole process, so the temporary class is taken out again. Its
    // descriptor must not be used after this.
    CF::ClassFactory::Inst().UnRegClass(0x7E570401);

    widget->Destruct(true);
    lockedChild->Destruct(true);
}

TEST_F(MetaTest, PropertyMetaDataTravelsWithHandlesAndClones)
{
    const CF::IPropertyJoinDesc* speed = Gadget::GetPropertyDescriptor()->Find("speed");
    const auto* range = static_cast<CF::MetaMinMaxFloat*>(
        speed->GetMeta()->FindFirstMeta(CF::MetaMinMaxFloat::StaticClassId, true));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->GetMin(), 0.0f);
    EXPECT_EQ(range->GetMax(), 10.0f);

    // A clone shares the meta data and does not take it along when it goes.
    auto* clone = static_cast<CF::IPropertyJoinDesc*>(speed->Clone());
    // The same address is expected, not an equal copy. If the clone owned it, the delete below
    // would leave the descriptor of Gadget with a dangling pointer.
    EXPECT_EQ(clone->GetMeta(), speed->GetMeta());
    delete clone;
    EXPECT_EQ(speed->GetMeta()->FindFirstMeta(CF::MetaMinMaxFloat::StaticClassId, true), range);
}

} // namespace
