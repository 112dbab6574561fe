/*
 * Plain value groups of two or three members, equal when all members are equal.
 */
#pragma once

namespace VARO {

template <class A, class B>
struct Pair
{
    A first{};
    B second{};

    bool operator==(const Pair& other) const = default;
    bool operator<(const Pair& other) const
    {
        // Needs only operator< of the members: (1, 9) sorts before (2, 0), and (1, 2) before (1,
        // 3).
        if (first < other.first)
            return true;
        if (other.first < first)
            return false;
        return second < other.second;
    }
};

template <class A, class B>
Pair<A, B> MakePair(const A& first, const B& second)
{
    return Pair<A, B>{first, second};
}

template <class A, class B, class C>
struct Triple
{
    A first{};
    B second{};
    C third{};

    bool operator==(const Triple& other) const = default;
};

} // namespace VARO
