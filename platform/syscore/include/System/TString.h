// The 8-bit string of every interface: a std::string with the few conversions the system relies on.
// Ordering compares characters as signed 8-bit values (a name that begins another sorts first), which is
// the order of every TMap keyed by TString.
#pragma once

#include <cstdarg>
#include <string>

namespace System
{

class TString : public std::string
{
public:
    using std::string::string;
    TString() = default;
    TString(const std::string& text) : std::string(text) {}
    TString(std::string&& text) : std::string(std::move(text)) {}

    // Lower-cases the ASCII letters in place; other bytes stay. Returns the string itself.
    TString& LowerCase();

    static TString FromInt(int value);
    static TString FromUInt(unsigned value);
    // The shortest decimal text that atof reads back to exactly `value`.
    static TString FromFloat(float value);
    static TString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static TString FormatV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
};

// Byte-wise comparison of signed characters.
bool operator<(const TString& left, const TString& right);

} // namespace System

// A formatted text, returned by value.
System::TString TFormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
