#pragma once

#include "Base/Object.h"

namespace VARO {

// One recorded edit. Execute reverts it on the building view it belongs to
// and records the inverse edit with UndoManager::Add on that view's manager,
// which decides by its state on which stack the inverse goes.
class UndoAction : public virtual Object
{
public:
    virtual void Execute() = 0;
};

} // namespace VARO
