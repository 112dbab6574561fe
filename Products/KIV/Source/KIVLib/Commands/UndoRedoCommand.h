#pragma once

#include "Base/Command.h"
#include "Base/RefPointer.h"
#include "KIVLib/Core/UndoManagerObserver.h"
#include "KIVLib/Core/UndoManagerSourceObserver.h"

namespace VARO {

class UndoManager;
class UndoManagerSource;

// The undo command (undo = true) or the redo command. It runs on the history
// of whichever building view the source currently serves and is enabled
// exactly while that history has something to undo (or redo).
class UndoRedoCommand : public Command, public UndoManagerSourceObserver, public UndoManagerObserver
{
public:
    UndoRedoCommand(UndoManagerSource* source, bool undo);

    void FinalRelease() override;
    void Do() override;
    void UpdateCommandEnable() override;

    bool IsUndo() const { return undo; }
    UndoManager* GetFollowedUndoManager() const { return UndoManagerObserver::GetSubject(); }

    // UndoManagerSourceObserver. Without a new history the enabled flag stays
    // as it was until UpdateCommandEnable.
    void OnUndoManagerChanged(UndoManagerSource* source, UndoManager* oldManager,
                              UndoManager* newManager) override;

    // UndoManagerObserver.
    void OnConnect(UndoManager* undoManager) override;
    void OnCanUndoChanged(bool canUndo) override;
    void OnCanRedoChanged(bool canRedo) override;

private:
    void Follow(UndoManager* undoManager);
    bool HasWork(const UndoManager& undoManager) const;

    RefPointer<UndoManagerSource> source;
    const bool undo;
};

} // namespace VARO
