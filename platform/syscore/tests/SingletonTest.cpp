/*
 * Checks the Singleton template for a plain class, for a manager that is also listed in
 * ManagersManager, and for an interface whose implementation can be swapped. The instance slot and
 * the registry entry must agree, whichever side destroys or replaces the manager. The remaining
 * tests cover the assert handler and the errors that end the process. Instances last for the whole
 * process, so each singleton test leaves its slot empty for the next.
 */
#include "System/Failure.h"
#include "System/IManager.h"
#include "System/ManagersManager.h"
#include "System/Singleton.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

namespace
{

class PlainService : public System::Singleton<PlainService>
{
public:
    static PlainService& CreateInst() { return CreateInstance(); }
    static PlainService* Inst() { return Instance(); }
    static PlainService& Existing() { return ExistingInstance(); }
    static void DestroyInst() { DestroyInstance(); }

private:
    // The constructor and destructor are private, so the base template must be a friend to make
    // and destroy the service.
    friend class System::Singleton<PlainService>;
    PlainService() = default;
    ~PlainService() = default;
};

class RegisteredManager : public System::IManager, public System::Singleton<RegisteredManager>
{
public:
    static RegisteredManager& CreateInst() { return CreateInstance(); }
    static RegisteredManager* Inst() { return Instance(); }
    static void DestroyInst() { DestroyInstance(); }

    const char* GetName() const override { return "RegisteredManager"; }
    // The key under which the tests look the manager up in the registry.
    System::EntityId GetId() const override { return 77; }

private:
    friend class System::Singleton<RegisteredManager>;
    RegisteredManager() = default;
    ~RegisteredManager() override = default;
};

// A manager reached through its interface, made as one implementation or replaced by another.
class IService : public System::IManager, public System::Singleton<IService>
{
public:
    static IService* Inst() { return Instance(); }
    // Puts another instance in the slot without destroying the old one, which the caller then
    // owns. Null empties the slot.
    static void Replace(IService* service) { ReplaceInstance(service); }
    System::EntityId GetId() const override { return 78; }
};

class MadeService : public IService
{
public:
    // Builds a MadeService but stores it in the slot of IService, so IService::Inst finds it.
    static IService& CreateInst() { return CreateInstance<MadeService>(); }
    const char* GetName() const override { return "MadeService"; }
};

// A global because the handler's parameters leave no room for data of the test.
int s_SingletonAsserts = 0;
// Returns instead of ending the process, so the code after a failed assert runs on.
void CountSingletonAssert(const char*, const char*, int)
{
    ++s_SingletonAsserts;
}

} // namespace

TEST(SingletonTest, CreateReturnsOneInstanceUntilDestroyed)
{
    EXPECT_FALSE(PlainService::IsAlive());
    EXPECT_EQ(PlainService::Inst(), nullptr);
    PlainService& first = PlainService::CreateInst();
    EXPECT_EQ(&PlainService::CreateInst(), &first);
    EXPECT_EQ(PlainService::Inst(), &first);
    EXPECT_TRUE(PlainService::IsAlive());
    PlainService::DestroyInst();
    EXPECT_FALSE(PlainService::IsAlive());
    PlainService::DestroyInst(); // a second destroy finds nothing to do
}

TEST(SingletonTest, ManagerIsOwnedByTheRegistry)
{
    RegisteredManager& manager = RegisteredManager::CreateInst();
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(77), &manager);
    // The registry destroying it clears the slot, so no caller sees a dangling instance.
    System::ManagersManager::Inst().Finalize();
    EXPECT_FALSE(RegisteredManager::IsAlive());
    EXPECT_EQ(RegisteredManager::Inst(), nullptr);
}

TEST(SingletonTest, DestroyTakesTheManagerOutOfTheRegistry)
{
    RegisteredManager::CreateInst();
    RegisteredManager::DestroyInst();
    // The other direction: destroying through the singleton must also drop the registry entry, or
    // the registry would keep a dangling pointer.
    EXPECT_EQ(System::ManagersManager::Inst().GetManager(77), nullptr);
    EXPECT_FALSE(RegisteredManager::IsAlive());
}

TEST(SingletonTest, AnInterfaceIsMadeAsItsImplementationAndReplacedWithoutDestroying)
{
    System::ManagersManager& registry = System::ManagersManager::Inst();
    IService& made = MadeService::CreateInst();
    EXPECT_STREQ(made.GetName(), "MadeService");
    EXPECT_EQ(IService::Inst(), &made);
    EXPECT_EQ(registry.GetManager(78), &made);

    auto* replacement = new MadeService;
    IService::Replace(replacement);
    EXPECT_EQ(IService::Inst(), replacement);
    EXPECT_EQ(registry.GetManager(78), replacement);
    // The replaced one is the caller's again: destroying it leaves the new instance alone.
    delete &made;
    EXPECT_EQ(IService::Inst(), replacement);

    // Null clears the slot and the registry entry but deletes nothing, so the test has to delete
    // replacement itself.
    IService::Replace(nullptr);
    EXPECT_FALSE(IService::IsAlive());
    EXPECT_EQ(registry.GetManager(78), nullptr);
    delete replacement;
}

TEST(FailureTest, AssertGoesToTheInstalledHandler)
{
    s_SingletonAsserts = 0;
    System::AssertHandler previous = System::SetAssertHandler(CountSingletonAssert);
    VORN_ASSERT(1 + 1 == 2);
    EXPECT_EQ(s_SingletonAsserts, 0);
    VORN_ASSERT(1 + 1 == 3);
    EXPECT_EQ(s_SingletonAsserts, 1);
    // The handler holds for the whole process; left in place, it would keep the default from
    // ending the process in the test below.
    System::SetAssertHandler(previous);
}

TEST(FailureDeathTest, DefaultAssertAndFatalErrorEndTheProcess)
{
    // EXPECT_DEATH runs the statement in a child process and matches the text against its error
    // output, so the test run itself survives.
    EXPECT_DEATH(VORN_ASSERT(false && "broken"), "Assertion failed: false && \"broken\"");
    // The existing-instance access of an absent manager is such an error. A handler that returns would
    // leave it nothing to give back, hence the default one here.
    EXPECT_DEATH(PlainService::Existing(), "Assertion failed: s_Instance && \"CreateInst runs first\"");
    // The arguments are formatted into the message: %d becomes 3.
    EXPECT_DEATH(System::FatalError("pool of %d is broken\n", 3), "FATAL ERROR> pool of 3 is broken");
}
