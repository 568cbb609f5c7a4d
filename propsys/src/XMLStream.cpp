/*
 * Hands the parsing to the common XML reader and returns its answer.
 */
#include "CF/XMLStream.h"

#include "System/XMLReader.h"

namespace CF
{

bool LoadFromStream(TiXmlDocument& document, System::IDataStream& stream)
{
    return System::ReadXMLDocument(document, stream);
}

} // namespace CF
