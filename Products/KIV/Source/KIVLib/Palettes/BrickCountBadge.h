#pragma once

#include "Base/Types.h"

namespace VARO {

class Control;

// The count badges of palette items: how many of a brick the chosen bags still hold.
namespace BrickCountBadge {

// Shows `left` on the item's "BrickCount" label: the normal badge and font 0 for 0 or more,
// the shortage badge and font 15 below 0. Items without the label are left alone.
void Show(Control* item, s32 left);
void Hide(Control* item);

} // namespace BrickCountBadge
} // namespace VARO
