/*
 * Replaces one brick of the split design with two bricks, handing each part over to the brick that
 * carries the part's own design. Split does not check the design of the brick it gets, so IsSplit
 * has to be asked first.
 */
#include "ModelIO/QBZML5BrickSplit.h"

namespace VARO {

namespace {

constexpr u32 SplitDesign = 74340;
constexpr u32 SplitFirstDesign = 3679;
constexpr u32 SplitSecondDesign = 3680;

} // namespace

bool QBZML5BrickSplit::IsSplit(const StorageScene2::Brick& brick)
{
    return brick.designID == SplitDesign;
}

bool QBZML5BrickSplit::IsHalfDesign(u32 designID)
{
    return designID == SplitFirstDesign || designID == SplitSecondDesign;
}

RefPointer<StorageScene2::Brick> QBZML5BrickSplit::Split(StorageScene2& target, StorageScene2::Brick& brick)
{
    using Brick = StorageScene2::Brick;
    RefPointer<Brick> first = Make<Brick>();
    RefPointer<Brick> second = Make<Brick>();
    first->designID = SplitFirstDesign;
    second->designID = SplitSecondDesign;
    first->behaviors = brick.behaviors;
    second->behaviors = brick.behaviors;
    for (const RefPointer<StorageScene2::Part>& part : brick.parts)
    {
        Brick* holder = part->designID == SplitFirstDesign    ? first.Get()
                        : part->designID == SplitSecondDesign ? second.Get()
                                                              : nullptr;
        if (holder != nullptr)
            holder->parts.Append(part);
        // Assigned even when no half takes the part: null then replaces the pointer to the old
        // brick, which is about to leave the tree.
        part->brick = holder;
    }
    // The brick is found by its address, and `brick` is not touched again after the erase, which
    // gives up the tree's hold on it.
    for (u32 i = 0; i < target.bricks.GetSize(); ++i)
    {
        if (target.bricks[i].Get() == &brick)
        {
            target.bricks.Erase(i);
            break;
        }
    }
    target.bricks.Append(first);
    target.bricks.Append(second);
    return first;
}

} // namespace VARO
