/*
 * Checks the undo and the redo command, told apart by the flag true or false, against a source
 * that can swap its history. Serve replaces the history and notifies, upon which a command moves
 * its observer to the new history and takes its enabled state from the matching stack. The
 * observer counts show that nothing stays connected to a history or source that was left.
 */
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/Core/UndoManagerSource.h"
#include "KIVLib/Commands/UndoRedoCommand.h"

#include <gtest/gtest.h>

using namespace VARO;

namespace {

// A scene manager serving one building view (one history) at a time.
class FakeSource : public UndoManagerSource
{
public:
    UndoManager* GetCurrentUndoManager() override { return current.Get(); }

    // Swaps before notifying, so an observer that asks for the current history already gets the
    // new one. The local reference keeps the old history alive until the observers have been told.
    void Serve(UndoManager* manager)
    {
        RefPointer<UndoManager> old = current;
        current = manager;
        NotifyUndoManagerChanged(old.Get(), manager);
    }

    RefPointer<UndoManager> current;
};

// An edit whose inverse is again an edit of its kind.
class MirroredEdit : public UndoAction
{
public:
    explicit MirroredEdit(UndoManager& owner) : manager(owner) {}
    // Adds its own inverse while it runs, which lands on the opposite stack: an undo leaves
    // something to redo, and a redo something to undo.
    void Execute() override { manager.Add(new MirroredEdit(manager)); }
    // A plain reference that keeps nothing alive, so the manager must outlive the edit.
    UndoManager& manager;
};

class UndoRedoCommandTest : public ::testing::Test
{
protected:
    void Record(UndoManager& manager) { manager.Add(new MirroredEdit(manager)); }

    RefPointer<FakeSource> source = Make<FakeSource>();
    RefPointer<UndoManager> history = Make<UndoManager>();
};

// Sizes of the undo and redo stacks along the way: 0/0, 1/0 after an edit, 0/1 after undo, 1/0
// after a new edit, 2/0, 1/1 after undo, and 2/0 after redo.
TEST_F(UndoRedoCommandTest, EnabledFollowsTheMatchingStack)
{
    source->Serve(history.Get());
    RefPointer<UndoRedoCommand> undo = Make<UndoRedoCommand>(source.Get(), true);
    RefPointer<UndoRedoCommand> redo = Make<UndoRedoCommand>(source.Get(), false);
    EXPECT_FALSE(undo->GetEnable());
    EXPECT_FALSE(redo->GetEnable());

    Record(*history);
    EXPECT_TRUE(undo->GetEnable());
    EXPECT_FALSE(redo->GetEnable());

    undo->Do();
    EXPECT_FALSE(undo->GetEnable());
    EXPECT_TRUE(redo->GetEnable());

    // A new edit discards what could be redone, so redo goes off although it was never run.
    Record(*history);
    EXPECT_TRUE(undo->GetEnable());
    EXPECT_FALSE(redo->GetEnable());

    Record(*history);
    undo->Do();
    EXPECT_TRUE(undo->GetEnable());
    EXPECT_TRUE(redo->GetEnable());

    redo->Do();
    redo->Do(); // nothing left to redo: changes nothing
    EXPECT_EQ(history->GetUndoStack().GetSize(), 2u);
    EXPECT_FALSE(redo->GetEnable());

    history->Clear();
    redo->UpdateCommandEnable();
    EXPECT_FALSE(redo->GetEnable());
    EXPECT_FALSE(undo->GetEnable());
}

TEST_F(UndoRedoCommandTest, FollowsTheCurrentView)
{
    RefPointer<UndoRedoCommand> undo = Make<UndoRedoCommand>(source.Get(), true);
    Record(*history);
    EXPECT_FALSE(undo->GetEnable()); // no view served yet

    source->Serve(history.Get());
    EXPECT_TRUE(undo->GetEnable());
    EXPECT_EQ(undo->GetFollowedUndoManager(), history.Get());

    RefPointer<UndoManager> other = Make<UndoManager>();
    source->Serve(other.Get());
    EXPECT_FALSE(undo->GetEnable());
    EXPECT_EQ(history->GetObserverCount(), 0u);
    // Do works on the view now served, whose history is empty, so nothing happens.
    undo->Do();
    EXPECT_TRUE(history->CanUndo()); // the old view's history is left alone

    source->Serve(history.Get());
    EXPECT_TRUE(undo->GetEnable());

    // No view: the flag stays until it is recomputed.
    source->Serve(nullptr);
    EXPECT_TRUE(undo->GetEnable());
    // The flag still says enabled, yet without a history Do must have no effect.
    undo->Do();
    EXPECT_TRUE(history->CanUndo());
    undo->UpdateCommandEnable();
    EXPECT_FALSE(undo->GetEnable());
}

TEST_F(UndoRedoCommandTest, ReleaseLeavesTheHistoryAndTheSource)
{
    source->Serve(history.Get());
    RefPointer<UndoRedoCommand> undo = Make<UndoRedoCommand>(source.Get(), true);
    EXPECT_EQ(history->GetObserverCount(), 1u);
    EXPECT_EQ(source->GetObserverCount(), 1u);
    undo = nullptr;
    EXPECT_EQ(history->GetObserverCount(), 0u);
    EXPECT_EQ(source->GetObserverCount(), 0u);
    // An edit after the release: a command still registered would be notified here after its
    // destruction.
    Record(*history);
}

} // namespace
