/*
 * Writes the GLSL 1.30 text that does the work of the fixed-function vertex and combiner stages.
 * MakeKey first boils the device state down to the choices that alter the text; VertexSource and
 * FragmentSource then print code from the key, without seeing the state itself. The two texts meet
 * in vColor, vSpecular and one vTex per textured stage, so both must declare these by the same
 * tests, flat qualifier included. A new state that changes the text needs a field in the key, or
 * draws that differ in it would share one program.
 */
#include "gl/GLProgramSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace D3D8
{

namespace
{

// Yields the expression for one material colour. A vertex colour that the layout lacks falls back
// to the material uniform, so the text doesn't name an undeclared attribute.
std::string MaterialColor(BYTE source, const char* material, const VertexLayout& layout)
{
    if (source == D3DMCS_COLOR1 && layout.diffuse >= 0)
        return "aDiffuse";
    if (source == D3DMCS_COLOR2 && layout.specular >= 0)
        return "aSpecular";
    return material;
}

// Builds the expression for one combiner argument, as a vec4 to which the caller adds .rgb or .a.
// The complement comes before the replication, so a texture argument with both flags at stage 1
// reads (vec4(1.0) - tex1).aaaa.
std::string Argument(BYTE arg, int stage)
{
    std::string base;
    switch (arg & D3DTA_SELECTMASK)
    {
    case D3DTA_DIFFUSE:
        base = "diffuse";
        break;
    case D3DTA_TEXTURE:
        base = "tex" + std::to_string(stage);
        break;
    case D3DTA_TFACTOR:
        base = "uTFactor";
        break;
    case D3DTA_SPECULAR:
        base = "specular";
        break;
    case D3DTA_TEMP:
        base = "temp";
        break;
    default:
        base = "current";
        break;
    }
    if (arg & D3DTA_COMPLEMENT)
        base = "(vec4(1.0) - " + base + ")";
    if (arg & D3DTA_ALPHAREPLICATE)
        base = base + ".aaaa";
    return base;
}

// Combines the arguments in text that works alike on vec3 and float, since it serves both colour
// and alpha. The result is neither clamped nor bracketed; FragmentSource places it as an argument
// of vec4() and clamps there.
std::string Operation(BYTE op, const std::string& a0, const std::string& a1, const std::string& a2)
{
    switch (op)
    {
    case D3DTOP_SELECTARG2:
        return a2;
    case D3DTOP_MODULATE:
        return a1 + " * " + a2;
    case D3DTOP_MODULATE2X:
        return "2.0 * " + a1 + " * " + a2;
    case D3DTOP_MODULATE4X:
        return "4.0 * " + a1 + " * " + a2;
    case D3DTOP_ADD:
        return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED:
        return a1 + " + " + a2 + " - 0.5";
    case D3DTOP_SUBTRACT:
        return a1 + " - " + a2;
    case D3DTOP_MULTIPLYADD:
        return a0 + " + " + a1 + " * " + a2;
    case D3DTOP_LERP:
        // mix starts from a2, so a0 is the share of a1: a0 = 0.25 with a1 = 1 and a2 = 0 gives
        // 0.25.
        return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default:
        return a1; // SELECTARG1 and what is not drawn
    }
}

} // namespace

// Has to list the same operations as Operation; one added there alone would still be reported by
// Prepare as not drawn.
bool IsKnownOp(DWORD op)
{
    switch (op)
    {
    case D3DTOP_SELECTARG1:
    case D3DTOP_SELECTARG2:
    case D3DTOP_MODULATE:
    case D3DTOP_MODULATE2X:
    case D3DTOP_MODULATE4X:
    case D3DTOP_ADD:
    case D3DTOP_ADDSIGNED:
    case D3DTOP_SUBTRACT:
    case D3DTOP_MULTIPLYADD:
    case D3DTOP_LERP:
        return true;
    default:
        return false;
    }
}

ProgramKey MakeKey(const DeviceState& s, DWORD fvf, const VertexLayout& layout, const StageTextures& textures)
{
    ProgramKey key;
    // Fields that the branches below skip must read 0 as well, so that draws differing only in a
    // state without effect share a program.
    std::memset(&key, 0, sizeof(key));
    key.fvf = fvf;
    key.flat = s.RenderState(D3DRS_SHADEMODE) == D3DSHADE_FLAT;
    key.specular = s.RenderState(D3DRS_SPECULARENABLE) != 0;
    if (!layout.transformed)
    {
        key.lighting = s.RenderState(D3DRS_LIGHTING) != 0;
        key.normalize = s.RenderState(D3DRS_NORMALIZENORMALS) != 0;
        const bool colorVertex = s.RenderState(D3DRS_COLORVERTEX) != 0;
        // Source 0 is D3DMCS_MATERIAL, so with vertex colours off all four come from the material.
        key.diffuseSource = colorVertex ? BYTE(s.RenderState(D3DRS_DIFFUSEMATERIALSOURCE)) : 0;
        key.ambientSource = colorVertex ? BYTE(s.RenderState(D3DRS_AMBIENTMATERIALSOURCE)) : 0;
        key.specularSource = colorVertex ? BYTE(s.RenderState(D3DRS_SPECULARMATERIALSOURCE)) : 0;
        key.emissiveSource = colorVertex ? BYTE(s.RenderState(D3DRS_EMISSIVEMATERIALSOURCE)) : 0;
        const DWORD blend = s.RenderState(D3DRS_VERTEXBLEND);
        // With lastBetaIndices set, one of the blend values holds the indices and is no weight.
        // Four values then leave 3 weights, and D3DVBF_3WEIGHTS gives min(3, 3) + 1 = 4 matrices,
        // the extra one taking the remaining weight. A format with fewer weights than the state
        // asks for lowers the count.
        const UINT weights = layout.blendValues - (layout.lastBetaIndices ? 1 : 0);
        if (blend == D3DVBF_0WEIGHTS)
            key.matrices = 1;
        else if (blend >= D3DVBF_1WEIGHTS && blend <= D3DVBF_3WEIGHTS)
            key.matrices = BYTE(std::min<UINT>(blend, weights) + 1);
        key.indexed =
            key.matrices > 0 && layout.lastBetaIndices && s.RenderState(D3DRS_INDEXEDVERTEXBLENDENABLE);
        // The first eight enabled lights count, in the container's order. Prepare walks them the
        // same way to fill the uniform slots.
        if (key.lighting)
            for (const auto& entry : s.lights)
                if (entry.second.enabled && key.lightCount < 8)
                    key.lightTypes[key.lightCount++] = BYTE(entry.second.light.Type);
    }
    for (DWORD i = 0; i < D3D8_TEXTURE_STAGE_COUNT; ++i)
    {
        const auto& t = s.stageStates[i];
        // The first stage whose colour operation is disabled ends the chain, whatever later stages
        // hold.
        if (t[D3DTSS_COLOROP] == D3DTOP_DISABLE)
            break;
        StageKey& stage = key.stages[i];
        stage.colorOp = BYTE(t[D3DTSS_COLOROP]);
        stage.colorArg0 = BYTE(t[D3DTSS_COLORARG0]);
        stage.colorArg1 = BYTE(t[D3DTSS_COLORARG1]);
        stage.colorArg2 = BYTE(t[D3DTSS_COLORARG2]);
        stage.alphaOp = BYTE(t[D3DTSS_ALPHAOP]);
        stage.alphaArg0 = BYTE(t[D3DTSS_ALPHAARG0]);
        stage.alphaArg1 = BYTE(t[D3DTSS_ALPHAARG1]);
        stage.alphaArg2 = BYTE(t[D3DTSS_ALPHAARG2]);
        stage.result = BYTE(t[D3DTSS_RESULTARG]);
        stage.texture = BYTE(textures.kind[i]);
        if (textures.kind[i] != StageTexture::None)
        {
            // The low three bits choose the vertex set, 0 to 7; the generation mode sits from bit
            // 16 up, and its values match the cases in VertexSource.
            stage.set = BYTE(t[D3DTSS_TEXCOORDINDEX] & 7);
            if (!layout.transformed)
            {
                stage.generation = BYTE((t[D3DTSS_TEXCOORDINDEX] >> 16) & 3);
                stage.count = BYTE(t[D3DTSS_TEXTURETRANSFORMFLAGS] & 7);
                // The last counted component is the divisor, so projection needs at least two.
                // D3DTTFF_COUNT3 with D3DTTFF_PROJECTED gives count 3 and divides by component
                // [2].
                stage.projected =
                    (t[D3DTSS_TEXTURETRANSFORMFLAGS] & D3DTTFF_PROJECTED) != 0 && stage.count > 1;
            }
        }
        key.stageCount = BYTE(i + 1);
    }
    return key;
}

std::string VertexSource(const ProgramKey& key, const VertexLayout& layout)
{
    std::ostringstream s;
    const char* shading = key.flat ? "flat " : "";
    s << "#version 130\n"
      << "in vec4 aPosition;\n";
    if (key.matrices > 1)
        s << "in vec4 aWeights;\n";
    if (key.indexed)
        s << "in vec4 aIndices;\n";
    if (layout.normal >= 0)
        s << "in vec3 aNormal;\n";
    if (layout.diffuse >= 0)
        s << "in vec4 aDiffuse;\n";
    if (layout.specular >= 0)
        s << "in vec4 aSpecular;\n";
    for (UINT set = 0; set < layout.texSets; ++set)
        s << "in vec4 aTex" << set << ";\n";
    s << "uniform mat4 uWorldView;\nuniform mat3 uNormalMatrix;\nuniform mat4 uProjection;\n"
      << "uniform mat4 uPalette[" << kPaletteSize << "];\n"
      << "uniform vec4 uViewportRect;\nuniform vec2 uDepthRange;\nuniform vec2 uPixelOffset;\n"
      << "uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;\nuniform float uMatPower;\n"
      << "uniform vec4 uAmbient;\n"
      << "uniform vec4 uLightDiffuse[8], uLightSpecular[8], uLightAmbient[8], uLightAtten[8], "
         "uLightSpot[8];\n"
      << "uniform vec3 uLightPos[8], uLightDir[8];\n"
      << "uniform mat4 uTexMatrix[8];\n"
      << shading << "out vec4 vColor;\n"
      << shading << "out vec4 vSpecular;\n";
    for (int i = 0; i < key.stageCount; ++i)
        if (key.stages[i].texture)
            s << "out vec4 vTex" << i << ";\n";
    s << "void main() {\n"
      << "  vec4 eye = vec4(0.0);\n  vec3 normal = vec3(0.0);\n  vec4 clip;\n";
    const std::string normalIn = layout.normal >= 0 ? "aNormal" : "vec3(0.0)";
    // Multiplying by w undoes GL's later division, while w itself keeps texture coordinates
    // perspective-correct. With a 1/w of 0.5 and x = 160 in a viewport 640 wide from 0, ndc.x is
    // -0.5, w is 2 and clip.x is -1, which divides back to -0.5.
    if (layout.transformed)
    {
        // Screen positions in pixels with 1/w; depth goes to the depth buffer as given.
        s << "  float w = aPosition.w != 0.0 ? 1.0 / aPosition.w : 1.0;\n"
          << "  vec2 ndc = vec2((aPosition.x - uViewportRect.x) / uViewportRect.z * 2.0 - 1.0,\n"
          << "                  1.0 - (aPosition.y - uViewportRect.y) / uViewportRect.w * 2.0);\n"
          << "  float range = uDepthRange.y - uDepthRange.x;\n"
          << "  float z = range != 0.0 ? (aPosition.z - uDepthRange.x) / range : 0.0;\n"
          << "  clip = vec4(ndc * w, z * w, w);\n";
    }
    else
    {
        s << "  vec4 p = vec4(aPosition.xyz, 1.0);\n";
        if (key.matrices > 0)
        {
            // last is what the explicit weights leave of 1, and goes to the final matrix: weights
            // 0.5 and 0.3 give the third matrix 0.2. With a single matrix it stays 1.
            s << "  float last = 1.0;\n";
            for (int j = 0; j < key.matrices; ++j)
            {
                const std::string weight =
                    j + 1 < key.matrices ? "aWeights[" + std::to_string(j) + "]" : "last";
                // Adding 0.5 before int() rounds to the nearest number, so 2.999 picks matrix 3;
                // the clamp keeps the lookup inside the palette.
                const std::string index = key.indexed
                                              ? "int(clamp(aIndices[" + std::to_string(j) + "], 0.0, " +
                                                    std::to_string(kPaletteSize - 1) + ".0) + 0.5)"
                                              : std::to_string(j);
                s << "  { mat4 m = uPalette[" << index << "]; float weight = " << weight << ";\n"
                  << "    eye += weight * (m * p); normal += weight * (mat3(m) * " << normalIn << ");";
                if (j + 1 < key.matrices)
                    s << " last -= weight;";
                s << " }\n";
            }
        }
        else
        {
            s << "  eye = uWorldView * p;\n  normal = uNormalMatrix * " << normalIn << ";\n";
        }
        // normalize of a zero vector is undefined, and normal is zero when the format has none.
        if (key.normalize)
            s << "  if (dot(normal, normal) > 0.0) normal = normalize(normal);\n";
        s << "  clip = uProjection * eye;\n";
    }
    // Direct3D's clip depth runs from 0 to w, its pixel centres sit half a pixel off GL's, and
    // targets are drawn with their top row first.
    s << "  gl_Position = vec4(clip.x + uPixelOffset.x * clip.w, -clip.y + uPixelOffset.y * clip.w,\n"
      << "                     2.0 * clip.z - clip.w, clip.w);\n";
    const std::string diffuseIn = layout.diffuse >= 0 ? "aDiffuse" : "vec4(1.0)";
    const std::string specularIn = layout.specular >= 0 ? "aSpecular" : "vec4(0.0)";
    if (key.lighting)
    {
        // Lighting runs in eye space, where the viewer is the origin, so toEye is the reversed
        // position. A vertex exactly at the origin gets a fixed direction, as zero can't be
        // normalised.
        s << "  vec4 md = " << MaterialColor(key.diffuseSource, "uMatDiffuse", layout) << ";\n"
          << "  vec4 ma = " << MaterialColor(key.ambientSource, "uMatAmbient", layout) << ";\n"
          << "  vec4 ms = " << MaterialColor(key.specularSource, "uMatSpecular", layout) << ";\n"
          << "  vec4 me = " << MaterialColor(key.emissiveSource, "uMatEmissive", layout) << ";\n"
          << "  vec3 diffuseSum = vec3(0.0), ambientSum = vec3(0.0), specularSum = vec3(0.0);\n"
          << "  vec3 toEye = dot(eye.xyz, eye.xyz) > 0.0 ? normalize(-eye.xyz) : vec3(0.0, 0.0, -1.0);\n";
        for (int i = 0; i < key.lightCount; ++i)
        {
            const std::string n = std::to_string(i);
            s << "  {\n    vec3 L; float att = 1.0;\n";
            if (key.lightTypes[i] == D3DLIGHT_DIRECTIONAL)
            {
                s << "    L = -uLightDir[" << n << "];\n";
            }
            else
            {
                // Beyond the range in a.w the light adds nothing. The floor of 1e-6 keeps the
                // division finite when the three factors are 0; with factors 1, 0.1 and 0 a
                // distance of 10 gives 1 / 2 = 0.5.
                s << "    vec3 d = uLightPos[" << n << "] - eye.xyz; float dist = length(d);\n"
                  << "    L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, 1.0);\n"
                  << "    vec4 a = uLightAtten[" << n << "];\n"
                  << "    att = dist <= a.w ? 1.0 / max(a.x + a.y * dist + a.z * dist * dist, 1e-6) : 0.0;\n";
                // cone.x is the cosine of the inner half angle and cone.y that of the outer: full
                // light inside, none outside, a falloff power between. With 0.9 and 0.7, a rho of
                // 0.8 and a falloff of 1 give 0.5.
                if (key.lightTypes[i] == D3DLIGHT_SPOT)
                    s << "    vec4 cone = uLightSpot[" << n << "]; float rho = dot(-L, uLightDir[" << n
                      << "]);\n"
                      << "    att *= rho > cone.x ? 1.0 : rho <= cone.y ? 0.0 :\n"
                      << "           pow(clamp((rho - cone.y) / max(cone.x - cone.y, 1e-6), 0.0, 1.0), "
                         "cone.z);\n";
            }
            s << "    float nl = max(dot(normal, L), 0.0);\n"
              << "    diffuseSum += att * nl * uLightDiffuse[" << n << "].rgb;\n"
              << "    ambientSum += att * uLightAmbient[" << n << "].rgb;\n";
            // The highlight needs nl above 0, as the normal and the half vector can still be less
            // than 90 degrees apart when the light is behind the surface.
            if (key.specular)
                s << "    if (nl > 0.0) specularSum += att * pow(max(dot(normal, normalize(toEye + L)), "
                     "0.0), uMatPower)"
                  << " * uLightSpecular[" << n << "].rgb;\n";
            s << "  }\n";
        }
        // Alpha comes from the diffuse material colour alone; the lights change only rgb.
        s << "  vColor = clamp(vec4(me.rgb + ma.rgb * (uAmbient.rgb + ambientSum) + md.rgb * diffuseSum, "
             "md.a), 0.0, 1.0);\n"
          << "  vSpecular = vec4(clamp(ms.rgb * specularSum, 0.0, 1.0), 0.0);\n";
    }
    else
    {
        s << "  vColor = " << diffuseIn << ";\n  vSpecular = " << specularIn << ";\n";
    }
    for (int i = 0; i < key.stageCount; ++i)
    {
        const StageKey& stage = key.stages[i];
        if (!stage.texture)
            continue;
        std::string source;
        // Generated coordinates reuse normal and eye from the position step above. For transformed
        // vertices, which have neither, MakeKey leaves the mode 0.
        switch (stage.generation)
        {
        case 1:
            source = "vec4(normal, 1.0)";
            break;
        case 2:
            source = "vec4(eye.xyz, 1.0)";
            break;
        case 3:
            source = "vec4(reflect(normalize(eye.xyz), normal), 1.0)";
            break;
        default:
            if (stage.set < layout.texSets)
            {
                // A set of n components gains 1 after its last, then zeros.
                static const char* kExpand[5] = {"", "vec4(%s.x, 1.0, 0.0, 0.0)", "vec4(%s.xy, 1.0, 0.0)",
                                                 "vec4(%s.xyz, 1.0)", "%s"};
                // For set 1 with two components the text is vec4(aTex1.xy, 1.0, 0.0), so the third
                // row of a texture matrix can act as a translation. texComponents indexes a table
                // of five and must not exceed 4.
                char text[64];
                const std::string name = "aTex" + std::to_string(stage.set);
                std::snprintf(text, sizeof(text), kExpand[layout.texComponents[stage.set]], name.c_str());
                source = text;
            }
            else
            {
                source = "vec4(0.0)";
            }
        }
        if (stage.count > 0)
            s << "  vTex" << i << " = uTexMatrix[" << i << "] * " << source << ";\n";
        else
            s << "  vTex" << i << " = " << source << ";\n";
    }
    s << "}\n";
    return s.str();
}

// Runs the stages in order, each reading what earlier ones left in current and temp. current
// starts as the diffuse colour, so with no stages that colour comes out, plus specular where
// enabled.
std::string FragmentSource(const ProgramKey& key)
{
    std::ostringstream s;
    const char* shading = key.flat ? "flat " : "";
    s << "#version 130\n"
      << shading << "in vec4 vColor;\n"
      << shading << "in vec4 vSpecular;\n"
      << "uniform vec4 uTFactor;\n";
    for (int i = 0; i < key.stageCount; ++i)
    {
        const StageKey& stage = key.stages[i];
        if (!stage.texture)
            continue;
        s << "in vec4 vTex" << i << ";\n";
        s << "uniform " << (stage.texture == BYTE(StageTexture::Depth) ? "sampler2DShadow" : "sampler2D")
          << " uTex" << i << ";\n";
        if (stage.texture == BYTE(StageTexture::Depth))
            s << "uniform float uDepthScale" << i << ";\n";
    }
    s << "void main() {\n"
      << "  vec4 diffuse = vColor, specular = vSpecular, current = vColor, temp = vec4(0.0);\n";
    for (int i = 0; i < key.stageCount; ++i)
    {
        const StageKey& stage = key.stages[i];
        const std::string n = std::to_string(i);
        const std::string t = "vTex" + n;
        s << "  {\n";
        if (!stage.texture)
        {
            s << "    vec4 tex" << n << " = vec4(1.0);\n"; // a stage without texture reads white
        }
        else
        {
            const std::string divisor =
                stage.projected ? t + "[" + std::to_string(stage.count - 1) + "]" : "1.0";
            if (stage.texture == BYTE(StageTexture::Depth))
            {
                // A depth texture is compared, not read: z, divided by w when projected, is
                // brought from the integer range of the depth bits to 0 to 1. For 24 bits, 8388608
                // / 16777216 = 0.5. The comparison result fills all four channels.
                const std::string ref = stage.projected ? t + ".z / " + t + ".w" : t + ".z";
                s << "    float lit = texture(uTex" << n << ", vec3(" << t << ".xy / " << divisor << ", ("
                  << ref << ") / uDepthScale" << n << "));\n    vec4 tex" << n << " = vec4(lit);\n";
            }
            else
            {
                s << "    vec4 tex" << n << " = texture(uTex" << n << ", " << t << ".xy / " << divisor
                  << ");\n";
            }
        }
        // Colour and alpha end up in one assignment, so both see current and temp as the previous
        // stage left them.
        const std::string rgb =
            Operation(stage.colorOp, Argument(stage.colorArg0, i) + ".rgb",
                      Argument(stage.colorArg1, i) + ".rgb", Argument(stage.colorArg2, i) + ".rgb");
        // An alpha operation switched off keeps the alpha so far.
        const std::string alpha =
            stage.alphaOp == D3DTOP_DISABLE
                ? "current.a"
                : Operation(stage.alphaOp, Argument(stage.alphaArg0, i) + ".a",
                            Argument(stage.alphaArg1, i) + ".a", Argument(stage.alphaArg2, i) + ".a");
        // Clamping after each stage hands the next one at most 1: MODULATE2X of 0.8 and 0.9 gives
        // 1.44, stored as 1.0.
        s << "    " << ((stage.result & D3DTA_SELECTMASK) == D3DTA_TEMP ? "temp" : "current")
          << " = clamp(vec4(" << rgb << ", " << alpha << "), 0.0, 1.0);\n  }\n";
    }
    // This sum follows the last stage, so no texture darkens it, and alpha stays as the stages
    // left it.
    if (key.specular)
        s << "  current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
    s << "  gl_FragColor = current;\n}\n";
    return s.str();
}

} // namespace D3D8
