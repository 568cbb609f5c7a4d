/*
 * Measures how deeply elements nest in a zero-terminated text by imitating TinyXML's parser
 * without building nodes or recursing. Measure walks the nodes at document level and hands an
 * element to ScanElement, which keeps the open elements on a list while the helpers move a pointer
 * past everything else. A null pointer from a helper ends the scan, and the depth reached so far
 * is the answer. The helpers have to skip and refuse text just as the parser does, since a
 * difference could hide a level from the count.
 */
#include "XMLDepth.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace System
{

namespace
{

// Every step below follows the TinyXML 2.6 function named in its comment; where the
// parser gives up, the scan stops (returns null), since no deeper element follows.
class DepthScanner
{
public:
    explicit DepthScanner(int limit) : m_Limit(limit) {}

    // Gives 0 when there is no element, and a value above the limit as soon as one level too many
    // opens: with limit 2, "<a><b><c>" gives 3 and the rest is not scanned. The text needs spare
    // zero bytes behind its end, because GetChar can step past the terminator.
    int Measure(const char* text)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        // A byte-order mark settles the encoding; otherwise the first declaration does. With
        // neither, bytes are taken one at a time.
        bool encodingKnown = false;
        if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        {
            m_Utf8 = true;
            encodingKnown = true;
        }
        // TiXmlDocument::Parse: nodes at document level until one cannot be identified.
        const char* p = SkipSpace(text);
        while (*p == '<' && m_Deepest <= m_Limit)
        {
            const Kind kind = Identify(p);
            if (kind == Kind::Declaration)
            {
                std::string encoding;
                p = SkipDeclaration(p, &encoding);
                if (!encodingKnown)
                {
                    encodingKnown = true;
                    m_Utf8 = encoding.empty() || StartsWithNoCase(encoding.c_str(), "UTF-8") ||
                             StartsWithNoCase(encoding.c_str(), "UTF8");
                }
            }
            else
                p = kind == Kind::Element ? ScanElement(p) : SkipNode(p, kind);
            // The depth found before the scan broke off still counts.
            if (!p)
                break;
            p = SkipSpace(p);
        }
        return m_Deepest;
    }

private:
    enum class Kind
    {
        Declaration,
        Comment,
        CData,
        Unknown,
        Element
    };

    // Name points into the scanned text and is not terminated, so it is compared by Length.
    struct OpenElement
    {
        const char* Name;
        std::size_t Length;
    };

    static bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
    // Bytes from 127 up count as letters, so multi-byte UTF-8 names pass without being decoded.
    static bool IsAlpha(unsigned char c) { return c >= 127 || std::isalpha(c) != 0; }
    static bool IsAlphaNum(unsigned char c) { return c >= 127 || std::isalnum(c) != 0; }
    static bool StartsWith(const char* p, const char* tag)
    {
        // strncmp stops at a zero byte, so a tag can be tested close to the end of the text.
        return std::strncmp(p, tag, std::strlen(tag)) == 0;
    }
    static bool StartsWithNoCase(const char* p, const char* tag)
    {
        for (; *tag; ++p, ++tag)
        {
            if (!*p || std::tolower(static_cast<unsigned char>(*p)) !=
                           std::tolower(static_cast<unsigned char>(*tag)))
                return false;
        }
        return true;
    }

    // TiXmlBase::SkipWhiteSpace; the UTF-8 form also skips byte-order marks.
    const char* SkipSpace(const char* p) const
    {
        for (;;)
        {
            const auto* u = reinterpret_cast<const unsigned char*>(p);
            // Besides the byte-order mark EF BB BF, the sequences EF BF BE and EF BF BF are
            // skipped.
            if (m_Utf8 && u[0] == 0xEF &&
                ((u[1] == 0xBB && u[2] == 0xBF) || (u[1] == 0xBF && (u[2] == 0xBE || u[2] == 0xBF))))
                p += 3;
            else if (*p && IsSpace(*p))
                ++p;
            else
                return p;
        }
    }

    // TiXmlNode::Identify, at a '<'.
    static Kind Identify(const char* p)
    {
        // The order matters: comments and CDATA also start with "<!" and must be tested before the
        // general form.
        if (StartsWithNoCase(p, "<?xml"))
            return Kind::Declaration;
        if (StartsWith(p, "<!--"))
            return Kind::Comment;
        if (StartsWith(p, "<![CDATA["))
            return Kind::CData;
        if (StartsWith(p, "<!"))
            return Kind::Unknown;
        if (IsAlpha(static_cast<unsigned char>(p[1])) || p[1] == '_')
            return Kind::Element;
        return Kind::Unknown;
    }

    // TiXmlBase::ReadName.
    static const char* ReadName(const char* p)
    {
        // Null means that no name starts here; otherwise the result is the position just after the
        // name.
        if (!IsAlpha(static_cast<unsigned char>(*p)) && *p != '_')
            return nullptr;
        while (*p && (IsAlphaNum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '-' || *p == '.' ||
                      *p == ':'))
            ++p;
        return p;
    }

    // TiXmlBase::GetEntity: a numeric entity runs to the next ';', whatever lies between,
    // as long as the digits before the ';' reach back to its 'x' or '#'.
    static const char* GetEntity(const char* p, std::string* decoded)
    {
        if (p[1] == '#' && p[2])
        {
            const bool hex = p[2] == 'x';
            if (hex && !p[3])
                return nullptr;
            const char* semicolon = std::strchr(hex ? p + 3 : p + 2, ';');
            if (!semicolon)
                return nullptr;
            unsigned long code = 0;
            unsigned long weight = 1;
            // Digits are read from the ';' backwards with growing weight: "&#65;" gives 5 * 1 + 6
            // * 10 = 65, and "&#x41;" gives 1 * 1 + 4 * 16 = 65. The walk is sure to end, since
            // the '#' or 'x' was checked above. A space or other stray character on the way
            // refuses the entity.
            for (const char* q = semicolon - 1; *q != (hex ? 'x' : '#'); --q)
            {
                int digit;
                if (*q >= '0' && *q <= '9')
                    digit = *q - '0';
                else if (hex && *q >= 'a' && *q <= 'f')
                    digit = *q - 'a' + 10;
                else if (hex && *q >= 'A' && *q <= 'F')
                    digit = *q - 'A' + 10;
                else
                    return nullptr;
                code += weight * static_cast<unsigned long>(digit);
                weight *= hex ? 16 : 10;
            }
            if (decoded)
                *decoded += static_cast<char>(code);
            return semicolon + 1;
        }
        static const struct
        {
            const char* Text;
            char Value;
        } named[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto& entity : named)
        {
            if (StartsWith(p, entity.Text))
            {
                if (decoded)
                    *decoded += entity.Value;
                return p + std::strlen(entity.Text);
            }
        }
        return p + 1; // a lone '&' is dropped
    }

    // TiXmlBase::GetChar: in UTF-8 a lead byte takes its whole sequence, whatever follows.
    const char* GetChar(const char* p, std::string* decoded) const
    {
        int length = 1;
        if (m_Utf8)
        {
            const unsigned char lead = static_cast<unsigned char>(*p);
            // In UTF-8 the byte C3 takes two bytes, so a '<' straight after it is swallowed and
            // opens no tag. Bytes that cannot lead a sequence go singly.
            length = lead >= 0xF5 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
        }
        if (length == 1)
        {
            if (*p == '&')
                return GetEntity(p, decoded);
            if (decoded)
                *decoded += *p;
            return p + 1;
        }
        for (int i = 0; p[i] && i < length; ++i)
        {
            if (decoded)
                *decoded += p[i];
        }
        // The full length is added even if a zero byte stopped the loop: F0 as the last byte leads
        // three bytes past the terminator, hence the padding.
        return p + length;
    }

    // TiXmlBase::ReadText: the position after `end`, or null when nothing follows it.
    const char* ReadText(const char* p, const char* end, bool trim, std::string* decoded) const
    {
        // Condensing is a global TinyXML setting, so it must be the same here as in the parse that
        // follows.
        const bool condense = trim && TiXmlBase::IsWhiteSpaceCondensed();
        if (condense)
            p = SkipSpace(p);
        while (*p && !StartsWith(p, end))
        {
            // Spaces are skipped without being stored; the caller that asks for trimming passes no
            // output string.
            if (condense && IsSpace(*p))
                ++p;
            else if (!(p = GetChar(p, decoded)))
                return nullptr;
        }
        if (*p)
            p += std::strlen(end);
        // Text that stops right after its end mark also gives null.
        return *p ? p : nullptr;
    }

    // TiXmlAttribute::Parse.
    const char* SkipAttribute(const char* p, std::string* value) const
    {
        p = ReadName(SkipSpace(p));
        if (!p || !*p)
            return nullptr;
        p = SkipSpace(p);
        if (*p != '=')
            return nullptr;
        p = SkipSpace(p + 1);
        if (*p == '\'' || *p == '"')
        {
            // The quote that opened the value is the one that ends it, so the other kind may
            // appear inside.
            const char end[2] = {*p, 0};
            return ReadText(p + 1, end, false, value);
        }
        // An unquoted value ends at a space, '/' or '>'. A quote within it is refused.
        while (*p && !IsSpace(*p) && *p != '/' && *p != '>')
        {
            if (*p == '\'' || *p == '"')
                return nullptr;
            if (value)
                *value += *p;
            ++p;
        }
        return *p ? p : nullptr;
    }

    // TiXmlDeclaration::Parse; `encoding` receives the value of its encoding attribute.
    const char* SkipDeclaration(const char* p, std::string* encoding) const
    {
        // Steps over "<?xml", which Identify has already matched.
        p += 5;
        while (p && *p)
        {
            if (*p == '>')
                return p + 1;
            p = SkipSpace(p);
            if (!*p)
                break;
            if (StartsWithNoCase(p, "version") || StartsWithNoCase(p, "standalone"))
                p = SkipAttribute(p, nullptr);
            else if (StartsWithNoCase(p, "encoding"))
            {
                std::string value;
                p = SkipAttribute(p, &value);
                if (encoding)
                    *encoding = value;
            }
            else
            {
                // Unknown words are skipped up to a space or '>'. The '?' of the closing "?>" is
                // passed this way too.
                while (*p && *p != '>' && !IsSpace(*p))
                    ++p;
            }
        }
        return nullptr;
    }

    // TiXmlComment, TiXmlText (CDATA), TiXmlUnknown and TiXmlDeclaration::Parse.
    const char* SkipNode(const char* p, Kind kind) const
    {
        switch (kind)
        {
        case Kind::Declaration:
            return SkipDeclaration(p, nullptr);
        case Kind::Comment:
            for (p += 4; *p && !StartsWith(p, "-->"); ++p)
            {
            }
            // An unclosed comment gives the terminator and not null; the callers see the zero byte
            // there and stop by themselves.
            return *p ? p + 3 : p;
        case Kind::CData:
            for (p += 9; *p && !StartsWith(p, "]]>"); ++p)
            {
            }
            // The loop has already found the end mark, so ReadText merely steps over it and
            // applies its rule about following text.
            return ReadText(p, "]]>", false, nullptr);
        default:
            for (++p; *p && *p != '>'; ++p)
            {
            }
            return *p ? p + 1 : p;
        }
    }

    // TiXmlElement::Parse up to its content: opens the element unless it is empty ("/>").
    const char* ScanStartTag(const char* p)
    {
        // The element takes a level, empty or not, even when its tag breaks off.
        m_Deepest = std::max(m_Deepest, static_cast<int>(m_Open.size()) + 1);
        const char* name = SkipSpace(p + 1);
        p = ReadName(name);
        if (!p || !*p)
            return nullptr;
        const std::size_t length = static_cast<std::size_t>(p - name);
        for (;;)
        {
            p = SkipSpace(p);
            // An empty element is never put on the list, so it needs no end tag. A '/' without '>'
            // ends the scan.
            if (*p == '/')
                return p[1] == '>' ? p + 2 : nullptr;
            if (*p == '>')
            {
                m_Open.push_back(OpenElement{name, length});
                return p + 1;
            }
            p = SkipAttribute(p, nullptr);
            if (!p)
                return nullptr;
        }
    }

    // TiXmlElement::Parse and ReadValue, with the open elements kept on a list instead of
    // the parser's call stack; returns after the element's end tag.
    const char* ScanElement(const char* p)
    {
        // The list starts afresh for a document-level element, while m_Deepest keeps the maximum
        // over the whole text.
        m_Open.clear();
        for (;;)
        {
            p = ScanStartTag(p);
            // Stopping here keeps the list at no more than one entry above the limit, however deep
            // the text goes.
            if (!p || m_Deepest > m_Limit)
                return nullptr;
            for (;;)
            {
                // Empty after "<a/>" at document level or after the outermost end tag; both finish
                // this element.
                if (m_Open.empty())
                    return p;
                p = SkipSpace(p);
                if (!*p)
                    return nullptr;
                if (*p != '<')
                {
                    // TiXmlText::Parse hands back the '<' that ends the text.
                    p = ReadText(p, "<", true, nullptr);
                    if (!p)
                        return nullptr;
                    --p;
                    continue;
                }
                if (p[1] == '/')
                {
                    const OpenElement& open = m_Open.back();
                    // Only the open name's length is compared. For an open "a", "</ab>" passes
                    // this test but fails below, where 'b' stands in place of '>'.
                    if (std::strncmp(p + 2, open.Name, open.Length) != 0)
                        return nullptr;
                    p = SkipSpace(p + 2 + open.Length);
                    if (*p != '>')
                        return nullptr;
                    ++p;
                    m_Open.pop_back();
                    continue;
                }
                const Kind kind = Identify(p);
                // Leaves the inner loop with p on the child's '<', so the outer loop opens it one
                // level deeper.
                if (kind == Kind::Element)
                    break;
                p = SkipNode(p, kind);
                if (!p)
                    return nullptr;
            }
        }
    }

    int m_Limit;
    // The greatest depth so far; it never goes down when elements close.
    int m_Deepest = 0;
    bool m_Utf8 = false;
    // Elements whose end tag is still awaited, innermost last.
    std::vector<OpenElement> m_Open;
};

} // namespace

// A new scanner per call, so no depth or encoding carries over from an earlier text.
int MeasureXMLDepth(const char* text, int limit)
{
    return DepthScanner(limit).Measure(text);
}

} // namespace System
