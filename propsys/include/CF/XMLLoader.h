// Reads reflected objects from the XML object format (XMLSerializer.h): every child
// element of the document's first element is an object, created through the class
// factory (classid, else classname) or the template factory (classname alone); created
// objects belong to the caller. Documents are read through LoadFromStream (XMLStream.h):
// a document that nests too deep or does not parse is refused whole. Unknown classes and
// properties are passed over; objects nested deeper than the stack allows are not read.
#pragma once

#include "CF/ILoader.h"

class TiXmlDocument;
class TiXmlElement;

namespace CF
{

class XMLLoader : public ILoader
{
public:
    // A loader used only for LoadFromElement has no stream.
    XMLLoader() = default;
    explicit XMLLoader(System::IDataStream& stream);

    // The stream's document, to be deleted by the caller; without a first element when
    // the text was refused. Null without a stream.
    TiXmlDocument* ParseDocument();
    // Fills `object` from the element, or, given null, a new object made from the
    // element's attributes: first the custom elements (through the object's SerializeIn),
    // then each property element. Null when no object could be made.
    IPropContainer* LoadFromElement(TiXmlElement* element, IPropContainer* object, bool verbose);

    // The document's first object; the others it holds are destroyed. The session and
    // verbose arguments are not used (verbose is on).
    bool Load(IPropContainer** object, LoadingSessionHolder session, bool verbose) override;
    // Every object of the document; `count` and `positions` are not used. When `objects`
    // already holds one, every object element is read into the first.
    bool Load(System::TVector<IPropContainer*>* objects, int count, LoadingSessionHolder session,
              bool verbose, System::TVector<unsigned>* positions) override;
    // Only from within the SerializeIn that LoadFromElement calls.
    bool SerializeInCustom(const System::TString& name, void* value, PropType type) override;
    System::IDataStream* GetStream() const override { return m_Stream; }
    // False once a document was refused or objects nested too deep were left unread.
    bool WasReadWhole() const override { return m_ReadWhole; }

private:
    System::IDataStream* m_Stream = nullptr;
    // The element whose object's SerializeIn runs.
    TiXmlElement* m_Current = nullptr;
    bool m_ReadWhole = true;
};

} // namespace CF
