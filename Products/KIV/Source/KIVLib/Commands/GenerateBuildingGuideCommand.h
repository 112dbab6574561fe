#pragma once

#include "Base/Command.h"
#include "Base/RefPointer.h"
#include "KIVLib/BuildingInstructions/BuildingGuideGeneratorObserver.h"
#include "KIVLib/BuildingInstructions/BuildingGuideObserver.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"
#include "Platform/Qt/ModalUpdateReciever.h"

namespace VARO {

class BrickConnectSceneControl;
class BuildingGuideGenerator;

// Turns the model of one building view into its building guide. Do blocks in a modal loop
// while the generator works on its worker thread, tells of a failure in an alert, and
// leaves in WasGenerated whether a guide came. Enabled while the model has bricks and no
// guide, and again after every run.
class GenerateBuildingGuideCommand : public Command,
                                     public BuildingGuideGeneratorObserver,
                                     public ModalUpdateReciever,
                                     public BuildingGuideObserver,
                                     private BrickConnectSceneControlObserver
{
public:
    explicit GenerateBuildingGuideCommand(BrickConnectSceneControl* view);
    // Runs the given generator instead of one of its own.
    GenerateBuildingGuideCommand(BrickConnectSceneControl* view, const RefPointer<BuildingGuideGenerator>& generator);
    ~GenerateBuildingGuideCommand() override;

    void FinalRelease() override;
    void Do() override;
    void UpdateCommandEnable() override;

    // True when the last run generated a guide; false after a cancel, a failure or an
    // empty scene.
    bool WasGenerated() const { return generated; }
    BuildingGuideGenerator* GetGenerator() const { return generator.Get(); }

    void ModalUpdate() override;
    void OnGenerationFinished(bool success) override;
    void OnBuildingGuideChanged(bool hasSteps) override;

private:
    // BrickConnectSceneControlObserver: a model built by hand has no guide to tell of it.
    void OnElementsChanged() override;

    bool IsSceneEmpty() const;
    void WaitForGeneration();
    void ShowFailure();

    BrickConnectSceneControl* sceneControl;
    RefPointer<BuildingGuideGenerator> generator;
    bool generated = false;
    bool running = false;
    bool finished = false;
    bool inModalRun = false;
};

} // namespace VARO
