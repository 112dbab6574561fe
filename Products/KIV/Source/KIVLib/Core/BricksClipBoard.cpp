/*
 * Stores the brick records and then tells the observers, so they already find the new content when
 * they are called.
 */
#include "KIVLib/Core/BricksClipBoard.h"

namespace VARO {

BricksClipBoard::~BricksClipBoard() = default;

void BricksClipBoard::SetContent(const Content& bricks)
{
    content = bricks;
    NotifyChanged();
}

void BricksClipBoard::Clear()
{
    content.Clear();
    NotifyChanged();
}

void BricksClipBoard::NotifyChanged()
{
    Notify(&BricksClipBoardObserver::OnClipBoardChanged, content.IsEmpty());
}

} // namespace VARO
