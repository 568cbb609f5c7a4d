// databuilder OUT [DATA]: writes the generated game data into the native folder OUT, made when missing,
// reading the hand-written game data (its templates) from the native folder DATA.
#include "DataBuilder/GameData.h"
#include "System/FileAccessor.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::fprintf(stderr, "usage: %s OUT [DATA]\n", argv[0]);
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
    if (argc == 3 && !files.Mount("~", argv[2], System::FileAccessor::Read))
    {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[2]);
        return 1;
    }
    const bool written = DataBuilder::WriteGameData();
    System::FileAccessor::DestroyInst();
    return written ? 0 : 1;
}
