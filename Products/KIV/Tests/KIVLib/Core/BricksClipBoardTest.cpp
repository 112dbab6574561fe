/*
 * Checks a clipboard of brick records from two sides: what its observers are told and what it
 * stores. Listeners connect to the clipboard, hear a flag that is true when it has become empty,
 * and may disconnect from inside that call. The records are built by hand with one part each, so a
 * test can recognise them later by the design number of that part.
 */
#include "KIVLib/Core/BricksClipBoard.h"

#include "Connectivity/PaletteBrickPart.h"
#include "KIVLib/Core/BrickPalette.h"

#include <gtest/gtest.h>

#include <vector>

namespace VARO {
namespace {

// Notes every notification; may leave the clipboard while it is told.
class ClipBoardListener : public BricksClipBoardObserver
{
public:
    void OnClipBoardChanged(bool empty) override
    {
        heard.push_back(empty);
        // Disconnecting here takes the listener away while the clipboard is still telling its
        // observers; the others must be told all the same.
        if (leaveWhenTold)
            Disconnect();
    }

    std::vector<bool> heard;
    bool leaveWhenTold = false;
};

RefPointer<PrimitiveElementBrick> ClipBoardRecord(u32 design)
{
    RefPointer<BrickPalette::Brick> brick = Make<BrickPalette::Brick>();
    brick->designID = static_cast<s32>(design);
    RefPointer<BrickPalette::Part> part = Make<BrickPalette::Part>();
    part->designID = design;
    part->materials.Append(21);
    part->boneTransformations.Append(Matrix3D());
    brick->parts.Append(part);
    return Make<PrimitiveElementBrick>(brick.Get(), Matrix3D());
}

TEST(BricksClipBoardTest, EveryChangeIsToldAndObserversMayLeaveWhileTold)
{
    RefPointer<BricksClipBoard> clipboard = Make<BricksClipBoard>();
    RefPointer<ClipBoardListener> leaving = Make<ClipBoardListener>();
    RefPointer<ClipBoardListener> staying = Make<ClipBoardListener>();
    leaving->leaveWhenTold = true;
    leaving->Connect(clipboard.Get());
    staying->Connect(clipboard.Get());

    const BricksClipBoard::Content three{ClipBoardRecord(3001), ClipBoardRecord(3068), ClipBoardRecord(3001)};
    clipboard->SetContent(three);
    // The same content set again still counts as a change, so the staying listener hears false
    // twice before Clear brings true.
    clipboard->SetContent(three);
    clipboard->Clear();

    EXPECT_EQ(leaving->heard, std::vector<bool>{false});
    EXPECT_EQ(staying->heard, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(leaving->GetSubject(), nullptr);
    EXPECT_TRUE(clipboard->IsEmpty());
    clipboard->FinalRelease();
    EXPECT_EQ(staying->GetSubject(), nullptr) << "a released clipboard lets its observers go";
}

TEST(BricksClipBoardTest, ItKeepsTheRecordsItWasGivenInOrder)
{
    RefPointer<BricksClipBoard> clipboard = Make<BricksClipBoard>();
    BricksClipBoard::Content records{ClipBoardRecord(3068), ClipBoardRecord(3001)};
    clipboard->SetContent(records);
    // Emptying the caller's array must leave the clipboard alone: it still holds two records, with
    // 3068 first.
    records.Clear();
    ASSERT_EQ(clipboard->GetContent().GetSize(), 2u);
    EXPECT_EQ(clipboard->GetContent()[0]->GetPart(0)->designID, 3068u);
    EXPECT_EQ(clipboard->GetContent()[1]->GetPart(0)->designID, 3001u);
}

} // namespace
} // namespace VARO
