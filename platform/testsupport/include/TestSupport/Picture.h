// A picture of the screen or of a saved frame, as RGB bytes, with the simple statistics real-window tests
// check: how much of it is near black, and how much is near a colour they expect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport
{

struct PictureArea
{
    unsigned Left = 0;
    unsigned Top = 0;
    // Zero reaches the picture's edge.
    unsigned Width = 0;
    unsigned Height = 0;
};

class Picture
{
public:
    Picture() = default;
    // Takes `rgb` (3 bytes a pixel, rows top first) when it holds width by height pixels, else stays empty.
    Picture(unsigned width, unsigned height, std::vector<std::uint8_t> rgb);

    bool Empty() const { return m_Rgb.empty(); }
    unsigned Width() const { return m_Width; }
    unsigned Height() const { return m_Height; }
    // The pixel at (x, y) as 0xRRGGBB.
    std::uint32_t At(unsigned x, unsigned y) const;

    // The share (0 to 1) of the area's pixels whose red, green and blue are all at most `level`; 0 when
    // the area holds no pixel.
    double NearBlackShare(PictureArea area = {}, unsigned level = 24) const;
    // The share of the area's pixels whose channels each lie within `tolerance` of `colour` (0xRRGGBB).
    double ShareNear(std::uint32_t colour, unsigned tolerance, PictureArea area = {}) const;
    // The share of the area's pixels whose strongest channel is `channel` (0 red, 1 green, 2 blue) by at
    // least `margin` over both others: how much of the area is plainly red, green or blue.
    double ShareDominated(int channel, unsigned margin, PictureArea area = {}) const;
    // How many different colours the area holds.
    std::size_t DistinctColours(PictureArea area = {}) const;

    // Writes a PNG file; false when it could not be written.
    bool WritePng(const std::string& path) const;

private:
    template <typename Test> double Share(PictureArea area, Test test) const;

    unsigned m_Width = 0;
    unsigned m_Height = 0;
    std::vector<std::uint8_t> m_Rgb;
};

// A PNG file read back; empty when it cannot be read.
Picture ReadPngPicture(const std::string& path);

} // namespace TestSupport
