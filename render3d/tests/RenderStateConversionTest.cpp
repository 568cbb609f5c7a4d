#include "New3D/RenderStateConversion.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace New3D;
namespace RS = New3D::RenderStates;

namespace
{

// Each table ends with a value outside the enumeration, which converts like the default.
template <typename Enum, typename Result>
void ExpectTable(Result (*convert)(Enum), const std::vector<std::pair<int, Result>>& table)
{
    for (const auto& row : table)
        EXPECT_EQ(convert(static_cast<Enum>(row.first)), row.second) << "value " << row.first;
}

TEST(RenderStateConversion, PrimitiveTypesBothWays)
{
    ExpectTable<PrimitiveType, D3DPRIMITIVETYPE>(ConvertToDXPrimitiveType, {{0, D3DPT_POINTLIST},
                                                                            {1, D3DPT_LINELIST},
                                                                            {2, D3DPT_LINESTRIP},
                                                                            {3, D3DPT_TRIANGLELIST},
                                                                            {4, D3DPT_TRIANGLEFAN},
                                                                            {5, D3DPT_TRIANGLESTRIP},
                                                                            {6, D3DPT_FORCE_DWORD}});
    for (int value = 0; value <= 5; ++value)
    {
        const auto type = static_cast<PrimitiveType>(value);
        EXPECT_EQ(ConvertFromDXPrimitiveType(ConvertToDXPrimitiveType(type)), type);
    }
    EXPECT_EQ(ConvertFromDXPrimitiveType(static_cast<D3DPRIMITIVETYPE>(99)), PrimitiveType::None);
    EXPECT_EQ(static_cast<int>(PrimitiveType::None), 7);
}

TEST(RenderStateConversion, IndexTypes)
{
    EXPECT_EQ(ConvertFromDXIndexType(D3DFMT_INDEX16), IndexType::Index16);
    EXPECT_EQ(ConvertFromDXIndexType(D3DFMT_INDEX32), IndexType::Index32);
    EXPECT_EQ(ConvertFromDXIndexType(D3DFMT_A8R8G8B8), IndexType::Unknown);
}

TEST(RenderStateConversion, RenderStateTables)
{
    ExpectTable<RS::CullType, D3DCULL>(
        ConvertToDXCullMode, {{0, D3DCULL_CW}, {1, D3DCULL_NONE}, {2, D3DCULL_CCW}, {3, D3DCULL_NONE}});
    ExpectTable<RS::FillMode, D3DFILLMODE>(
        ConvertToDXFillMode,
        {{0, D3DFILL_SOLID}, {1, D3DFILL_POINT}, {2, D3DFILL_WIREFRAME}, {3, D3DFILL_SOLID}});
    ExpectTable<RS::Filter, D3DTEXTUREFILTERTYPE>(ConvertToDXFilter, {{0, D3DTEXF_LINEAR},
                                                                      {1, D3DTEXF_NONE},
                                                                      {2, D3DTEXF_POINT},
                                                                      {3, D3DTEXF_ANISOTROPIC},
                                                                      {4, D3DTEXF_FLATCUBIC},
                                                                      {5, D3DTEXF_GAUSSIANCUBIC},
                                                                      {6, D3DTEXF_LINEAR}});
    ExpectTable<RS::ShadingType, D3DSHADEMODE>(ConvertToDXShadeMode, {{0, D3DSHADE_GOURAUD},
                                                                      {1, D3DSHADE_PHONG},
                                                                      {2, D3DSHADE_PHONG},
                                                                      {3, D3DSHADE_FLAT},
                                                                      {4, D3DSHADE_GOURAUD}});
    ExpectTable<RS::UVAddress, D3DTEXTUREADDRESS>(ConvertToDXTextureAddress, {{0, D3DTADDRESS_WRAP},
                                                                              {1, D3DTADDRESS_MIRROR},
                                                                              {2, D3DTADDRESS_CLAMP},
                                                                              {3, D3DTADDRESS_BORDER},
                                                                              {4, D3DTADDRESS_MIRRORONCE},
                                                                              {5, D3DTADDRESS_WRAP}});
    ExpectTable<RS::TextureArgs, DWORD>(ConvertFromDXTextureArg, {{0, D3DTA_TEXTURE},
                                                                  {1, D3DTA_CURRENT},
                                                                  {2, D3DTA_DIFFUSE},
                                                                  {3, D3DTA_SPECULAR},
                                                                  {4, D3DTA_TEMP},
                                                                  {5, D3DTA_TFACTOR},
                                                                  {6, D3DTA_TEXTURE}});
    ExpectTable<RS::Compare, D3DCMPFUNC>(ConvertToDXCompare, {{0, D3DCMP_NEVER},
                                                              {1, D3DCMP_ALWAYS},
                                                              {2, D3DCMP_LESS},
                                                              {3, D3DCMP_LESSEQUAL},
                                                              {4, D3DCMP_GREATER},
                                                              {5, D3DCMP_GREATEREQUAL},
                                                              {6, D3DCMP_EQUAL},
                                                              {7, D3DCMP_NOTEQUAL},
                                                              {8, D3DCMP_LESSEQUAL}});
    ExpectTable<RS::Operand, D3DBLEND>(ConvertToDXBlendState, {{0, D3DBLEND_ONE},
                                                               {1, D3DBLEND_ZERO},
                                                               {2, D3DBLEND_DESTCOLOR},
                                                               {3, D3DBLEND_SRCCOLOR},
                                                               {4, D3DBLEND_INVSRCCOLOR},
                                                               {5, D3DBLEND_INVDESTCOLOR},
                                                               {6, D3DBLEND_SRCALPHA},
                                                               {7, D3DBLEND_DESTALPHA},
                                                               {8, D3DBLEND_INVSRCALPHA},
                                                               {9, D3DBLEND_INVDESTALPHA},
                                                               {10, D3DBLEND_ZERO}});
}

TEST(RenderStateConversion, CoordinateGenerators)
{
    const struct
    {
        int value;
        DWORD flags, set;
    } table[] = {{0, 0, 0},
                 {1, 0, 1},
                 {2, 0, 2},
                 {3, D3DTSS_TCI_CAMERASPACENORMAL, 0},
                 {4, D3DTSS_TCI_CAMERASPACEPOSITION, 0},
                 {5, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, 0},
                 {6, 0, 0}};
    for (const auto& row : table)
    {
        DWORD flags = 99, set = 99;
        ConvertToDXUVGenerator(static_cast<RS::UVGenerator>(row.value), &flags, &set);
        EXPECT_EQ(flags, row.flags) << row.value;
        EXPECT_EQ(set, row.set) << row.value;
    }
}

} // namespace
