#include "CF/ClassFactory.h"
#include "CF/MetaData.h"
#include "Entities/Actor.h"
#include "Vorn/Piece.h"
#include "Vorn/PieceChildren.h"
#include "support/FormatSupport.h"
#include "support/PieceRig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PieceTest
{

// An actor that counts its live objects, to tell deep copies and destroyed prototypes apart.
class Lamp : public Entities::Actor
{
    CF_DECLARE_CLASS(Lamp, Entities::Actor, 0x7E57B442)
public:
    ~Lamp() override { --Live; }
    static int Live;
};

int Lamp::Live = 0;

CF_IMPLEMENT_CLASS_CUSTOM(Lamp, "Lamp", 1)
CF_GENERATE_SERIALIZE(Lamp)
CF_GENERATE_COPY_FROM(Lamp)

Lamp::Lamp() : Actor()
{
    CF::ClassLevel<Lamp>::ConstructDefaults(*this);
    ++Live;
}

Lamp::Lamp(const Lamp& source) : Actor(source)
{
    CF::ClassLevel<Lamp>::ConstructCopy(*this, source);
    ++Live;
}

void Lamp::Describe(CF::ClassBuilder<Lamp>&) {}

} // namespace PieceTest

namespace
{

using PieceTest::Lamp;
using PieceTest::TestPiece;
using Vorn::PieceChildren;
using Vorn::PieceChildrenArray;

using PiecePtr = PieceTest::Owned<TestPiece>;

// A prototype lamp, background unless told otherwise.
Lamp* NewLamp(const char* name, bool background = true)
{
    auto* lamp = static_cast<Lamp*>(Lamp::Inst());
    lamp->SetName(name);
    lamp->SetId(500);
    lamp->SetBackground(background);
    return lamp;
}

// An element with the tag name and a prototype of that name (none for null).
PieceChildren Element(const char* tag, const char* child)
{
    PieceChildren element = PieceChildren::Default();
    element.SetTagName(tag);
    if (child)
        element.SetChild(NewLamp(child));
    return element;
}

PieceChildrenArray Children(std::initializer_list<const PieceChildren*> elements)
{
    PieceChildrenArray children;
    for (const PieceChildren* element : elements)
        children.Append(*element);
    return children;
}

class PieceChildrenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Lamp::RegClass();
        m_LiveBefore = Lamp::Live;
    }

    // The piece's children in the scene tree, in order.
    static std::vector<Entities::SceneEntity*> ChildrenOf(const Entities::SceneEntity& piece)
    {
        std::vector<Entities::SceneEntity*> children;
        for (Entities::SceneEntity* child = piece.GetFirstChildPtr(); child; child = child->GetSiblingPtr())
            children.push_back(child);
        return children;
    }
    // A registered piece on the model whose children are those elements.
    TestPiece* AddPiece(const std::string& model, const PieceChildrenArray& children)
    {
        TestPiece* piece = m_Rig.NewPiece();
        piece->SetChildren(children);
        return m_Rig.AddPiece(piece, 10, model);
    }
    // Unlinks and links the piece again, as the world container does when it moves, and flushes.
    void Relink(TestPiece& piece)
    {
        piece.OnContainerChanged(false);
        piece.OnContainerChanged(true);
        m_Rig.Manager().Flush();
    }

    PieceTest::PieceRig m_Rig;
    int m_LiveBefore = 0;
};

TEST_F(PieceChildrenTest, TheClassesAndTheElementsProperties)
{
    CF::ClassFactory& classes = CF::ClassFactory::Inst();
    EXPECT_STREQ("PieceChildren", classes.GetClassNameFromId(0x7B19D167));
    EXPECT_STREQ("PieceChildrenArray", classes.GetClassNameFromId(0x7B19D067));
    EXPECT_TRUE(classes.InheritsFrom(0x7B19D067, CF::IArrayProperty::StaticClassId));
    EXPECT_EQ(0u, PieceChildren::Default().GetBaseId());

    const auto& ordered = PieceChildren::GetPropertyDescriptor()->GetOrdered();
    ASSERT_EQ(2u, ordered.size());
    EXPECT_STREQ("TagName", ordered[0]->GetName());
    EXPECT_EQ(CF::PRT_String, ordered[0]->GetType());
    EXPECT_STREQ("Child", ordered[1]->GetName());
    EXPECT_EQ(CF::PRT_PropContainerPtr, ordered[1]->GetType());
    auto* inherits = dynamic_cast<CF::MetaInheritsFrom*>(
        ordered[1]->GetMeta()->FindFirstMeta(CF::MetaInheritsFrom::StaticClassId, true));
    ASSERT_NE(nullptr, inherits);
    EXPECT_EQ(0x4B35BDA9u, inherits->GetBaseType());

    // A new element of the piece's array is empty.
    PiecePtr piece(m_Rig.NewPiece());
    EXPECT_EQ(0u, piece->GetChildren().GetSize());
    ASSERT_TRUE(piece->SetProperty("Children[0].TagName", "LAMP"));
    ASSERT_EQ(1u, piece->GetChildren().GetSize());
    EXPECT_EQ(nullptr, piece->GetChildren().GetElements()[0].GetChild());
}

TEST_F(PieceChildrenTest, PrototypesAreOwnedAndCopiedDeep)
{
    {
        PieceChildren element = Element("LAMP", "a");
        element.SetChild(NewLamp("b"));
        EXPECT_EQ(1, Lamp::Live - m_LiveBefore) << "setting another prototype destroys the one before";

        const PieceChildren empty = Element("", nullptr);
        PieceChildrenArray children = Children({&element, &empty});
        EXPECT_EQ(2, Lamp::Live - m_LiveBefore);
        // Growth moves the elements: no prototype is lost or shared.
        children.Resize(40);
        EXPECT_EQ(2, Lamp::Live - m_LiveBefore);
        EXPECT_NE(element.GetChild(), children.GetElements()[0].GetChild());
        EXPECT_EQ("b", children.GetElements()[0].GetChild()->GetName());

        PiecePtr piece(m_Rig.NewPiece());
        piece->SetChildren(children);
        PiecePtr copy(static_cast<TestPiece*>(piece->Clone()));
        EXPECT_EQ(4, Lamp::Live - m_LiveBefore);
        EXPECT_NE(piece->GetChildren().GetElements()[0].GetChild(),
                  copy->GetChildren().GetElements()[0].GetChild());
        piece.reset();
        EXPECT_EQ("b", copy->GetChildren().GetElements()[0].GetChild()->GetName());
    }
    EXPECT_EQ(m_LiveBefore, Lamp::Live);
}

TEST_F(PieceChildrenTest, LinkingHangsAFreshCloneOfEachPrototypeOnItsTag)
{
    const PieceChildren tagged = Element("LAMPS", "tagged");
    const PieceChildren empty = Element("GUN", nullptr);
    const PieceChildren origin = Element("", "origin");
    Math::Mat4 placed;
    placed.SetPosition(Math::Vec3(100, 0, 0));
    TestPiece* piece = m_Rig.NewPiece();
    piece->SetTransform(placed);
    piece->SetChildren(Children({&tagged, &empty, &origin}));
    m_Rig.AddPiece(piece, 10, "post");

    const std::vector<Entities::SceneEntity*> children = ChildrenOf(*piece);
    ASSERT_EQ(2u, children.size()) << "the element without a prototype is skipped";
    const Math::Vec3 positions[] = {Math::Vec3(3, 4, 0), Math::Vec3(0, 0, 0)};
    for (unsigned i = 0; i < children.size(); ++i)
    {
        SCOPED_TRACE(i);
        Entities::SceneEntity* child = children[i];
        EXPECT_EQ(i == 0 ? "tagged" : "origin", child->GetName());
        EXPECT_EQ(positions[i], child->GetTransform().GetPosition());
        EXPECT_EQ(10u, child->GetParent());
        EXPECT_FALSE(child->IsSceneRoot());
        EXPECT_NE(500u, child->GetId());
        EXPECT_EQ(child, m_Rig.Manager().QueryEntity(child->GetId()));
    }
    EXPECT_EQ(Math::Vec3(103, 4, 0), children[0]->GetConcatTransform().GetPosition());
    EXPECT_EQ(nullptr, m_Rig.Manager().QueryEntity(500)) << "prototypes are never registered";
    // Only the piece is a root.
    unsigned roots = 0;
    for (unsigned order = 0; order < 4; ++order)
        roots += static_cast<unsigned>(m_Rig.Manager().GetSceneRoots()[order].size());
    EXPECT_EQ(1u, roots);
}

TEST_F(PieceChildrenTest, LinkingAgainReplacesTheChildren)
{
    const PieceChildren first = Element("LAMP", "first");
    const PieceChildren second = Element("", "second");
    TestPiece* piece = AddPiece("post", Children({&first, &second}));
    std::vector<System::EntityId> earlier;
    for (Entities::SceneEntity* child : ChildrenOf(*piece))
        earlier.push_back(child->GetId());
    ASSERT_EQ(2u, earlier.size());
    for (int link = 0; link < 2; ++link)
    {
        Relink(*piece);
        const std::vector<Entities::SceneEntity*> children = ChildrenOf(*piece);
        ASSERT_EQ(2u, children.size());
        EXPECT_EQ("first", children[0]->GetName());
        for (System::EntityId id : earlier)
            EXPECT_EQ(nullptr, m_Rig.Manager().QueryEntity(id)) << id;
        earlier = {children[0]->GetId(), children[1]->GetId()};
    }
    EXPECT_EQ(6, Lamp::Live - m_LiveBefore) << "the test's and the piece's prototypes, and two children";
}

TEST_F(PieceChildrenTest, WithoutAModelOrElementsTheChildrenStay)
{
    const PieceChildren element = Element("", "lamp");
    struct Case
    {
        const char* Model;
        bool WithElement;
    };
    for (const Case& test : {Case{"", true}, Case{"post", false}})
    {
        SCOPED_TRACE(test.Model);
        TestPiece* piece =
            AddPiece(test.Model, test.WithElement ? Children({&element}) : PieceChildrenArray());
        m_Rig.Add(11, "kept", piece->GetId());
        m_Rig.Manager().Flush();
        Relink(*piece);
        const std::vector<Entities::SceneEntity*> children = ChildrenOf(*piece);
        ASSERT_EQ(1u, children.size());
        EXPECT_EQ("kept", children[0]->GetName());
        m_Rig.Manager().Release(piece->GetId(), true);
        m_Rig.Manager().Flush();
    }
}

TEST_F(PieceChildrenTest, ActorChildrenTakeThePiecesBackground)
{
    for (bool background : {true, false})
    {
        SCOPED_TRACE(background);
        PieceChildren element = Element("", nullptr);
        element.SetChild(NewLamp("lamp", !background));
        TestPiece* piece = m_Rig.NewPiece();
        piece->SetBackground(background);
        piece->SetChildren(Children({&element}));
        m_Rig.AddPiece(piece, 10, "post");
        const std::vector<Entities::SceneEntity*> children = ChildrenOf(*piece);
        ASSERT_EQ(1u, children.size());
        EXPECT_EQ(background, static_cast<Entities::Actor*>(children[0])->GetBackground());
        m_Rig.Manager().Release(piece->GetId(), true);
        m_Rig.Manager().Flush();
    }
}

TEST_F(PieceChildrenTest, BothFormatsRoundTripTheChildren)
{
    const PieceChildren tagged = Element("LAMP", "tagged");
    const PieceChildren empty = Element("", nullptr);
    PiecePtr piece(m_Rig.NewPiece());
    piece->SetChildren(Children({&tagged, &empty}));
    for (bool binary : {true, false})
    {
        SCOPED_TRACE(binary ? "binary" : "XML");
        PieceTest::Owned<CF::IPropContainer> read(binary ? PropTest::ReadBinary(PropTest::WriteBinary(*piece))
                                                         : PropTest::ReadXML(PropTest::WriteXML(*piece)));
        auto* copy = dynamic_cast<TestPiece*>(read.get());
        ASSERT_NE(nullptr, copy);
        const auto& elements = copy->GetChildren().GetElements();
        ASSERT_EQ(2u, elements.size());
        EXPECT_EQ("LAMP", elements[0].GetTagName());
        auto* lamp = dynamic_cast<Lamp*>(elements[0].GetChild());
        ASSERT_NE(nullptr, lamp);
        EXPECT_EQ("tagged", lamp->GetName());
        EXPECT_TRUE(lamp->GetBackground());
        EXPECT_EQ("", elements[1].GetTagName());
        EXPECT_EQ(nullptr, elements[1].GetChild());
    }
}

} // namespace
