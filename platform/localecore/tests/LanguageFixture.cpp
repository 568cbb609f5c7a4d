/*
 * Sets up and tears down what the language tests share: the three locale variables, a scratch data
 * folder and the two singletons.
 */
#include "LanguageFixture.h"

#include "System/FileAccessor.h"

#include <cstdlib>

const char* const LocaleEnvironment::Variables[Count] = {"LC_ALL", "LC_MESSAGES", "LANG"};

LocaleEnvironment::LocaleEnvironment()
{
    for (int i = 0; i < Count; ++i)
    {
        // The value is copied before unsetenv, which may invalidate getenv's pointer. An unset
        // variable leaves its entry empty, so the destructor unsets it instead of setting it to
        // "".
        if (const char* value = std::getenv(Variables[i]))
            m_Saved[i] = value;
        unsetenv(Variables[i]);
    }
}

LocaleEnvironment::~LocaleEnvironment()
{
    for (int i = 0; i < Count; ++i)
        Set(Variables[i], m_Saved[i] ? m_Saved[i]->c_str() : nullptr);
}

void LocaleEnvironment::Set(const char* variable, const char* value)
{
    if (value)
        setenv(variable, value, 1);
    else
        unsetenv(variable);
}

void LanguageFixture::SetUp()
{
    m_Folder.WriteFile("data/.keep", "");
    ASSERT_TRUE(
        System::FileAccessor::CreateInst().Mount("~", m_Folder.Path() + "/data", System::FileAccessor::Read));
    Localization::LocaleManager::CreateInst();
}

void LanguageFixture::TearDown()
{
    // Reverse of SetUp: the manager goes before the file accessor it was created after.
    Localization::LocaleManager::DestroyInst();
    System::FileAccessor::DestroyInst();
}

void LanguageFixture::WriteGameFile(const std::string& path, const std::string& contents) const
{
    m_Folder.WriteFile("data/" + path, contents);
}
