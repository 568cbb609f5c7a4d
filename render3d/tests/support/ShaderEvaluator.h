// A small interpreter of vs.1.1 shader tokens, as the device layer's assembler writes them, for the
// instructions the skinning shaders use (mov, add, mul, mad, rsq, dp3, dp4, min, lit, m4x3, m3x3),
// with swizzles, negation, write masks and constants addressed through a0.x.
#pragma once

#include "d3d8/d3d8.h"

#include <array>
#include <string>
#include <vector>

namespace RenderTest
{

using Float4 = std::array<float, 4>;

class ShaderEvaluator
{
public:
    std::array<Float4, 16> inputs{};    // v0 to v15
    std::array<Float4, 96> constants{}; // c0 to c95
    // Outputs after Run.
    Float4 position{};                 // oPos
    std::array<Float4, 2> colors{};    // oD0, oD1
    std::array<Float4, 8> texCoords{}; // oT0 to oT7

    // Runs the program once; false, with the reason in Error, for a token it does not know or a
    // register out of range.
    bool Run(const std::vector<DWORD>& tokens);
    const std::string& Error() const { return m_Error; }

private:
    bool Fail(const std::string& error);
    bool Source(DWORD token, Float4& value);
    bool Write(DWORD token, const Float4& value);
    bool ConstantIndex(DWORD token, unsigned& index);

    std::array<Float4, 12> m_Temps{};
    int m_Address = 0;
    std::string m_Error;
};

} // namespace RenderTest
