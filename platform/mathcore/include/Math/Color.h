#pragma once

// Colour of four floats: red, green, blue, alpha, nominally 0 to 1 but never clamped.
// Default-constructed like a Vec4: all zero (transparent black).

#include <cstdint>

namespace Math
{

struct Color
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    constexpr Color operator+(const Color& c) const { return {r + c.r, g + c.g, b + c.b, a + c.a}; }
    constexpr Color operator-(const Color& c) const { return {r - c.r, g - c.g, b - c.b, a - c.a}; }
    // Component-wise product (modulation).
    constexpr Color operator*(const Color& c) const { return {r * c.r, g * c.g, b * c.b, a * c.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr bool operator==(const Color& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    constexpr bool operator!=(const Color& c) const { return !(*this == c); }

    // A8R8G8B8 word: each channel times 255, truncated toward zero, low 8 bits kept,
    // with no clamp first (1.0 gives 255, 100.0 gives 156, -1.0 gives 1).
    uint32_t ToARGB() const;
    // Each byte divided by 255.
    static Color FromARGB(uint32_t argb);

    // Reads "#RRGGBB" (alpha 1), "#AARRGGBB", or the text form "(r,g,b,a)" that the
    // property writer produces (also "(r,g,b)" with alpha 1); blanks around numbers are
    // allowed. Returns false and leaves the colour unchanged when the text is none of these.
    bool Parse(const char* text);
};

constexpr Color operator*(float s, const Color& c)
{
    return c * s;
}

static_assert(sizeof(Color) == 16, "Color is four floats");

} // namespace Math
