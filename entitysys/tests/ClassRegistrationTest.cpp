/*
 * Checks how the entity classes present themselves to the class factory: registration,
 * inheritance, property tables, metadata, saving and loading, and copying. Classes are looked up
 * by numeric id or by name, and their property tables then drive text access and serialization.
 * Links to other objects, such as parent, children and event listeners, are handled apart from the
 * properties, so the tests for loading and copying look at them separately. Objects that are not
 * in the manager's hands are destroyed by the tests.
 */
#include "CF/ClassFactory.h"
#include "CF/ILoader.h"
#include "CF/MetaData.h"
#include "CF/PropContainer.h"
#include "Entities/FSM.h"
#include "Entities/IController.h"
#include "Entities/LoadStatics.h"
#include "Msg/IMessageListener.h"
#include "System/EnumsManager.h"
#include "support/RecordingSerializer.h"
#include "support/SceneRig.h"

#include <gtest/gtest.h>

using Entities::SceneEntity;
using EntityTest::Journal;
using EntityTest::ProbeEntity;
using EntityTest::SceneRig;
using Strings = std::vector<std::string>;

namespace
{

// Reads one table without walking to the base class, so the camera's list below does not repeat
// the scene entity's names. The order of the table is kept.
Strings OwnPropertyNames(const CF::PropContainer* table)
{
    Strings names;
    for (const CF::IPropertyJoinDesc* desc : table->GetOrdered())
        names.push_back(desc->GetName());
    return names;
}

// Counts calls and ignores sender and message. It lives on the stack of the test that uses it, so
// whatever it is registered with must let go of it before that test ends.
class CountingListener : public Msg::IMessageListener
{
public:
    void ProcessMessage(System::EntityId, const Msg::Message&) override { ++Calls; }
    int Calls = 0;
};

// Uses no fixture, so no scene is set up here: the enum has to be in place from the static
// initialization of the library.
TEST(LibraryLoad, ClassOrderIsRegisteredBeforeAnyCall)
{
    // -1 is no value the test expects, so a lookup that reports success without writing would be
    // noticed.
    int value = -1;
    EXPECT_TRUE(System::EnumsManager::Inst().FindValue(Entities::ClassOrderEnumId, "EO_Limbo", value));
    EXPECT_EQ(value, 3);
    EXPECT_STREQ(System::EnumsManager::Inst().GetEnumEntryName(Entities::ClassOrderEnumId, 4), "EO_Last");
}

class ClassRegistrationTest : public ::testing::Test
{
protected:
    SceneRig m_Rig;
};

TEST_F(ClassRegistrationTest, LoadStaticsRegistersTheMachineAndTheCameraOnce)
{
    CF::ClassFactory& factory = CF::ClassFactory::Inst();
    EXPECT_TRUE(factory.Exists(0x1E7FA1CA));
    EXPECT_TRUE(factory.Exists(0xCBFC7B40));
    // Inheritance is transitive: the camera counts as a scene entity and, through it, as a base
    // entity.
    EXPECT_TRUE(factory.InheritsFrom(0xCBFC7B40, 0x4B35BDA9));
    EXPECT_TRUE(factory.InheritsFrom(0xCBFC7B40, 0x4B35BDB9));
    EXPECT_TRUE(factory.InheritsFrom(0xFD65ACA8, 0x4B35BDB9));
    const std::size_t classes = factory.GetDescriptors().size();
    // The pointer is kept as well as the count, because replacing a descriptor would leave the
    // number of classes the same.
    const CF::ClassDescriptor* camera = factory.GetDescriptor(0xCBFC7B40);
    Entities::LoadStatics();
    EXPECT_EQ(factory.GetDescriptors().size(), classes);
    EXPECT_EQ(factory.GetDescriptor(0xCBFC7B40), camera);
    EXPECT_EQ(System::EnumsManager::Inst().GetValue(Entities::ClassOrderEnumId, "EO_EndUpdate"), 2);
}

// A scene or level that names an entity controller gets it: the library registers all eight.
TEST_F(ClassRegistrationTest, LoadStaticsRegistersTheEntityControllers)
{
    Entities::LoadStatics();
    CF::ClassFactory& factory = CF::ClassFactory::Inst();
    // The table is built after registration and before the loop asks about inheritance.
    factory.BuildInheritanceTable();
    const char* const names[] = {"AnimationController",     "FollowController", "ConnectorController",
                                 "GenericEntityController", "LifeController",   "OscillationController",
                                 "RotationController",      "TreeController"};
    for (const char* name : names)
    {
        const System::ClassId id = factory.GetClassId(name);
        // An id of 0 means that the name is unknown. The assertion ends the test there, before the
        // id is used.
        ASSERT_NE(id, 0u) << name;
        EXPECT_TRUE(factory.InheritsFrom(id, Entities::IController::StaticClassId)) << name;
        // Creating an instance shows that the class is concrete, which the inheritance check alone
        // would not.
        CF::IPropContainer* controller = factory.Create(id);
        ASSERT_NE(controller, nullptr) << name;
        // The controller was never attached to an entity, so it has no other owner to free it.
        controller->Destruct(true);
    }
}

TEST_F(ClassRegistrationTest, TheBaseClassesAreAbstractAndKnownByName)
{
    CF::ClassFactory& factory = CF::ClassFactory::Inst();
    // An abstract class is registered and has a name, yet the factory returns null for it; callers
    // of Create have to allow for that.
    EXPECT_EQ(factory.Create(0x4B35BDB9), nullptr);
    EXPECT_EQ(factory.Create(0xFD65ACA8), nullptr);
    EXPECT_STREQ(factory.GetClassNameFromId(0x4B35BDB9), "IBaseEntity");
    EXPECT_STREQ(factory.GetClassNameFromId(0xFD65ACA8), "IController");
    EXPECT_STREQ(factory.GetClassNameFromId(0x4B35BDA9), "SceneEntity");
    // Names are found regardless of case.
    EXPECT_EQ(factory.GetClassId("sceneentity"), 0x4B35BDA9u);
    EXPECT_EQ(factory.GetClassId("CAMERA"), 0xCBFC7B40u);

    CF::IPropContainer* entity = factory.Create(0x4B35BDA9);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetClassId(), 0x4B35BDA9u);
    // This is the direct base only, one step up the chain.
    EXPECT_EQ(entity->GetBaseId(), 0x4B35BDB9u);
    EXPECT_EQ(entity->Size(), sizeof(SceneEntity));
    // Every hook of the base can be called with no effect.
    auto* base = static_cast<Entities::IBaseEntity*>(entity);
    base->UpdatePointers();
    base->OnShown();
    base->OnHidden();
    entity->Destruct(true);
}

TEST_F(ClassRegistrationTest, TheSceneEntityPropertiesComeInOrder)
{
    // The base class adds no properties of its own.
    EXPECT_TRUE(OwnPropertyNames(Entities::IBaseEntity::GetPropertyDescriptor()).empty());
    // The order is part of the contract: the lookups by index further down count on StorageOrder
    // at 8 and Controllers at 9, starting from 0.
    EXPECT_EQ(OwnPropertyNames(SceneEntity::GetPropertyDescriptor()),
              (Strings{"Id", "Name", "Transform", "InheritTransform", "CullingEnabled", "Active", "Visible",
                       "Flags", "StorageOrder", "Controllers", "Exclusive"}));
    EXPECT_EQ(OwnPropertyNames(Entities::IController::GetPropertyDescriptor()), Strings{"Active"});
    EXPECT_EQ(OwnPropertyNames(Entities::Camera::GetPropertyDescriptor()),
              (Strings{"Lookat", "UpVector", "FOV", "Aspect", "ZMin", "ZMax", "ViewportMin", "ViewportSize",
                       "ShadowPlaneCenter", "ShadowPlaneNormal", "ShadowPlaneDepth"}));
    const CF::IPropertyJoinDesc* order = SceneEntity::GetPropertyDescriptor()->GetOrdered()[8];
    ASSERT_NE(order->GetMeta(), nullptr);
    // The metadata ties the number to its enum.
    auto* enumId =
        static_cast<CF::MetaEnumId*>(order->GetMeta()->FindFirstMeta(CF::MetaEnumId::StaticClassId, true));
    ASSERT_NE(enumId, nullptr);
    EXPECT_EQ(enumId->GetEnumId(), Entities::ClassOrderEnumId);
    const CF::IPropertyJoinDesc* controllers = SceneEntity::GetPropertyDescriptor()->GetOrdered()[9];
    EXPECT_EQ(controllers->GetType(), CF::PRT_PropContainer);
    ASSERT_NE(controllers->GetMeta(), nullptr);
    // The property holds containers of a general type; this metadata narrows them to controllers.
    auto* inherits = static_cast<CF::MetaInheritsFrom*>(
        controllers->GetMeta()->FindFirstMeta(CF::MetaInheritsFrom::StaticClassId, true));
    ASSERT_NE(inherits, nullptr);
    EXPECT_EQ(inherits->GetBaseType(), Entities::IController::StaticClassId);
}

// Properties that still have their default value are skipped on writing, which is why a new entity
// leaves almost no records.
TEST_F(ClassRegistrationTest, AFreshEntityWritesOnlyItsControllersAndParentRecord)
{
    auto* entity = static_cast<ProbeEntity*>(ProbeEntity::Inst());
    EntityTest::RecordingSerializer serializer;
    entity->Serialize(&serializer, nullptr);
    // An embedded array is always written.
    EXPECT_EQ(serializer.Records, (Strings{"Controllers", "Parent_"}));
    // The parent is written even when there is none, as id 0.
    EXPECT_EQ(serializer.CustomIds, std::vector<System::EntityId>{0});

    // No entity 12 exists here. The parent is saved as a plain id, so that does not matter.
    entity->SetParent(12);
    entity->SetName("Door");
    entity->SetExclusive(true);
    // A second recorder keeps the records of the first pass out of the comparison.
    EntityTest::RecordingSerializer second;
    entity->Serialize(&second, nullptr);
    // Name and Exclusive now differ from their defaults and appear at their places in the table's
    // order; the parent record follows last.
    EXPECT_EQ(second.Records, (Strings{"Name", "Controllers", "Exclusive", "Parent_"}));
    EXPECT_EQ(second.CustomIds, std::vector<System::EntityId>{12});
    entity->Destruct(true);
}

// Serves one "Parent" record, or none.
class ParentLoader : public CF::ILoader
{
public:
    // Null stands for data without the record. The pointer is borrowed, so the id has to outlive
    // the loader.
    explicit ParentLoader(const System::EntityId* parent) : m_Parent(parent) {}
    bool Load(CF::IPropContainer**, CF::LoadingSessionHolder, bool) override { return false; }
    bool Load(System::TVector<CF::IPropContainer*>*, int, CF::LoadingSessionHolder, bool,
              System::TVector<unsigned>*) override
    {
        return false;
    }
    // Name and type are checked before the untyped pointer is written, since the cast is valid
    // only for an entity id. On false the target is left as it was.
    bool SerializeInCustom(const System::TString& name, void* value, CF::PropType type) override
    {
        if (!m_Parent || name != "Parent" || type != CF::PRT_EntityId)
            return false;
        *static_cast<System::EntityId*>(value) = *m_Parent;
        return true;
    }
    System::IDataStream* GetStream() const override { return nullptr; }
    bool WasReadWhole() const override { return true; }

private:
    const System::EntityId* m_Parent;
};

TEST_F(ClassRegistrationTest, TheParentRecordIsReadBackWhenThere)
{
    auto* entity = static_cast<ProbeEntity*>(ProbeEntity::Inst());
    const System::EntityId parent = 33;
    ParentLoader withParent(&parent);
    entity->SerializeIn(&withParent);
    // The loader answers only for the parent, so this value can have come from nowhere else.
    EXPECT_EQ(entity->GetParent(), 33u);
    ParentLoader without(nullptr);
    entity->SerializeIn(&without);
    // A missing record keeps the earlier parent and does not reset it to 0.
    EXPECT_EQ(entity->GetParent(), 33u);
    // Reading sets the id alone; no pointer is resolved for an entity that is in no manager.
    EXPECT_EQ(entity->GetParentPtr(), nullptr);
    entity->Destruct(true);
}

TEST_F(ClassRegistrationTest, PropertiesAreReadAsTextAndSetThroughTheSetters)
{
    auto* entity = static_cast<ProbeEntity*>(ProbeEntity::Inst());
    entity->SetName("A");
    // Setting the name calls no journalled hook, so the entry expected below comes from the change
    // of Active alone.
    EXPECT_TRUE(Journal().empty());
    // An enum property takes the name of an entry or, as the next call shows, its number: 3 is
    // EO_Limbo. The property name itself may be in any case.
    EXPECT_TRUE(entity->SetProperty("StorageOrder", "EO_EndUpdate"));
    EXPECT_EQ(entity->GetStorageOrder(), Entities::EO_EndUpdate);
    EXPECT_TRUE(entity->SetProperty("storageorder", "3"));
    EXPECT_EQ(entity->GetStorageOrder(), Entities::EO_Limbo);
    // The journal entry proves that the text goes through the setter and not straight into the
    // field.
    EXPECT_TRUE(entity->SetProperty("Active", "false"));
    EXPECT_EQ(Journal(), Strings{"Desactivated:A"});
    // Twelve numbers: three axes of three, then the position. The moved flag checked below again
    // shows the setter at work.
    EXPECT_TRUE(entity->SetProperty("Transform", "(1,0,0, 0,1,0, 0,0,1, 4,5,6)"));
    EXPECT_EQ(entity->GetWorldPosition(), Math::Vec3(4, 5, 6));
    EXPECT_TRUE(entity->GetFlags() & SceneEntity::FlagMoved);
    entity->Destruct(true);
}

TEST_F(ClassRegistrationTest, TheClassMetaDataNamesTheGizmosAndTheIcon)
{
    // A default instance held by value, so no Destruct call is needed.
    SceneEntity entity = SceneEntity::Default();
    auto* gizmo = static_cast<CF::MetaEditable*>(entity.FindFirstMeta(CF::MetaEditable::StaticClassId));
    ASSERT_NE(gizmo, nullptr);
    EXPECT_EQ(gizmo->GetEditableLabel(), "gizmo");
    EXPECT_EQ(gizmo->GetEditableValue(), "TranslationGizmo");
    auto* icon = static_cast<CF::MetaImage*>(entity.FindFirstMeta(CF::MetaImage::StaticClassId));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetImage(), "TEXTURES/icons/sceneentity.png");
    EXPECT_TRUE(SceneEntity::CanBeCopied());
    EXPECT_TRUE(SceneEntity::CanBeTested());
    EXPECT_EQ(entity.GetEventId("OnContainerChanged"), SceneEntity::OnContainerChangedEvent);
}

TEST_F(ClassRegistrationTest, ACopyKeepsIdAndPropertiesButNoParentOrEvents)
{
    ProbeEntity* root = m_Rig.Add(1, "R");
    ProbeEntity* child = m_Rig.Add(2, "A", 1);
    m_Rig.Add(3, "listener");
    m_Rig.Manager().Flush();
    child->SetStaticBBox(Math::AABB(Math::Vec3(-1, -1, -1), Math::Vec3(1, 1, 1)));
    child->SetPosition(Math::Vec3(0, 3, 0));
    // The listener is subscribed on the original, so that its silence after the copy emits means
    // the subscription was not copied.
    child->RegisterEvent(EntityTest::ProbeEvent, 3u);
    root->SetPosition(Math::Vec3(5, 0, 0));

    auto* copy = static_cast<ProbeEntity*>(CF::CloneObject(*child));
    ASSERT_NE(copy, nullptr);
    // The copy has the same id as the original, so the two cannot be told apart by id.
    EXPECT_EQ(copy->GetId(), 2u);
    EXPECT_EQ(copy->GetName(), "A");
    EXPECT_EQ(copy->GetParent(), 0u);
    EXPECT_EQ(copy->GetParentPtr(), nullptr);
    // Without a parent the copy is the root of its own tree.
    EXPECT_EQ(copy->GetSceneRootPtr(), copy);
    EXPECT_EQ(copy->GetFlags(), child->GetFlags());
    EXPECT_EQ(copy->GetStaticBBox().max, Math::Vec3(1, 1, 1));
    // Setting up the scene may have left entries, so the journal is emptied just before the copy
    // emits.
    Journal().clear();
    copy->Emit(1);
    EXPECT_EQ(EntityTest::JournalOf("Message:listener"), Strings{});
    copy->Destruct(true);
}

TEST_F(ClassRegistrationTest, CopyFromOfASceneEntityIsAnAssignmentThatDropsLinks)
{
    auto* source = static_cast<SceneEntity*>(SceneEntity::Inst());
    source->SetId(1);
    source->SetName("S");
    source->SetStaticBBox(Math::AABB(Math::Vec3(0, 0, 0), Math::Vec3(2, 2, 2)));
    auto* target = static_cast<SceneEntity*>(SceneEntity::Inst());
    target->SetId(2);
    m_Rig.Manager().Register(target, true, CF::LoadingSessionHolder(), true, 0);
    m_Rig.Add(3, "listener");
    m_Rig.Add(4, "child", 2);
    m_Rig.Manager().Flush();
    // Subscriptions exist in two forms, by entity id and by listener pointer; the target gets one
    // of each.
    target->RegisterEvent(SceneEntity::OnContainerChangedEvent, 3u);
    CountingListener listener;
    target->RegisterEvent(SceneEntity::OnContainerChangedEvent, &listener);
    target->OnContainerChanged(true);
    // The first call has to arrive. Otherwise the unchanged count after the assignment would prove
    // nothing.
    ASSERT_EQ(listener.Calls, 1);
    // The pointer is fetched now because the target forgets its children in the assignment.
    SceneEntity* child = target->GetFirstChildPtr();
    ASSERT_NE(child, nullptr);
    // Out of the manager first: the assignment leaves the tree it was in.
    m_Rig.Manager().RemoveFromList(2);
    m_Rig.Manager().Flush();

    // The id is assigned too: the target changes from 2 to 1.
    target->CopyFrom(*source);
    EXPECT_EQ(target->GetId(), 1u);
    EXPECT_EQ(target->GetName(), "S");
    EXPECT_EQ(target->GetFirstChildPtr(), nullptr);
    EXPECT_EQ(target->GetStaticBBox().max, Math::Vec3(2, 2, 2));
    target->OnContainerChanged(true);
    EXPECT_EQ(listener.Calls, 1);
    // Assigning an entity to itself must not wipe its own values.
    target->CopyFrom(*target);
    EXPECT_EQ(target->GetName(), "S");
    target->Destruct(true);
    // The target no longer refers to the child, so destroying the target does not reach it and it
    // is destroyed on its own.
    child->Destruct(true);
    source->Destruct(true);
}

} // namespace
