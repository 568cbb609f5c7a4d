/*
 * Draws button icons for the placeable pieces with a small software rasteriser and writes them
 * with the materials that show them. WritePieceIcons takes the pieces from PieceIconSources, draws
 * each one in four looks with DrawPieceIcon, and saves a picture and a material for each look. The
 * naming functions tie the two together, as the material must point to the very name its picture
 * was written under.
 */
#include "DataBuilder/PieceIcons.h"

#include "DataBuilder/CreatureModel.h"
#include "DataBuilder/GameTextures.h"
#include "DataBuilder/PieceMeshes.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace DataBuilder
{

namespace
{

constexpr unsigned IconWidth = 128;
constexpr unsigned IconHeight = 64;
// Room kept clear round the drawing, in pixels.
constexpr float IconMargin = 4.0f;
// The folders of the placeable pieces' meshes, with what their icons' names begin with.
const struct
{
    const char* Folder;
    const char* IconPrefix;
} IconMeshFolders[] = {{"DATA/objects/pieces/", ""}, {"DATA/objects/scripts/", "script_"}};
// Picked by the number of the IconLook, so the order here must follow that enum.
const char* const LookSuffixes[] = {"", "_hover", "_pushed", "_disabled"};

bool WriteText(const System::TString& path, const System::TString& text)
{
    System::FileAccessor* files = System::FileAccessor::Inst();
    // A short write makes the callback return false.
    return files && files->WriteAtomically(path, [&text](System::IDataStream& stream)
                                           { return stream.Write(text.data(), text.size()) == text.size(); });
}

// Channels run from 0 to 1, and alpha is not multiplied into the colours. The default is fully
// clear.
struct Texel
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

// Takes the nearest texel, with the texture repeating in both directions. A missing or empty
// texture gives a plain light grey, so the piece still shows.
Texel Sample(const Image* texture, float u, float v)
{
    if (!texture || texture->Width() == 0 || texture->Height() == 0)
        return {0.6f, 0.6f, 0.6f, 1.0f};
    const auto wrap = [](float t, unsigned size)
    {
        const float whole = t - std::floor(t);
        // Taking off the floor also wraps negatives: -0.25 on a width of 64 becomes 0.75, texel
        // 48. A tiny negative can round up to exactly 1, which would index one past the end
        // without the min.
        return std::min(static_cast<unsigned>(whole * float(size)), size - 1);
    };
    const unsigned x = wrap(u, texture->Width()), y = wrap(v, texture->Height());
    const std::uint8_t* texel = &texture->Bytes()[(std::size_t(y) * texture->Width() + x) * 4];
    return {texel[0] / 255.0f, texel[1] / 255.0f, texel[2] / 255.0f, texel[3] / 255.0f};
}

// The look's change of a drawn texel: brighter under the pointer, darker pressed, grey when disabled.
Texel Dress(Texel texel, IconLook look)
{
    switch (look)
    {
    case IconLook::Normal:
        return texel;
    case IconLook::Hover:
        // The added 0.08 lifts even black, which scaling alone would leave unchanged. A channel of
        // 0.5 becomes 0.705.
        return {std::min(1.0f, texel.r * 1.25f + 0.08f), std::min(1.0f, texel.g * 1.25f + 0.08f),
                std::min(1.0f, texel.b * 1.25f + 0.08f), texel.a};
    case IconLook::Pushed:
        return {texel.r * 0.7f, texel.g * 0.7f, texel.b * 0.7f, texel.a};
    case IconLook::Disabled:
    {
        // Grey, and darker than the piece however dark its texture.
        const float grey = 0.7f * (texel.r * 0.3f + texel.g * 0.59f + texel.b * 0.11f);
        // The weights add up to 1, so opaque white ends as 0.7 grey at 0.6 alpha.
        return {grey, grey, grey, texel.a * 0.6f};
    }
    }
    return texel;
}

// The ground behind the piece: clear, with a faint panel under the pointer and when pressed.
Texel Ground(IconLook look)
{
    switch (look)
    {
    case IconLook::Hover:
        return {1.0f, 1.0f, 1.0f, 0.18f};
    case IconLook::Pushed:
        return {0.0f, 0.0f, 0.0f, 0.3f};
    default:
        return {};
    }
}

std::uint8_t Byte(float value)
{
    // Clamped before the cast, as a float out of the byte's range has no defined result. The half
    // rounds to nearest: 0.5 gives 128.
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

} // namespace

System::TString PieceIconName(const char* piece, IconLook look)
{
    // No extension is added, because the same name goes both to WritePng and into the material's
    // MAP.
    return System::TString("data/textures/icons/") + piece + LookSuffixes[static_cast<int>(look)];
}

System::TString PieceIconMaterialName(const char* piece, IconLook look)
{
    return System::TString("data/ui/icons/") + piece + LookSuffixes[static_cast<int>(look)];
}

System::TString PieceIconMaterial(const char* piece, IconLook look)
{
    // The blend uses the picture's own alpha, so the clear ground lets the button's background
    // through. Clamped addressing keeps one edge from bleeding into the opposite one.
    return "<MATERIAL><PASS><MAP>" + PieceIconName(piece, look) +
           "</MAP><LIGHTDISABLE>1</LIGHTDISABLE><ALPHABLENDENABLE>1</ALPHABLENDENABLE>"
           "<SOURCEOP>srcalpha</SOURCEOP><DESTOP>invsrcalpha</DESTOP><ZWRITEDISABLE>1</ZWRITEDISABLE>"
           "<CULLTYPE>none</CULLTYPE><ADDRESSU>clamp</ADDRESSU><ADDRESSV>clamp</ADDRESSV></PASS></"
           "MATERIAL>\n";
}

// Draws the parts seen straight along z, without perspective, scaled to fit and centred. Each
// triangle is filled pixel by pixel against a depth buffer, so the order of the parts doesn't
// matter except where depths are equal.
Image DrawPieceIcon(const std::vector<MeshPart>& parts, const std::vector<NamedImage>& textures,
                    IconLook look, unsigned width, unsigned height)
{
    // Holds pointers into textures, which must outlive the drawing. With a repeated name the last
    // one wins.
    std::map<System::TString, const Image*> byName;
    for (const NamedImage& texture : textures)
        byName[texture.name] = &texture.image;

    // The bounds start inside out, so parts without vertices leave max below min and are caught by
    // the size check below.
    float minX = std::numeric_limits<float>::max(), minY = minX;
    float maxX = -minX, maxY = -minX;
    for (const MeshPart& part : parts)
        for (const MeshVertex& vertex : part.vertices)
        {
            minX = std::min(minX, vertex.position.x);
            maxX = std::max(maxX, vertex.position.x);
            minY = std::min(minY, vertex.position.y);
            maxY = std::max(maxY, vertex.position.y);
        }
    const Texel ground = Ground(look);
    std::vector<Texel> colour(std::size_t(width) * height, ground);
    // With no width or height the scale would divide by zero. The result then lacks even the
    // look's ground.
    if (maxX <= minX || maxY <= minY)
        return Image(width, height, Rgba{});
    // The tighter direction sets the scale for both, which keeps the proportions. A 10 by 10 piece
    // on 128 by 64 gets min(12, 5.6) = 5.6, so it is 56 pixels square with its origin at 36, 4.
    const float scale = std::min((float(width) - 2 * IconMargin) / (maxX - minX),
                                 (float(height) - 2 * IconMargin) / (maxY - minY));
    // A pressed button's picture sits a pixel lower and to the right.
    const float shift = look == IconLook::Pushed ? 1.0f : 0.0f;
    const float originX = (float(width) - (maxX - minX) * scale) / 2 + shift;
    const float originY = (float(height) - (maxY - minY) * scale) / 2 + shift;
    // Rows count downward while y points up, hence maxY - p.y. z stays unscaled, as it is only
    // compared.
    const auto toPixel = [&](const Math::Vec3& p)
    { return Math::Vec3(originX + (p.x - minX) * scale, originY + (maxY - p.y) * scale, p.z); };

    // The viewer looks from negative z: the nearest surface is the one with the smallest z.
    std::vector<float> depth(colour.size(), std::numeric_limits<float>::max());
    for (const MeshPart& part : parts)
    {
        const auto found = byName.find(part.material);
        const Image* texture = found == byName.end() ? nullptr : found->second;
        for (std::size_t i = 0; i + 2 < part.indices.size(); i += 3)
        {
            const MeshVertex* corner[3] = {&part.vertices[part.indices[i]],
                                           &part.vertices[part.indices[i + 1]],
                                           &part.vertices[part.indices[i + 2]]};
            const Math::Vec3 a = toPixel(corner[0]->position), b = toPixel(corner[1]->position),
                             c = toPixel(corner[2]->position);
            // Twice the signed area. Its sign depends on the winding, and dividing by it below
            // makes the weights positive inside either way, so triangles facing away are drawn
            // too.
            const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (std::fabs(area) < 1e-6f)
                continue;
            // The box round the triangle is cut to the image, which keeps every index into colour
            // and depth in range.
            const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
            const int x1 = std::min(int(width) - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
            const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
            const int y1 = std::min(int(height) - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                {
                    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                    // Each weight is the share of the area opposite its corner. For a(0,0),
                    // b(4,0), c(0,4) the area is 16, and the pixel centre 0.5, 0.5 gets 0.75,
                    // 0.125 and 0.125. A negative weight means the centre lies outside.
                    const float wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                    const float wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                    const float wc = 1.0f - wa - wb;
                    if (wa < 0.0f || wb < 0.0f || wc < 0.0f)
                        continue;
                    const float z = wa * a.z + wb * b.z + wc * c.z;
                    const std::size_t at = std::size_t(y) * width + std::size_t(x);
                    // At equal depth the surface drawn first stays.
                    if (z >= depth[at])
                        continue;
                    depth[at] = z;
                    const float u = wa * corner[0]->u + wb * corner[1]->u + wc * corner[2]->u;
                    const float v = wa * corner[0]->v + wb * corner[1]->v + wc * corner[2]->v;
                    // The blend isn't brought back to unit length. A face turned to the viewer
                    // gets light 0.9, one facing straight up 0.7, and one facing sideways 0.45.
                    const Math::Vec3 normal =
                        corner[0]->normal * wa + corner[1]->normal * wb + corner[2]->normal * wc;
                    // Lit from the viewer and a little from above, never quite dark.
                    const float light = std::clamp(0.45f + 0.45f * std::max(0.0f, -normal.z) +
                                                       0.25f * std::max(0.0f, normal.y),
                                                   0.0f, 1.15f);
                    Texel texel = Sample(texture, u, v);
                    // The texture's alpha is dropped: a drawn surface is opaque before the look is
                    // applied.
                    texel = {texel.r * light, texel.g * light, texel.b * light, 1.0f};
                    // Replaces the ground instead of blending with it, so a disabled piece keeps
                    // its 0.6 alpha.
                    colour[at] = Dress(texel, look);
                }
        }
    }
    Image image(width, height, Rgba{});
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
        {
            const Texel& texel = colour[std::size_t(y) * width + x];
            image.Set(x, y, Rgba{Byte(texel.r), Byte(texel.g), Byte(texel.b), Byte(texel.a)});
        }
    return image;
}

std::vector<PieceIconSource> PieceIconSources()
{
    std::vector<PieceIconSource> sources;
    for (PieceMesh& mesh : PieceMeshes())
        for (const auto& icons : IconMeshFolders)
        {
            const System::TString folder = icons.Folder;
            // The folder is cut off and the prefix put on: "DATA/objects/scripts/x" gives
            // "script_x". Meshes in neither folder get no icon. The parts can be moved out because
            // no name begins with both folders.
            if (mesh.name.compare(0, folder.size(), folder) == 0)
                sources.push_back(
                    {icons.IconPrefix + mesh.name.substr(folder.size()), std::move(mesh.parts)});
        }
    sources.push_back({"creature", CreatureParts(TextureName::Creature)});
    sources.push_back({"creature_female", CreatureParts(TextureName::CreatureFemale)});
    return sources;
}

bool WritePieceIcons()
{
    const std::vector<NamedImage> textures = GameTextures();
    bool written = true;
    for (const PieceIconSource& source : PieceIconSources())
        for (IconLook look : {IconLook::Normal, IconLook::Hover, IconLook::Pushed, IconLook::Disabled})
        {
            const char* piece = source.piece.c_str();
            // The call stands before the && so that one failure doesn't skip the remaining files.
            // The result is still false if any write failed.
            written = WritePng(PieceIconName(piece, look),
                               DrawPieceIcon(source.parts, textures, look, IconWidth, IconHeight)) &&
                      written;
            written =
                WriteText(PieceIconMaterialName(piece, look) + ".mat", PieceIconMaterial(piece, look)) &&
                written;
        }
    return written;
}

} // namespace DataBuilder
