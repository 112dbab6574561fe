#pragma once

#include "Base/Command.h"
#include "Base/RefPointer.h"

namespace VARO {

class BrickConnectSceneControlTool;
class BrickConnectSceneManager;

// Reads a model file into the import tool, which then carries the bricks until the user
// places them. The tool is made current first; when nothing was imported the default tool
// takes over again. Always enabled.
class ImportCommand : public Command
{
public:
    // The tool must also be a model-load handler to receive models; one that is not makes
    // every import fail.
    ImportCommand(BrickConnectSceneManager* manager, BrickConnectSceneControlTool* importTool);

    void FinalRelease() override;
    void Do() override;
    void UpdateCommandEnable() override { SetEnable(true); }

private:
    RefPointer<BrickConnectSceneManager> manager;
    RefPointer<BrickConnectSceneControlTool> tool;
};

} // namespace VARO
