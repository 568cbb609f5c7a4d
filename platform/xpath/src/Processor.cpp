/*
 * Evaluates a small subset of XPath on a TinyXML tree: absolute paths of named steps with optional
 * numeric predicates, alone or wrapped in count(). The constructor does all the work: it parses
 * the text into steps, then walks the tree one step at a time, and keeps either the matched nodes
 * or their number. GetText only reads that stored result. A caller may pass a ChildIndex to
 * several processors, so that repeated predicate queries on the same parents reuse the child lists
 * already gathered.
 */
#include "XPath/Processor.h"

#include "System/Log.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace XPath
{

namespace
{

struct Step
{
    std::string Name;
    // With a predicate, the step takes the child at the 1-based place among the same-named children of
    // each parent (none for place 0); without, it takes them all.
    bool HasPredicate = false;
    unsigned Position = 0;
};

bool IsNameStart(unsigned char c)
{
    // Bytes of UTF-8 sequences count as letters, as XML names allow them.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool IsNameChar(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Reads "/name[n]/name..." from text up to end; false when anything else is there.
bool ParsePath(const char* text, const char* end, System::TVector<Step>& steps)
{
    // The constructor relies on an empty range being refused: it passes one for a count without
    // its closing bracket.
    if (text == end)
        return false;
    while (text != end)
    {
        // The bound is tested before each read because a count's path ends at ')', not at the
        // terminating zero. After a predicate this same test refuses leftovers, as in "/A[1]]".
        if (*text++ != '/' || text == end || !IsNameStart(static_cast<unsigned char>(*text)))
            return false;
        Step step;
        const char* name = text;
        while (text != end && IsNameChar(static_cast<unsigned char>(*text)))
            ++text;
        step.Name.assign(name, text);
        if (text != end && *text == '[')
        {
            ++text;
            if (text == end || *text < '0' || *text > '9')
                return false;
            // Clamping after every digit keeps the next multiplication by ten well inside 64 bits,
            // however many digits follow.
            unsigned long long position = 0;
            while (text != end && *text >= '0' && *text <= '9')
            {
                // A place past any document's children is kept as one that matches nothing.
                position = std::min<unsigned long long>(position * 10 + static_cast<unsigned>(*text - '0'),
                                                        std::numeric_limits<unsigned>::max());
                ++text;
            }
            if (text == end || *text != ']')
                return false;
            ++text;
            step.HasPredicate = true;
            step.Position = static_cast<unsigned>(position);
        }
        steps.push_back(step);
    }
    return true;
}

System::TVector<const TiXmlNode*> Evaluate(const TiXmlNode* context, const System::TVector<Step>& steps,
                                           ChildIndex* index)
{
    // Paths are absolute, so the context only serves to find its tree. The first step is matched
    // against the children of the topmost node, never against that node itself.
    const TiXmlNode* top = context;
    while (top->Parent())
        top = top->Parent();
    System::TVector<const TiXmlNode*> current{top};
    System::TVector<const TiXmlNode*> next;
    for (const Step& step : steps)
    {
        next.clear();
        for (const TiXmlNode* node : current)
        {
            // A step without a predicate needs every match, so it scans the siblings directly.
            if (step.HasPredicate && index)
            {
                const System::TVector<const TiXmlElement*>& children = index->Children(node, step.Name);
                if (step.Position >= 1 && step.Position <= children.size())
                    next.push_back(children[step.Position - 1]);
                continue;
            }
            // Restarts for each parent: "/A/B[1]" gives the first B of every A that has one.
            unsigned seen = 0;
            for (const TiXmlElement* child = node->FirstChildElement(step.Name); child;
                 child = child->NextSiblingElement(step.Name))
            {
                if (!step.HasPredicate)
                    next.push_back(child);
                else if (++seen == step.Position)
                {
                    next.push_back(child);
                    break;
                }
            }
        }
        // Parents are distinct and visited in order, so the new set has no duplicates and stays in
        // document order.
        current.swap(next);
    }
    return current;
}

} // namespace

// Gathers a parent's same-named children on the first request and returns the stored list
// afterwards, even an empty one. Elements added or removed later are not noticed, so the tree must
// stay unchanged while an index is in use.
const System::TVector<const TiXmlElement*>& ChildIndex::Children(const TiXmlNode* parent,
                                                                 const System::TString& name)
{
    const auto key = std::make_pair(parent, name);
    auto found = m_Children.find(key);
    if (found != m_Children.end())
        return found->second;
    System::TVector<const TiXmlElement*>& children = m_Children[key];
    for (const TiXmlElement* child = parent->FirstChildElement(name); child;
         child = child->NextSiblingElement(name))
        children.push_back(child);
    return children;
}

Processor::Processor(const TiXmlNode* context, const char* expression, ChildIndex* index)
{
    static const char CountOpen[] = "count(";
    const char* begin = expression;
    const char* end = expression + std::strlen(expression);
    const bool counted = std::strncmp(begin, CountOpen, sizeof(CountOpen) - 1) == 0;
    if (counted)
    {
        begin += sizeof(CountOpen) - 1;
        // The path ends at the closing bracket, which must end the expression.
        if (begin == end || end[-1] != ')')
            begin = end;
        else
            --end;
    }
    // Parsing precedes the context check, so a malformed expression is logged even with a null
    // context.
    System::TVector<Step> steps;
    if (!ParsePath(begin, end, steps))
    {
        Tprintf("ERROR> XPath expression '%s' is malformed: it matches nothing\n", expression);
        return;
    }
    if (!context)
        return;
    System::TVector<const TiXmlNode*> nodes = Evaluate(context, steps, index);
    if (counted)
        m_Count = static_cast<int>(std::min<std::size_t>(nodes.size(), std::numeric_limits<int>::max()));
    else
        m_Nodes.swap(nodes);
}

System::TString Processor::GetText(const System::TString& fallback) const
{
    // No match and several matches both give the fallback.
    if (m_Nodes.size() != 1)
        return fallback;
    const TiXmlNode* child = m_Nodes.front()->FirstChild();
    return child ? System::TString(child->Value()) : System::TString();
}

} // namespace XPath
