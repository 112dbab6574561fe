#pragma once

#include "Base/Notifier.h"

namespace VARO {

class UndoManager;
class UndoManagerSource;

// Told when the source starts serving another building view, and so another
// edit history; either manager may be null.
class UndoManagerSourceObserver : public Observer<UndoManagerSource, UndoManagerSourceObserver>
{
public:
    virtual void OnUndoManagerChanged(UndoManagerSource* /*source*/, UndoManager* /*oldManager*/,
                                      UndoManager* /*newManager*/)
    {
    }
};

} // namespace VARO
