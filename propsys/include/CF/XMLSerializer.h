// Writes reflected objects in the XML object format: a "Class" element per object, with
// its class id and name (or only the template name), holding one element per written
// property; nested objects are elements with their own class attributes. Names made only
// of number characters get a leading "_" ("_0"); custom records end with "_". Markup
// characters in values and attributes are written as entities, so every value reads back
// as the text it was (white space excepted: readers condense it). Writing one object is
// Open, the object's Serialize with this serializer, then Close; the stream is not owned.
// A failed write is recorded as ISerializer.h says.
#pragma once

#include "CF/ISerializer.h"

namespace CF
{

class XMLSerializer : public ISerializer
{
public:
    explicit XMLSerializer(System::IDataStream& stream);

    void Open(IPropContainer* object, SerializeCallback* callback) override;
    void Close(IPropContainer* object) override;
    void Serialize(const System::TString& name, const void* value, PropType type,
                   SerializeCallback* callback) override;
    void SerializeCustom(const System::TString& name, const void* value, PropType type,
                         SerializeCallback* callback) override;
    System::IDataStream* GetStream() const override { return m_Stream; }

private:
    void WriteText(const System::TString& text);

    System::IDataStream* m_Stream;
    // Open objects: one tab of indentation each.
    int m_Depth = 0;
};

} // namespace CF
