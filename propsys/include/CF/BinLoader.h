// Reads reflected objects from the binary object format (BinSerializer.h), creating them
// through the class factory or the template factory; created objects belong to the
// caller. The caller sets the stream's swap flag when the data was written in the other
// byte order. Unknown classes, properties and custom records are passed over by their
// sizes.
//
// Every count, size and offset is checked against what is left of the stream and of the
// enclosing record: a stream that ends inside a record, a size that does not hold its
// contents, an object record that does not begin with its tag, or objects nested deeper
// than the stack allows stop the reading with one "ERROR> " line naming the stream.
// Objects read whole before stay the caller's; the broken one is destroyed; nothing more
// is read from that loader. A record whose type
// word names no PropType is skipped by its size, with one "ERROR> " line.
#pragma once

#include "CF/ILoader.h"
#include "System/TMap.h"

#include <cstdint>

namespace CF
{

class BinLoader : public ILoader
{
public:
    explicit BinLoader(System::IDataStream& stream);

    // Reads the object record at the stream's position into `object`, whatever class its
    // header names, or, given null, into a new object. Returns the object; null when none
    // could be made or the record is broken.
    IPropContainer* LoadFromStream(IPropContainer* object, bool verbose);

    // Reads one object; the session and verbose arguments are not used (verbose is on).
    bool Load(IPropContainer** object, LoadingSessionHolder session, bool verbose) override;
    // Reads `count` object records in a row.
    bool Load(System::TVector<IPropContainer*>* objects, int count, LoadingSessionHolder session,
              bool verbose, System::TVector<unsigned>* positions) override;
    // Raw records are copied into a value of a raw type (at most its own size), text
    // records are converted by `type`; a raw record for a text or object value is refused.
    bool SerializeInCustom(const System::TString& name, void* value, PropType type) override;
    System::IDataStream* GetStream() const override { return m_Stream; }
    // False once a broken record has stopped the reading or a record of no type was skipped.
    bool WasReadWhole() const override { return m_ReadWhole; }
    // For the reader of a file around the object records (a scene): damage it found there makes
    // WasReadWhole false as well.
    void MarkReadInPart() { m_ReadWhole = false; }

private:
    struct DeferredCustom
    {
        std::uint64_t Position; // first byte of the value
        std::uint64_t End;      // the record's closing tag
        PropType Type;          // as stored
    };
    using DeferredCustoms = System::TMap<System::TString, DeferredCustom>;

    IPropContainer* Instanciate(const System::TString& name, System::ClassId classId) const;
    bool ReadRecords(IPropContainer* object, bool verbose);
    void ReadRecord(IPropContainer* object, const System::TString& name, PropType type, bool verbose);
    void ReadCustomData(IPropContainer* object);
    bool ReadCustomValue(PropType stored, void* value, PropType asked);

    bool ReadBytes(void* out, std::uint64_t count);
    bool ReadHalf(std::uint16_t& out);
    bool ReadWord(std::uint32_t& out);
    bool ReadText(System::TString& out);
    bool SeekTo(std::uint64_t position);
    // Logs the record at `recordStart`, whose type word names no PropType, as skipped.
    void SkipUntyped(std::uint32_t type, std::uint64_t recordStart);
    // Stops the reading, logging why once; returns false.
    bool Fail(const char* reason);

    System::IDataStream* m_Stream;
    // The custom records of the object being read, by name without the "_".
    DeferredCustoms m_Customs;
    // Where the innermost record being read ends: no read goes past it.
    std::uint64_t m_Limit = 0;
    int m_Depth = 0;
    bool m_Failed = false;
    bool m_ReadWhole = true;
};

} // namespace CF
