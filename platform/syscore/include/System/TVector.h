// The growable array of every interface: contiguous elements in index order; erasing keeps the order.
#pragma once

#include <vector>

namespace System
{

template <typename T> class TVector : public std::vector<T>
{
public:
    using std::vector<T>::vector;
};

} // namespace System
