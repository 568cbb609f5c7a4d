// The interface of array properties: an embedded reflected object whose elements are
// reached by index ("Items[2]"). Property tables hand each array the meta data of the
// property that holds it, as its element meta data.
#pragma once

#include "CF/ReflectedClass.h"

namespace CF
{

class Meta;

class IArrayProperty : public IPropContainer
{
    CF_DECLARE_ABSTRACT_CLASS(IArrayProperty, IPropContainer, 0xA54A65A1)
public:
    bool GetIsIndexed() const override { return true; }
    bool GetIsStringOnly() const override { return false; }

    // The meta data of the owner's property that holds the array; not owned, null until
    // the owner's defaults are set.
    virtual Meta* GetElementMeta() const = 0;
    virtual void SetElementMeta(Meta* meta) = 0;
};

} // namespace CF
