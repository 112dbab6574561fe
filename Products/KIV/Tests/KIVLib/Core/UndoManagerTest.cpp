/*
 * Checks an undo history of two stacks by the exact order of its notifications and by what the
 * stacks hold. Executing an action records its inverse with the same manager, which puts it on the
 * redo stack during an undo and on the undo stack during a redo. The test edits put one more "~"
 * before the name of each inverse, so "a" becomes "~a" when undone and "~~a" when redone. A
 * counter of living edits shows when the history lets go of them.
 */
#include "KIVLib/Core/UndoManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace VARO;

namespace {

using Log = std::vector<std::string>;

class HistoryLog : public UndoManagerObserver
{
public:
    void OnCanUndoChanged(bool canUndo) override { log.push_back(canUndo ? "undo+" : "undo-"); }
    void OnCanRedoChanged(bool canRedo) override { log.push_back(canRedo ? "redo+" : "redo-"); }

    // Hands out the log and leaves it empty, so each comparison covers just what was told since
    // the last one.
    Log Take() { return std::exchange(log, {}); }

    Log log;
};

// An edit whose execution records `inverses` inverse edits (each again of
// this kind) and may run extra code while it executes.
class Edit : public UndoAction
{
public:
    Edit(UndoManager& owner, std::string editName, int* liveCount, u32 inverses = 1)
        : manager(owner), name(std::move(editName)), live(liveCount), inverseCount(inverses)
    {
        if (live)
            ++*live;
    }
    ~Edit() override
    {
        if (live)
            --*live;
    }

    void Execute() override
    {
        if (duringExecute)
            duringExecute();
        // An inverse is made with the default count, so it records one inverse in turn, even if
        // this edit records two, and it carries no extra code to run.
        for (u32 i = 0; i < inverseCount; ++i)
            manager.Add(new Edit(manager, "~" + name, live));
    }

    UndoManager& manager;
    std::string name;
    // May be null for an edit that is not to be counted.
    int* live;
    u32 inverseCount;
    std::function<void()> duringExecute;
};

class UndoManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { observer.Connect(manager.Get()); }
    // Also runs after a test that released the manager, when the observer no longer has a subject.
    void TearDown() override { observer.Disconnect(); }

    Edit* Record(const std::string& name, u32 inverses = 1)
    {
        // The manager keeps the edit alive. The returned pointer is borrowed and good only while a
        // stack still holds the edit.
        Edit* edit = new Edit(*manager, name, &live, inverses);
        manager->Add(edit);
        return edit;
    }

    static std::string Top(const BasicArray<RefPointer<UndoAction>>& stack)
    {
        // The cast holds because these tests record nothing but Edit objects.
        return stack.IsEmpty() ? "" : static_cast<Edit*>(stack.GetLast().Get())->name;
    }

    // Declared before the manager, so it is destroyed after it: edits that die with the manager
    // still count down here.
    int live = 0;
    RefPointer<UndoManager> manager = Make<UndoManager>();
    HistoryLog observer;
};

TEST_F(UndoManagerTest, EmptyStacksDoAndTellNothing)
{
    manager->Undo();
    manager->Redo();
    EXPECT_TRUE(observer.Take().empty());
}

TEST_F(UndoManagerTest, TheNotificationSequencesOfRecordingUndoingAndRedoing)
{
    manager->Clear();
    EXPECT_EQ(observer.Take(), (Log{"undo-", "redo-"}));

    Record("a");
    EXPECT_EQ(observer.Take(), (Log{"undo+", "redo-"}));
    Record("b");
    EXPECT_EQ(observer.Take(), (Log{"redo-"}));

    // Two recorded: one is left to undo when the inverse is added, and no undo-.
    manager->Undo();
    EXPECT_EQ(observer.Take(), (Log{"undo+", "redo+"}));
    EXPECT_TRUE(manager->CanUndo());
    EXPECT_EQ(Top(manager->GetRedoStack()), "~b");

    // The last one: its inverse makes two to redo (nothing told), undo- after it.
    manager->Undo();
    EXPECT_EQ(observer.Take(), (Log{"undo-"}));
    EXPECT_EQ(manager->GetRedoStack().GetSize(), 2u);

    // Redo lands its inverse on the undo stack without emptying the redo stack.
    manager->Redo();
    EXPECT_EQ(observer.Take(), (Log{"undo+", "redo+"}));
    EXPECT_EQ(Top(manager->GetUndoStack()), "~~a");
    EXPECT_EQ(manager->GetRedoStack().GetSize(), 1u);
    manager->Redo();
    // The undo stack already held "~~a", so no undo+ is told, while the emptied redo stack is told
    // twice.
    EXPECT_EQ(observer.Take(), (Log{"redo-", "redo-"}));
    EXPECT_FALSE(manager->CanRedo());
    EXPECT_EQ(manager->GetUndoStack().GetSize(), 2u);
}

TEST_F(UndoManagerTest, UndoingAndRedoingTheOnlyEdit)
{
    Record("a");
    observer.Take();
    manager->Undo();
    EXPECT_EQ(observer.Take(), (Log{"redo+", "undo-"}));
    manager->Redo();
    EXPECT_EQ(observer.Take(), (Log{"undo+", "redo-", "redo-"}));
}

TEST_F(UndoManagerTest, ANewEditForgetsWhatWasUndone)
{
    Record("a");
    Record("b");
    manager->Undo();
    manager->Undo();
    ASSERT_EQ(manager->GetRedoStack().GetSize(), 2u);
    // The two undone edits are gone and their two inverses live instead. Recording "c" then frees
    // both inverses, which leaves 1.
    EXPECT_EQ(live, 2);
    observer.Take();

    Record("c");
    EXPECT_EQ(observer.Take(), (Log{"undo+", "redo-"}));
    EXPECT_FALSE(manager->CanRedo());
    EXPECT_EQ(live, 1);
}

TEST_F(UndoManagerTest, AnActionThatRecordsTwoLeavesTwoToRedo)
{
    Record("a", 2);
    manager->Undo();
    EXPECT_EQ(manager->GetRedoStack().GetSize(), 2u);
    manager->Redo();
    // The two inverses are separate entries, so one redo takes just one of them and records one
    // inverse on the undo stack.
    EXPECT_EQ(manager->GetRedoStack().GetSize(), 1u);
    EXPECT_EQ(manager->GetUndoStack().GetSize(), 1u);
}

TEST_F(UndoManagerTest, RemoveActionTakesOnlyTheOldestEntryAndAlwaysTells)
{
    Edit* twice = Record("a");
    manager->Add(twice);
    Record("b");
    observer.Take();

    manager->RemoveAction(twice);
    ASSERT_EQ(manager->GetUndoStack().GetSize(), 2u);
    // The stack held a, a, b. Taking the entry at position 0 leaves a, b, so the same edit is
    // still first.
    EXPECT_EQ(manager->GetUndoStack()[0].Get(), twice);
    EXPECT_EQ(observer.Take(), (Log{"redo-"}));

    // Never recorded, so removing it changes no stack. It has no counter either, so the final
    // count of 0 speaks for the history's own edits alone.
    RefPointer<Edit> elsewhere = Make<Edit>(*manager, "x", nullptr);
    manager->RemoveAction(elsewhere.Get());
    EXPECT_EQ(manager->GetUndoStack().GetSize(), 2u);
    EXPECT_EQ(observer.Take(), (Log{"redo-"}));

    manager->Clear();
    observer.Take();
    manager->RemoveAction(elsewhere.Get());
    EXPECT_EQ(observer.Take(), (Log{"undo-", "redo-"}));
    EXPECT_EQ(live, 0);
}

TEST_F(UndoManagerTest, ClearReleasesEverything)
{
    Record("a");
    Record("b");
    manager->Undo();
    observer.Take();
    manager->Clear();
    EXPECT_EQ(observer.Take(), (Log{"undo-", "redo-"}));
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(manager->CanUndo());
    EXPECT_FALSE(manager->CanRedo());
}

// An action that undoes or redoes from inside its own execution must not
// leave the manager idle while its own inverse is still to be recorded.
TEST_F(UndoManagerTest, UndoOrRedoFromInsideAnExecutionChangesNothing)
{
    Record("a");
    Edit* b = Record("b");
    // Runs while "b" is being undone and before its inverse is recorded. Had the inner Undo taken
    // effect, "a" would have left the undo stack.
    b->duringExecute = [this] {
        manager->Undo();
        manager->Redo();
    };
    manager->Undo();
    EXPECT_EQ(manager->GetState(), UndoManager::State::Idle);
    ASSERT_EQ(manager->GetUndoStack().GetSize(), 1u);
    EXPECT_EQ(Top(manager->GetUndoStack()), "a");
    ASSERT_EQ(manager->GetRedoStack().GetSize(), 1u);
    EXPECT_EQ(Top(manager->GetRedoStack()), "~b");
}

TEST_F(UndoManagerTest, ReleasingTheManagerDetachesObserversAndActions)
{
    Record("a");
    manager = nullptr;
    EXPECT_EQ(observer.GetSubject(), nullptr);
    EXPECT_EQ(live, 0);
}

} // namespace
