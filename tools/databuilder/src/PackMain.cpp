// gamepack PACKAGE FOLDER...: packs the data folders into the zip PACKAGE ("game.pak").
#include "DataBuilder/GamePackage.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s PACKAGE FOLDER...\n", argv[0]);
        return 2;
    }
    return DataBuilder::WriteGamePackage(argv[1], std::vector<std::string>(argv + 2, argv + argc)) ? 0 : 1;
}
