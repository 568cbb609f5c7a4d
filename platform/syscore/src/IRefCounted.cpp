/*
 * Drops one reference and deletes the object at zero, so counted objects must be made with new.
 */
#include "System/IRefCounted.h"

namespace System
{

void IRefCounted::Release()
{
    if (--m_RefCount == 0)
        delete this;
}

} // namespace System
