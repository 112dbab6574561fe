#include "Kivmaker/StartupSequence.h"

#include "Base/AString.h"
#include "Base/Platform.h"
#include "Base/TextEncoding.h"
#include "Base/TraceHook.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/Application/KIVApplication.h"
#include "KIVLib/Application/KIVUtilities.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Modes/StartupDelayedCommand.h"
#include "ModelIO/ModelLoaderError.h"
#include "Platform/Qt/KIVWindow.h"
#include "Storage/Path.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

// The model named on the command line is read here, while the program starts; once loaded
// it is the document, as if it had been opened.

namespace VARO {

namespace {

std::string ToNative(const String& text)
{
    const AString utf8 = text.ToUTF8();
    return std::string(utf8.GetData(), utf8.GetLength());
}

String FromNative(const std::string& text)
{
    return DecodeString(TextEncoding::UTF8, text.data(), static_cast<u32>(text.size()));
}

void ReportToConsole(const std::string& message)
{
    std::fprintf(stderr, "Kivmaker: %s\n", message.c_str());
}

// The load's progress, for developers and for tests that stop a load in a given phase.
void TraceLoadPhase(const char* phase)
{
    Trace(String(phase));
}

// One indented line per record of the read.
std::string DescribeRecords(const ModelLoader& loader)
{
    std::string reasons;
    for (const RefPointer<ModelLoader::Error>& record : loader.GetErrors())
    {
        String text;
        record->AppendDescription(text);
        reasons += "\n  " + ToNative(text);
    }
    return reasons;
}

} // namespace

StartupSequence::ModelRead StartupSequence::ReadModel(const String& nativePath, BrickDatabase* database)
{
    ModelRead read;
    const std::string native = ToNative(nativePath);
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(native, error);
    const String file = Platform::NativePathToPath(FromNative(error ? native : absolute.string()));
    read.path.Append(file);
    read.file = KIVApplication::ReadModelFile(read.path, database);
    const ModelLoader* loader = read.file.loader.Get();
    const std::string reasons = loader ? DescribeRecords(*loader) : std::string();
    if (read.file.model)
    {
        // A fault of some parts or of the stored instruction costs only those.
        if (loader)
            ReportToConsole("parts of the model \"" + native + "\" could not be read:" + reasons);
        // A model of the program's own format is the document that Save writes back; one of
        // another format stays untitled.
        if (!read.file.otherFormat)
            read.documentFile = file;
        return read;
    }
    if (read.file.oldFormat)
        ReportToConsole("the model \"" + native + "\" is of an older version");
    else if (!std::filesystem::exists(absolute, error))
        read.failure = "cannot open the model \"" + native + "\": no such file";
    else
        read.failure =
            "cannot read the model \"" + native + "\"" + (reasons.empty() ? std::string(".") : ":" + reasons);
    return read;
}

bool StartupSequence::StartReadingModel()
{
    // The brick library is only read from now on, which any thread may do.
    if (HasModelArgument())
        modelRead = std::async(std::launch::async, &StartupSequence::ReadModel, remainingArguments[1],
                               sceneManager->GetBrickDatabase());
    return true;
}

StartupSequence::ModelRead StartupSequence::TakeReadModel(const String& nativePath)
{
    if (modelRead.valid())
        return modelRead.get();
    return ReadModel(nativePath, sceneManager->GetBrickDatabase());
}

bool StartupSequence::FillPaletteFromModel(const StorageScene2& model)
{
    BrickDatabase* database = sceneManager->GetBrickDatabase();
    KIVUtilities* utilities = KIVUtilities::Get();
    if (!database || !utilities)
        return true;
    RefPointer<BrickPalette::Bag> bag = Make<BrickPalette::Bag>();
    bag->brand = KIVBrand;
    for (const RefPointer<StorageScene2::Brick>& stored : model.bricks)
    {
        if (IsTerminationRequested())
            return false;
        if (RefPointer<BrickPalette::Brick> paletteBrick = utilities->CreatePaletteBrick(*stored, database))
            bag->AddBrick(*paletteBrick, 1, *database);
    }
    if (!bag->IsEmpty())
        application->GetBrickPalette()->AddBag(*bag);
    return true;
}

void StartupSequence::LoadModel(const String& nativePath)
{
    // Untitled until the model has loaded as a document.
    application->SetDocumentPath(Path());
    documentFile = String();
    TraceLoadPhase("Model load: reading");
    ModelRead read = TakeReadModel(nativePath);
    // The console keeps the reasons; the user is told as File > Open tells.
    if (!read.failure.empty())
        ReportToConsole(read.failure);
    documentFile = read.documentFile;
    const RefPointer<StorageScene2> model = read.file.model;
    storedGuide = model && !model->buildingInstructions.IsEmpty();
    // The report needs no model; the load holds it as long as it needs it.
    read.file.model = nullptr;
    unreportedRead = std::move(read);
    if (!model || IsTerminationRequested())
        return;
    TraceLoadPhase("Model load: matching the bricks");
    if (!FillPaletteFromModel(*model))
        return;
    TraceLoadPhase("Model load: building the scene");
    view->OnLoadStarted(model.Get());
    modelLoad.Begin();
}

void StartupSequence::ReportCommandLineModel()
{
    // The in-window alert answers only once the run loop runs and the edit screen is up.
    if (!unreportedRead || reportingRead || (startupCommand && startupCommand->IsPending()))
        return;
    const ModelRead read = std::move(*unreportedRead);
    unreportedRead.reset();
    reportingRead = true;
    if (read.file.oldFormat)
        application->OpenFile(read.path);
    else
        application->ReportModelFileRead(read.file);
    reportingRead = false;
}

void StartupSequence::FinishLoad()
{
    modelLoad.End();
    // The loaded bricks get their vertex buffers now, outside any paint.
    window->MakeRenderContextCurrent();
    view->OnLoadFinished();
    // The read model and the load's own temporaries are gone by now.
    Platform::ReturnFreedMemory();
    // Only a stopped load fails; the view then holds nothing.
    const bool loaded = view->HasLoadedModel();
    TraceLoadPhase(loaded ? "Model load: done" : "Model load: stopped, the scene is empty");
    if (loaded && !documentFile.IsEmpty())
        OpenAsDocument(documentFile);
    view->RequestRedraw(true);
    // The report File > Open gives after its load.
    if (loaded && !view->IsLoadAborted())
    {
        application->ShowLoadReport(view->GetLoadCounts());
        if (storedGuide)
            application->ReportRefusedStoredGuide(view.Get());
    }
}

void StartupSequence::OpenAsDocument(const String& file)
{
    Path path;
    if (!path.Append(file))
        return;
    application->SetDocumentPath(path);
    application->AddRecentModel(path);
    view->SetModified(false);
}

void StartupSequence::TraceScenePhase(u32 progress)
{
    // The load reports 0 to 25 while it makes the bricks, then the batch insertion's phases.
    const char* phase = progress < 25   ? "Model load: making the bricks"
                        : progress < 50 ? "Model load: testing for collisions"
                        : progress < 75 ? "Model load: connecting the bricks"
                                        : "Model load: building the physics";
    if (phase != lastScenePhase)
        TraceLoadPhase(phase);
    lastScenePhase = phase;
}

} // namespace VARO
