#include "System/XMLReader.h"

#include "XMLDepth.h"

#include "System/IDataStream.h"
#include "System/Log.h"

#include <tinyxml.h>

#include <vector>

namespace System
{

namespace
{

// TinyXML counts lines and columns in ints: far below that, and far above any level.
constexpr std::uint64_t MaxXMLBytes = 1u << 30;
// The terminator, and the bytes the parser may step past it inside a cut UTF-8 sequence.
constexpr std::size_t ZeroPadding = 5;

} // namespace

bool ReadXMLDocument(TiXmlDocument& document, IDataStream& stream)
{
    document.Clear();
    const std::uint64_t position = stream.Tell();
    const std::uint64_t size = stream.GetSize();
    const std::uint64_t length = size > position ? size - position : 0;
    if (length > MaxXMLBytes)
    {
        Tprintf("ERROR> XML file '%s' is too large to read (%llu bytes)\n", stream.GetName(),
                static_cast<unsigned long long>(length));
        return false;
    }
    std::vector<char> text(static_cast<std::size_t>(length) + ZeroPadding, '\0');
    stream.Read(text.data(), length);
    if (MeasureXMLDepth(text.data(), MaxXMLDepth) > MaxXMLDepth)
    {
        Tprintf("ERROR> XML file '%s' nests its elements deeper than %d levels\n", stream.GetName(),
                MaxXMLDepth);
        return false;
    }
    document.Parse(text.data(), nullptr, TIXML_ENCODING_UNKNOWN);
    if (document.Error())
    {
        Tprintf("ERROR> XML file '%s' does not parse: %s (line %d, column %d)\n", stream.GetName(),
                document.ErrorDesc(), document.ErrorRow(), document.ErrorCol());
        document.Clear();
        return false;
    }
    if (!document.FirstChildElement())
    {
        Tprintf("ERROR> XML file '%s' holds no element\n", stream.GetName());
        document.Clear();
        return false;
    }
    return true;
}

} // namespace System
