/*
 * Builds a folder name byte by byte, copying what KeptAsIs accepts and escaping the rest.
 */
#include "PlayerFolder.h"

namespace Save
{

namespace
{

// The longest file name the usual file systems take.
constexpr std::size_t MaxFolderName = 255;

bool KeptAsIs(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

System::TString PlayerFolderName(const System::TString& player)
{
    static const char Hex[] = "0123456789ABCDEF";
    System::TString folder;
    for (const char c : player)
    {
        // As an unsigned char, a byte above 127 stays positive, so the shift below indexes Hex
        // within 0 to 15.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (KeptAsIs(byte))
        {
            folder += c;
            continue;
        }
        // 'A' is 0x41: its high half 4 and low half 1 give "%41".
        folder += '%';
        folder += Hex[byte >> 4];
        folder += Hex[byte & 15];
    }
    return folder.size() <= MaxFolderName ? folder : System::TString();
}

} // namespace Save
