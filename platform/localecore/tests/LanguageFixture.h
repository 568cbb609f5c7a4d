// Test fixtures: the locale settings of the environment, and game data in a scratch folder mounted as
// "~" with a fresh locale manager and the log captured.
#pragma once

#include "Localization/LocaleManager.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// Clears LC_ALL, LC_MESSAGES and LANG while it lives and then puts them back.
class LocaleEnvironment
{
public:
    LocaleEnvironment();
    ~LocaleEnvironment();
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;

    // A null value unsets the variable.
    void Set(const char* variable, const char* value);

private:
    static constexpr int Count = 3;
    static const char* const Variables[Count];
    std::optional<std::string> m_Saved[Count];
};

class LanguageFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void WriteGameFile(const std::string& path, const std::string& contents) const;
    Localization::LocaleManager& Manager() const { return *Localization::LocaleManager::Inst(); }

    TestSupport::ScratchFolder m_Folder;
    TestSupport::LogCapture m_Log;
    LocaleEnvironment m_Environment;
};
