#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Base/UpdateObserver.h"
#include "KIVLib/BuildingInstructions/BGAutomaticApplicationObserver.h"
#include "KIVLib/BuildingInstructions/BuildingGuideGeneratorObserver.h"

namespace VARO {

class BGAutomaticApplication;
class BI;
class BrickConnectSceneControl;
class BuildingGuideGenerateThread;
class Control;
class ProgressBarDialog;

// Turns the model of a building view into its building instruction on a worker thread,
// shows the progress, passes a cancel on, and stores the result in the model on the main
// thread.
class BuildingGuideGenerator : public UpdateObserver,
                               public Notifier<BuildingGuideGeneratorObserver>,
                               public BGAutomaticApplicationObserver
{
public:
    explicit BuildingGuideGenerator(BrickConnectSceneControl* view);
    ~BuildingGuideGenerator() override;
    void FinalRelease() override;

    void ShowProgressDialog();
    // Shows this dialog instead of a new one.
    void ShowProgressDialog(const RefPointer<ProgressBarDialog>& shown);
    // False when no generation started.
    virtual bool Generate(bool clearFirst);
    BGAutomaticApplication* GetApplication() const { return application.Get(); }
    ProgressBarDialog* GetDialog() const { return dialog.Get(); }
    BuildingGuideGenerateThread* GetThread() const { return thread.Get(); }

    void Update() override;
    // May come from the generating thread.
    void OnProgress(float fraction) override;

    void Finish(bool success);
    void StoreResult();

    // The size the view has in the guide, which shows it without the edit mode's side
    // panel: across the whole of the area that holds it and that panel.
    static Vector2 GetGuideViewSize(const Control& view);

private:
    BI* GetInstruction() const;
    // Lets the worker end without waiting for a main-thread job it is itself waiting for.
    void WaitForWorker();

    RefPointer<BGAutomaticApplication> application;
    BrickConnectSceneControl* sceneControl;
    RefPointer<BuildingGuideGenerateThread> thread;
    RefPointer<ProgressBarDialog> dialog;
    bool started = false;
};

} // namespace VARO
