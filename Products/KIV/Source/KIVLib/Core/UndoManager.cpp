/*
 * Keeps two stacks of edits and uses the current state to route whatever is recorded. Undo and
 * Redo pop an action and execute it; the inverse it records comes back through Add, which puts it
 * on the opposite stack. Observers are told when a stack may have become empty or usable.
 */
#include "KIVLib/Core/UndoManager.h"

#include "Base/Assertions.h"

namespace VARO {

UndoManager::~UndoManager()
{
    VARO_ASSERT(state == State::Idle, "the history goes while one of its actions runs");
    redoStack.Clear();
    undoStack.Clear();
}

void UndoManager::Add(UndoAction* action)
{
    VARO_ASSERT(action != nullptr, "an edit is recorded without its action");
    switch (state)
    {
    case State::Idle:
        // A new edit starts another line of history, so the undone edits no longer apply.
        redoStack.Clear();
        undoStack.Append(RefPointer<UndoAction>(action));
        break;
    case State::Undoing:
        redoStack.Append(RefPointer<UndoAction>(action));
        break;
    case State::Redoing:
        undoStack.Append(RefPointer<UndoAction>(action));
        break;
    }
    // A size of one covers the step from empty to filled. An undo stack that ran empty is reported
    // by ExecuteTop, not here.
    if (undoStack.GetSize() == 1)
        NotifyCanUndo(true);
    if (redoStack.GetSize() == 1)
        NotifyCanRedo(true);
    else if (redoStack.IsEmpty())
        NotifyCanRedo(false);
}

void UndoManager::Undo()
{
    if (undoStack.IsEmpty() || state != State::Idle)
        return;
    ExecuteTop(undoStack, State::Undoing);
}

void UndoManager::Redo()
{
    if (redoStack.IsEmpty() || state != State::Idle)
        return;
    ExecuteTop(redoStack, State::Redoing);
}

void UndoManager::ExecuteTop(Stack& from, State during)
{
    VARO_ASSERT(state == State::Idle, "an undo or redo starts while another runs");
    VARO_ASSERT(during != State::Idle, "an undo or redo runs under the idle state");
    state = during;
    // The local reference keeps the action alive after it leaves the stack, even if it clears the
    // history while running.
    const RefPointer<UndoAction> action = from.GetLast();
    from.RemoveLast();
    // Restores the idle state on every way out, including an exception from Execute.
    struct BackToIdle
    {
        State& state;
        ~BackToIdle() { state = State::Idle; }
    };
    {
        BackToIdle backToIdle{state};
        action->Execute();
    }
    // Checked after the run, because the action may have changed the stacks. The state is idle
    // again, so an observer may start another undo from this notification.
    if (from.IsEmpty())
    {
        if (&from == &undoStack)
            NotifyCanUndo(false);
        else
            NotifyCanRedo(false);
    }
}

void UndoManager::RemoveOldest(Stack& stack, UndoAction* action)
{
    for (u32 i = 0; i < stack.GetSize(); ++i)
    {
        if (stack[i].Get() == action)
        {
            stack.Erase(i);
            return;
        }
    }
}

void UndoManager::RemoveAction(UndoAction* action)
{
    RemoveOldest(undoStack, action);
    RemoveOldest(redoStack, action);
    if (undoStack.IsEmpty())
        NotifyCanUndo(false);
    if (redoStack.IsEmpty())
        NotifyCanRedo(false);
}

void UndoManager::Clear()
{
    redoStack.Clear();
    undoStack.Clear();
    // The state is left alone: outside an execution it is idle already, and
    // an action that clears the history while it runs still finishes under it.
    NotifyCanUndo(false);
    NotifyCanRedo(false);
}

void UndoManager::NotifyCanUndo(bool canUndo)
{
    Notify(&UndoManagerObserver::OnCanUndoChanged, canUndo);
}

void UndoManager::NotifyCanRedo(bool canRedo)
{
    Notify(&UndoManagerObserver::OnCanRedoChanged, canRedo);
}

} // namespace VARO
