// Every test program run starts the engine once, as the game does at start-up.
#include "support/PhysicsScene.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

class EngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_Session = std::make_unique<GameTest::EngineSession>(); }
    void TearDown() override { m_Session.reset(); }

private:
    std::unique_ptr<GameTest::EngineSession> m_Session;
};

const ::testing::Environment* const TheEngineEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

} // namespace
