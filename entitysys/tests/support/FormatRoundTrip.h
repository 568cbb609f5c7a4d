// Writes an object as scene files write it and reads it back, in the binary or the XML form (the XML
// inside a document element).
#pragma once

#include "CF/BinLoader.h"
#include "CF/BinSerializer.h"
#include "CF/IPropContainer.h"
#include "CF/LoadingSession.h"
#include "CF/XMLLoader.h"
#include "CF/XMLSerializer.h"
#include "System/MemoryStream.h"

#include <vector>

namespace EntityTest
{

class FormatRoundTrip
{
public:
    // The buffer is 1,048,576 bytes and does not grow, so the written form of an object must fit
    // in it.
    explicit FormatRoundTrip(bool xml) : m_Xml(xml), m_Buffer(1 << 20) {}

    CF::IPropContainer* WriteAndRead(CF::IPropContainer& object)
    {
        System::MemoryStream out(m_Buffer.data(), m_Buffer.size(), false);
        if (m_Xml)
        {
            // The lengths count the newline but no terminating zero: 7 + 1 here and 8 + 1 for the
            // closing tag.
            out.Write("<Scene>\n", 8);
            CF::XMLSerializer serializer(out);
            Write(serializer, object);
            out.Write("</Scene>\n", 9);
        }
        else
        {
            CF::BinSerializer serializer(out);
            Write(serializer, object);
        }
        // Reading stops where writing ended, so bytes left by an earlier, longer object are not
        // seen.
        System::MemoryStream in(m_Buffer.data(), out.Tell(), false);
        CF::IPropContainer* read = nullptr;
        if (m_Xml)
            CF::XMLLoader(in).Load(&read, CF::LoadingSessionHolder(), false);
        else
            CF::BinLoader(in).Load(&read, CF::LoadingSessionHolder(), false);
        // Null if the loader stored nothing. The object is not kept here, so it is the caller's to
        // release.
        return read;
    }

private:
    static void Write(CF::ISerializer& serializer, CF::IPropContainer& object)
    {
        serializer.Open(&object, nullptr);
        object.Serialize(&serializer, nullptr);
        serializer.Close(&object);
    }

    bool m_Xml;
    std::vector<char> m_Buffer;
};

} // namespace EntityTest
