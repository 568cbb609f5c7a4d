/*
 * Turns vertex shader text into a stream of DWORD tokens, one line at a time. AssembleVertexShader
 * strips comments, demands a version line and hands the other lines to AssembleLine, which looks
 * up the opcode, splits the operands at commas and runs them through ParseOperand. A parsed
 * Operand becomes one token, through DestinationToken for the first operand and SourceToken for
 * the rest. An error stops the assembly at once, and its text travels up to get the line number
 * put in front.
 */
#include "d3dx/ShaderAssembler.h"

#include "System/Log.h"
#include "d3d8/d3dx8.h"
#include "d3dx/Buffer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace D3D8
{

namespace
{

// The values go into bits 28 to 30 of an operand token, so they are part of the token format and
// can't be renumbered.
enum RegisterType : DWORD
{
    kTemp = 0,
    kInput = 1,
    kConst = 2,
    kAddress = 3,
    kRasterOut = 4,
    kAttrOut = 5,
    kTexOut = 6
};

struct Opcode
{
    const char* name;
    DWORD code;
    // Source operands after the one destination; -1 marks an instruction with no operands, not
    // even a destination.
    int sources;
};

const Opcode kOpcodes[] = {
    {"nop", 0, -1},  {"mov", 1, 1},   {"add", 2, 2},   {"sub", 3, 2},   {"mad", 4, 3},   {"mul", 5, 2},
    {"rcp", 6, 1},   {"rsq", 7, 1},   {"dp3", 8, 2},   {"dp4", 9, 2},   {"min", 10, 2},  {"max", 11, 2},
    {"slt", 12, 2},  {"sge", 13, 2},  {"exp", 14, 1},  {"log", 15, 1},  {"lit", 16, 1},  {"dst", 17, 2},
    {"frc", 19, 1},  {"m4x4", 20, 2}, {"m4x3", 21, 2}, {"m3x4", 22, 2}, {"m3x3", 23, 2}, {"m3x2", 24, 2},
    {"expp", 78, 1}, {"logp", 79, 1},
};

constexpr DWORD kParam = 0x80000000u;
constexpr DWORD kRelative = 1u << 13;
constexpr DWORD kNegate = 1u << 24;
// Two bits for each of the four components, x lowest: 0xE4 is 3, 2, 1, 0 from the top, so x, y, z
// and w read themselves.
constexpr DWORD kIdentitySwizzle = 0xE4u << 16;

std::string Trim(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Takes plain decimal digits, at most five, so the value stays at or below 99999 and can't
// overflow. A sign, a space or an empty text fails and leaves value alone.
bool ParseNumber(const std::string& text, DWORD& value)
{
    if (text.empty() || text.size() > 5)
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    value = static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

// Knows lower case letters only; ParseOperand has lowered the suffix by then. Other characters
// give -1, which both token builders reject.
int Component(char c)
{
    switch (c)
    {
    case 'x':
    case 'r':
        return 0;
    case 'y':
    case 'g':
        return 1;
    case 'z':
    case 'b':
        return 2;
    case 'w':
    case 'a':
        return 3;
    default:
        return -1;
    }
}

struct Operand
{
    DWORD type = 0;
    DWORD number = 0;
    bool relative = false;
    bool negate = false;
    std::string suffix; // after the dot
};

// "r0", "-c[a0.x + 44].xyz", "oPos", "oD0", "oT3", "a0.x".
bool ParseOperand(std::string text, Operand& operand, std::string& error)
{
    text = Lower(Trim(text));
    if (!text.empty() && text[0] == '-')
    {
        operand.negate = true;
        text = Trim(text.substr(1));
    }
    std::string name = text;
    const size_t bracket = text.find('[');
    if (bracket != std::string::npos)
    {
        const size_t close = text.find(']', bracket);
        if (close == std::string::npos)
            return error = "missing ']'", false;
        name = text.substr(0, bracket);
        std::string inside = text.substr(bracket + 1, close - bracket - 1);
        // Spaces go first, so 'a0.x + 44' is matched as 'a0.x+44'.
        inside.erase(std::remove_if(inside.begin(), inside.end(),
                                    [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
                     inside.end());
        if (close + 1 < text.size())
        {
            if (text[close + 1] != '.')
                return error = "bad text after ']'", false;
            operand.suffix = text.substr(close + 2);
        }
        if (name != "c")
            return error = "only constants can be indexed", false;
        operand.type = kConst;
        // 'a0.x+44' sets relative and number 44, while a bare 'a0.x' keeps number 0. The range of
        // the offset is checked later, in SourceToken.
        if (inside.compare(0, 4, "a0.x") == 0)
        {
            operand.relative = true;
            const std::string rest = inside.substr(4);
            if (!rest.empty() && (rest[0] != '+' || !ParseNumber(rest.substr(1), operand.number)))
                return error = "bad relative address '" + inside + "'", false;
        }
        else if (!ParseNumber(inside, operand.number))
        {
            return error = "bad constant index '" + inside + "'", false;
        }
        return true;
    }
    const size_t dot = text.find('.');
    if (dot != std::string::npos)
    {
        name = text.substr(0, dot);
        operand.suffix = text.substr(dot + 1);
    }
    struct Named
    {
        const char* name;
        DWORD type;
        DWORD number;
    };
    static const Named kNamed[] = {
        {"opos", kRasterOut, 0}, {"ofog", kRasterOut, 1}, {"opts", kRasterOut, 2}, {"a0", kAddress, 0}};
    for (const Named& named : kNamed)
        if (name == named.name)
        {
            operand.type = named.type;
            operand.number = named.number;
            return true;
        }
    struct Prefix
    {
        const char* prefix;
        DWORD type;
        DWORD count;
    };
    static const Prefix kPrefixes[] = {{"od", kAttrOut, 2},
                                       {"ot", kTexOut, 8},
                                       {"r", kTemp, 12},
                                       {"v", kInput, 16},
                                       {"c", kConst, D3D8_VERTEX_SHADER_CONSTANT_COUNT}};
    // The text after the prefix has to be a number in full, so 'rx' matches no entry and ends as
    // an unknown register. 'ot7' is the last texture output, as 8 fails the count.
    for (const Prefix& prefix : kPrefixes)
    {
        const size_t length = std::strlen(prefix.prefix);
        if (name.compare(0, length, prefix.prefix) == 0 && ParseNumber(name.substr(length), operand.number))
        {
            if (operand.number >= prefix.count)
                return error = "register '" + name + "' is out of range", false;
            operand.type = prefix.type;
            return true;
        }
    }
    return error = "unknown register '" + name + "'", false;
}

bool DestinationToken(const Operand& operand, DWORD& token, std::string& error)
{
    if (operand.negate || operand.relative || operand.type == kInput || operand.type == kConst)
        return error = "bad destination", false;
    DWORD mask = 0;
    int last = -1;
    for (char c : operand.suffix)
    {
        const int component = Component(c);
        // Components must rise strictly, which rejects 'yx' and 'xx'. A bad letter gives -1 and
        // fails here too, as last is never below -1.
        if (component <= last)
            return error = "bad write mask '" + operand.suffix + "'", false;
        mask |= 1u << component;
        last = component;
    }
    // No suffix writes all four components. With one, r1.xz has mask 5 and becomes 0x80050001.
    if (mask == 0)
        mask = 0xF;
    token = kParam | (operand.type << 28) | operand.number | (mask << 16);
    return true;
}

bool SourceToken(const Operand& operand, DWORD& token, std::string& error)
{
    if (operand.type == kRasterOut || operand.type == kAttrOut || operand.type == kTexOut)
        return error = "an output register can't be read", false;
    if (operand.relative && operand.number >= D3D8_VERTEX_SHADER_CONSTANT_COUNT)
        return error = "constant offset is out of range", false;
    DWORD swizzle = kIdentitySwizzle;
    if (!operand.suffix.empty())
    {
        if (operand.suffix.size() > 4)
            return error = "bad swizzle '" + operand.suffix + "'", false;
        swizzle = 0;
        for (size_t i = 0; i < 4; ++i)
        {
            // A short swizzle repeats its last letter: 'xy' reads x, y, y, y and gives 0x54 in
            // bits 16 to 23.
            const int component = Component(operand.suffix[std::min(i, operand.suffix.size() - 1)]);
            if (component < 0)
                return error = "bad swizzle '" + operand.suffix + "'", false;
            swizzle |= DWORD(component) << (16 + 2 * i);
        }
    }
    // -c[a0.x + 44].xyz gives 0xA1A4202C: the parameter bit and type 2 on top, then the negate
    // bit, swizzle 0xA4 (x, y, z, z), the relative bit and 44.
    token = kParam | (operand.type << 28) | operand.number | swizzle | (operand.relative ? kRelative : 0) |
            (operand.negate ? kNegate : 0);
    return true;
}

// A comma inside brackets does not split. A blank remainder is left out, so an instruction without
// operands gives an empty list, but an empty part before a comma is kept and fails in
// ParseOperand.
std::vector<std::string> SplitOperands(const std::string& text)
{
    std::vector<std::string> parts;
    std::string current;
    int depth = 0;
    for (char c : text)
    {
        if (c == '[')
            ++depth;
        if (c == ']')
            --depth;
        if (c == ',' && depth == 0)
        {
            parts.push_back(current);
            current.clear();
        }
        else
        {
            current += c;
        }
    }
    if (!Trim(current).empty())
        parts.push_back(current);
    return parts;
}

// On failure tokens may already hold the opcode and some operands of this line.
// AssembleVertexShader gives up at once, so nothing is appended after such a partial instruction.
bool AssembleLine(const std::string& line, std::vector<DWORD>& tokens, std::string& error)
{
    const size_t space = line.find_first_of(" \t");
    const std::string name = Lower(line.substr(0, space));
    const std::string rest = space == std::string::npos ? "" : line.substr(space);
    const Opcode* opcode = nullptr;
    for (const Opcode& candidate : kOpcodes)
        if (name == candidate.name)
            opcode = &candidate;
    if (!opcode)
        return error = "unknown instruction '" + name + "'", false;
    const std::vector<std::string> operands = SplitOperands(rest);
    // mad has three sources and so expects four operands; nop expects none.
    const size_t expected = opcode->sources < 0 ? 0 : size_t(opcode->sources) + 1;
    if (operands.size() != expected)
        return error = "wrong number of operands for '" + name + "'", false;
    tokens.push_back(opcode->code);
    for (size_t i = 0; i < operands.size(); ++i)
    {
        Operand operand;
        if (!ParseOperand(operands[i], operand, error))
            return false;
        // Opcode 1 is mov. The address inside c[a0.x] is not caught here, since that operand has
        // type kConst.
        if (operand.type == kAddress && !(i == 0 && opcode->code == 1))
            return error = "a0 can only be written by mov", false;
        DWORD token = 0;
        if (!(i == 0 ? DestinationToken(operand, token, error) : SourceToken(operand, token, error)))
            return false;
        tokens.push_back(token);
    }
    return true;
}

} // namespace

bool AssembleVertexShader(const std::string& source, std::vector<DWORD>& tokens, std::string& error)
{
    tokens.clear();
    std::istringstream lines(source);
    std::string line;
    int number = 0;
    bool versioned = false;
    while (std::getline(lines, line))
    {
        // Blank and comment lines count as well, so the number in an error matches the source
        // text.
        ++number;
        for (const char* comment : {";", "//"})
        {
            const size_t at = line.find(comment);
            if (at != std::string::npos)
                line.erase(at);
        }
        line = Trim(line);
        if (line.empty())
            continue;
        std::string lineError;
        if (!versioned)
        {
            const std::string version = Lower(line);
            if (version != "vs.1.1" && version != "vs.1.0")
            {
                error = "line " + std::to_string(number) + ": the shader must start with vs.1.0 or vs.1.1";
                return false;
            }
            // The low two bytes hold the major and minor version.
            tokens.push_back(version == "vs.1.1" ? 0xFFFE0101u : 0xFFFE0100u);
            versioned = true;
        }
        else if (!AssembleLine(line, tokens, lineError))
        {
            error = "line " + std::to_string(number) + ": " + lineError;
            return false;
        }
    }
    if (!versioned)
    {
        error = "the shader is empty";
        return false;
    }
    tokens.push_back(0x0000FFFFu);
    return true;
}

} // namespace D3D8

HRESULT D3DXAssembleShader(LPCVOID source, UINT sourceLength, DWORD, LPD3DXBUFFER* constants,
                           LPD3DXBUFFER* compiledShader, LPD3DXBUFFER* errors)
{
    // Both optional outputs are cleared before the arguments are checked, so they hold null on an
    // early return. constants stays null even on success.
    if (constants)
        *constants = nullptr;
    if (errors)
        *errors = nullptr;
    if (!source || !compiledShader)
        return D3DERR_INVALIDCALL;
    *compiledShader = nullptr;
    // Stops at the first null character or at sourceLength, so text with or without a terminator
    // works and nothing is read past the given length.
    const std::string text(static_cast<const char*>(source),
                           strnlen(static_cast<const char*>(source), sourceLength));
    std::vector<DWORD> tokens;
    std::string error;
    if (!D3D8::AssembleVertexShader(text, tokens, error))
    {
        Tprintf("ERROR> Vertex shader assembly failed: %s\n", error.c_str());
        // The extra byte keeps the terminating null, so the buffer can be read as a C string.
        if (errors)
            *errors = D3D8::MakeBuffer(error.c_str(), error.size() + 1);
        return D3DXERR_INVALIDDATA;
    }
    *compiledShader = D3D8::MakeBuffer(tokens.data(), tokens.size() * sizeof(DWORD));
    return D3D_OK;
}
