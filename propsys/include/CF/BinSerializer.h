// Writes reflected objects in the binary object format: one object record per object
// ("OCLA", the class or template name, the class id), one property record per written
// property (type, size, name, value, then "CPRP", or "CCLA" on the object's last
// record), nested objects inside the record of the property that holds them. Fields are
// written in the machine's byte order; readers of the other order set their stream's
// swap flag. Writing one object is Open, the object's Serialize with this serializer,
// then Close; the stream must allow seeking back, and is not owned. A failed write or
// seek is recorded as ISerializer.h says.
//
// Every record written reads back: texts over BinMaxTextLength bytes are cut there (at a
// character boundary, with an "ERROR> " line), and an object that writes no property
// gets the custom record "Empty_", which readers keep aside and no class asks for.
#pragma once

#include "CF/ISerializer.h"
#include "System/TVector.h"

#include <cstdint>

namespace CF
{

class BinSerializer : public ISerializer
{
public:
    explicit BinSerializer(System::IDataStream& stream);

    void Open(IPropContainer* object, SerializeCallback* callback) override;
    void Close(IPropContainer* object) override;
    void Serialize(const System::TString& name, const void* value, PropType type,
                   SerializeCallback* callback) override;
    void SerializeCustom(const System::TString& name, const void* value, PropType type,
                         SerializeCallback* callback) override;
    System::IDataStream* GetStream() const override { return m_Stream; }

private:
    void WriteWord(std::uint32_t word);
    void SeekTo(std::uint64_t position);
    void WriteText(const System::TString& text);
    void WriteValue(const void* value, PropType type, SerializeCallback* callback);
    void WriteObject(IPropContainer* object, SerializeCallback* callback);

    System::IDataStream* m_Stream;
    // Property records written so far for each open object, the innermost last.
    System::TVector<unsigned> m_RecordCounts;
};

} // namespace CF
