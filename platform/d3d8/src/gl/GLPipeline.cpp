#include "gl/GLPipeline.h"

#include "System/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace D3D8
{

namespace
{

// Everything about the states that changes the generated code.
struct StageKey
{
    BYTE colorOp, colorArg0, colorArg1, colorArg2;
    BYTE alphaOp, alphaArg0, alphaArg1, alphaArg2;
    BYTE result, texture, set, generation, count, projected;
};

struct ProgramKey
{
    DWORD fvf;
    BYTE lighting, specular, normalize, flat;
    BYTE diffuseSource, ambientSource, specularSource, emissiveSource;
    BYTE matrices, indexed, lightCount, stageCount;
    BYTE lightTypes[8];
    StageKey stages[D3D8_TEXTURE_STAGE_COUNT];
};

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                m.m[r][c] += a.m[r][k] * b.m[k][c];
    return m;
}

// The inverse transpose of the upper 3 x 3, which carries normals (row vectors).
std::array<float, 9> NormalMatrix(const D3DMATRIX& m)
{
    const float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, h = m._32,
                i = m._33;
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    const float s = std::fabs(det) > 1e-12f ? 1.0f / det : 0.0f;
    // The cofactor matrix is the inverse transpose times the determinant.
    return {(e * i - f * h) * s, (f * g - d * i) * s, (d * h - e * g) * s,
            (c * h - b * i) * s, (a * i - c * g) * s, (b * g - a * h) * s,
            (b * f - c * e) * s, (c * d - a * f) * s, (a * e - b * d) * s};
}

std::array<float, 4> Unpack(DWORD argb)
{
    return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
            (argb >> 24) / 255.0f};
}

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
    std::memset(&key, 0, sizeof(key));
    key.fvf = fvf;
    key.flat = s.RenderState(D3DRS_SHADEMODE) == D3DSHADE_FLAT;
    key.specular = s.RenderState(D3DRS_SPECULARENABLE) != 0;
    if (!layout.transformed)
    {
        key.lighting = s.RenderState(D3DRS_LIGHTING) != 0;
        key.normalize = s.RenderState(D3DRS_NORMALIZENORMALS) != 0;
        const bool colorVertex = s.RenderState(D3DRS_COLORVERTEX) != 0;
        key.diffuseSource = colorVertex ? BYTE(s.RenderState(D3DRS_DIFFUSEMATERIALSOURCE)) : 0;
        key.ambientSource = colorVertex ? BYTE(s.RenderState(D3DRS_AMBIENTMATERIALSOURCE)) : 0;
        key.specularSource = colorVertex ? BYTE(s.RenderState(D3DRS_SPECULARMATERIALSOURCE)) : 0;
        key.emissiveSource = colorVertex ? BYTE(s.RenderState(D3DRS_EMISSIVEMATERIALSOURCE)) : 0;
        const DWORD blend = s.RenderState(D3DRS_VERTEXBLEND);
        const UINT weights = layout.blendValues - (layout.lastBetaIndices ? 1 : 0);
        if (blend == D3DVBF_0WEIGHTS)
            key.matrices = 1;
        else if (blend >= D3DVBF_1WEIGHTS && blend <= D3DVBF_3WEIGHTS)
            key.matrices = BYTE(std::min<UINT>(blend, weights) + 1);
        key.indexed =
            key.matrices > 0 && layout.lastBetaIndices && s.RenderState(D3DRS_INDEXEDVERTEXBLENDENABLE);
        if (key.lighting)
            for (const auto& entry : s.lights)
                if (entry.second.enabled && key.lightCount < 8)
                    key.lightTypes[key.lightCount++] = BYTE(entry.second.light.Type);
    }
    for (DWORD i = 0; i < D3D8_TEXTURE_STAGE_COUNT; ++i)
    {
        const auto& t = s.stageStates[i];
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
            stage.set = BYTE(t[D3DTSS_TEXCOORDINDEX] & 7);
            if (!layout.transformed)
            {
                stage.generation = BYTE((t[D3DTSS_TEXCOORDINDEX] >> 16) & 3);
                stage.count = BYTE(t[D3DTSS_TEXTURETRANSFORMFLAGS] & 7);
                stage.projected =
                    (t[D3DTSS_TEXTURETRANSFORMFLAGS] & D3DTTFF_PROJECTED) != 0 && stage.count > 1;
            }
        }
        key.stageCount = BYTE(i + 1);
    }
    return key;
}

std::string MaterialColor(BYTE source, const char* material, const VertexLayout& layout)
{
    if (source == D3DMCS_COLOR1 && layout.diffuse >= 0)
        return "aDiffuse";
    if (source == D3DMCS_COLOR2 && layout.specular >= 0)
        return "aSpecular";
    return material;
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
            s << "  float last = 1.0;\n";
            for (int j = 0; j < key.matrices; ++j)
            {
                const std::string weight =
                    j + 1 < key.matrices ? "aWeights[" + std::to_string(j) + "]" : "last";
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
                s << "    vec3 d = uLightPos[" << n << "] - eye.xyz; float dist = length(d);\n"
                  << "    L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, 1.0);\n"
                  << "    vec4 a = uLightAtten[" << n << "];\n"
                  << "    att = dist <= a.w ? 1.0 / max(a.x + a.y * dist + a.z * dist * dist, 1e-6) : 0.0;\n";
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
            if (key.specular)
                s << "    if (nl > 0.0) specularSum += att * pow(max(dot(normal, normalize(toEye + L)), "
                     "0.0), uMatPower)"
                  << " * uLightSpecular[" << n << "].rgb;\n";
            s << "  }\n";
        }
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
        return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default:
        return a1; // SELECTARG1 and what is not drawn
    }
}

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
        const std::string rgb =
            Operation(stage.colorOp, Argument(stage.colorArg0, i) + ".rgb",
                      Argument(stage.colorArg1, i) + ".rgb", Argument(stage.colorArg2, i) + ".rgb");
        // An alpha operation switched off keeps the alpha so far.
        const std::string alpha =
            stage.alphaOp == D3DTOP_DISABLE
                ? "current.a"
                : Operation(stage.alphaOp, Argument(stage.alphaArg0, i) + ".a",
                            Argument(stage.alphaArg1, i) + ".a", Argument(stage.alphaArg2, i) + ".a");
        s << "    " << ((stage.result & D3DTA_SELECTMASK) == D3DTA_TEMP ? "temp" : "current")
          << " = clamp(vec4(" << rgb << ", " << alpha << "), 0.0, 1.0);\n  }\n";
    }
    if (key.specular)
        s << "  current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
    s << "  gl_FragColor = current;\n}\n";
    return s.str();
}

GLuint Compile(GLenum type, const std::string& source, std::string& log)
{
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok)
    {
        char info[2048] = {};
        glGetShaderInfoLog(shader, sizeof(info), nullptr, info);
        log = info;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint Link(const std::string& vertexSource, const std::string& fragmentSource, std::string& log)
{
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, log);
    if (!vertex)
        return 0;
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fragment)
    {
        glDeleteShader(vertex);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glBindAttribLocation(program, kPositionAttribute, "aPosition");
    glBindAttribLocation(program, kWeightsAttribute, "aWeights");
    glBindAttribLocation(program, kIndicesAttribute, "aIndices");
    glBindAttribLocation(program, kNormalAttribute, "aNormal");
    glBindAttribLocation(program, kDiffuseAttribute, "aDiffuse");
    glBindAttribLocation(program, kSpecularAttribute, "aSpecular");
    for (GLuint set = 0; set < 8; ++set)
        glBindAttribLocation(program, kTexAttribute0 + set, ("aTex" + std::to_string(set)).c_str());
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
    {
        char info[2048] = {};
        glGetProgramInfoLog(program, sizeof(info), nullptr, info);
        log = info;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace

GLint GLPipeline::Program::Uniform(const std::string& uniform)
{
    auto it = uniforms.find(uniform);
    if (it == uniforms.end())
        it = uniforms.emplace(uniform, glGetUniformLocation(name, uniform.c_str())).first;
    return it->second;
}

void GLPipeline::Release()
{
    for (auto& entry : programs_)
        glDeleteProgram(entry.second.name);
    programs_.clear();
}

bool GLPipeline::Prepare(const DeviceState& s, DWORD fvf, const VertexLayout& layout,
                         const StageTextures& textures)
{
    const ProgramKey key = MakeKey(s, fvf, layout, textures);
    const std::string id(reinterpret_cast<const char*>(&key), sizeof(key));
    auto it = programs_.find(id);
    if (it == programs_.end())
    {
        for (int i = 0; i < key.stageCount; ++i)
            for (BYTE op : {key.stages[i].colorOp, key.stages[i].alphaOp})
                if (!IsKnownOp(op) && op != D3DTOP_DISABLE)
                    Tprintf("WARNING> Texture stage %d operation %u is not drawn by the OpenGL device; it "
                            "selects "
                            "its first argument\n",
                            i, op);
        std::string log;
        Program program;
        program.name = Link(VertexSource(key, layout), FragmentSource(key), log);
        if (!program.name)
        {
            if (!reportedFailure_)
                Tprintf("ERROR> OpenGL device can't build a drawing program: %s\n", log.c_str());
            reportedFailure_ = true;
            return false;
        }
        it = programs_.emplace(id, std::move(program)).first;
    }
    Program& program = it->second;
    glUseProgram(program.name);

    const D3DVIEWPORT8& vp = s.viewport;
    glUniform4f(program.Uniform("uViewportRect"), float(vp.X), float(vp.Y), float(vp.Width),
                float(vp.Height));
    glUniform2f(program.Uniform("uDepthRange"), vp.MinZ, vp.MaxZ);
    glUniform2f(program.Uniform("uPixelOffset"), 1.0f / float(vp.Width), 1.0f / float(vp.Height));
    if (!layout.transformed)
    {
        const D3DMATRIX worldView = Multiply(s.world[0], s.view);
        glUniformMatrix4fv(program.Uniform("uWorldView"), 1, GL_FALSE, &worldView.m[0][0]);
        const std::array<float, 9> normal = NormalMatrix(worldView);
        glUniformMatrix3fv(program.Uniform("uNormalMatrix"), 1, GL_FALSE, normal.data());
        glUniformMatrix4fv(program.Uniform("uProjection"), 1, GL_FALSE, &s.projection.m[0][0]);
        if (key.matrices > 0)
        {
            const UINT count = key.indexed ? kPaletteSize : key.matrices;
            std::vector<D3DMATRIX> palette(count);
            for (UINT i = 0; i < count; ++i)
                palette[i] = Multiply(s.world[i], s.view);
            glUniformMatrix4fv(program.Uniform("uPalette"), GLsizei(count), GL_FALSE, &palette[0].m[0][0]);
        }
    }
    if (key.lighting)
    {
        const D3DMATERIAL8& m = s.material;
        glUniform4fv(program.Uniform("uMatDiffuse"), 1, &m.Diffuse.r);
        glUniform4fv(program.Uniform("uMatAmbient"), 1, &m.Ambient.r);
        glUniform4fv(program.Uniform("uMatSpecular"), 1, &m.Specular.r);
        glUniform4fv(program.Uniform("uMatEmissive"), 1, &m.Emissive.r);
        glUniform1f(program.Uniform("uMatPower"), m.Power);
        glUniform4fv(program.Uniform("uAmbient"), 1, Unpack(s.RenderState(D3DRS_AMBIENT)).data());
        int n = 0;
        for (const auto& entry : s.lights)
        {
            if (!entry.second.enabled || n >= key.lightCount)
                continue;
            const D3DLIGHT8& l = entry.second.light;
            const std::string i = "[" + std::to_string(n++) + "]";
            const D3DMATRIX& v = s.view;
            const float pos[3] = {l.Position.x * v._11 + l.Position.y * v._21 + l.Position.z * v._31 + v._41,
                                  l.Position.x * v._12 + l.Position.y * v._22 + l.Position.z * v._32 + v._42,
                                  l.Position.x * v._13 + l.Position.y * v._23 + l.Position.z * v._33 + v._43};
            float dir[3] = {l.Direction.x * v._11 + l.Direction.y * v._21 + l.Direction.z * v._31,
                            l.Direction.x * v._12 + l.Direction.y * v._22 + l.Direction.z * v._32,
                            l.Direction.x * v._13 + l.Direction.y * v._23 + l.Direction.z * v._33};
            const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
            if (length > 0)
                for (float& d : dir)
                    d /= length;
            glUniform4fv(program.Uniform("uLightDiffuse" + i), 1, &l.Diffuse.r);
            glUniform4fv(program.Uniform("uLightSpecular" + i), 1, &l.Specular.r);
            glUniform4fv(program.Uniform("uLightAmbient" + i), 1, &l.Ambient.r);
            glUniform4f(program.Uniform("uLightAtten" + i), l.Attenuation0, l.Attenuation1, l.Attenuation2,
                        l.Range);
            glUniform4f(program.Uniform("uLightSpot" + i), std::cos(l.Theta / 2), std::cos(l.Phi / 2),
                        l.Falloff, 0);
            glUniform3fv(program.Uniform("uLightPos" + i), 1, pos);
            glUniform3fv(program.Uniform("uLightDir" + i), 1, dir);
        }
    }
    glUniform4fv(program.Uniform("uTFactor"), 1, Unpack(s.RenderState(D3DRS_TEXTUREFACTOR)).data());
    for (int i = 0; i < key.stageCount; ++i)
    {
        if (!key.stages[i].texture)
            continue;
        const std::string n = std::to_string(i);
        glUniform1i(program.Uniform("uTex" + n), i);
        if (key.stages[i].count > 0)
            glUniformMatrix4fv(program.Uniform("uTexMatrix[" + n + "]"), 1, GL_FALSE,
                               &s.textureTransforms[i].m[0][0]);
        if (key.stages[i].texture == BYTE(StageTexture::Depth))
            glUniform1f(program.Uniform("uDepthScale" + n), std::ldexp(1.0f, int(textures.depthBits[i])));
    }
    return true;
}

} // namespace D3D8
