#include "Kivmaker/StartupSequence.h"

#include "Base/AString.h"
#include "Base/MainUpdater.h"
#include "Base/Platform.h"
#include "Base/TextEncoding.h"
#include "Base/TraceHook.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/Application/KIVApplication.h"
#include "KIVLib/Application/KIVUtilities.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/KIVModelFiles.h"
#include "KIVLib/Core/BrickPalette.h"
#include "ModelIO/ModelLoaderAbstract.h"
#include "ModelIO/ModelLoaderError.h"
#include "Platform/Qt/KIVWindow.h"
#include "Storage/Path.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

// The model named on the command line is read here, while the program starts; once loaded
// it is the document, as if it had been opened.

namespace VARO {

namespace {

constexpr const char* kModelInsideQBZ = "IMAGE100.QBZML";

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

bool EndsWithNoCase(const std::string& text, const std::string& ending)
{
    if (text.size() < ending.size())
        return false;
    for (std::size_t i = 0; i < ending.size(); ++i)
    {
        const char a = text[text.size() - ending.size() + i];
        if (std::tolower(static_cast<unsigned char>(a)) !=
            std::tolower(static_cast<unsigned char>(ending[i])))
            return false;
    }
    return true;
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

// The in-window alert answers only once the run loop runs and the edit screen is up: it waits
// for the heartbeat's first tick.
class UnreadCommandLineModelAlert : public UpdateObserver
{
public:
    explicit UnreadCommandLineModelAlert(KIVApplication* shownBy) : application(shownBy) {}

    void Update() override
    {
        Disconnect();
        if (application)
            application->ReportDamagedModelFile();
    }

private:
    RefPointer<KIVApplication> application;
};

void ShowUnreadModelAlertSoon(KIVApplication* application, RefPointer<UpdateObserver>& alert)
{
    alert = Make<UnreadCommandLineModelAlert>(application);
    alert->Connect(MainUpdater::Get().Get());
}

} // namespace

StartupSequence::ModelRead StartupSequence::ReadModel(const String& nativePath, BrickDatabase* database)
{
    ModelRead read;
    const std::string native = ToNative(nativePath);
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(native, error);
    if (error || !std::filesystem::is_regular_file(absolute, error))
    {
        read.failure = "cannot open the model \"" + native + "\": no such file";
        return read;
    }
    Path path;
    path.Append(Platform::NativePathToPath(FromNative(absolute.string())));
    // A QBZ file is a zip archive; the model is one of its members.
    if (EndsWithNoCase(native, ".qbz"))
        path.Append(String(kModelInsideQBZ));

    RefPointer<StorageScene2> model = Make<StorageScene2>();
    RefPointer<ModelLoaderAbstract> loader = Make<ModelLoaderAbstract>(database);
    const bool whole = loader->Load(path, *model, 0);
    // A fault of some parts or of the stored instruction costs only those, as in File > Open:
    // the user is told and the rest of the model opens.
    if (whole || KIVModelFiles::EvaluateLoaderErrors(loader.Get(), model.Get()))
    {
        if (!whole)
        {
            ReportToConsole("parts of the model \"" + native + "\" could not be read:" + DescribeRecords(*loader));
            KIVModelFiles::ShowLoaderErrors(loader.Get());
        }
        // A model of the program's own format is the document that Save writes back; one of
        // another format stays untitled, as when it is opened from the menu.
        if (loader->GetDecidingAttempt() == ModelLoaderAbstract::QBZML5Attempt)
            read.documentFile = Platform::NativePathToPath(FromNative(absolute.string()));
        read.model = model;
        return read;
    }
    const std::string reasons = DescribeRecords(*loader);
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
    const ModelRead read = TakeReadModel(nativePath);
    if (!read.failure.empty())
    {
        // The console keeps the reasons; the user is told as File > Open tells.
        ReportToConsole(read.failure);
        ShowUnreadModelAlertSoon(application.Get(), unreadModelAlert);
    }
    documentFile = read.documentFile;
    const RefPointer<StorageScene2> model = read.model;
    if (!model || IsTerminationRequested())
        return;
    TraceLoadPhase("Model load: matching the bricks");
    if (!FillPaletteFromModel(*model))
        return;
    TraceLoadPhase("Model load: building the scene");
    view->OnLoadStarted(model.Get());
    modelLoad.Begin();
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
    const u32 missing = view->GetMissingBrickCount();
    const u32 unplaceable = view->GetUnplaceableBrickCount();
    if (loaded && (missing != 0 || unplaceable != 0))
        ReportToConsole(std::to_string(missing) + " bricks of the model are not in the brick library and " +
                        std::to_string(unplaceable) + " could not be placed.");
    const u32 leftOut = view->GetLeftOutOnReadCount();
    if (loaded && leftOut != 0)
        ReportToConsole(std::to_string(leftOut) + " parts of the file could not be read and were left out.");
    if (loaded && view->IsTruncatedOnRead())
        ReportToConsole("The file places more parts than can be loaded; the rest of the model was left out.");
    view->RequestRedraw(true);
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
