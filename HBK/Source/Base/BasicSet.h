/*
 * Wraps std::set and std::multiset with the same calls and 32-bit counts, ordered by Less unless
 * another Compare is given. The first refuses a key it already holds and says so, while the second
 * takes every key and can count repeats. Keys cannot be modified through the iterators, because a
 * change could break the tree order; erase the key and insert the new one instead.
 */
#pragma once

#include "Base/Less.h"
#include "Base/Pair.h"
#include "Base/Types.h"

#include <set>

namespace VARO {

// An ordered set over Compare; each key once, iterated in ascending order.
template <class K, class Compare = Less<K>>
class BasicSet
{
    using Tree = std::set<K, Compare>;

public:
    using iterator = typename Tree::iterator;
    using const_iterator = typename Tree::const_iterator;

    BasicSet() = default;
    BasicSet(const BasicSet&) = default;
    BasicSet(BasicSet&&) noexcept = default;
    BasicSet& operator=(const BasicSet&) = default;
    BasicSet& operator=(BasicSet&&) noexcept = default;
    virtual ~BasicSet() = default;

    Pair<iterator, bool> Insert(const K& key)
    {
        // On a duplicate the set is unchanged: the iterator points at the key already held and the
        // bool is false.
        auto result = tree.insert(key);
        return {result.first, result.second};
    }
    // The hint can only speed up the search; a duplicate yields the existing key without any flag.
    iterator Insert(const_iterator hint, const K& key) { return tree.insert(hint, key); }

    u32 Erase(const K& key) { return static_cast<u32>(tree.erase(key)); }
    // Returns the iterator after the removed key, so a loop can erase and go on.
    iterator Erase(iterator position) { return tree.erase(position); }
    void Clear() { tree.clear(); }

    iterator Find(const K& key) { return tree.find(key); }
    const_iterator Find(const K& key) const { return tree.find(key); }
    bool Contains(const K& key) const { return tree.find(key) != tree.end(); }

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
template <class K, class Compare = Less<K>>
class BasicMultiset
{
    using Tree = std::multiset<K, Compare>;

public:
    using iterator = typename Tree::iterator;
    using const_iterator = typename Tree::const_iterator;

    BasicMultiset() = default;
    BasicMultiset(const BasicMultiset&) = default;
    BasicMultiset(BasicMultiset&&) noexcept = default;
    BasicMultiset& operator=(const BasicMultiset&) = default;
    BasicMultiset& operator=(BasicMultiset&&) noexcept = default;
    virtual ~BasicMultiset() = default;

    iterator Insert(const K& key) { return tree.insert(key); }
    // Among equal keys the new one lands as close as possible before the hint, which can differ
    // from insertion order.
    iterator Insert(const_iterator hint, const K& key) { return tree.insert(hint, key); }

    // Removes every equal key: erasing 5 from 5, 5, 7 returns 2 and leaves 7.
    u32 Erase(const K& key) { return static_cast<u32>(tree.erase(key)); }
    iterator Erase(iterator position) { return tree.erase(position); }
    void Clear() { tree.clear(); }

    // Any one of several equal keys may be returned.
    iterator Find(const K& key) { return tree.find(key); }
    const_iterator Find(const K& key) const { return tree.find(key); }
    u32 Count(const K& key) const { return static_cast<u32>(tree.count(key)); }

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
