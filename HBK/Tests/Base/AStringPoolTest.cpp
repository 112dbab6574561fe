#include "Base/AString.h"
#include "Base/AStringPool.h"
#include "Support/TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace VARO;

namespace {

TEST(AStringPoolTest, PooledTextsReadLikeHeapTexts)
{
    AStringPool pool;
    const std::string longText(AStringPool::LargestPooled + 1, 'x');
    const std::vector<std::string> cases = {"", "a", "3001", std::string(AStringPool::LargestPooled, 'y'), longText};
    for (const std::string& text : cases)
    {
        const AString made = pool.Make(text.data(), static_cast<u32>(text.size()));
        const AString plain(text.data(), static_cast<u32>(text.size()));
        EXPECT_EQ(ToStd(made), text);
        EXPECT_EQ(made.IsNull(), plain.IsNull()) << text.size();
        EXPECT_EQ(made, plain);
        EXPECT_EQ(made.GetData()[made.GetLength()], '\0');
        EXPECT_EQ(made.GetExtraOwners(), 0u);
    }
}

TEST(AStringPoolTest, CopiesShareAndAChangeGivesTheChangerItsOwnBlock)
{
    AStringPool pool;
    AString first = pool.Make("value", 5);
    AString second = pool.Make("other", 5);
    AString copy = first;
    EXPECT_EQ(first.GetExtraOwners(), 1u);
    EXPECT_EQ(copy.GetData(), first.GetData());

    copy.Append("s", 1);
    EXPECT_EQ(ToStd(copy), "values");
    EXPECT_EQ(ToStd(first), "value");
    EXPECT_EQ(first.GetExtraOwners(), 0u);

    // A sole owner writes in place within its bytes and moves out to grow.
    first.Erase(0, 1);
    EXPECT_EQ(ToStd(first), "alue");
    first.Append(" and more than its pooled bytes hold", 36);
    EXPECT_EQ(ToStd(first), "alue and more than its pooled bytes hold");
    EXPECT_EQ(ToStd(second), "other");
}

// Texts fill many pages; each must outlive the pool and its neighbours, on
// whatever thread lets it go (the address sanitizer build sees any page freed
// too early or never).
TEST(AStringPoolTest, TextsOutliveThePoolAndTheirNeighbours)
{
    std::vector<AString> kept;
    std::vector<AString> others;
    {
        AStringPool pool;
        for (int i = 0; i < 5000; ++i)
        {
            const std::string text = "text " + std::to_string(i);
            (i % 7 == 0 ? kept : others).push_back(pool.Make(text.data(), static_cast<u32>(text.size())));
        }
    }
    std::thread releaser([moved = std::move(others)]() mutable { moved.clear(); });
    releaser.join();
    for (size_t k = 0; k < kept.size(); ++k)
        EXPECT_EQ(ToStd(kept[k]), "text " + std::to_string(k * 7));
}

} // namespace
