// Signed 20.12 fixed point, the number type of every tessellator test.
// Points are stored in 32 bits; differences, products and sums are carried in
// 64 bits so that no intermediate wraps for the coordinates ToFixed accepts.
#pragma once

#include <cstdint>

namespace Tesselator
{

constexpr int64_t FixedOne = 4096;

struct FixedPoint
{
    int32_t x;
    int32_t y;
    int32_t z;
};

// value × 4096 through double, truncated toward zero. False for NaN, infinities
// and values of 2^18 or more in magnitude: beyond that a cross product of two
// differences no longer fits in 64 bits.
bool ToFixed(float value, int32_t* out);

inline float ToFloat(int64_t value)
{
    return static_cast<float>(value) * 0.000244140625f;
}

static_assert((int64_t(-1) >> 1) == -1, "fixed multiply needs an arithmetic right shift");

// Rounds half up: the shift floors the 64-bit product, it is not a division.
inline int64_t FixMul(int64_t a, int64_t b)
{
    return (a * b + 2048) >> 12;
}

// a is scaled by multiplying: a left shift of a negative value is undefined.
inline int64_t FixDiv(int64_t a, int64_t b)
{
    return (a * FixedOne) / b;
}

} // namespace Tesselator
