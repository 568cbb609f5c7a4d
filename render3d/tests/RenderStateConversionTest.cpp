/*
 * Checks the conversions between the renderer's enumerations and Direct3D's constants. Conversions
 * with a common shape are rows of kConversions, wrapped as functions from number to number, and
 * two parameterised tests run over each row: one for the listed values, one for the values outside
 * the list. The tests after them cover primitive types and index formats, which do not fit the
 * table, and pin exact pairs that a check of range and count would let through if two were
 * swapped.
 */
#include "New3D/RenderStateConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <string>

using namespace New3D;
namespace RS = New3D::RenderStates;

namespace
{

// A conversion of one of the renderer's enumerations, seen as numbers: its listed values are 0 to
// count - 1; every unlisted value converts like `fallback`; the listed values reach `reached` different
// Direct3D values, all within [first, last].
struct Conversion
{
    const char* name;
    std::function<std::uint32_t(std::int32_t)> convert;
    std::int32_t count;
    std::int32_t fallback;
    std::uint32_t first;
    std::uint32_t last;
    std::size_t reached;
};

// Hides the enumeration type behind std::function so that conversions of different types fit into
// one table. Both template arguments are deduced from the function passed in.
template <typename Enum, typename Result>
std::function<std::uint32_t(std::int32_t)> AsNumbers(Result (*convert)(Enum))
{
    return [convert](std::int32_t value)
    { return static_cast<std::uint32_t>(convert(static_cast<Enum>(value))); };
}

std::uint32_t UVGenerator(std::int32_t value)
{
    DWORD flags = 99, set = 99;
    ConvertToDXUVGenerator(static_cast<RS::UVGenerator>(value), &flags, &set);
    // Joins the two outputs into one number for the table. Nothing is lost, because the generator
    // flags lie above the low 16 bits and the set numbers below them.
    return flags | set;
}

// The columns follow Conversion: name, function, count, fallback, first, last, reached. In the
// blend row the fallback 1 is the value that converts to D3DBLEND_ZERO, which TheNamedCases
// confirms for the unlisted 10.
const Conversion kConversions[] = {
    {"cull", AsNumbers(ConvertToDXCullMode), 3, 1, D3DCULL_NONE, D3DCULL_CCW, 3},
    {"fill", AsNumbers(ConvertToDXFillMode), 3, 0, D3DFILL_POINT, D3DFILL_SOLID, 3},
    {"filter", AsNumbers(ConvertToDXFilter), 6, 0, D3DTEXF_NONE, D3DTEXF_GAUSSIANCUBIC, 6},
    // Phong and Blinn both shade as Phong.
    {"shading", AsNumbers(ConvertToDXShadeMode), 4, 0, D3DSHADE_FLAT, D3DSHADE_PHONG, 3},
    {"address", AsNumbers(ConvertToDXTextureAddress), 5, 0, D3DTADDRESS_WRAP, D3DTADDRESS_MIRRORONCE, 5},
    {"texture argument", AsNumbers(ConvertFromDXTextureArg), 6, 0, D3DTA_DIFFUSE, D3DTA_TEMP, 6},
    {"compare", AsNumbers(ConvertToDXCompare), 8, 3, D3DCMP_NEVER, D3DCMP_ALWAYS, 8},
    {"blend", AsNumbers(ConvertToDXBlendState), 10, 1, D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, 10},
    {"uv generator", UVGenerator, 6, 0, 0, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, 6},
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Conversion. Without it a failure would show the parameter as raw bytes.
void PrintTo(const Conversion& c, std::ostream* out)
{
    *out << c.name;
}

class RenderStateConversionTest : public ::testing::TestWithParam<Conversion>
{
};

TEST_P(RenderStateConversionTest, ListedValuesReachDistinctDirect3DValues)
{
    const Conversion& c = GetParam();
    std::set<std::uint32_t> reached;
    for (std::int32_t value = 0; value < c.count; ++value)
    {
        const std::uint32_t converted = c.convert(value);
        EXPECT_GE(converted, c.first) << "value " << value;
        EXPECT_LE(converted, c.last) << "value " << value;
        // The set drops duplicates, so its size exposes two values that convert alike. For
        // "compare", 8 different results between 1 and 8 mean that each Direct3D function is
        // reached once.
        reached.insert(converted);
    }
    EXPECT_EQ(reached.size(), c.reached);
}

TEST_P(RenderStateConversionTest, UnlistedValuesConvertLikeTheDefault)
{
    const Conversion& c = GetParam();
    // c.count is the first number past the list, while -1 and INT32_MIN catch a conversion that
    // tests just the upper bound.
    for (std::int32_t unlisted : {c.count, c.count + 1, -1, 1000, INT32_MAX, INT32_MIN})
        EXPECT_EQ(c.convert(unlisted), c.convert(c.fallback)) << "value " << unlisted;
}

INSTANTIATE_TEST_SUITE_P(Enumerations, RenderStateConversionTest, ::testing::ValuesIn(kConversions),
                         [](const auto& info)
                         {
                             std::string name = info.param.name;
                             // googletest does not accept spaces in test names, so "uv generator"
                             // becomes "uvgenerator".
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

TEST(RenderStateConversion, PrimitiveTypesRoundTrip)
{
    for (std::uint32_t value = 0; value <= 5; ++value)
    {
        const auto type = static_cast<PrimitiveType>(value);
        // A round trip cannot notice two types swapped in both directions, so fan and strip are
        // also compared with their constants below.
        EXPECT_EQ(ConvertFromDXPrimitiveType(ConvertToDXPrimitiveType(type)), type) << value;
    }
    // Fan and strip are in the reverse of the Direct3D order.
    EXPECT_EQ(ConvertToDXPrimitiveType(PrimitiveType::TriangleFan), D3DPT_TRIANGLEFAN);
    EXPECT_EQ(ConvertToDXPrimitiveType(PrimitiveType::TriangleStrip), D3DPT_TRIANGLESTRIP);
    for (std::uint32_t unlisted : {6u, 7u, 0xFFFFFFFFu})
        EXPECT_EQ(ConvertToDXPrimitiveType(static_cast<PrimitiveType>(unlisted)), D3DPT_FORCE_DWORD)
            << unlisted;
    // Direct3D's primitive types start at 1, which makes 0 unlisted on this side. 0x7FFFFFFF is
    // D3DPT_FORCE_DWORD, the result for unlisted types above, so an unlisted type stays unlisted
    // on the way back, as 7.
    for (std::uint32_t unlisted : {0u, 7u, 0x7FFFFFFFu})
        EXPECT_EQ(
            static_cast<std::uint32_t>(ConvertFromDXPrimitiveType(static_cast<D3DPRIMITIVETYPE>(unlisted))),
            7u)
            << unlisted;
}

TEST(RenderStateConversion, IndexFormats)
{
    EXPECT_EQ(ConvertFromDXIndexType(D3DFMT_INDEX16), IndexType::Index16);
    EXPECT_EQ(ConvertFromDXIndexType(D3DFMT_INDEX32), IndexType::Index32);
    // A colour format is valid in Direct3D but is no index format, so it must not pass for either
    // index size.
    EXPECT_EQ(ConvertFromDXIndexType(D3DFMT_A8R8G8B8), IndexType::Unknown);
}

TEST(RenderStateConversion, TheNamedCases)
{
    EXPECT_EQ(ConvertToDXCompare(RS::Compare::LessOrEqual), D3DCMP_LESSEQUAL);
    EXPECT_EQ(ConvertToDXBlendState(static_cast<RS::Operand>(10)), D3DBLEND_ZERO);
    EXPECT_EQ(ConvertToDXCullMode(RS::CullType::None), D3DCULL_NONE);
    EXPECT_EQ(ConvertToDXFilter(RS::Filter::None), D3DTEXF_NONE) << "no mip-mapping";
    EXPECT_EQ(ConvertToDXShadeMode(RS::ShadingType::Blinn), D3DSHADE_PHONG);

    DWORD flags = 99, set = 99;
    for (std::int32_t value = 0; value < 6; ++value)
    {
        ConvertToDXUVGenerator(static_cast<RS::UVGenerator>(value), &flags, &set);
        EXPECT_TRUE(flags == 0 || set == 0) << "generated coordinates use set 0: " << value;
    }
    ConvertToDXUVGenerator(RS::UVGenerator::EnvCamSpacePos, &flags, &set);
    EXPECT_EQ(flags, D3DTSS_TCI_CAMERASPACEPOSITION);
    EXPECT_EQ(set, 0u);
    // Follows a call that set a generator flag, so it also shows that flags is written back to 0
    // and not left as it was.
    ConvertToDXUVGenerator(RS::UVGenerator::UV2, &flags, &set);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(set, 2u);
}

} // namespace
