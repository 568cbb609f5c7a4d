// The one reader of an XML document from one of the system's streams (files, package
// entries, memory): every reader of XML data goes through it. The stream's bytes are
// copied and padded with zero bytes before TinyXML sees them, whatever the stream holds;
// a document nested deeper than MaxXMLDepth is refused before the parser, which recurses
// once per level, is let near it.
#pragma once

class TiXmlDocument;

namespace System
{

class IDataStream;

constexpr int MaxXMLDepth = 256;

// Parses the stream, from its position to its end, into `document` (emptied first),
// with TinyXML's default white-space condensing and encoding detection. False, with one
// "ERROR> " line naming the stream and the document left empty, when the text nests too
// deep, is too large, holds no element or does not parse (even where TinyXML kept part
// of it).
bool ReadXMLDocument(TiXmlDocument& document, IDataStream& stream);

} // namespace System
