#include "Storage/ShareModeCounts.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

constexpr OpenMode Read = ModeRead;
constexpr OpenMode ReadShared = ModeRead | ModeShareRead;
constexpr OpenMode Write = ModeWrite;
constexpr OpenMode WriteSharingAll = ModeWrite | ModeShareRead | ModeShareWrite;
constexpr OpenMode ReadSharingAll = ModeRead | ModeShareRead | ModeShareWrite;

TEST(ShareModeCountsTest, ANewHandleJoinsOnlyWhatSharesWithIt)
{
    const struct
    {
        OpenMode open;
        OpenMode joining;
        bool allowed;
    } cases[] = {
        {ReadShared, ReadShared, true},
        {Read, ReadShared, false}, // the open reader does not share reading
        {ReadShared, Read, false}, // the newcomer would not share with a reader
        {ReadSharingAll, WriteSharingAll, true},
        {ReadShared, WriteSharingAll, false}, // the reader does not share writing
        {WriteSharingAll, ReadShared, false}, // the newcomer does not share writing
        {WriteSharingAll, WriteSharingAll, true},
        {Write | ModeShareWrite, ReadSharingAll, false},
    };
    for (const auto& example : cases)
    {
        ShareModeCounts handles;
        EXPECT_TRUE(handles.Allows(example.open));
        handles.Add(example.open);
        EXPECT_EQ(handles.Allows(example.joining), example.allowed)
            << int(example.open) << " then " << int(example.joining);
        handles.Remove(example.open);
        EXPECT_TRUE(handles.Allows(example.joining)) << "closing lifts the refusal";
        EXPECT_EQ(handles.GetOpenHandles(), 0u);
    }
}

} // namespace
} // namespace VARO
