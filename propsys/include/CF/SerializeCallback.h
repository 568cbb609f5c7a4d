// What the caller of Serialize decides per object and per property.
#pragma once

#include "System/TString.h"

namespace CF
{

class IPropContainer;
class IPropertyJoinDesc;

class SerializeCallback
{
public:
    virtual ~SerializeCallback() = default;
    // Whether the property is written.
    virtual bool ShouldSerialize(IPropContainer* object, const IPropertyJoinDesc* desc) = 0;
    // The template under which the object is written; empty for its class.
    virtual System::TString GetTemplateName(IPropContainer* object) = 0;
    // True when values equal to their defaults are written too.
    virtual bool SerializeDefaults() { return true; }
};

} // namespace CF
