// What the fuzz targets share. A target's entry function is called with one input after another in one
// process, so a target sets itself up once, in LLVMFuzzerInitialize, and leaves nothing of an input behind.
#pragma once

#include "TestSupport/ScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Fuzz
{

// The target's set-up, made on the first call and kept to the process's end. LLVMFuzzerInitialize calls it
// first, so the set-up is not counted against the first input's time; the entry function then uses it.
template <typename Stage> Stage& Once()
{
    static Stage stage;
    return stage;
}

// Sends every later log line nowhere: the loaders' lines would slow the runs down. Cheap enough to call
// for every input.
void SilenceLog();

// The input as text, byte for byte.
inline std::string Text(const std::uint8_t* data, std::size_t size)
{
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A copy of the input in a heap block of exactly its size, for readers that work in place or byte-swap: the
// sanitizers see any read past its end, and it is aligned as file memory is.
class InputCopy
{
public:
    InputCopy(const std::uint8_t* data, std::size_t size);

    std::uint8_t* Data() const { return m_Bytes.get(); }
    std::size_t Size() const { return m_Size; }

private:
    std::unique_ptr<std::uint8_t[]> m_Bytes;
    std::size_t m_Size;
};

// A scratch folder mounted as the game data ("~", read-only) and the user folder ("@", writable), for the
// loaders that read through the file accessor. Makes the file accessor; gone with it when destroyed.
class Folders
{
public:
    Folders();
    ~Folders();
    Folders(const Folders&) = delete;
    Folders& operator=(const Folders&) = delete;

    // Replaces a file of the game data ("SCRIPTS/lgame.lua").
    void WriteGameFile(const std::string& path, const std::string& contents) const;
    // Replaces a file of the user folder ("Profiles/fuzz/profile0.sav").
    void WriteUserFile(const std::string& path, const std::string& contents) const;

private:
    TestSupport::ScratchFolder m_Folder;
};

} // namespace Fuzz
