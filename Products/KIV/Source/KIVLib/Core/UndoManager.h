#pragma once

#include "Base/BasicArray.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "KIVLib/Core/UndoAction.h"
#include "KIVLib/Core/UndoManagerObserver.h"

namespace VARO {

// The building view's edit history: a stack of recorded edits that Undo
// executes and a stack of undone edits that Redo executes, newest last. An
// executed action records its inverse, which lands on the opposite stack.
// Main thread only.
class UndoManager : public Notifier<UndoManagerObserver>
{
public:
    enum class State
    {
        Idle,
        Undoing,
        Redoing,
    };

    UndoManager() = default;
    ~UndoManager() override;

    // Takes a counted reference. While idle a new edit forgets what was undone.
    void Add(UndoAction* action);
    // Undo and Redo called from inside an action's execution do nothing: the
    // inner run would route the rest of the outer one's records wrongly.
    void Undo();
    void Redo();
    // Takes the oldest entry of the action off each stack, without executing it.
    void RemoveAction(UndoAction* action);
    void Clear();

    bool CanUndo() const { return !undoStack.IsEmpty(); }
    bool CanRedo() const { return !redoStack.IsEmpty(); }
    State GetState() const { return state; }

    const BasicArray<RefPointer<UndoAction>>& GetUndoStack() const { return undoStack; }
    const BasicArray<RefPointer<UndoAction>>& GetRedoStack() const { return redoStack; }

private:
    using Stack = BasicArray<RefPointer<UndoAction>>;

    // Pops and executes the top of `from` with the state set to `during`.
    void ExecuteTop(Stack& from, State during);
    static void RemoveOldest(Stack& stack, UndoAction* action);
    void NotifyCanUndo(bool canUndo);
    void NotifyCanRedo(bool canRedo);

    Stack undoStack;
    Stack redoStack;
    State state = State::Idle;
};

} // namespace VARO
