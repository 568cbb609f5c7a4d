// UTF-8 text as the fonts and the interface read and type it. Malformed bytes never stop a reader:
// each one reads as U+FFFD and the reader moves on by one byte.
#pragma once

#include "System/TString.h"

namespace Font
{

// The replacement character, read for malformed bytes and written for values that are no code point.
constexpr unsigned ReplacementCharacter = 0xFFFD;

// The code point that starts at `cursor` (before `end`), moving `cursor` past it.
unsigned NextCodePoint(const char*& cursor, const char* end);
// Appends the UTF-8 form of the code point; surrogates and values past U+10FFFF append U+FFFD.
void AppendCodePoint(System::TString& text, unsigned codePoint);
// Removes the last code point (a whole sequence, or one malformed byte); false when the text is empty.
bool RemoveLastCodePoint(System::TString& text);

} // namespace Font
