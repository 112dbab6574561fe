/*
 * Adds items at a menu's end, held by counted reference.
 */
#include "Base/Menu.h"

#include "Base/MenuItem.h"

namespace VARO {

void Menu::AppendItem(MenuItem* item)
{
    items.Append(RefPointer<MenuItem>(item));
}

} // namespace VARO
