// Reading an XML document from one of the system's streams (files, package entries,
// memory), as the object formats and templates do: System::ReadXMLDocument
// (System/XMLReader.h) under the name they call.
#pragma once

class TiXmlDocument;

namespace System
{
class IDataStream;
}

namespace CF
{

// Parses the stream, from its position to its end, into `document` (emptied first),
// with TinyXML's default white-space condensing and encoding detection. False, with one
// "ERROR> " line naming the stream and the document left empty, when the text nests
// deeper than System::MaxXMLDepth, is too large, holds no element or does not parse
// (even where TinyXML kept part of it).
bool LoadFromStream(TiXmlDocument& document, System::IDataStream& stream);

} // namespace CF
