// The XPath subset that the cut-scene files are read with, over TinyXML documents: absolute paths of
// child steps ("/CUTSCENE/ACTOR[2]/NAME"), element names matched with their case, a numeric predicate
// on any step (1-based among the same-named children of one parent), and "count(path)".
//
// A processor evaluates one expression on one context node when it is made and keeps the result; it
// points into the document, which must outlive it. A malformed expression matches nothing and logs one
// "ERROR> " line naming it.
#pragma once

#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <utility>

class TiXmlElement;
class TiXmlNode;

namespace XPath
{

// The same-named children of the nodes that numbered steps of a run of queries on one document went
// through, so that "/A/B[1]/C", "/A/B[2]/C", ... find B's n-th child without walking its elder siblings
// again: a document read by number throughout costs time in proportion to its size, not to its square.
// It points into the document, which must outlive it and stay unchanged while it is used.
class ChildIndex
{
public:
    // The element children of `parent` named `name`, in document order.
    const System::TVector<const TiXmlElement*>& Children(const TiXmlNode* parent,
                                                         const System::TString& name);

private:
    System::TMap<std::pair<const TiXmlNode*, System::TString>, System::TVector<const TiXmlElement*>>
        m_Children;
};

class Processor
{
public:
    // Paths are absolute: they start at the top of the context node's document (its topmost ancestor
    // when it lies outside a document), whichever node of it the context is. A null context matches
    // nothing. With an index, numbered steps look their children up in it.
    Processor(const TiXmlNode* context, const char* expression, ChildIndex* index = nullptr);

    // The elements a path matches, in document order; empty for a count expression.
    const System::TVector<const TiXmlNode*>& GetNodeSet() const { return m_Nodes; }
    // The first of them; null when there is none.
    const TiXmlNode* GetFirstNode() const { return m_Nodes.empty() ? nullptr : m_Nodes.front(); }
    // The value of "count(path)": the number of elements the path matches; 0 for a path or a malformed
    // expression.
    int GetInteger() const { return m_Count; }
    // The value of the one element a path matches: its first child node's value (an empty text when it
    // has no child); `fallback` when the path matches no element or several.
    System::TString GetText(const System::TString& fallback) const;

private:
    System::TVector<const TiXmlNode*> m_Nodes;
    int m_Count = 0;
};

} // namespace XPath
