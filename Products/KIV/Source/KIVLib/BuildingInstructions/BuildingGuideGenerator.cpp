/*
 * Drives one generation from its start to its stored result. Generate prepares the application,
 * connects to its progress and to the main updater, and starts the worker. From then on Update
 * carries progress to the dialog and a cancel to the worker, and once the worker has stopped it
 * reaches Finish through the thread's OnGenerationDone. Finish stores or drops the result,
 * disconnects and tells the observers. The worker uses the application while it runs, so results
 * are taken from it only after the thread has been waited for.
 */
#include "KIVLib/BuildingInstructions/BuildingGuideGenerator.h"

#include "Resources/LocalizedString.h"
#include "Base/MainUpdater.h"
#include "Base/SystemUpdater.h"
#include "KIVLib/BuildingInstructions/BGAutomaticApplication.h"
#include "KIVLib/BuildingInstructions/BI.h"
#include "KIVLib/BuildingInstructions/BIProgramGeneric.h"
#include "KIVLib/BuildingInstructions/BIStorage.h"
#include "KIVLib/BuildingInstructions/BuildingGuideGenerateThread.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "UI/ProgressBarDialog.h"
#include "UI/RenderControlManager.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace VARO {

namespace {

// Answers null for a missing view or a manager that is not a RenderControlManager.
Render* RenderOfView(BrickConnectSceneControl* view)
{
    auto* manager = view ? dynamic_cast<RenderControlManager*>(view->GetManager()) : nullptr;
    return manager ? manager->GetRender() : nullptr;
}

} // namespace

Vector2 BuildingGuideGenerator::GetGuideViewSize(const Control& view)
{
    Vector2 size = view.GetSize();
    const Control* holder = view.GetParent();
    const Control* area = holder ? holder->GetParent() : nullptr;
    // A view 800 wide in a holder of 800 inside an area of 1100 gives 1100. The max keeps a holder
    // wider than its area from shrinking the size.
    if (area)
        size.x += std::max(0.0f, area->GetSize().x - holder->GetSize().x);
    return size;
}

BuildingGuideGenerator::BuildingGuideGenerator(BrickConnectSceneControl* view)
    : application(Make<BGAutomaticApplication>(RenderOfView(view))), sceneControl(view)
{
}

BuildingGuideGenerator::~BuildingGuideGenerator() = default;

void BuildingGuideGenerator::FinalRelease()
{
    // The worker holds plain references to this object and the application, so it must have ended
    // before either is let go.
    WaitForWorker();
    BGAutomaticApplicationObserver::Disconnect();
    DetachAllObservers();
    UpdateObserver::Disconnect();
    Object::FinalRelease();
}

void BuildingGuideGenerator::WaitForWorker()
{
    if (!thread)
        return;
    // A worker that has ended but was not collected by a tick still leaves the generation open.
    if (thread->IsRunning())
    {
        application->Cancel();
        thread->Abort();
        // The worker may wait for a job only the main thread runs; joining now would hang.
        while (thread->IsRunning())
        {
            SystemUpdater::ConnectQueued();
            SystemUpdater::Get()->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    thread->WaitUntilFinished();
    // Finish does not run on this path, so the generation that Generate opened is closed here, and
    // no observer hears of it.
    if (BI* instruction = GetInstruction())
        instruction->EndGeneration();
    application->Clear();
    thread = nullptr;
}

BI* BuildingGuideGenerator::GetInstruction() const
{
    return sceneControl ? BI::From(sceneControl->GetBI()) : nullptr;
}

void BuildingGuideGenerator::ShowProgressDialog()
{
    if (sceneControl)
        ShowProgressDialog(Make<ProgressBarDialog>(sceneControl->GetManager()));
}

void BuildingGuideGenerator::ShowProgressDialog(const RefPointer<ProgressBarDialog>& shown)
{
    dialog = shown;
    if (dialog)
        dialog->OnCreate();
}

bool BuildingGuideGenerator::Generate(bool clearFirst)
{
    BI* instruction = GetInstruction();
    if (clearFirst && instruction)
        instruction->Clear();
    // One generation at a time: the running one owns the application.
    if (!sceneControl || (thread && thread->IsRunning()))
        return false;
    if (!application->Initialize(sceneControl->GetScene(), instruction ? instruction->GetStorage().Get() : nullptr))
        return false;
    BGAutomaticApplicationObserver::Connect(application.Get());
    application->SetProgram(Make<BIProgramGeneric>(true, true, 0.5f, 0.5f, 0.5f));
    UpdateObserver::Connect(MainUpdater::Get().Get());
    // Read by the next tick, which then gives the dialog its text and starting progress.
    started = true;
    // The cameras are framed for the wider guide: framed for the view beside the side panel,
    // a tall model loses its top and foot there.
    const Vector2 size = GetGuideViewSize(*sceneControl);
    thread = Make<BuildingGuideGenerateThread>(*this, *application, size.x, size.y);
    // Opened before the worker starts; Finish or WaitForWorker closes it again.
    if (instruction)
        instruction->BeginGeneration();
    // A thread that cannot start is found stopped on the next tick and ends as failed.
    thread->Start(0);
    return true;
}

void BuildingGuideGenerator::Update()
{
    if (started)
    {
        started = false;
        if (dialog)
        {
            dialog->SetProgress(0.0f, 10.0f);
            dialog->SetText(LocalizedString::TextOf("GENERATINGBUILDINGGUIDE"));
        }
    }
    // This only asks the worker to stop. Until it has, later ticks pass here again, and the tick
    // that finds it stopped ends the generation as failed.
    if (dialog && dialog->IsCancelled())
    {
        application->Cancel();
        if (thread)
            thread->Abort();
    }
    if (!thread)
        return;
    if (thread->IsRunning())
    {
        if (dialog)
            dialog->SetProgress(static_cast<float>(thread->GetProgress()), 100.0f);
        return;
    }
    // An observer told of the end may let go of this generator.
    const RefPointer<BuildingGuideGenerator> keep(this);
    // A reference of its own keeps the thread object alive through its callback, whatever happens
    // to the member meanwhile.
    const RefPointer<BuildingGuideGenerateThread> done = thread;
    done->WaitUntilFinished();
    done->OnGenerationDone();
    thread = nullptr;
    if (dialog)
        dialog->Close();
}

void BuildingGuideGenerator::OnProgress(float fraction)
{
    // The cast drops the remainder: 0.25 gives 25, and 0.999 still gives 99.
    if (thread)
        thread->SetPercent(static_cast<u32>(fraction * 100.0f));
}

void BuildingGuideGenerator::Finish(bool success)
{
    if (BI* instruction = GetInstruction())
        instruction->EndGeneration();
    if (success)
        StoreResult();
    else
        application->Clear();
    UpdateObserver::Disconnect();
    BGAutomaticApplicationObserver::Disconnect();
    Notify(&BuildingGuideGeneratorObserver::OnGenerationFinished, success);
}

void BuildingGuideGenerator::StoreResult()
{
    BI* instruction = GetInstruction();
    BIGenerator* root = application->GetRootGenerator();
    // With no events to store, the instruction keeps the storage it had.
    if (!instruction || !root || !root->HasEvents())
    {
        application->Clear();
        return;
    }
    // The result goes into a new storage, since the instruction's present one was handed to the
    // application as its input.
    RefPointer<BIStorage> storage = Make<BIStorage>();
    application->SaveToStorage(*storage);
    instruction->SetStorage(storage);
    sceneControl->SetModified(true);
}

} // namespace VARO
