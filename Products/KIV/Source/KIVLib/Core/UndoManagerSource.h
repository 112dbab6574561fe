#pragma once

#include "Base/Notifier.h"
#include "KIVLib/Core/UndoManagerSourceObserver.h"

namespace VARO {

class UndoManager;

// What the undo and redo commands need of the scene manager: the edit history
// of the building view it currently serves, and word when that view changes.
class UndoManagerSource : public Notifier<UndoManagerSourceObserver>
{
public:
    // Null while no building view is served.
    virtual UndoManager* GetCurrentUndoManager() = 0;

protected:
    void NotifyUndoManagerChanged(UndoManager* oldManager, UndoManager* newManager)
    {
        Notify(&UndoManagerSourceObserver::OnUndoManagerChanged, this, oldManager, newManager);
    }
};

} // namespace VARO
