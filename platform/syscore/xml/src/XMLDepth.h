// How deep TinyXML's parser, which recurses once per element level, would nest elements
// while parsing a text. The scan reads tags, texts, attribute values, entities, UTF-8
// sequences, comments, character data and declarations exactly as the parser does, so a
// limit checked here holds for the parse that follows.
#pragma once

namespace System
{

// The deepest element nesting that parsing the zero-terminated `text` reaches, or a
// number above `limit` as soon as it passes it. Four more zero bytes must follow the
// terminator: the parser may step that far inside a cut UTF-8 sequence.
int MeasureXMLDepth(const char* text, int limit);

} // namespace System
