// What vertex and index buffers share: both kinds lock, unlock and describe themselves alike.
#pragma once

#include "d3d8/d3d8.h"

#include <cstring>

namespace New3D
{

// Copies the first `size` bytes of `from` into `to` (both of at least that size); false when either
// cannot be locked.
template <typename Buffer> bool CopyBufferBytes(Buffer& from, Buffer& to, UINT size)
{
    BYTE* source = nullptr;
    if (FAILED(from.Lock(0, 0, &source, D3DLOCK_READONLY)))
        return false;
    BYTE* target = nullptr;
    const bool locked = SUCCEEDED(to.Lock(0, 0, &target, 0));
    if (locked)
    {
        std::memcpy(target, source, size);
        to.Unlock();
    }
    from.Unlock();
    return locked;
}

} // namespace New3D
