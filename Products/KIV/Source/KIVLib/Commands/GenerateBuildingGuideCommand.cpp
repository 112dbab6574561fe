/*
 * Runs a building guide generator over the view's scene and blocks until it reports its end. Do
 * starts the generator and waits, in the application's modal loop if one is running and otherwise
 * in a polling loop; OnGenerationFinished records the result and ends either wait. While running
 * is set, guide and element changes leave the enabled state alone. Afterwards Do shows an alert if
 * no guide came and the user did not cancel.
 */
#include "KIVLib/Commands/GenerateBuildingGuideCommand.h"

#include "Base/SystemUpdater.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingInstructions/BGAutomaticApplication.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BI.h"
#include "KIVLib/BuildingInstructions/BuildingGuideGenerator.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "Platform/Qt/Application.h"
#include "Resources/LocalizedString.h"
#include "UI/ControlManager.h"

#include <chrono>
#include <thread>

namespace VARO {

namespace {

constexpr u32 kFailureAlertKind = 2;

} // namespace

GenerateBuildingGuideCommand::GenerateBuildingGuideCommand(BrickConnectSceneControl* view)
    : GenerateBuildingGuideCommand(view, Make<BuildingGuideGenerator>(view))
{
}

GenerateBuildingGuideCommand::GenerateBuildingGuideCommand(BrickConnectSceneControl* view,
                                                           const RefPointer<BuildingGuideGenerator>& guideGenerator)
    : Command(true, false), sceneControl(view), generator(guideGenerator)
{
    if (generator)
    {
        generator->ShowProgressDialog();
        BuildingGuideGeneratorObserver::Connect(generator.Get());
    }
    if (sceneControl)
    {
        // The guide is watched as well as the view, because the enabled state depends both on its
        // steps and on the scene's bricks.
        if (BI* guide = BI::From(sceneControl->GetBI()))
            BuildingGuideObserver::Connect(guide);
        BrickConnectSceneControlObserver::Connect(sceneControl);
    }
    UpdateCommandEnable();
}

GenerateBuildingGuideCommand::~GenerateBuildingGuideCommand() = default;

void GenerateBuildingGuideCommand::FinalRelease()
{
    BuildingGuideObserver::Disconnect();
    BuildingGuideGeneratorObserver::Disconnect();
    BrickConnectSceneControlObserver::Disconnect();
    Command::FinalRelease();
}

void GenerateBuildingGuideCommand::Do()
{
    if (sceneControl && sceneControl->GetSceneManager())
        sceneControl->GetSceneManager()->SetCurrentTool(nullptr);
    // Cleared before the early return, so a run on an empty scene does not leave the result of an
    // earlier run standing.
    generated = false;
    if (IsSceneEmpty() || !generator)
        return;
    // Whoever the end is told to may let go of this command meanwhile.
    const RefPointer<GenerateBuildingGuideCommand> keep(this);
    // Both flags are set before Generate, so that a finish or change notice arriving during the
    // call finds the state of this run.
    finished = false;
    running = true;
    SetEnable(false);
    const bool started = generator->Generate(false);
    if (started)
        WaitForGeneration();
    running = false;
    const BGAutomaticApplication* application = generator->GetApplication();
    // A cancel is not reported as a failure. The test for started comes first, so a generation
    // that never began gets the alert whatever the application object says.
    const bool aborted = started && application && application->IsCancelled();
    if (!generated && !aborted)
        ShowFailure();
    // Set directly instead of through UpdateCommandEnable, which would disable the command now
    // that a guide exists; this way it can be run again.
    SetEnable(true);
}

void GenerateBuildingGuideCommand::WaitForGeneration()
{
    Application* application = Application::Get();
    // Used without a null check because Do has already returned for a missing view: IsSceneEmpty
    // is true without one.
    ControlManager* manager = sceneControl->GetManager();
    if (application && application->IsRunning())
    {
        inModalRun = true;
        application->ModalRun(manager ? manager->GetWindow() : nullptr, this);
        inModalRun = false;
        // Only a quit ends the modal loop early; the generation is not waited out then.
        if (!finished && generator->GetApplication())
            generator->GetApplication()->Cancel();
    }
    // Without a running main loop there is no modal loop: the generation is driven here.
    while (!finished)
    {
        // Takes over the work of the modal loop: steps the generator and the system updater until
        // OnGenerationFinished sets finished. After a quit it also waits here for the cancelled
        // generation to report its end.
        ModalUpdate();
        SystemUpdater::ConnectQueued();
        SystemUpdater::Get()->Update();
        if (!finished)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void GenerateBuildingGuideCommand::ShowFailure()
{
    ApplicationServices* application = ApplicationServices::Get();
    if (!application)
        return;
    const String title = LocalizedString::TextOf("UNABLETOGENERATEBGTITLE");
    const String ok = LocalizedString::TextOf("OK");
    const String none;
    application->MessageBox(kFailureAlertKind, LocalizedString::TextOf("UNABLETOGENERATEBG"), &title, &ok, &none,
                            &none);
}

void GenerateBuildingGuideCommand::UpdateCommandEnable()
{
    // A run keeps the command disabled until it ends.
    if (running)
        return;
    const BI* guide = sceneControl ? BI::From(sceneControl->GetBI()) : nullptr;
    SetEnable(!(guide && guide->HasInstruction()) && !IsSceneEmpty());
}

bool GenerateBuildingGuideCommand::IsSceneEmpty() const
{
    const Scene* scene = sceneControl ? sceneControl->GetScene() : nullptr;
    return !scene || scene->IsEmpty();
}

void GenerateBuildingGuideCommand::ModalUpdate()
{
    if (generator)
        generator->Update();
}

void GenerateBuildingGuideCommand::OnGenerationFinished(bool success)
{
    // A generation that ran to its end without making any steps brought no guide.
    const BI* guide = sceneControl ? BI::From(sceneControl->GetBI()) : nullptr;
    // HasInstruction is asked as well because success alone can come with an empty guide; Do then
    // shows the failure alert.
    generated = success && guide && guide->HasInstruction();
    finished = true;
    // Only the modal loop needs stopping; the polling loop sees finished by itself.
    if (inModalRun)
        if (Application* application = Application::Get())
            application->ModalStop();
}

void GenerateBuildingGuideCommand::OnBuildingGuideChanged(bool hasSteps)
{
    // Steps that appear during a run must not change the enabled state, which Do sets at the end.
    if (!running)
        SetEnable(!hasSteps && !IsSceneEmpty());
}

void GenerateBuildingGuideCommand::OnElementsChanged()
{
    UpdateCommandEnable();
}

} // namespace VARO
