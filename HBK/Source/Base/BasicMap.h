/*
 * Wraps std::map and std::multimap so that both share one set of calls, with 32-bit counts and
 * Less as the default order. The first holds one entry for each key and reports whether an
 * insertion took place; the second accepts repeated keys and offers Count and EqualRange to reach
 * them. Entries live in tree nodes, so iterators and pointers to a value last until that entry is
 * erased or the container is cleared.
 */
#pragma once

#include "Base/Less.h"
#include "Base/Pair.h"
#include "Base/Types.h"

#include <map>

namespace VARO {

// An ordered map over Compare; each key once, iterated in ascending order.
template <class K, class V, class Compare = Less<K>>
class BasicMap
{
    using Tree = std::map<K, V, Compare>;

public:
    using iterator = typename Tree::iterator;
    using const_iterator = typename Tree::const_iterator;

    BasicMap() = default;
    BasicMap(const BasicMap&) = default;
    BasicMap(BasicMap&&) noexcept = default;
    BasicMap& operator=(const BasicMap&) = default;
    BasicMap& operator=(BasicMap&&) noexcept = default;
    virtual ~BasicMap() = default;

    // A missing key is inserted with a value-initialised V, so even a read can grow the map, and V
    // needs a default constructor. Use Find or Lookup to test without inserting.
    V& operator[](const K& key) { return tree[key]; }

    // An existing entry is left unchanged.
    Pair<iterator, bool> Insert(const Pair<K, V>& entry)
    {
        // The bool is false when the key was already there, and the iterator then points at the
        // older entry.
        auto result = tree.emplace(entry.first, entry.second);
        return {result.first, result.second};
    }
    Pair<iterator, bool> Insert(const K& key, const V& value) { return Insert(Pair<K, V>{key, value}); }
    iterator Insert(const_iterator hint, const Pair<K, V>& entry)
    {
        // The hint affects only speed. This form returns no flag, so a caller cannot tell a new
        // entry from one that already existed.
        return tree.emplace_hint(hint, entry.first, entry.second);
    }

    // Returns 0 or 1, as a key occurs at most once.
    u32 Erase(const K& key) { return static_cast<u32>(tree.erase(key)); }
    iterator Erase(iterator position) { return tree.erase(position); }
    void Clear() { tree.clear(); }

    iterator Find(const K& key) { return tree.find(key); }
    const_iterator Find(const K& key) const { return tree.find(key); }
    bool Contains(const K& key) const { return tree.find(key) != tree.end(); }
    // Finds the first entry whose key is not less than key: with keys 10 and 20, asking for 15
    // gives 20 and asking for 25 gives end().
    iterator LowerBound(const K& key) { return tree.lower_bound(key); }
    const_iterator LowerBound(const K& key) const { return tree.lower_bound(key); }

    // The value under `key`, or null.
    V* Lookup(const K& key)
    {
        // The returned pointer refers to the value inside the tree, so it must not be used after
        // the entry is erased.
        auto found = tree.find(key);
        return found == tree.end() ? nullptr : &found->second;
    }
    const V* Lookup(const K& key) const
    {
        auto found = tree.find(key);
        return found == tree.end() ? nullptr : &found->second;
    }

    u32 GetSize() const { return static_cast<u32>(tree.size()); }
    bool IsEmpty() const { return tree.empty(); }

    iterator begin() { return tree.begin(); }
    iterator end() { return tree.end(); }
    const_iterator begin() const { return tree.begin(); }
    const_iterator end() const { return tree.end(); }

private:
    Tree tree;
};

// Equal keys are kept in insertion order.
template <class K, class V, class Compare = Less<K>>
class BasicMultimap
{
    using Tree = std::multimap<K, V, Compare>;

public:
    using iterator = typename Tree::iterator;
    using const_iterator = typename Tree::const_iterator;

    BasicMultimap() = default;
    BasicMultimap(const BasicMultimap&) = default;
    BasicMultimap(BasicMultimap&&) noexcept = default;
    BasicMultimap& operator=(const BasicMultimap&) = default;
    BasicMultimap& operator=(BasicMultimap&&) noexcept = default;
    virtual ~BasicMultimap() = default;

    iterator Insert(const Pair<K, V>& entry) { return tree.emplace(entry.first, entry.second); }
    iterator Insert(const K& key, const V& value) { return tree.emplace(key, value); }
    iterator Insert(const_iterator hint, const Pair<K, V>& entry)
    {
        // The entry is placed as close as possible before the hint, so among equal keys the hint,
        // not the time of insertion, decides its position.
        return tree.emplace_hint(hint, entry.first, entry.second);
    }

    // Removes all entries under the key and returns their number; the iterator form below removes
    // a single entry.
    u32 Erase(const K& key) { return static_cast<u32>(tree.erase(key)); }
    iterator Erase(iterator position) { return tree.erase(position); }
    void Clear() { tree.clear(); }

    // With repeated keys this gives one matching entry, not necessarily the first; EqualRange
    // covers them all.
    iterator Find(const K& key) { return tree.find(key); }
    const_iterator Find(const K& key) const { return tree.find(key); }
    u32 Count(const K& key) const { return static_cast<u32>(tree.count(key)); }
    // The pair is a half-open range, and both ends are equal when the key is absent.
    std::pair<iterator, iterator> EqualRange(const K& key) { return tree.equal_range(key); }
    std::pair<const_iterator, const_iterator> EqualRange(const K& key) const { return tree.equal_range(key); }

    u32 GetSize() const { return static_cast<u32>(tree.size()); }
    bool IsEmpty() const { return tree.empty(); }

    iterator begin() { return tree.begin(); }
    iterator end() { return tree.end(); }
    const_iterator begin() const { return tree.begin(); }
    const_iterator end() const { return tree.end(); }

private:
    Tree tree;
};

} // namespace VARO
