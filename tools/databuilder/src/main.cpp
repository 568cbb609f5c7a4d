// databuilder OUT: writes the generated game data into the native folder OUT, made when missing.
#include "DataBuilder/GameData.h"
#include "System/FileAccessor.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUT\n", argv[0]);
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    System::FileAccessor& files = System::FileAccessor::CreateInst();
    if (error || !files.Mount("~", argv[1], System::FileAccessor::Read | System::FileAccessor::Write))
    {
        std::fprintf(stderr, "%s: cannot write into %s\n", argv[0], argv[1]);
        return 1;
    }
    const bool written = DataBuilder::WriteGameData();
    System::FileAccessor::DestroyInst();
    return written ? 0 : 1;
}
