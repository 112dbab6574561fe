#pragma once

#include "Base/Key.h"
#include "Base/Object.h"
#include "Base/Types.h"

namespace VARO {

// The keyboard side of the menu set on a window: what the window needs to
// run a menu item's command for a key that reaches it. The menu model
// implements it over its items.
class KeyShortcuts : public virtual Object
{
public:
    // Searches the items in display order, each sub-menu where its item does
    // not match, for the first item with exactly this key and modifiers whose
    // key command is enabled. When one is found its key command runs if
    // `run` is true, and the answer is true.
    virtual bool FindShortcut(Key key, u32 modifiers, bool run) = 0;
};

} // namespace VARO
