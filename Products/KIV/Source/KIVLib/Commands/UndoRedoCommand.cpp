/*
 * Runs undo or redo, as fixed at construction, on the history the source currently serves. It
 * observes two subjects: the source, to learn which history to follow, and that history, to keep
 * the enabled flag in step with it. A change of history drops the old connection before making the
 * new one.
 */
#include "KIVLib/Commands/UndoRedoCommand.h"

#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/Core/UndoManagerSource.h"

namespace VARO {

UndoRedoCommand::UndoRedoCommand(UndoManagerSource* undoSource, bool isUndo)
    : Command(false, false), source(undoSource), undo(isUndo)
{
    UndoManagerSourceObserver::Connect(undoSource);
    // The source must not be null: it is asked at once for its history, which may itself be null.
    Follow(undoSource->GetCurrentUndoManager());
}

void UndoRedoCommand::FinalRelease()
{
    UndoManagerObserver::Disconnect();
    UndoManagerSourceObserver::Disconnect();
    Command::FinalRelease();
}

void UndoRedoCommand::Do()
{
    UndoManager* undoManager = GetFollowedUndoManager();
    if (!undoManager)
        return;
    if (undo)
        undoManager->Undo();
    else
        undoManager->Redo();
}

void UndoRedoCommand::UpdateCommandEnable()
{
    UndoManagerSource* observed = UndoManagerSourceObserver::GetSubject();
    UndoManager* current = observed ? observed->GetCurrentUndoManager() : nullptr;
    SetEnable(current != nullptr && HasWork(*current));
}

void UndoRedoCommand::OnUndoManagerChanged(UndoManagerSource*, UndoManager*, UndoManager* newManager)
{
    UndoManagerObserver::Disconnect();
    Follow(newManager);
}

void UndoRedoCommand::OnConnect(UndoManager* undoManager)
{
    SetEnable(HasWork(*undoManager));
}

void UndoRedoCommand::OnCanUndoChanged(bool canUndo)
{
    // A redo command hears this notice too and must ignore it, or undoable work would enable redo.
    if (undo)
        SetEnable(canUndo);
}

void UndoRedoCommand::OnCanRedoChanged(bool canRedo)
{
    if (!undo)
        SetEnable(canRedo);
}

void UndoRedoCommand::Follow(UndoManager* undoManager)
{
    if (undoManager)
        UndoManagerObserver::Connect(undoManager);
}

bool UndoRedoCommand::HasWork(const UndoManager& undoManager) const
{
    return undo ? undoManager.CanUndo() : undoManager.CanRedo();
}

} // namespace VARO
