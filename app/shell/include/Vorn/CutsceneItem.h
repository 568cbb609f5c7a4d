// The kinds of cut-scene items: what a piece of a level is, for the cut-scenes that tell how a creature
// died. Values are stored in level files and seen by the scripts ("CI_" constants); they never change.
#pragma once

#include <cstdint>

namespace Vorn
{

enum CutsceneItem : std::int32_t
{
    CI_None = 0,
    CI_Bird = 1,
    CI_BadGuy = 2,
    CI_Last = 3,
};

} // namespace Vorn
