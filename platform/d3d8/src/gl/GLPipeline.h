// The fixed-function stages of the device as GLSL programs: transform,
// lighting, vertex blending, texture-coordinate generation and transforms,
// and the texture-stage combiners. One program per combination of states
// that changes the code; the values travel as uniforms.
#pragma once

#include "VertexFormat.h"

#include "d3d8/DeviceState.h"
#include "gl/GL.h"
#include "gl/GLProgramSource.h"

#include <map>
#include <string>

namespace D3D8
{

// Fixed attribute locations, bound before linking.
enum AttributeLocation : GLuint
{
    kPositionAttribute = 0,
    kWeightsAttribute = 1,
    kIndicesAttribute = 2,
    kNormalAttribute = 3,
    kDiffuseAttribute = 4,
    kSpecularAttribute = 5,
    kTexAttribute0 = 6, // 6 to 13
};

class GLPipeline
{
public:
    // Makes the program for this draw current and loads its uniforms. False (logged once)
    // when the program can't be built.
    bool Prepare(const DeviceState& state, DWORD fvf, const VertexLayout& layout,
                 const StageTextures& textures);
    // The GL context was replaced: its programs are gone.
    void Forget() { m_Programs.clear(); }
    void Release();

private:
    struct Program
    {
        GLuint name = 0;
        std::map<std::string, GLint> uniforms;
        GLint Uniform(const std::string& uniform);
    };

    std::map<std::string, Program> m_Programs;
    bool m_ReportedFailure = false;
};

} // namespace D3D8
