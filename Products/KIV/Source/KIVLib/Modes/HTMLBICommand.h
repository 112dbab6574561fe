#pragma once

#include "Base/Command.h"
#include "Base/RefPointer.h"
#include "KIVLib/Modes/HTMLBIGeneratorObserver.h"

namespace VARO {

class BGMode;
class BrickConnectSceneControl;
class BrickConnectSceneManager;
class ControlManager;
class Window;

// Writes the guide a building-guide mode shows as HTML pages. Enabled while the building
// view holds bricks and no export runs; the export itself goes on after Do returns.
class HTMLBICommand : public Command, public HTMLBIGeneratorObserver
{
public:
    HTMLBICommand(BrickConnectSceneControl* view, ControlManager* controls, BrickConnectSceneManager* manager,
                  BGMode* guideMode, Window* ownerWindow);
    ~HTMLBICommand() override;

    void FinalRelease() override;
    void Do() override;
    void UpdateCommandEnable() override;

    void OnExportStarted(HTMLBIGenerator* generator) override;
    void OnExportEnded(HTMLBIGenerator* generator) override;

    HTMLBIGenerator* GetGenerator() const { return generator.Get(); }

private:
    RefPointer<HTMLBIGenerator> generator;
    BrickConnectSceneControl* sceneControl;
    Window* window;
};

} // namespace VARO
