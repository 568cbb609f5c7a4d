/*
 * Lower case, numbers as text, printf formatting and ordering for the string class. The formatting
 * functions all end in FormatV, which measures first and writes second.
 */
#include "System/TString.h"

#include <cstdio>
#include <cstdlib>

namespace System
{

TString& TString::LowerCase()
{
    for (char& c : *this)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return *this;
}

TString TString::FromInt(int value)
{
    return Format("%d", value);
}

TString TString::FromUInt(unsigned value)
{
    return Format("%u", value);
}

TString TString::FromFloat(float value)
{
    // Nine significant digits always read back; fewer often do and read better.
    TString text;
    // 0.1f stops at six digits with "0.1". A NaN equals nothing, so it goes through all four
    // passes.
    for (int digits = 6; digits <= 9; ++digits)
    {
        text = Format("%.*g", digits, static_cast<double>(value));
        if (static_cast<float>(std::atof(text.c_str())) == value)
            break;
    }
    return text;
}

TString TString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TString text = FormatV(format, args);
    va_end(args);
    return text;
}

TString TString::FormatV(const char* format, va_list args)
{
    va_list measure;
    // Printing uses up a va_list, so the measuring pass gets a copy.
    va_copy(measure, args);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A negative length is a formatting error and gives empty text, as zero does.
    if (length <= 0)
        return TString();
    TString text(static_cast<size_type>(length), '\0');
    // The extra byte is the terminating null, which falls on the string's own.
    std::vsnprintf(&text[0], text.size() + 1, format, args);
    return text;
}

bool operator<(const TString& left, const TString& right)
{
    const size_t common = left.size() < right.size() ? left.size() : right.size();
    for (size_t i = 0; i < common; ++i)
    {
        // Bytes compare as signed, so those from 0x80 up sort before ASCII.
        const signed char a = static_cast<signed char>(left[i]);
        const signed char b = static_cast<signed char>(right[i]);
        if (a != b)
            return a < b;
    }
    return left.size() < right.size();
}

} // namespace System

System::TString TFormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    System::TString text = System::TString::FormatV(format, args);
    va_end(args);
    return text;
}
