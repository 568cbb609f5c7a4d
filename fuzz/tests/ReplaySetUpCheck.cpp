// A target for the replay driver alone: its entry function fails the run when an input comes before the
// target's LLVMFuzzerInitialize ran, as a target whose set-up is made there would then read its inputs
// without it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

bool setUp = false;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setUp = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t)
{
    if (!setUp)
    {
        std::fprintf(stderr, "replay set-up check: an input came before LLVMFuzzerInitialize\n");
        std::abort();
    }
    return 0;
}
