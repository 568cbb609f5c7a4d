// Signed 20.12 fixed point, the number type of every tessellator test.
// Points are stored in 32 bits; differences, products and sums are carried in
// 64 bits so that no intermediate wraps for the coordinates ToFixed accepts.
#pragma once

#include "Math/Vec3.h"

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

// The three coordinates through ToFixed; false, with a warning logged, when one is out of range.
bool ToFixedPoint(const Math::Vec3& point, FixedPoint* out);

inline Math::Vec3 ToFloatPoint(const FixedPoint& point)
{
    return Math::Vec3(ToFloat(point.x), ToFloat(point.y), ToFloat(point.z));
}

// Makes the point what a float contour gives back when read again: only a coordinate of
// more than 2^24 fixed units changes, to the nearest float. False when that float is out
// of range.
inline bool RoundTrip(FixedPoint* point)
{
    return ToFixedPoint(ToFloatPoint(*point), point);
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
