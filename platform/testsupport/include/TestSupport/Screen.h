// Whether the test command promised a screen: it sets VORN_REQUIRE_SCREEN=1 when it starts one, and a GL
// test that then finds no window fails instead of skipping.
#pragma once

namespace TestSupport
{

bool IsScreenPromised();

} // namespace TestSupport
