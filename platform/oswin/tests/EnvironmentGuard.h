// Sets environment variables for one test and puts the old values back afterwards.
#pragma once

#include <map>
#include <optional>
#include <string>

class EnvironmentGuard
{
public:
    EnvironmentGuard() = default;
    ~EnvironmentGuard();
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

    // Sets `name` to `value`, or removes it when there is no value.
    void Set(const std::string& name, const std::optional<std::string>& value);

private:
    std::map<std::string, std::optional<std::string>> m_Saved;
};
