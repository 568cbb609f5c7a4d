/*
 * True only when VORN_REQUIRE_SCREEN is exactly "1"; unset or "true" gives false.
 */
#include "TestSupport/Screen.h"

#include <cstdlib>
#include <cstring>

namespace TestSupport
{

bool IsScreenPromised()
{
    const char* required = std::getenv("VORN_REQUIRE_SCREEN");
    return required && std::strcmp(required, "1") == 0;
}

} // namespace TestSupport
