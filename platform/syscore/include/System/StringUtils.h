// Text helpers of start-up, mounting and name tables.
#pragma once

#include "System/TString.h"

// Splits `text` at its first run of blanks (spaces or tabs): `first` receives the word before it, `rest`
// what follows it. Without a blank, `first` is the whole text and `rest` empty.
void TSplitString(const System::TString& text, System::TString& first, System::TString& rest);

// A simpler spelling of a path with "/" separators: doubled separators and "." parts go, and a ".." part
// takes the part before it away (never a leading ".." or the root of an absolute path). A path that
// started with "/" keeps it; trailing separators are kept as one.
void TSimplifyPath(const System::TString& source, System::TString& destination);

// The index of the first of the `count` strings equal to `text` (ignoring ASCII case when asked), or -1
// when none is.
int GetStringIndex(const char* const* strings, int count, const char* text, bool ignoreCase);
