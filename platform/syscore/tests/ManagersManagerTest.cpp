/*
 * Checks who owns a manager and in what order managers are updated and destroyed. ManagersManager
 * takes over each manager it accepts, updates those that ask for it in the order they were
 * registered, and deletes them in reverse order in Finalize. RecordingManager notes its updates
 * and its own destruction in a journal string, so a test can compare the whole sequence at once.
 * The ManagersManager is one shared instance, so the fixture empties it after each test.
 */
#include "System/IManager.h"
#include "System/ManagersManager.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

using System::EntityId;
using System::ManagersManager;

namespace
{

class RecordingManager : public System::IManager
{
public:
    RecordingManager(EntityId id, bool needsUpdate, std::string& journal)
        : m_Id(id), m_NeedsUpdate(needsUpdate), m_Journal(journal)
    {
    }
    // The destructor writes through a reference, so the journal has to outlive the manager.
    ~RecordingManager() override { m_Journal += "~" + std::to_string(m_Id) + " "; }

    void Update(float dt) override
    {
        m_Journal += "U" + std::to_string(m_Id) + ":" + std::to_string(int(dt)) + " ";
    }
    const char* GetName() const override { return "RecordingManager"; }
    EntityId GetId() const override { return m_Id; }
    bool NeedsUpdate() const override { return m_NeedsUpdate; }

private:
    EntityId m_Id;
    bool m_NeedsUpdate;
    std::string& m_Journal;
};

class ManagersManagerTest : public testing::Test
{
protected:
    // Managers still registered are deleted here, while m_Journal, a member of the fixture, is
    // still alive for their destructors to write to.
    void TearDown() override { ManagersManager::Inst().Finalize(); }
    std::string m_Journal;
};

} // namespace

TEST_F(ManagersManagerTest, UpdatesInRegistrationOrderAndDestroysLastFirst)
{
    ManagersManager& managers = ManagersManager::Inst();
    ASSERT_TRUE(managers.RegisterManager(new RecordingManager(30, true, m_Journal), 0));
    // The ids are out of order on purpose, to tell registration order from id order. Manager 10
    // wants no updates, so it is missing from the update journal but is still destroyed in its
    // turn.
    ASSERT_TRUE(managers.RegisterManager(new RecordingManager(10, false, m_Journal), 0));
    ASSERT_TRUE(managers.RegisterManager(new RecordingManager(20, true, m_Journal), 0));

    managers.Update(20.0f);
    EXPECT_EQ(m_Journal, "U30:20 U20:20 ");

    // GetManagers is keyed by id, in id order.
    std::string ids;
    for (const auto& entry : managers.GetManagers())
        ids += std::to_string(entry.first) + " ";
    EXPECT_EQ(ids, "10 20 30 ");
    EXPECT_EQ(managers.GetManager(20)->GetId(), 20u);
    EXPECT_EQ(managers.GetManager(99), nullptr);

    m_Journal.clear();
    managers.Finalize();
    EXPECT_EQ(m_Journal, "~20 ~10 ~30 ");
    EXPECT_TRUE(managers.GetManagers().empty());
    EXPECT_EQ(managers.GetManager(20), nullptr);
}

TEST_F(ManagersManagerTest, ASecondManagerOfOneIdIsRefused)
{
    ManagersManager& managers = ManagersManager::Inst();
    RecordingManager* first = new RecordingManager(0xAF23FE7A, true, m_Journal);
    // This one can live on the stack because a refused manager stays the caller's; ManagersManager
    // must never delete it.
    RecordingManager second(0xAF23FE7A, true, m_Journal);
    ASSERT_TRUE(managers.RegisterManager(first, 0));
    TestSupport::LogCapture log;
    EXPECT_FALSE(managers.RegisterManager(&second, 0));
    EXPECT_FALSE(managers.RegisterManager(nullptr, 0));
    EXPECT_TRUE(log.Contains("WARNING> A manager with id 0xAF23FE7A is already registered"));
    EXPECT_EQ(managers.GetManager(0xAF23FE7A), first);
}

TEST_F(ManagersManagerTest, AnUnregisteredManagerIsTheCallersAgainAndItsIdIsFree)
{
    ManagersManager& managers = ManagersManager::Inst();
    auto* first = new RecordingManager(7, true, m_Journal);
    ASSERT_TRUE(managers.RegisterManager(first, 0));

    EXPECT_TRUE(managers.UnregisterManager(first));
    // The first call gave the manager back, so it is no longer known here and a second call
    // returns false.
    EXPECT_FALSE(managers.UnregisterManager(first));
    EXPECT_EQ(managers.GetManager(7), nullptr);
    managers.Update(20.0f);
    EXPECT_EQ(m_Journal, "");

    ASSERT_TRUE(managers.RegisterManager(new RecordingManager(7, true, m_Journal), 0));
    // Two managers with id 7 exist now, but only the registered one is deleted here. The first
    // adds its own "~7 " when the test deletes it.
    managers.Finalize();
    EXPECT_EQ(m_Journal, "~7 ");
    delete first;
    EXPECT_EQ(m_Journal, "~7 ~7 ");
}
