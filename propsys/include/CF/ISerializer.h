// The abstract object writer, implemented by the binary and XML object formats. Writing
// one object is Open, the object's own Serialize with this serializer, then Close.
//
// Writes that fail: the serializer checks every write and seek it makes and keeps a
// record of the first that failed. A saver's own writes (headers, counts, lines of text)
// join that record: through Write and Printf, or, when made another way (a
// System::ChunkWriter call), by handing their result to Join. A save over a stream ends
// with EndSave, which gives false with one "ERROR> " line when anything failed. A save
// through System::FileAccessor::WriteAtomically, which logs the failure itself, returns
// WasWrittenWhole from its write function instead.
#pragma once

#include "CF/PropType.h"
#include "System/TString.h"

#include <cstdint>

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

    // Writes the bytes at the stream's position. Returns WasWrittenWhole afterwards.
    bool Write(const void* bytes, std::uint64_t size);
    // Writes printf-style text (no terminating zero), as Write.
    bool Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Joins the result of a write or seek made on the stream another way: false is
    // recorded as the failure, unless one came before. Returns WasWrittenWhole afterwards.
    bool Join(bool succeeded);
    // True while every write and seek went through whole.
    bool WasWrittenWhole() const { return !m_Failed; }
    // The end of a save: WasWrittenWhole, after one "ERROR> " line naming the stream and
    // the byte at which writing failed when it is false.
    bool EndSave() const;

private:
    bool m_Failed = false;
    // The stream's position when the first failure came.
    std::uint64_t m_FailedAt = 0;
};

} // namespace CF
