// The abstract object writer, implemented by the binary and XML object formats. Writing
// one object is Open, the object's own Serialize with this serializer, then Close.
#pragma once

#include "CF/PropType.h"

#include "System/TString.h"

namespace System
{
class IDataStream;
}

namespace CF
{

class IPropContainer;
class SerializeCallback;

class ISerializer
{
public:
    virtual void Open(IPropContainer* object, SerializeCallback* callback) = 0;
    virtual void Close(IPropContainer* object) = 0;
    // One property record. For types 0 to 14 `value` points to the value (for 14 to the
    // System::IManagedPointer); for 15 and 16 it is the nested IPropContainer itself.
    virtual void Serialize(const System::TString& name, const void* value, PropType type,
                           SerializeCallback* callback) = 0;
    // A value the class writes outside its property table, under the name and "_".
    virtual void SerializeCustom(const System::TString& name, const void* value, PropType type,
                                 SerializeCallback* callback) = 0;
    virtual ~ISerializer() = default;
    virtual System::IDataStream* GetStream() const { return nullptr; }
};

} // namespace CF
