#pragma once

#include "KIVLib/Core/UndoManagerSource.h"

namespace VARO {

class BrickConnectSceneControl;

// The edit history the edit mode's undo and redo commands work on: the building view's.
// The program has one building view, so the history never changes hands.
class EditModeUndoSource : public UndoManagerSource
{
public:
    // The view is not counted: it outlives the edit mode.
    explicit EditModeUndoSource(BrickConnectSceneControl* view) : sceneControl(view) {}

    UndoManager* GetCurrentUndoManager() override;

private:
    BrickConnectSceneControl* sceneControl;
};

} // namespace VARO
