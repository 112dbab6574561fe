/*
 * Fixes the observable behaviour of the array, map, set, list and deque templates: contents,
 * order, capacities and the reference counts of stored elements. Array contents are copied to a
 * std::vector for comparison. Capacity is tested to the exact number, so a change to the growth
 * rule shows up here even when the contents stay right. Debug builds add death tests, in which
 * breaking a precondition must stop the process with a matching message.
 */
#include "Base/BasicArray.h"
#include "Base/BasicDeque.h"
#include "Base/BasicList.h"
#include "Base/BasicMap.h"
#include "Base/BasicSet.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

using namespace VARO;

namespace {

template <class T> std::vector<T> Items(const BasicArray<T>& array)
{
    return std::vector<T>(array.begin(), array.end());
}

// Compares without case so that map tests do not need the String type.
struct NoCaseText
{
    std::string text;
    bool LessNoCase(const NoCaseText& other) const
    {
        return std::lexicographical_compare(text.begin(), text.end(), other.text.begin(), other.text.end(),
                                            [](char a, char b) { return std::tolower(a) < std::tolower(b); });
    }
};

} // namespace

TEST(BasicArrayTest, GrowsByHalfOrFourWhenAppending)
{
    BasicArray<int> array;
    EXPECT_EQ(array.GetCapacity(), 0u);
    EXPECT_EQ(array.GetData(), nullptr);
    std::vector<u32> capacities;
    for (int i = 0; i < 28; ++i)
    {
        array.Append(i);
        if (capacities.empty() || capacities.back() != array.GetCapacity())
            capacities.push_back(array.GetCapacity());
    }
    // The first growth goes from 0 to 4. After that half the capacity is added, rounded down: 4+2,
    // 6+3, 9+4, 13+6 and 19+9. The 28 appends just fill the last one.
    EXPECT_EQ(capacities, (std::vector<u32>{4, 6, 9, 13, 19, 28}));
}

TEST(BasicArrayTest, ReserveSetsExactCapacityAndNeverShrinks)
{
    BasicArray<int> array;
    array.Reserve(8);
    EXPECT_EQ(array.GetCapacity(), 8u);
    const int* storage = array.GetData();
    for (int i = 0; i < 8; ++i)
        array.Append(i);
    // With the room reserved, eight appends must not move the storage, so pointers taken before
    // stay valid.
    EXPECT_EQ(array.GetData(), storage);
    array.Reserve(3);
    EXPECT_EQ(array.GetCapacity(), 8u);
}

TEST(BasicArrayTest, CopiesAndCountedRangesTakeExactlyTheRoomTheyNeed)
{
    BasicArray<int> original;
    for (int i = 0; i < 20; ++i)
        original.Append(i);
    // Checks that the source has spare room, since otherwise the copy's 20 would prove nothing.
    ASSERT_EQ(original.GetCapacity(), 28u);
    const BasicArray<int> copy(original);
    EXPECT_EQ(Items(copy), Items(original));
    EXPECT_EQ(copy.GetCapacity(), 20u);
    const BasicArray<int> listed{1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(listed.GetCapacity(), 7u);
    const BasicArray<int> none;
    const BasicArray<int> empty(none);
    EXPECT_EQ(empty.GetCapacity(), 0u);
    EXPECT_EQ(empty.GetData(), nullptr);
}

TEST(BasicArrayTest, InsertGrowsToAtLeastTheNeededSize)
{
    BasicArray<int> array{1, 2};
    array.Reserve(2);
    // Five copies of 9 go in before index 1. Growing by half from 2 would not hold the seven
    // elements, so the needed size wins.
    array.Insert(1, 5, 9);
    EXPECT_EQ(Items(array), (std::vector<int>{1, 9, 9, 9, 9, 9, 2}));
    EXPECT_EQ(array.GetCapacity(), 7u);
    const int extra[] = {7, 8};
    array.Insert(0, extra, extra + 2);
    EXPECT_EQ(Items(array), (std::vector<int>{7, 8, 1, 9, 9, 9, 9, 9, 2}));
}

// Sizing for data written over at once keeps the elements there and grows as Resize does; only
// the new elements' values are left to the caller.
TEST(BasicArrayTest, ResizeForOverwriteKeepsElementsAndGrowsAsResizeDoes)
{
    struct Case
    {
        std::vector<int> start;
        u32 reserved;
        u32 size;
    };
    const Case cases[] = {
        {{}, 0, 0},         {{}, 0, 3},           {{1, 2, 3}, 3, 4}, {{1, 2, 3}, 3, 9}, {{1, 2, 3}, 8, 6},
        {{1, 2, 3}, 8, 10}, {{1, 2, 3, 4}, 4, 5}, {{1, 2, 3}, 3, 3}, {{1, 2, 3}, 3, 1}, {{1, 2, 3}, 3, 0},
    };
    for (const Case& c : cases)
    {
        BasicArray<int> overwritten;
        overwritten.Reserve(c.reserved);
        overwritten.Assign(c.start.begin(), c.start.end());
        BasicArray<int> resized(overwritten);
        // Copying took only the room for the elements, so the reserve is repeated to start both
        // arrays from the same capacity.
        resized.Reserve(c.reserved);
        overwritten.ResizeForOverwrite(c.size);
        resized.Resize(c.size);
        ASSERT_EQ(overwritten.GetSize(), c.size) << c.size;
        EXPECT_EQ(overwritten.GetCapacity(), resized.GetCapacity()) << c.size;
        const u32 kept = std::min(c.size, static_cast<u32>(c.start.size()));
        EXPECT_EQ(std::vector<int>(overwritten.begin(), overwritten.begin() + kept),
                  std::vector<int>(c.start.begin(), c.start.begin() + kept))
            << c.size;
        // The new elements have unspecified values and must be written before they are read. For
        // three elements sized to 9, kept is 3 and indexes 3 to 8 get 7.
        for (u32 k = kept; k < c.size; ++k)
            overwritten[k] = 7;
        if (c.size > 0)
        {
            EXPECT_EQ(overwritten.GetLast(), c.size > kept ? 7 : c.start[c.size - 1]);
        }
    }
}

TEST(BasicArrayTest, AppendingAnElementOfTheArrayItselfIsSafe)
{
    BasicArray<std::string> array;
    // Four elements fill the first capacity of 4, so the next append has to move the storage.
    // Forty characters exceed the small-string buffer of the common libraries, which puts each
    // text on the heap.
    for (int i = 0; i < 4; ++i)
        array.Append(std::string(40, static_cast<char>('a' + i)));
    array.Append(array[0]); // forces growth while the source lives in the old storage
    EXPECT_EQ(array.GetLast(), std::string(40, 'a'));
}

TEST(BasicArrayTest, RemovalKeepsOrDropsTheOrder)
{
    struct Case
    {
        std::vector<char> start;
        char value;
        bool unordered;
        std::vector<char> expected;
    };
    // RemoveUnordered fills the gap with the last element: {a, b, c} without a becomes {c, b}.
    // Remove shifts the rest down and takes just the first match, so {a, b, a} becomes {b, a}. A
    // missing value changes nothing.
    const Case cases[] = {
        {{'a', 'b', 'c'}, 'a', true, {'c', 'b'}},  {{'a', 'b', 'c'}, 'c', true, {'a', 'b'}},
        {{'a', 'b', 'c'}, 'a', false, {'b', 'c'}}, {{'a', 'b', 'a'}, 'a', false, {'b', 'a'}},
        {{'a', 'b'}, 'x', false, {'a', 'b'}},
    };
    for (const Case& test : cases)
    {
        BasicArray<char> array;
        array.Assign(test.start.begin(), test.start.end());
        if (test.unordered)
            array.RemoveUnordered(test.value);
        else
            array.Remove(test.value);
        EXPECT_EQ(Items(array), test.expected) << test.value;
    }
}

TEST(BasicArrayTest, ResizeClearAndCopyHandleCountedElements)
{
    RefPointer<Object> object = Make<Object>();
    BasicArray<RefPointer<Object>> array;
    array.Resize(3, object);
    // One reference is held by the test and three by the elements. The copy adds three more, and
    // shrinking to one element leaves two.
    EXPECT_EQ(object->GetRefCount(), 4);
    {
        BasicArray<RefPointer<Object>> copy(array);
        EXPECT_EQ(object->GetRefCount(), 7);
    }
    array.Resize(1);
    EXPECT_EQ(object->GetRefCount(), 2);
    const u32 capacity = array.GetCapacity();
    array.Clear();
    EXPECT_EQ(object->GetRefCount(), 1);
    // Clear destroys the elements but keeps the storage for reuse.
    EXPECT_EQ(array.GetCapacity(), capacity);
    EXPECT_TRUE(array.AppendUnique(object));
    EXPECT_FALSE(array.AppendUnique(object));
}

#ifndef NDEBUG
TEST(BasicArrayDeathTest, BrokenInvariantsStopAtTheirCause)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case
    {
        const char* reason;
        void (*breakIt)(BasicArray<int>& array);
    };
    // Each row breaks one precondition on an array that starts as {1, 2, 3}, so GetSize() is 3
    // there, the first invalid index. The as_const row reaches the const subscript, which must
    // stop as well.
    const Case cases[] = {
        {"array index past the end", [](BasicArray<int>& array) { array[array.GetSize()] = 0; }},
        {"array index past the end",
         [](BasicArray<int>& array) { static_cast<void>(std::as_const(array)[array.GetSize()]); }},
        {"first element of an empty array",
         [](BasicArray<int>& array) {
             array.Clear();
             array.GetFirst();
         }},
        {"last element of an empty array",
         [](BasicArray<int>& array) {
             array.Clear();
             array.GetLast();
         }},
        {"erasing past the end", [](BasicArray<int>& array) { array.Erase(array.GetSize()); }},
        {"erasing past the end", [](BasicArray<int>& array) { array.Erase(1, array.GetSize()); }},
        {"erasing past the end", [](BasicArray<int>& array) { array.EraseUnordered(array.GetSize()); }},
        {"removing the last element of an empty array",
         [](BasicArray<int>& array) {
             array.Clear();
             array.RemoveLast();
         }},
        {"inserting past the end", [](BasicArray<int>& array) { array.Insert(array.GetSize() + 1, 7); }},
    };
    for (const Case& c : cases)
    {
        // The break happens in the child process, and each row starts from a new array.
        BasicArray<int> array{1, 2, 3};
        EXPECT_DEATH(c.breakIt(array), c.reason) << c.reason;
    }
}

TEST(RefPointerDeathTest, DereferencingNullStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const RefPointer<Object> empty;
    EXPECT_DEATH(empty->GetRefCount(), "dereference of a null RefPointer");
    EXPECT_DEATH((*empty).GetRefCount(), "dereference of a null RefPointer");
}
#endif

TEST(BasicMapTest, CaseInsensitiveKeysAreOneKeyAndTheFirstTextStays)
{
    BasicMap<NoCaseText, int, StringCaseInsensitiveLess<NoCaseText>> map;
    EXPECT_TRUE(map.Insert({NoCaseText{"Materials"}, 1}).second);
    // A refused insert changes neither the stored key nor its value, so the first spelling and 1
    // remain.
    const auto second = map.Insert({NoCaseText{"MATERIALS"}, 2});
    EXPECT_FALSE(second.second);
    EXPECT_EQ(map.GetSize(), 1u);
    EXPECT_EQ(map.begin()->first.text, "Materials");
    EXPECT_EQ(map.begin()->second, 1);
    EXPECT_EQ(map[NoCaseText{"materials"}], 1);
}

TEST(BasicMapTest, SubscriptInsertsADefaultValue)
{
    BasicMap<int, std::string> map;
    EXPECT_EQ(map[7], "");
    EXPECT_EQ(map.GetSize(), 1u);
    // Erase returns how many entries it removed; Lookup answers null for a missing key, where the
    // subscript above added one.
    EXPECT_EQ(map.Erase(7), 1u);
    EXPECT_EQ(map.Erase(7), 0u);
    EXPECT_EQ(map.Lookup(7), nullptr);
}

TEST(BasicMapTest, MultiVariantsKeepEqualKeysInInsertionOrder)
{
    BasicMultimap<int, char> multimap;
    multimap.Insert(2, 'a');
    multimap.Insert(1, 'x');
    multimap.Insert(2, 'b');
    std::string order;
    for (const auto& entry : multimap)
        order += entry.second;
    // Keys are walked in ascending order, so key 1 brings x first; the two entries of key 2 follow
    // as inserted.
    EXPECT_EQ(order, "xab");
    EXPECT_EQ(multimap.Erase(2), 2u);

    BasicMultiset<int> multiset;
    multiset.Insert(3);
    multiset.Insert(3);
    EXPECT_EQ(multiset.Count(3), 2u);

    BasicSet<Pair<int, int>> set;
    set.Insert({1, 2});
    set.Insert({1, 1});
    set.Insert({0, 9});
    EXPECT_FALSE(set.Insert({1, 1}).second);
    std::vector<int> seconds;
    for (const auto& pair : set)
        seconds.push_back(pair.second);
    // Pairs order by first and then by second: (0,9), (1,1), (1,2).
    EXPECT_EQ(seconds, (std::vector<int>{9, 1, 2}));
}

TEST(BasicListTest, KeepsOrderAcrossInsertAndRemoval)
{
    BasicList<int> list;
    list.Append(2);
    list.Prepend(1);
    list.Append(3);
    // The list is 1, 2, 3 at this point, and the second element goes.
    list.Erase(std::next(list.begin()));
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{1, 3}));

    BasicDeque<int> stack;
    stack.Append(1);
    stack.Append(2);
    stack.RemoveLast();
    EXPECT_EQ(stack.GetLast(), 1);
}
