// The abstract object reader, implemented by the binary (BinLoader) and XML (XMLLoader)
// object formats, so that a class's SerializeIn reads its custom records from either.
// Loaders are plain values on the caller's stack, made for one file or memory stream;
// they own neither the stream nor the objects they create, which belong to the caller.
//
// Partial loads: a load keeps the objects it read before damage and still returns true
// for them. WasReadWhole tells the caller whether the input was read to its end; one that
// would write the data back over its source (the editor saving a level) asks it first.
#pragma once

#include "CF/LoadingSession.h"
#include "CF/PropType.h"
#include "System/TString.h"
#include "System/TVector.h"

namespace System
{
class IDataStream;
}

namespace CF
{

class IPropContainer;

class ILoader
{
public:
    // Reads one object into *object (null when none); true when one was read.
    virtual bool Load(IPropContainer** object, LoadingSessionHolder session, bool verbose) = 0;
    // Reads objects and appends them to `objects`; `positions`, when given, receives where
    // each object's record began. True when `objects` holds an object afterwards.
    virtual bool Load(System::TVector<IPropContainer*>* objects, int count, LoadingSessionHolder session,
                      bool verbose, System::TVector<unsigned>* positions) = 0;
    // From the SerializeIn of the object being read: its custom record `name` (given
    // without the trailing "_") read into `value`, a value of `type` (for PRT_PropContainer
    // the embedded object, whose properties the record sets). False, leaving the value as
    // it was, when the object has no such record.
    virtual bool SerializeInCustom(const System::TString& name, void* value, PropType type) = 0;
    virtual System::IDataStream* GetStream() const = 0;
    // False once part of what this loader was given went unread: broken data, a document
    // refused, or objects nested deeper than the stack allows. Objects of unknown classes
    // and unknown properties are passed over, not lost to damage: they leave it true.
    virtual bool WasReadWhole() const = 0;

protected:
    ~ILoader() = default;
};

} // namespace CF
