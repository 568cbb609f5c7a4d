// The explicit stack the scene walks keep instead of recursing along sibling lists, which may hold
// thousands of entities. One storage per entry type is shared by every walk: a walk pushes above what
// the walks it runs inside hold and gives back exactly what it pushed, so nested walks cost no memory
// once the storage has grown.
#pragma once

#include "System/TVector.h"

#include <cstddef>

namespace Entities
{

template <typename Entry> class WalkStack
{
public:
    WalkStack() : m_Stack(Storage()), m_Base(m_Stack.size()) {}
    ~WalkStack() { m_Stack.resize(m_Base); }
    WalkStack(const WalkStack&) = delete;
    WalkStack& operator=(const WalkStack&) = delete;

    void Push(const Entry& entry) { m_Stack.push_back(entry); }
    // The last entry pushed by this walk; false when it has none left.
    bool Pop(Entry& out)
    {
        if (m_Stack.size() == m_Base)
            return false;
        out = m_Stack.back();
        m_Stack.pop_back();
        return true;
    }

private:
    static System::TVector<Entry>& Storage()
    {
        static System::TVector<Entry> storage;
        return storage;
    }

    System::TVector<Entry>& m_Stack;
    std::size_t m_Base;
};

} // namespace Entities
