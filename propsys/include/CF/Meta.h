// A set of meta-data objects (MetaData.h) keyed by their class id: the class meta data of
// a class, or the meta data of one property. Objects of one kind keep the order in which
// they were added. The set owns its objects.
#pragma once

#include "System/ClassId.h"
#include "System/TMap.h"
#include "System/TVector.h"

namespace CF
{

class MetaData;

class Meta
{
public:
    using Entries = System::TMultiMap<System::ClassId, MetaData*>;

    Meta() = default;
    ~Meta() { Clear(); }
    Meta(const Meta&) = delete;
    Meta& operator=(const Meta&) = delete;

    // Takes ownership; stamps the object's "Order" with the number of objects added before
    // it (counting those a Clear removed). Null is ignored.
    void AddMeta(MetaData* meta);
    // Exact: the first object added under `id`. Not exact: in key order, the first object
    // whose class inherits from `id`. Null when none.
    MetaData* FindFirstMeta(System::ClassId id, bool exact) const;
    // Appends every object that the same test accepts, in the same order; true when `out`
    // is not empty afterwards.
    bool FindAllMetas(System::ClassId id, System::TVector<MetaData*>& out, bool exact) const;
    // Destroys every object; the order count goes on.
    void Clear();

    Entries& Access() { return m_Entries; }
    const Entries& Access() const { return m_Entries; }

private:
    bool Accepts(System::ClassId key, System::ClassId id, bool exact) const;

    Entries m_Entries;
    int m_Order = 0;
};

} // namespace CF
