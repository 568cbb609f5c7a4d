// The ordered containers of every interface. Iteration goes in key order; insert never overwrites an
// entry that is there. In a TMultiMap, entries with equal keys keep the order in which they were inserted.
#pragma once

#include <map>
#include <utility>

namespace System
{

template <typename A, typename B> using TPair = std::pair<A, B>;

template <typename Key, typename Value, typename Less = std::less<Key>>
class TMap : public std::map<Key, Value, Less>
{
public:
    using std::map<Key, Value, Less>::map;
};

template <typename Key, typename Value, typename Less = std::less<Key>>
class TMultiMap : public std::multimap<Key, Value, Less>
{
public:
    using std::multimap<Key, Value, Less>::multimap;
};

} // namespace System
