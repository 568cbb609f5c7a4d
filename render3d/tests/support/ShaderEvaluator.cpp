/*
 * Executes a vs.1.1 token stream on the CPU, so that a shader's results can be compared with
 * expected numbers. The caller fills inputs and constants, then Run steps through the
 * instructions: it decodes the opcode, fetches sources, computes a four-component result and
 * stores it through the destination's write mask. A failing helper records its reason and returns
 * false, which ends the run. Run clears no registers first, so temporaries, the address register,
 * outputs and the last error text persist between runs on the same object.
 */
#include "ShaderEvaluator.h"

#include <algorithm>
#include <cmath>

namespace RenderTest
{

namespace
{

constexpr DWORD kTemp = 0, kInput = 1, kConst = 2, kAddress = 3, kRasterOut = 4, kAttrOut = 5, kTexOut = 6;
constexpr DWORD kRelative = 1u << 13;
constexpr DWORD kNegate = 1u << 24;
constexpr DWORD kEnd = 0x0000FFFF;

DWORD Type(DWORD token)
{
    // The type is in bits 28 to 30; the mask drops bit 31. In 0x90E40001 the type is 1 (an input)
    // and the number is 1, so it names v1.
    return (token >> 28) & 7;
}

DWORD Number(DWORD token)
{
    return token & 0x7FF;
}

float Dot(const Float4& a, const Float4& b, int n)
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

} // namespace

bool ShaderEvaluator::Fail(const std::string& error)
{
    m_Error = error;
    return false;
}

bool ShaderEvaluator::ConstantIndex(DWORD token, unsigned& index)
{
    // Worked out as signed so that a negative address is caught below rather than wrapping. With
    // a0.x at 3, a relative c10 reads c13.
    const int at = int(Number(token)) + ((token & kRelative) ? m_Address : 0);
    if (at < 0 || at >= int(constants.size()))
        return Fail("constant c" + std::to_string(at) + " is out of range");
    index = unsigned(at);
    return true;
}

bool ShaderEvaluator::Source(DWORD token, Float4& value)
{
    Float4 raw{};
    const DWORD number = Number(token);
    switch (Type(token))
    {
    case kTemp:
        if (number >= m_Temps.size())
            return Fail("bad temporary");
        raw = m_Temps[number];
        break;
    case kInput:
        if (number >= inputs.size())
            return Fail("bad input");
        raw = inputs[number];
        break;
    case kConst:
    {
        unsigned index = 0;
        if (!ConstantIndex(token, index))
            return false;
        raw = constants[index];
        break;
    }
    default:
        return Fail("register type " + std::to_string(Type(token)) + " can't be read");
    }
    for (int i = 0; i < 4; ++i)
    {
        // Two bits per component, from bit 16 up, choose which component to read: 0xE4 keeps x, y,
        // z, w in order and 0x00 repeats x. Negation applies after the choice.
        value[i] = raw[(token >> (16 + 2 * i)) & 3];
        if (token & kNegate)
            value[i] = -value[i];
    }
    return true;
}

bool ShaderEvaluator::Write(DWORD token, const Float4& value)
{
    Float4* target = nullptr;
    const DWORD number = Number(token);
    switch (Type(token))
    {
    case kTemp:
        target = number < m_Temps.size() ? &m_Temps[number] : nullptr;
        break;
    case kAddress:
        // Rounds down, not towards zero: 2.7 gives 2 and -0.5 gives -1. The write mask isn't
        // consulted, since just x is held.
        m_Address = int(std::floor(value[0]));
        return true;
    case kRasterOut:
        target = number == 0 ? &position : nullptr;
        break;
    case kAttrOut:
        target = number < colors.size() ? &colors[number] : nullptr;
        break;
    case kTexOut:
        target = number < texCoords.size() ? &texCoords[number] : nullptr;
        break;
    default:
        break;
    }
    if (!target)
        return Fail("bad destination");
    for (int i = 0; i < 4; ++i)
    {
        // Bits 16 to 19 enable x, y, z and w. A component that is masked out keeps its earlier
        // value.
        if (token & (1u << (16 + i)))
            (*target)[i] = value[i];
    }
    return true;
}

bool ShaderEvaluator::Run(const std::vector<DWORD>& tokens)
{
    if (tokens.empty() || tokens[0] != 0xFFFE0101u)
        return Fail("not a vs.1.1 program");
    std::size_t at = 1;
    // Past the end this yields kEnd, which decodes as temporary 2047. Source and Write reject that
    // number, so a truncated instruction fails instead of reading beyond the vector.
    auto operand = [&](std::size_t k) { return at + 1 + k < tokens.size() ? tokens[at + 1 + k] : kEnd; };
    while (at < tokens.size() && tokens[at] != kEnd)
    {
        const DWORD opcode = tokens[at] & 0xFFFF;
        const DWORD dest = operand(0);
        Float4 a{}, b{}, c{}, result{};
        std::size_t sources = 0;
        switch (opcode)
        {
        case 1:  // mov
        case 7:  // rsq
        case 16: // lit
            sources = 1;
            break;
        case 2:  // add
        case 5:  // mul
        case 8:  // dp3
        case 9:  // dp4
        case 10: // min
        case 21: // m4x3
        case 23: // m3x3
            sources = 2;
            break;
        case 4: // mad
            sources = 3;
            break;
        default:
            // Stops here because the operand count, and so the start of the next instruction, is
            // unknown.
            return Fail("unknown opcode " + std::to_string(opcode));
        }
        if (!Source(operand(1), a))
            return false;
        // The matrix instructions skip this fetch: their second operand names the first of three
        // constant rows and is resolved further down.
        if (opcode != 21 && opcode != 23 && sources > 1 && !Source(operand(2), b))
            return false;
        if (sources > 2 && !Source(operand(3), c))
            return false;
        switch (opcode)
        {
        case 1:
            result = a;
            break;
        case 2:
        case 5:
        case 10:
            for (int i = 0; i < 4; ++i)
                result[i] = opcode == 2 ? a[i] + b[i] : (opcode == 5 ? a[i] * b[i] : std::min(a[i], b[i]));
            break;
        case 4:
            for (int i = 0; i < 4; ++i)
                result[i] = a[i] * b[i] + c[i];
            break;
        case 7:
            // Takes x alone and fills all four components: 4 gives 0.5, and zero gives infinity.
            result.fill(1.0f / std::sqrt(std::fabs(a[0])));
            break;
        case 8:
        case 9:
            result.fill(Dot(a, b, opcode == 8 ? 3 : 4));
            break;
        case 16:
        {
            const float power = std::clamp(a[3], -128.0f, 128.0f);
            // x and y are the two lighting dot products and w is the exponent: (0.5, 0.5, 0, 2)
            // gives (1, 0.5, 0.25, 1). The third value is zero unless both x and y are positive.
            result = {1.0f, std::max(a[0], 0.0f), a[0] > 0.0f && a[1] > 0.0f ? std::pow(a[1], power) : 0.0f,
                      1.0f};
            break;
        }
        case 21:
        case 23:
        {
            unsigned first = 0;
            // Three consecutive rows are needed, so the first can be c93 at most. The fourth
            // result component stays zero, and a write mask of xyz keeps it out of the
            // destination.
            if (Type(operand(2)) != kConst || !ConstantIndex(operand(2), first) ||
                first + 2 >= constants.size())
                return Fail("a matrix must be constants in range");
            for (int row = 0; row < 3; ++row)
                result[row] = Dot(a, constants[first + row], opcode == 21 ? 4 : 3);
            break;
        }
        default:
            break;
        }
        // The result is complete before it is stored, so an instruction may use one register as
        // both source and destination.
        if (!Write(dest, result))
            return false;
        // Steps over the opcode, the destination and the sources: 3 tokens for mov, 5 for mad.
        at += 2 + sources;
    }
    if (at >= tokens.size())
        return Fail("no end token");
    return true;
}

} // namespace RenderTest
