// A distinct type for each integer, to pick a template or an overload at compile time.
#pragma once

namespace System
{

template <int N> struct Int2Type
{
    enum
    {
        Value = N
    };
};

} // namespace System
