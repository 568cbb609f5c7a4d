// The process-wide list of the live pieces of one script class, for the static calls that reach all of
// them at once. Plain pointers, not owned: a piece adds itself and removes itself before it is destroyed.
#pragma once

#include "System/TVector.h"

#include <algorithm>
#include <cstddef>

namespace Vorn
{

template <class T> class ScriptInstanceList
{
public:
    void Reserve(std::size_t count) { m_Instances.reserve(count); }
    void Add(T* instance) { m_Instances.push_back(instance); }
    void AddIfAbsent(T* instance)
    {
        if (!Contains(instance))
            Add(instance);
    }
    // The first occurrence.
    void Remove(T* instance)
    {
        const auto found = std::find(m_Instances.begin(), m_Instances.end(), instance);
        if (found != m_Instances.end())
            m_Instances.erase(found);
    }
    bool Contains(T* instance) const
    {
        return std::find(m_Instances.begin(), m_Instances.end(), instance) != m_Instances.end();
    }
    const System::TVector<T*>& Get() const { return m_Instances; }

    // Calls `visit` on each instance of the moment, in list order. What it fires may add or destroy
    // instances: a copy is walked, and an instance that has left since is skipped.
    template <class Visit> void ForEach(Visit visit) const
    {
        const System::TVector<T*> snapshot = m_Instances;
        for (T* instance : snapshot)
            if (Contains(instance))
                visit(*instance);
    }

private:
    System::TVector<T*> m_Instances;
};

} // namespace Vorn
