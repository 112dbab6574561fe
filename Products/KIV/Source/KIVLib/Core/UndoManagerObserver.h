#pragma once

#include "Base/Notifier.h"

namespace VARO {

class UndoManager;

// Told whenever undoing or redoing may have become possible or impossible.
// The manager does not check for change: the same value may come repeatedly.
class UndoManagerObserver : public Observer<UndoManager, UndoManagerObserver>
{
public:
    virtual void OnCanUndoChanged(bool /*canUndo*/) {}
    virtual void OnCanRedoChanged(bool /*canRedo*/) {}
};

} // namespace VARO
