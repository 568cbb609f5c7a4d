/*
 * Releases the handles that a property list or map still holds when it is destroyed, which makes
 * these collections their owners.
 */
#include "CF/IPropertyDesc.h"

namespace CF
{

VectorPropertiesDescImpl::~VectorPropertiesDescImpl()
{
    for (IPropertyDesc* handle : Properties)
        handle->Release();
}

MapPropertiesDescImpl::~MapPropertiesDescImpl()
{
    for (auto& entry : Properties)
        entry.second->Release();
}

} // namespace CF
