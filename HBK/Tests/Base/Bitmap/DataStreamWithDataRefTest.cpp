/*
 * Checks that a new stream has size 0 and a null data pointer, that appending a null source or a
 * zero length changes nothing, and that two appends of four bytes end up adjacent.
 */
#include "Base/Bitmap/DataStreamWithDataRef.h"

#include "Base/RefPointer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace VARO {
namespace {

TEST(DataStreamWithDataRefTest, StartsEmptyAndGrowsByWhatIsAppended)
{
    RefPointer<DataStreamWithDataRef> stream = Make<DataStreamWithDataRef>();
    EXPECT_EQ(stream->GetSize(), 0u);
    EXPECT_EQ(stream->GetData(), nullptr);

    const char png[] = "\x89PNG";
    stream->Append(png, 4);
    stream->Append(nullptr, 9);
    stream->Append(png, 0);
    stream->Append("IHDR", 4);
    ASSERT_EQ(stream->GetSize(), 8u);
    EXPECT_EQ(std::memcmp(stream->GetData(), "\x89PNGIHDR", 8), 0);
}

} // namespace
} // namespace VARO
