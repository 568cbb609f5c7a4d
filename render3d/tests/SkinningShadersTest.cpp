/*
 * Checks the skinning vertex shaders in two ways: when they exist on the device, and what they
 * compute. The first group opens rigs with different blending capabilities and follows the shader
 * handles through resets and closing. The second runs each variant's recorded tokens in a software
 * evaluator, with constants and inputs loaded as for a skinned draw, and compares the outputs with
 * a plain C++ calculation of the same vertex. Scene holds the data both sides share, so the
 * register layout in its Load must match the one the shaders read.
 */
#include "SkinningShaders.h"

#include "Math/Mat4.h"
#include "support/RenderRig.h"
#include "support/ShaderEvaluator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using New3D::DX8RenderManager;
using RenderTest::Float4;

namespace
{

class SkinningShadersTest : public testing::Test
{
protected:
    // Returns the result instead of asserting, so that the calling test can stop at a failure. The
    // capabilities are set first because the renderer reads them while opening.
    bool Open(DWORD blendMatrices, DWORD blendIndex = 255)
    {
        m_Rig.Setup().Caps(D3DDEVTYPE_HAL).MaxVertexBlendMatrices = blendMatrices;
        m_Rig.Setup().Caps(D3DDEVTYPE_HAL).MaxVertexBlendMatrixIndex = blendIndex;
        return m_Rig.Open();
    }

    // Lists the handles in variant number order, with 0 for a shader that is not built.
    std::vector<DWORD> Handles()
    {
        std::vector<DWORD> handles;
        for (unsigned v = 0; v < DX8RenderManager::NumSkinningShaders; ++v)
            handles.push_back(m_Rig.Renderer().GetSkinningShader(v));
        return handles;
    }

    // Besides a nonzero handle and a function known to the device, it requires the handles to be
    // distinct: a set drops duplicates, so its size would fall short if two variants shared one.
    bool AllBuilt(const std::vector<DWORD>& handles) const
    {
        for (DWORD handle : handles)
        {
            if (handle == 0 || m_Rig.Recorder().ShaderFunction(handle).empty())
                return false;
        }
        return std::set<DWORD>(handles.begin(), handles.end()).size() == handles.size();
    }

    // Meant for handles collected before a release, since the recorder gives an empty function for
    // one that no longer exists. It would misjudge a handle value that had been given out again.
    bool NoneOnTheDevice(const std::vector<DWORD>& handles) const
    {
        for (DWORD handle : handles)
        {
            if (!m_Rig.Recorder().ShaderFunction(handle).empty())
                return false;
        }
        return true;
    }

    TestSupport::LogCapture m_Log;
    RenderTest::RenderRig m_Rig;
};

} // namespace

TEST(SkinningShaders, NoneAreBuiltWhereTheDeviceBlendsEnoughMatrices)
{
    struct
    {
        DWORD matrices, index;
        // The palette has 13 slots, so the device must accept index 12: with four matrices, a
        // limit of 12 needs no shaders and 11 does. Fewer than four matrices per vertex calls for
        // them whatever the index limit.
        bool built;
    } const cases[] = {{4, 255, false}, {4, 12, false}, {4, 11, true}, {3, 255, true}, {2, 255, true}};
    TestSupport::LogCapture log;
    for (const auto& c : cases)
    {
        // A new rig for every case, because the choice is made once, when the display opens.
        RenderTest::RenderRig rig;
        rig.Setup().Caps(D3DDEVTYPE_HAL).MaxVertexBlendMatrices = c.matrices;
        rig.Setup().Caps(D3DDEVTYPE_HAL).MaxVertexBlendMatrixIndex = c.index;
        ASSERT_TRUE(rig.Open());
        for (unsigned v = 0; v < DX8RenderManager::NumSkinningShaders; ++v)
            EXPECT_EQ(rig.Renderer().GetSkinningShader(v) != 0, c.built) << c.matrices << " x " << c.index;
    }
}

TEST_F(SkinningShadersTest, BuiltReleasedAndBuiltAgainAroundAReset)
{
    ASSERT_TRUE(Open(2));
    const std::vector<DWORD> first = Handles();
    EXPECT_TRUE(AllBuilt(first));
    for (DWORD handle : first)
    {
        const std::vector<DWORD> declaration = m_Rig.Recorder().ShaderDeclaration(handle);
        const DWORD* expected = New3D::SkinningShaderDeclaration();
        ASSERT_FALSE(declaration.empty());
        // Compares as many tokens as the device recorded, so the expected declaration must be at
        // least that long.
        EXPECT_TRUE(std::equal(declaration.begin(), declaration.end(), expected));
    }

    // A resize resets the device, so the shaders must be released before it and created anew after
    // it; the old handles are therefore gone and a complete new set is there.
    ASSERT_TRUE(m_Rig.Renderer().ResizeDisplay(800, 600, false));
    const std::vector<DWORD> second = Handles();
    EXPECT_TRUE(AllBuilt(second));
    EXPECT_TRUE(NoneOnTheDevice(first));

    // A failed reset leaves them released until a reset succeeds.
    m_Rig.Setup().FailCall(D3D8::Call::Reset, E_FAIL, 1);
    EXPECT_FALSE(m_Rig.Renderer().ResizeDisplay(640, 480, false));
    // The handles read as 0 after the failed reset, so nothing can select a shader that has
    // already been released.
    EXPECT_EQ(Handles(), std::vector<DWORD>(DX8RenderManager::NumSkinningShaders, 0));
    EXPECT_TRUE(NoneOnTheDevice(second));
    // The armed failure was used up by the call before, so this reset goes through and the shaders
    // return without reopening the display.
    ASSERT_TRUE(m_Rig.Renderer().ResizeDisplay(640, 480, true));
    EXPECT_TRUE(AllBuilt(Handles()));
    EXPECT_FALSE(m_Log.Contains("ERROR>"));

    m_Rig.Renderer().CloseDisplay();
    EXPECT_EQ(Handles(), std::vector<DWORD>(DX8RenderManager::NumSkinningShaders, 0));
}

namespace
{

// The three choices that tell the shaders apart. They also make up the shader number, see the run
// test.
struct Variant
{
    unsigned bones;
    bool environment;
    bool projection;
};

// Found by googletest through its parameter type, it makes failure messages show the variant in
// words instead of raw bytes.
void PrintTo(const Variant& v, std::ostream* out)
{
    *out << v.bones << " bones" << (v.environment ? ", environment" : "")
         << (v.projection ? ", projection" : "");
}

// Yields 4 * 2 * 2 = 16 variants with projection changing fastest, which is the order of the
// shader numbers.
std::vector<Variant> AllVariants()
{
    std::vector<Variant> variants;
    for (unsigned bones = 1; bones <= 4; ++bones)
        for (bool environment : {false, true})
            for (bool projection : {false, true})
                variants.push_back({bones, environment, projection});
    return variants;
}

Math::Vec3 Unit(float x, float y, float z)
{
    return Math::Vec3(x, y, z).Normalized();
}

Float4 F4(const Math::Vec3& v, float w)
{
    return {v.x, v.y, v.z, w};
}

Float4 F4(const Math::Color& c)
{
    return {c.r, c.g, c.b, c.a};
}

Math::Color Times(const Math::Color& a, const Math::Color& b)
{
    return a * b;
}

// What a variant computes for one vertex, written from the shaders' formulas.
struct Scene
{
    // One matrix for each palette slot, 0 to 12.
    Math::Mat4 bones[13];
    Math::Mat4 viewProjection;
    Math::Mat4 environment; // view x the pass's texture matrix
    Math::Mat4 projections[4];
    // The direction is the one the light travels in, so the lighting formulas negate it.
    struct Light
    {
        Math::Vec3 direction;
        Math::Color ambient, diffuse, specular;
    } lights[3];
    Math::Color globalAmbient, materialDiffuse, materialAmbient, materialSpecular, emissive;
    float power = 0.0f;
    Math::Vec3 eye;

    Scene()
    {
        // Each slot gets its own rotation, scale and position, so reading a wrong slot changes the
        // result. Slot 12, for example, has scale 1.6 and position (6, -3, 13). The scales also
        // make it necessary to normalise the blended normal.
        for (int b = 0; b < 13; ++b)
        {
            bones[b] = Math::Mat4::MakeRotation(Math::Vec3(0.2f * b, 0.1f * b - 0.5f, 0.3f));
            bones[b].Scale(1.0f + 0.05f * b);
            bones[b].SetPosition(Math::Vec3(0.5f * b, -0.25f * b, 1.0f + b));
        }
        // View first and projection second, as row vectors are multiplied from the left. The eye
        // (2, 3, -10) used here must equal the eye member set below, which the specular term
        // relies on.
        viewProjection =
            Math::Mat4::MakeLookat(Math::Vec3(0, 0, 0), Math::Vec3(2, 3, -10), Math::Vec3(0, 1, 0))
                .InversedRotTrans() *
            Math::Mat4::MakeProj(0.8f, 1.25f, 1.0f, 100.0f);
        environment = Math::Mat4::MakeRotation(Math::Vec3(0.3f, 0.6f, 0.9f));
        for (int t = 0; t < 4; ++t)
        {
            projections[t] = Math::Mat4::MakeRotation(Math::Vec3(0.1f * t, 0.2f, 0.0f));
            projections[t].SetPosition(Math::Vec3(float(t), 0.5f, 2.0f));
        }
        lights[0] = {
            Unit(0, -1, 0.5f), {0.1f, 0.05f, 0.0f, 0.2f}, {0.6f, 0.5f, 0.4f, 1.0f}, {0.9f, 0.8f, 0.7f, 1}};
        lights[1] = {
            Unit(-1, -0.2f, 0.3f), {0.0f, 0.1f, 0.05f, 0}, {0.2f, 0.3f, 0.25f, 0.5f}, {0.3f, 0.2f, 0.1f, 1}};
        lights[2] = {
            Unit(0.5f, 0.5f, 1), {0.05f, 0.0f, 0.1f, 0}, {0.3f, 0.1f, 0.4f, 0.5f}, {0.5f, 0.6f, 0.2f, 1}};
        globalAmbient = {0.2f, 0.25f, 0.3f, 1};
        materialDiffuse = {0.8f, 0.7f, 0.6f, 1};
        materialAmbient = {0.5f, 0.4f, 0.3f, 1};
        materialSpecular = {1.0f, 0.9f, 0.8f, 1};
        // With red at 0.6 the ambient terms add 0.5 * (0.2 + 0.1 + 0.0 + 0.05) = 0.175, so 0.225
        // of diffuse light is enough to reach the clamp at 1.
        emissive = {0.6f, 0.0f, 0.05f, 0};
        power = 12.0f;
        eye = Math::Vec3(2, 3, -10);
    }

    // The constants the renderer loads for a skinned draw.
    void Load(RenderTest::ShaderEvaluator& evaluator) const
    {
        // Stores the transposed matrix in four registers, so each register holds one column and a
        // four-component dot product with the vertex yields one output component.
        auto matrix = [&](unsigned first, const Math::Mat4& m)
        {
            const Math::Mat4 transposed = m.Transposed();
            for (int r = 0; r < 4; ++r)
                evaluator.constants[first + r] = {transposed(r, 0), transposed(r, 1), transposed(r, 2),
                                                  transposed(r, 3)};
        };
        evaluator.constants[0] = {-1.0f, 1.0f, 0.0f, 4.0f};
        matrix(1, viewProjection);
        // Every light takes four registers starting at 5 + 4 * n, so the third one ends at 16,
        // just before the global ambient in 17.
        for (int n = 0; n < 3; ++n)
        {
            evaluator.constants[5 + 4 * n] = F4(lights[n].direction, 0);
            evaluator.constants[6 + 4 * n] = F4(lights[n].ambient);
            evaluator.constants[7 + 4 * n] = F4(lights[n].diffuse);
            evaluator.constants[8 + 4 * n] = F4(lights[n].specular);
        }
        evaluator.constants[17] = F4(globalAmbient);
        evaluator.constants[18] = F4(materialDiffuse);
        evaluator.constants[19] = F4(materialAmbient);
        evaluator.constants[20] = F4(materialSpecular);
        evaluator.constants[21] = {power, 0, 0, 0};
        for (int t = 0; t < 4; ++t)
            matrix(22 + 4 * t, projections[t]);
        matrix(38, environment);
        evaluator.constants[42] = F4(eye, 0);
        evaluator.constants[43] = F4(emissive);
        // Slot 12 fills registers 92 to 95, the end of the 96 constants that vertex shader 1.1
        // guarantees. A larger palette would not fit behind this layout.
        for (int s = 0; s < 13; ++s)
            matrix(44 + 4 * s, bones[s]);
    }
};

// Carries three weights for four indices; the fourth weight is what the others leave of 1.
struct Vertex
{
    Math::Vec3 position, normal;
    float weights[3];
    std::uint8_t indices[4];
    float u, v;
};

// Limits only the upper end, which is enough because no term of the lighting sums here is
// negative.
Math::Color Clamped(const Math::Color& c)
{
    return {std::min(c.r, 1.0f), std::min(c.g, 1.0f), std::min(c.b, 1.0f), std::min(c.a, 1.0f)};
}

struct Expected
{
    Float4 position, diffuse, specular, tex0;
    Float4 projected[4];
};

// Reference calculation for one vertex: blend the bones, light the result in world space, then
// project it. Position and normal are accumulated from their default value, which has to be zero.
Expected Compute(const Scene& scene, const Vertex& vertex, const Variant& variant)
{
    // The remainder is 0 for the first test vertex and 1 - 0.6 = 0.4 for the second.
    float weights[4] = {vertex.weights[0], vertex.weights[1], vertex.weights[2],
                        1.0f - (vertex.weights[0] + vertex.weights[1] + vertex.weights[2])};
    Math::Vec3 position, normal;
    // Variants with fewer bones use the leading weights as they are, without scaling them up to a
    // sum of 1. With one bone the first vertex's position is thus half the transformed one.
    for (unsigned k = 0; k < variant.bones; ++k)
    {
        const Math::Mat4& bone = scene.bones[vertex.indices[k]];
        position += bone.TransformPoint(vertex.position) * weights[k];
        normal += bone.TransformVector(vertex.normal) * weights[k];
    }
    const Math::Vec3 environment = scene.environment.TransformVector(normal).Normalized();
    normal.Normalize();
    const Math::Vec3 toEye = (scene.eye - position).Normalized();
    Math::Color diffuse, specular;
    // The order of the lights affects only the rounding of the sums.
    for (int n : {0, 2, 1})
    {
        const Scene::Light& light = scene.lights[n];
        const float nDotL = normal.Dot(-light.direction);
        const float nDotH = (toEye - light.direction).Normalized().Dot(normal);
        const float diffuseFactor = std::max(nDotL, 0.0f);
        // Specular needs the surface to face both the light and the half vector, as in the shader
        // instruction lit; otherwise the factor is 0 and the power is not evaluated.
        const float specularFactor = nDotL > 0 && nDotH > 0 ? std::pow(nDotH, scene.power) : 0.0f;
        diffuse = diffuse + Times(scene.materialDiffuse, light.diffuse) * diffuseFactor +
                  Times(scene.materialAmbient, light.ambient);
        specular = specular + Times(scene.materialSpecular, light.specular) * specularFactor;
    }
    // Global ambient and emissive are added once, outside the loop, whereas each light's own
    // ambient counts even when the surface faces away from it.
    diffuse = diffuse + Times(scene.materialAmbient, scene.globalAmbient) + scene.emissive;

    Expected expected;
    // w is 1 whatever the weights add up to, so translations in the later matrices apply in full.
    const Math::Vec4 point(position, 1.0f);
    const Math::Vec4 clip = point * scene.viewProjection;
    expected.position = {clip.x, clip.y, clip.z, clip.w};
    expected.diffuse = F4(Clamped(diffuse));
    expected.specular = F4(Clamped(specular));
    expected.tex0 = variant.environment ? F4(environment, 0.0f) : Float4{vertex.u, vertex.v, 0.0f, 1.0f};
    for (int t = 0; t < 4; ++t)
    {
        const Math::Vec4 projected = point * scene.projections[t];
        expected.projected[t] = {projected.x, projected.y, projected.z, projected.w};
    }
    return expected;
}

// The tolerance is absolute up to a magnitude of 1 and relative above it: an expected 50 may be
// off by 0.0005, an expected 0.2 by 0.00001.
void ExpectNear(const Float4& got, const Float4& expected, int components, const char* what)
{
    for (int i = 0; i < components; ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-5f * std::max(1.0f, std::fabs(expected[i])))
            << what << " component " << i;
}

class SkinningShaderRunTest : public SkinningShadersTest, public testing::WithParamInterface<Variant>
{
};

// Test names must be unique and free of spaces, so this builds names such as 3BonesEnvironment
// instead of using the wording of PrintTo.
std::string VariantName(const testing::TestParamInfo<Variant>& info)
{
    return std::to_string(info.param.bones) + "Bones" + (info.param.environment ? "Environment" : "") +
           (info.param.projection ? "Projection" : "");
}

} // namespace

TEST_P(SkinningShaderRunTest, ComputesTheSkinnedLitVertex)
{
    ASSERT_TRUE(Open(2));
    const Variant variant = GetParam();
    // Three bones with environment and no projection, for example, give 4 * 2 + 2 + 0 = 10. The
    // formula must agree with the order in which the renderer numbers its shaders.
    const unsigned number = 4 * (variant.bones - 1) + 2 * variant.environment + variant.projection;
    const std::vector<DWORD> tokens =
        m_Rig.Recorder().ShaderFunction(m_Rig.Renderer().GetSkinningShader(number));
    ASSERT_FALSE(tokens.empty());

    const Scene scene;
    // The first vertex's fourth weight is 0; the second names slot 12, the last of the palette.
    const Vertex vertices[] = {
        {Math::Vec3(0.5f, 1.0f, -0.25f),
         Unit(0.2f, 0.9f, -0.4f),
         {0.5f, 0.25f, 0.25f},
         {3, 7, 1, 9},
         0.25f,
         0.75f},
        {Math::Vec3(-1.0f, 0.5f, 2.0f),
         Unit(-0.6f, 0.3f, -0.7f),
         {0.2f, 0.3f, 0.1f},
         {12, 0, 5, 11},
         0.5f,
         0.125f},
    };
    for (const Vertex& vertex : vertices)
    {
        // A new evaluator for each vertex, so an output that the shader does not write still has
        // its initial zeros when it is checked below.
        RenderTest::ShaderEvaluator evaluator;
        scene.Load(evaluator);
        evaluator.inputs[0] = F4(vertex.position, 1.0f);
        // The fourth component is 1, not the fourth weight, so a shader that read it instead of
        // computing the remainder would give a wrong position.
        evaluator.inputs[1] = {vertex.weights[0], vertex.weights[1], vertex.weights[2], 1.0f};
        evaluator.inputs[2] = {float(vertex.indices[0]), float(vertex.indices[1]), float(vertex.indices[2]),
                               float(vertex.indices[3])};
        evaluator.inputs[3] = F4(vertex.normal, 1.0f);
        // Inputs 0, 1, 2, 3 and 7 are Direct3D's registers for position, blend weights, blend
        // indices, normal and first texture coordinates. The 0 and 1 complete a two-component
        // coordinate as the device does.
        evaluator.inputs[7] = {vertex.u, vertex.v, 0.0f, 1.0f};
        ASSERT_TRUE(evaluator.Run(tokens)) << evaluator.Error();

        const Expected expected = Compute(scene, vertex, variant);
        ExpectNear(evaluator.position, expected.position, 4, "oPos");
        ExpectNear(evaluator.colors[0], expected.diffuse, 4, "oD0");
        ExpectNear(evaluator.colors[1], expected.specular, 4, "oD1");
        // With environment mapping only three components count, so the reference value's w of 0 is
        // not compared.
        ExpectNear(evaluator.texCoords[0], expected.tex0, variant.environment ? 3 : 4, "oT0");
        for (int t = 0; t < 4; ++t)
        {
            if (variant.projection)
                ExpectNear(evaluator.texCoords[t + 1], expected.projected[t], 4, "oT1 to oT4");
            else
                EXPECT_EQ(evaluator.texCoords[t + 1], Float4{}) << "oT" << t + 1 << " is not written";
        }
    }
    // The emissive red saturates the diffuse output of these vertices.
    EXPECT_EQ(Compute(scene, vertices[0], variant).diffuse[0], 1.0f);
}

// Runs the test once per variant, with both vertices in each run.
INSTANTIATE_TEST_SUITE_P(EveryVariant, SkinningShaderRunTest, testing::ValuesIn(AllVariants()), VariantName);
