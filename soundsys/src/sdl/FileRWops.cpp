/*
 * Adapts a System::IDataStream to SDL's read/write callbacks. OpenFileRWops stores the opened
 * stream in the SDL_RWops record, and the seek, read, write and close functions fetch it from
 * there. The record owns the stream, so neither may be used after the close.
 */
#include "sdl/FileRWops.h"

#include "System/FileAccessor.h"
#include "System/IDataStream.h"

#include <SDL_error.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Sound
{

namespace
{

System::IDataStream* StreamOf(SDL_RWops* context)
{
    // Valid only for records built by OpenFileRWops, which puts the stream in this field.
    return static_cast<System::IDataStream*>(context->hidden.unknown.data1);
}

int SeekStream(SDL_RWops* context, int offset, int whence)
{
    // Our streams number their origins differently from C: 0 start, 1 end, 2 current.
    int origin = System::IDataStream::SeekStart;
    switch (whence)
    {
    case RW_SEEK_SET:
        origin = System::IDataStream::SeekStart;
        break;
    case RW_SEEK_CUR:
        origin = System::IDataStream::SeekCurrent;
        break;
    case RW_SEEK_END:
        origin = System::IDataStream::SeekEnd;
        break;
    default:
        SDL_SetError("Unknown seek origin %d", whence);
        return -1;
    }
    System::IDataStream* stream = StreamOf(context);
    if (!stream->Seek(static_cast<std::int64_t>(offset), origin))
    {
        SDL_SetError("Seek failed in '%s'", stream->GetName());
        return -1;
    }
    // SDL expects the new position counted from the start: at position 100, moving 20 from the
    // current one returns 120.
    return static_cast<int>(stream->Tell());
}

int ReadStream(SDL_RWops* context, void* buffer, int size, int count)
{
    // Keeps zero out of the division below and negative values out of the unsigned arithmetic.
    if (size <= 0 || count <= 0)
        return 0;
    // Decoders read in blocks and meet the end of every file: asking for no more than is left keeps the
    // stream from reporting a short read.
    System::IDataStream* stream = StreamOf(context);
    const std::uint64_t position = stream->Tell();
    // The comparison comes first because the unsigned difference would wrap if the position lay
    // past the end.
    const std::uint64_t left = stream->GetSize() > position ? stream->GetSize() - position : 0;
    const std::uint64_t wanted = std::min(static_cast<std::uint64_t>(size) * count, left);
    std::uint64_t bytes = wanted > 0 ? stream->Read(buffer, wanted) : 0;
    // SDL counts whole objects, not bytes: with size 4 and 10 bytes read, the result is 2.
    return static_cast<int>(bytes / static_cast<std::uint64_t>(size));
}

int WriteStream(SDL_RWops* context, const void* buffer, int size, int count)
{
    if (size <= 0 || count <= 0)
        return 0;
    // Widened before multiplying, so a product beyond the int range does not overflow.
    std::uint64_t bytes = StreamOf(context)->Write(buffer, static_cast<std::uint64_t>(size) * count);
    return static_cast<int>(bytes / static_cast<std::uint64_t>(size));
}

int CloseStream(SDL_RWops* context)
{
    if (context)
    {
        // The stream goes first, because its pointer lives inside the record that SDL_FreeRW
        // releases.
        delete StreamOf(context);
        SDL_FreeRW(context);
    }
    return 0;
}

} // namespace

SDL_RWops* OpenFileRWops(const char* fileName)
{
    // The loader that asked logs the failure with this error.
    System::FileAccessor* files = System::FileAccessor::Inst();
    if (!files)
    {
        SDL_SetError("No file accessor");
        return nullptr;
    }
    System::IDataStream* stream = files->Open(fileName, System::FileAccessor::Read);
    if (!stream)
    {
        SDL_SetError("File not found");
        return nullptr;
    }
    if (!stream->IsOpen())
    {
        delete stream;
        SDL_SetError("File could not be opened");
        return nullptr;
    }
    SDL_RWops* context = SDL_AllocRW();
    if (!context)
    {
        // The record does not own the stream yet, so it is deleted here; SDL_AllocRW sets SDL's
        // error itself.
        delete stream;
        return nullptr;
    }
    context->seek = SeekStream;
    context->read = ReadStream;
    context->write = WriteStream;
    context->close = CloseStream;
    context->hidden.unknown.data1 = stream;
    return context;
}

} // namespace Sound
