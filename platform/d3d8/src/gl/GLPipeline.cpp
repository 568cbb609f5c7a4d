/*
 * Turns the device state of a draw into a current OpenGL program with its uniforms loaded. Prepare
 * reduces the state to a key, looks the program up by the key's bytes, and on a miss has the GLSL
 * text written, compiled and linked before storing it. It then computes the uniform values afresh
 * for each draw, taking matrices and lights to eye space on the CPU. The uniform names and
 * conditions here must agree with those in VertexSource and FragmentSource, which branch on the
 * same key.
 */
#include "gl/GLPipeline.h"

#include "System/Log.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace D3D8
{

namespace
{

// Vectors are rows, so the product applies a first and then b: Multiply(world, view) takes a point
// from model to eye space.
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
    // A matrix that can't be inverted gets a scale of 0, which yields zero normals rather than
    // infinities. With a uniform scale of 2, det is 8 and a diagonal cofactor 4, so the diagonal
    // becomes 4 / 8 = 0.5.
    const float s = std::fabs(det) > 1e-12f ? 1.0f / det : 0.0f;
    // The cofactor matrix is the inverse transpose times the determinant.
    return {(e * i - f * h) * s, (f * g - d * i) * s, (d * h - e * g) * s,
            (c * h - b * i) * s, (a * i - c * g) * s, (b * g - a * h) * s,
            (b * f - c * e) * s, (c * d - a * f) * s, (a * e - b * d) * s};
}

// Reorders to red, green, blue, alpha: 0x80FF0000 gives {1, 0, 0, 0.502}.
std::array<float, 4> Unpack(DWORD argb)
{
    return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
            (argb >> 24) / 255.0f};
}

// Returns 0 on failure, with the compiler's message in log, cut to the 2048-byte buffer; the
// caller then has nothing to delete.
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
    // Locations take effect at the next link, so they are bound before glLinkProgram. Binding a
    // name that the vertex source doesn't declare is no error, which lets one list serve every
    // program.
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

// Looks a location up once per program and remembers it, -1 included. GL ignores a glUniform call
// on location -1, so Prepare may set uniforms that this program's shaders don't use.
GLint GLPipeline::Program::Uniform(const std::string& uniform)
{
    auto it = uniforms.find(uniform);
    if (it == uniforms.end())
        it = uniforms.emplace(uniform, glGetUniformLocation(name, uniform.c_str())).first;
    return it->second;
}

void GLPipeline::Release()
{
    for (auto& entry : m_Programs)
        glDeleteProgram(entry.second.name);
    m_Programs.clear();
}

bool GLPipeline::Prepare(const DeviceState& s, DWORD fvf, const VertexLayout& layout,
                         const StageTextures& textures)
{
    const ProgramKey key = MakeKey(s, fvf, layout, textures);
    // The length is passed because the key can contain zero bytes. The key holds fvf but not
    // layout, so the layout must follow from fvf, or a cached program would read the wrong
    // attributes.
    const std::string id(reinterpret_cast<const char*>(&key), sizeof(key));
    auto it = m_Programs.find(id);
    if (it == m_Programs.end())
    {
        // The warnings come when a program is about to be built, not on every draw that uses it.
        // D3DTOP_DISABLE can turn up here as an alpha operation, which FragmentSource handles
        // itself.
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
            // A failed key is not stored, so the next draw with it builds again; the flag keeps
            // the log to one line.
            if (!m_ReportedFailure)
                Tprintf("ERROR> OpenGL device can't build a drawing program: %s\n", log.c_str());
            m_ReportedFailure = true;
            return false;
        }
        it = m_Programs.emplace(id, std::move(program)).first;
    }
    Program& program = it->second;
    glUseProgram(program.name);

    const D3DVIEWPORT8& vp = s.viewport;
    glUniform4f(program.Uniform("uViewportRect"), float(vp.X), float(vp.Y), float(vp.Width),
                float(vp.Height));
    glUniform2f(program.Uniform("uDepthRange"), vp.MinZ, vp.MaxZ);
    // Clip space is 2 wide, so 1 / width is half a pixel: at a width of 640 a pixel spans 2 / 640
    // and the offset is 1 / 640.
    glUniform2f(program.Uniform("uPixelOffset"), 1.0f / float(vp.Width), 1.0f / float(vp.Height));
    if (!layout.transformed)
    {
        const D3DMATRIX worldView = Multiply(s.world[0], s.view);
        // No transposing: a row-major matrix for row vectors has the same memory order as GL's
        // column-major matrix for column vectors.
        glUniformMatrix4fv(program.Uniform("uWorldView"), 1, GL_FALSE, &worldView.m[0][0]);
        const std::array<float, 9> normal = NormalMatrix(worldView);
        glUniformMatrix3fv(program.Uniform("uNormalMatrix"), 1, GL_FALSE, normal.data());
        glUniformMatrix4fv(program.Uniform("uProjection"), 1, GL_FALSE, &s.projection.m[0][0]);
        if (key.matrices > 0)
        {
            // With indexed blending the vertices pick matrices by number, so the full palette is
            // loaded; otherwise matrix j goes with weight j and key.matrices of them suffice.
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
            // Must skip the same lights in the same order as MakeKey, so that slot n here meets
            // the code written for lightTypes[n].
            if (!entry.second.enabled || n >= key.lightCount)
                continue;
            const D3DLIGHT8& l = entry.second.light;
            const std::string i = "[" + std::to_string(n++) + "]";
            const D3DMATRIX& v = s.view;
            const float pos[3] = {l.Position.x * v._11 + l.Position.y * v._21 + l.Position.z * v._31 + v._41,
                                  l.Position.x * v._12 + l.Position.y * v._22 + l.Position.z * v._32 + v._42,
                                  l.Position.x * v._13 + l.Position.y * v._23 + l.Position.z * v._33 + v._43};
            // A direction takes no translation, so the fourth row of the view matrix is left out,
            // unlike for the position. A zero direction stays zero below instead of being divided
            // by its length.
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
            // The shader compares a dot product with the cosines of the half angles. A Phi of 90
            // degrees gives cos 45 = 0.707.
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
        // 24 depth bits give 2^24 = 16777216, by which the fragment program divides the reference
        // depth.
        if (key.stages[i].texture == BYTE(StageTexture::Depth))
            glUniform1f(program.Uniform("uDepthScale" + n), std::ldexp(1.0f, int(textures.depthBits[i])));
    }
    return true;
}

} // namespace D3D8
