// worldwriter OUT [DEPTH SIZE INSTANCES MODELS OCCLUDERS]: writes a grid world (MakeGridWorld) as the
// native file OUT; by default depth 3, size 64, 2 000 instances of 8 models, 2 occluders a leaf.
#include "WorldWriter/WorldWriter.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 7)
    {
        std::fprintf(stderr, "usage: %s OUT [DEPTH SIZE INSTANCES MODELS OCCLUDERS]\n", argv[0]);
        return 2;
    }
    const auto number = [&](int i, unsigned fallback)
    { return argc == 7 ? static_cast<unsigned>(std::strtoul(argv[i], nullptr, 10)) : fallback; };
    const unsigned depth = number(2, 3);
    const float size = argc == 7 ? std::strtof(argv[3], nullptr) : 64.0f;
    if (depth > 5 || !(size > 0.0f))
    {
        std::fprintf(stderr, "%s: depth must be at most 5 and size above 0\n", argv[0]);
        return 2;
    }
    const std::vector<std::uint8_t> bytes = WorldWriter::WriteWorld(
        WorldWriter::MakeGridWorld(depth, size, number(4, 2000), number(5, 8), number(6, 2)));
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
    {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
