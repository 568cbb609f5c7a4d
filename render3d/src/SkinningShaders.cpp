/*
 * Builds the assembly text of a skinning vertex shader and the declaration that feeds it. The text
 * is put together in the order the shader runs: blend position into r0 and normal into r1, light
 * into r3 and r9, then write the outputs. Registers carry values between these blocks, so moving
 * one means checking what later blocks read.
 */
#include "SkinningShaders.h"

#include <cstring>

namespace New3D
{

namespace
{

// Makes `r` unit length (xyz), using its w.
std::string Normalise(const std::string& r)
{
    // The squared length goes into w, then its reciprocal root: (3, 4, 0) gives 25, then 0.2, then
    // (0.6, 0.8, 0).
    return "dp3 " + r + ".w, " + r + ", " + r + "\nrsq " + r + ".w, " + r + ".w\nmul " + r + ".xyz, " + r +
           ", " + r + ".w\n";
}

std::string Constant(unsigned index)
{
    return "c" + std::to_string(index);
}

// Declaration tokens are DWORDs, so constants must be passed as raw bits, not converted to
// integers.
DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

} // namespace

// The bone count must be 1 to 4, since it indexes the two tables below.
std::string SkinningShaderSource(unsigned bones, bool environment, bool projection)
{
    static const char* const kWeights[4] = {"v1.x", "v1.y", "v1.z", "r11.x"};
    static const char* const kIndices[4] = {"v2.x", "v2.y", "v2.z", "v2.w"};

    // The ambient colour is copied to r7 because a vs.1.1 instruction can read only one constant
    // register.
    std::string text = "vs.1.1\nmov r7, c19\n";
    // A three-float input has w = 1, so weights 0.5, 0.25 and 0.125 leave 0.125.
    if (bones == 4)
        text += "dp4 r11.x, v1, c0.xxxy\n"; // 1 - (w1 + w2 + w3)
    for (unsigned k = 0; k < bones; ++k)
    {
        const std::string weight = kWeights[k];
        // Each matrix takes four registers: index 3 becomes 12 and addresses c56.
        text += std::string("mul r2.x, ") + kIndices[k] + ", c0.w\n";
        text += "mov a0.x, r2.x\n";
        text += "m4x3 r4.xyz, v0, c[a0.x + 44]\n";
        text += "m3x3 r5.xyz, v3, c[a0.x + 44]\n";
        // The first bone sets r0 and r1; the others add to them.
        if (k == 0)
        {
            text += "mul r0.xyz, r4.xyz, " + weight + "\n";
            text += "mul r1.xyz, r5.xyz, " + weight + "\n";
        }
        else
        {
            text += "mad r0.xyz, r4.xyz, " + weight + ", r0.xyz\n";
            text += "mad r1.xyz, r5.xyz, " + weight + ", r1.xyz\n";
        }
    }
    if (environment)
    {
        text += "m3x3 r6.xyz, r1, c38\n";
        text += Normalise("r6");
    }
    text += Normalise("r1");

    // Three directional lights, in the order 0, 2, 1.
    text += "mov r3, c0.z\nmov r9, c0.z\n";
    text += "add r10.xyz, c42, -r0\n";
    text += Normalise("r10");
    for (unsigned first : {5u, 13u, 9u})
    {
        const std::string direction = Constant(first), ambient = Constant(first + 1),
                          diffuse = Constant(first + 2), specular = Constant(first + 3);
        text += "dp3 r8.x, r1, -" + direction + "\n";
        // View plus light direction, made unit length, is the half vector for the highlight.
        text += "add r2.xyz, r10, -" + direction + "\n";
        text += Normalise("r2");
        text += "dp3 r8.y, r2, r1\n";
        text += "mov r8.w, c21.x\n";
        text += "lit r8, r8.xyww\n";
        text += "mul r2, r8.y, c18\n";
        text += "mad r3, r2, " + diffuse + ", r3\n";
        text += "mad r3, r7, " + ambient + ", r3\n";
        text += "mul r2, r8.z, c20\n";
        text += "mad r9, r2, " + specular + ", r9\n";
    }
    text += "mad r3, r7, c17, r3\n";

    text += "add r3, r3, c43\n";
    // Colours are capped at 1.
    text += "min r3, r3, c0.y\nmin r9, r9, c0.y\n";
    text += "mov oD0, r3\nmov oD1, r9\n";
    text += environment ? "mov oT0.xyz, r6\n" : "mov oT0, v7\n";
    text += "mov r0.w, c0.y\n";
    static const char* const kComponents[4] = {"x", "y", "z", "w"};
    for (unsigned i = 0; i < 4; ++i)
        text += std::string("dp4 oPos.") + kComponents[i] + ", r0, " + Constant(1 + i) + "\n";
    for (unsigned t = 0; projection && t < 4; ++t)
    {
        // The registers run from c22 to c37, one per output component.
        for (unsigned i = 0; i < 4; ++i)
            text += "dp4 oT" + std::to_string(t + 1) + "." + kComponents[i] + ", r0, " +
                    Constant(22 + 4 * t + i) + "\n";
    }
    return text;
}

const DWORD* SkinningShaderDeclaration()
{
    // The order gives the vertex layout: 12 + 12 + 4 + 12 + 8 = 48 bytes.
    static const DWORD kDeclaration[] = {
        D3DVSD_STREAM(0),
        D3DVSD_REG(D3DVSDE_POSITION, D3DVSDT_FLOAT3),
        D3DVSD_REG(D3DVSDE_BLENDWEIGHT, D3DVSDT_FLOAT3),
        D3DVSD_REG(D3DVSDE_BLENDINDICES, D3DVSDT_UBYTE4),
        D3DVSD_REG(D3DVSDE_NORMAL, D3DVSDT_FLOAT3),
        D3DVSD_REG(D3DVSDE_TEXCOORD0, D3DVSDT_FLOAT2),
        D3DVSD_CONST(0, 1),
        FloatBits(-1.0f),
        FloatBits(1.0f),
        FloatBits(0.0f),
        FloatBits(4.0f),
        D3DVSD_END(),
    };
    return kDeclaration;
}

} // namespace New3D
