#pragma once

// Shoemake's Euler order code ("Euler Angle Conversion", Graphics Gems IV): bit 0 frame (1 rotating),
// bit 1 repetition, bit 2 odd parity, bits 3-4 the first axis. Shared by every Euler conversion.

#include <cstdint>

namespace Math
{

struct EulerOrder
{
    int i, j, k;     // first, second and third axis
    bool oddParity;  // bit 2
    bool repetition; // bit 1
    bool rotating;   // bit 0: rotating frame

    explicit EulerOrder(uint32_t code)
    {
        static const int safe[4] = {0, 1, 2, 0};
        static const int next[4] = {1, 2, 0, 1};
        rotating = (code & 1u) != 0;
        repetition = (code & 2u) != 0;
        oddParity = (code & 4u) != 0;
        i = safe[(code >> 3) & 3u];
        j = next[i + (oddParity ? 1 : 0)];
        k = next[i + (oddParity ? 0 : 1)];
    }
};

} // namespace Math
