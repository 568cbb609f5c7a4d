/*
 * Remembers each variable's value before its first change and writes it back in the destructor; an
 * empty optional stands for a variable that was not set.
 */
#include "EnvironmentGuard.h"

#include <cstdlib>

namespace
{

void Apply(const std::string& name, const std::optional<std::string>& value)
{
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

} // namespace

EnvironmentGuard::~EnvironmentGuard()
{
    for (const auto& [name, value] : m_Saved)
        Apply(name, value);
}

void EnvironmentGuard::Set(const std::string& name, const std::optional<std::string>& value)
{
    // Only the first Set of a name saves, so repeated calls in a test cannot replace the original
    // value.
    if (!m_Saved.count(name))
    {
        const char* old = std::getenv(name.c_str());
        // Copied at once, because a later setenv may invalidate the pointer from getenv.
        m_Saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    Apply(name, value);
}
