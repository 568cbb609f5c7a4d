// Counts the objects being read at one time, nested ones included, across every loader
// and every object text, so that data cannot nest objects deeper than the stack allows.
// One guard lives in each object-reading frame.
#pragma once

namespace CF
{

class ObjectNesting
{
public:
    static constexpr int MaxDepth = 64;

    ObjectNesting() : m_Entered(++s_Depth <= MaxDepth) {}
    ~ObjectNesting();
    ObjectNesting(const ObjectNesting&) = delete;
    ObjectNesting& operator=(const ObjectNesting&) = delete;

    // False when this object lies deeper than MaxDepth: it must not be read.
    bool Entered() const { return m_Entered; }
    // True for the first refusal since the outermost read began, so that a refusal is
    // logged once per read.
    static bool FirstRefusal();

private:
    static int s_Depth; // objects are read on one thread
    static bool s_Refused;
    bool m_Entered;
};

} // namespace CF
