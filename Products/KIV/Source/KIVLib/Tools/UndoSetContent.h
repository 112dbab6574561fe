#pragma once

#include "KIVLib/Core/UndoAction.h"

namespace VARO {

class BrickConnectSceneManager;

// Sits on the undo stack while the click-and-stick tool carries content, so that undo
// gives the content up. It records no inverse: a cancelled carrying cannot be redone.
class UndoSetContent : public UndoAction
{
public:
    // The scene manager outlives every undo step of its view; not counted.
    explicit UndoSetContent(BrickConnectSceneManager* sceneManager);

    // Makes the default tool current, whose attach detaches the carrying tool.
    void Execute() override;

private:
    BrickConnectSceneManager* sceneManager;
};

} // namespace VARO
