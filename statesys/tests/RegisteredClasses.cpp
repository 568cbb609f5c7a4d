// Every test of this program runs with the game-state classes registered; the class factory goes when
// the tests are done, so the leak checker sees only real leaks.
#include "GameState/ISMState.h"
#include "GameState/SM.h"
#include "GameState/ScriptedState.h"
#include "System/ManagersManager.h"

#include <gtest/gtest.h>

namespace
{

class RegisteredClasses : public ::testing::Environment
{
public:
    void SetUp() override
    {
        GameState::ISMState::RegClass();
        GameState::ScriptedState::RegClass();
        GameState::SM::RegClass();
    }
    void TearDown() override { System::ManagersManager::Inst().Finalize(); }
};

const ::testing::Environment* const g_RegisteredClasses =
    ::testing::AddGlobalTestEnvironment(new RegisteredClasses);

} // namespace
