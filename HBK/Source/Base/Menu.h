#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"

namespace VARO {

class MenuItem;

// The platform-independent model of a menu bar or of one of its menus: the
// items in menu order. Builders append to the items directly; nothing else
// changes a menu once it is shown.
class Menu : public virtual Object
{
public:
    Menu() = default;

    BasicArray<RefPointer<MenuItem>>& GetItems() { return items; }
    const BasicArray<RefPointer<MenuItem>>& GetItems() const { return items; }
    void AppendItem(MenuItem* item);

private:
    BasicArray<RefPointer<MenuItem>> items;
};

} // namespace VARO
