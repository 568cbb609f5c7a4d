// The XPath subset that the cut-scene files are read with, over TinyXML documents: absolute paths of
// child steps ("/CUTSCENE/ACTOR[2]/NAME"), element names matched with their case, a numeric predicate
// on any step (1-based among the same-named children of one parent), and "count(path)".
//
// A processor evaluates one expression on one context node when it is made and keeps the result; it
// points into the document, which must outlive it. A malformed expression matches nothing and logs one
// "ERROR> " line naming it.
#pragma once

#include "System/TString.h"
#include "System/TVector.h"

class TiXmlNode;

namespace XPath
{

class Processor
{
public:
    // Paths are absolute: they start at the top of the context node's document (its topmost ancestor
    // when it lies outside a document), whichever node of it the context is. A null context matches
    // nothing.
    Processor(const TiXmlNode* context, const char* expression);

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
