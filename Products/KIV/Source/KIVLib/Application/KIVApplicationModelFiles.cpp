/*
 * Reads, loads, imports, exports and writes model files for the application. A read yields a
 * StorageScene2, either ahead on a thread of its own or at once; a load hands it to a
 * ModelLoaderHandler, and Update then polls that handler until FinishLoad settles the document and
 * reports. modelLoad lets one load run at a time, while pendingPath, importing and storedModel
 * carry what FinishLoad needs from the start of a load to its end. Saves and exports share
 * SaveModel, which builds the whole file in a memory scratch folder and replaces the user's file
 * only once that has succeeded.
 */
#include "Base/Assertions.h"
#include "Base/MainUpdater.h"
#include "Base/ObjectFactory.h"
#include "Base/Platform.h"
#include "Base/TraceHook.h"
#include "Base/Version.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Scene.h"
#include "KIVLib/Application/KIVApplication.h"
#include "KIVLib/Application/KIVUtilities.h"
#include "KIVLib/BuildingInstructions/BI.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Commands/GenerateBuildingGuideCommand.h"
#include "KIVLib/Core/KIVModelFiles.h"
#include "ModelIO/ModelLoaderAbstract.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "ModelIO/ModelSaverLDraw.h"
#include "ModelIO/ModelSaverQBZML4.h"
#include "ModelIO/ModelSaverQBZML5.h"
#include "ModelIO/StoredModelValidator.h"
#include "Platform/Qt/FilePanels.h"
#include "Platform/Qt/OpenGLWindow.h"
#include "Resources/LocalizedString.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/MemoryStorageFactory.h"
#include "Storage/ReadFileToAString.h"
#include "Storage/RootDirectory.h"
#include "Storage/Zip/ZipStorageDirectory.h"
#include "UI/ModalControl.h"
#include "UI/ProgressBarDialog.h"

#include <algorithm>
#include <future>
#include <utility>

namespace VARO {

namespace {

// ReadModelFile looks for the model under this same name, so a change here would cut off archives
// written before it.
constexpr const char* kModelMember = "IMAGE100.QBZML";
constexpr const char* kThumbnailMember = "IMAGE100.PNG";
constexpr float kThumbnailSize = 128.0f;

// The text for one thing, or for count things with the count in place of its "%s".
String CountedText(const char* single, const char* plural, u32 count)
{
    // Only 1 takes the single text; 0 would come out as a plural with "0" in it, which
    // AppendCountedText prevents by dropping it.
    if (count == 1)
        return LocalizedString::TextOf(single);
    String number;
    number.Append(count);
    String text = LocalizedString::TextOf(plural);
    text.ReplaceAll(String("%s"), number);
    return text;
}

// Nothing for a count of none.
void AppendCountedText(BasicArray<String>& clauses, const char* single, const char* plural, u32 count)
{
    if (count != 0)
        clauses.Append(CountedText(single, plural, count));
}

// "a, b and c": the last two joined by the word, the others by commas.
String JoinClauses(const BasicArray<String>& clauses)
{
    String message;
    for (u32 index = 0; index < clauses.GetSize(); ++index)
    {
        // The test for index 0 keeps a lone clause free of the word; of two clauses the second is
        // already the last, which gives "a and b" without a comma.
        if (index + 1 == clauses.GetSize() && index != 0)
        {
            message += " ";
            message += LocalizedString::TextOf("AND");
            message += " ";
        }
        else if (index != 0)
        {
            message += ", ";
        }
        message += clauses[index];
    }
    return message;
}

bool HasBuildingInstruction(BrickConnectSceneControl* view)
{
    // The view may hold a guide object that has no instruction in it, which counts as no guide.
    // The view itself must not be null.
    const BI* instruction = BI::From(view->GetBI());
    return instruction && instruction->HasInstruction();
}

bool EndsWithNoCase(const String& name, const char* extension)
{
    const String suffix(extension);
    const u32 length = suffix.GetLength();
    // The length is compared first because the unsigned subtraction would wrap for a name shorter
    // than the extension. For "house.QBZML" it is 11 - 6 = 5, so the comparison starts at the dot.
    return name.GetLength() >= length && name.EqualsNoCase(name.GetLength() - length, length, suffix);
}

// The writer for a file of this name; null for an extension no writer has.
RefPointer<ModelSaver> WriterFor(const String& name, int formatIndex)
{
    if (EndsWithNoCase(name, ".qbzml"))
    {
        // The format index matters for this extension only, since two writers share it; every
        // other index, kNoFormatChosen included, gets the QBZML5 writer.
        if (formatIndex == KIVApplication::kQBZML4Format)
            return Make<ModelSaverQBZML4>();
        return Make<ModelSaverQBZML5>();
    }
    if (EndsWithNoCase(name, ".ldr"))
        return Make<ModelSaverLDraw>();
    // ".qbz" ends up here as well: SaveModel asks with the name of the member inside the archive,
    // not with the archive's own name.
    return nullptr;
}

// A folder of its own in the memory volume where a file is put together before it takes
// the place of the user's file in one step; removed with everything in it.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        // Counts up for as long as the program runs, so two folders alive at once, such as "save1"
        // and "save2", do not share files.
        static u32 serial = 0;
        name = "save";
        name.Append(++serial);
        // When the volume or the folder cannot be opened, folder stays null; the constructor
        // reports nothing, so users have to test Get() first.
        volume = RootDirectory::Get()->OpenDirectory(String(MemoryStorageFactory::GetVolumeName()), false);
        if (volume)
            folder = volume->OpenDirectory(name, true);
    }
    ~ScratchFolder()
    {
        // This object's own hold on the folder is given up before the volume is told to remove it.
        folder = nullptr;
        if (volume)
            volume->Remove(name, true);
    }
    // A copy would remove the same folder in its own destructor, while the other object still
    // works in it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    Directory* Get() const { return folder.Get(); }
    Path PathTo(const String& fileName) const
    {
        Path path;
        path.SetFromElement(folder.Get());
        path.Append(fileName);
        return path;
    }

private:
    String name;
    RefPointer<Directory> volume;
    RefPointer<Directory> folder;
};

bool CopyIntoArchive(Directory* archive, const String& member, const AString& bytes)
{
    // Cutting the file to size 0 first keeps the tail of longer, older content from staying behind
    // the new bytes. The file is let go on return, which PackArchive relies on for the order of
    // its members.
    RefPointer<File> file = archive->OpenFile(member, ModeRead | ModeWrite, true, nullptr);
    return file && file->SetSize(0) && file->WriteAt(0, bytes.GetLength(), bytes.GetData(), nullptr);
}

// Packs the thumbnail (when there is one) and then the model into a new archive in the
// scratch folder; false when a member cannot be written or the archive not completed.
bool PackArchive(ScratchFolder& scratch, const String& archiveName, const AString* thumbnail,
                 const AString& model)
{
    Directory::OpenArgs args;
    args.parent = scratch.Get();
    args.components.Append(archiveName);
    args.create = true;
    const RefPointer<ZipStorageDirectory> archive = ObjectFactory::Get()->Make<ZipStorageDirectory>(&args);
    if (!archive)
        return false;
    // The thumbnail is closed before the model member is made, so it is the first entry.
    if (thumbnail && !CopyIntoArchive(archive.Get(), String(kThumbnailMember), *thumbnail))
        return false;
    if (!CopyIntoArchive(archive.Get(), String(kModelMember), model))
        return false;
    // Members written without an error are not enough: SaveModel reads the archive's bytes back
    // right after this, so nothing may be left unwritten.
    return !archive->HasUnwrittenChanges();
}

} // namespace

// Reading.

bool KIVApplication::LoadModelFile(const Path* path)
{
    // One load at a time: a second would race the first one's thread.
    if (modelLoad.IsRunning() || storedModel)
        return false;
    // Asked before anything is read, so a cancel leaves the open model and storedModel untouched.
    if (!AskSaveChanges())
        return false;
    Path chosen;
    if (!path)
    {
        const RefPointer<Directory> start = GetUserModelDirectory();
        if (!ShowOpenFilePanel(chosen, start.Get(), String(), openSaveFileTypes, mainWindow.Get(), String()))
            return false;
        // Remembered as soon as a file is chosen, even if reading it fails afterwards.
        RememberModelDirectory(chosen);
        path = &chosen;
    }
    // With no view there is nothing to load into; this counts as success, although the file is not
    // read.
    if (!GetBuildingView())
        return true;
    bool oldFormat = false;
    bool otherFormat = false;
    if (TryLoadModelFile(*path, oldFormat, otherFormat))
    {
        // A model of another format is saved anew in the program's own, never over its file.
        if (otherFormat)
        {
            StartUntitledModelLoad();
        }
        else
        {
            // The path only waits here. SettleDocumentAfterLoad makes it the document's path once
            // the bricks are in, so a stopped load never leaves the document named after a file it
            // does not show.
            pendingPath = *path;
            PrepareModelLoad(storedModel.Get());
        }
        return true;
    }
    // Other failures were already reported by TryLoadModelFile; an old version is the one case
    // left that the user can still decide on.
    if (!oldFormat)
        return false;
    const String title = LocalizedString::TextOf("DIALOGWARNING");
    const String yes = LocalizedString::TextOf("YES");
    const String no = LocalizedString::TextOf("NO");
    const String none;
    if (MessageBox(1, LocalizedString::TextOf("LOADOFOLDMODELS"), &title, &yes, &no, &none) != 0)
        return false;
    return LoadOldModelFile(*path);
}

// Runs on the caller's thread or on the one ReadModelFileAhead starts, so it uses no member of the
// application and puts what went wrong into the result, for ReportModelFileRead to show. The
// attempts go from the current format to LDraw, then to what the first reader could save. A null
// model means that there is nothing to load.
KIVApplication::ModelFileRead KIVApplication::ReadModelFile(const Path& path, BrickDatabase* database)
{
    ModelFileRead read;
    read.model = Make<StorageScene2>();
    Path source = path;
    // A path that opens as a directory, as an archive does, is read through the model member
    // inside it; a plain file is read itself.
    if (path.OpenDirectory(false))
        source.Append(String(kModelMember));
    const RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>(database);
    const bool whole = loader->Load(source, *read.model, ModelLoader::LoadSkipJoints);
    if (!whole)
    {
        // Tested before the LDraw attempt: an old version ends the read here, and LoadModelFile
        // asks the user before the older readers get their turn.
        read.oldFormat = (loader->GetErrorFlags() & ModelLoader::versionError) != 0;
        if (read.oldFormat)
        {
            read.model = nullptr;
            return read;
        }
        // The second attempt fills a scene of its own, because what the first reader managed to
        // read must stay in read.model for the last branch.
        const RefPointer<StorageScene2> ldraw = Make<StorageScene2>();
        const RefPointer<ModelLoaderAbstract> anyReader = Make<ModelLoaderAbstract>(database);
        if (anyReader->Load(source, *ldraw, ModelLoader::LoadSkipJoints) &&
            anyReader->GetDecidingAttempt() == ModelLoaderAbstract::LDrawAttempt)
        {
            read.otherFormat = true;
            read.model = ldraw;
        }
        // Nothing in it could be read (an empty file): damaged, never an empty model.
        else if ((loader->GetErrorFlags() & ModelLoader::contentError) != 0)
        {
            read.damaged = true;
            read.model = nullptr;
            return read;
        }
        else
        {
            // Kept also when the model is then refused, so that the user still sees the reader's
            // errors. A read with a loader and a model is one that was accepted despite errors.
            read.loader = loader;
            if (!KIVModelFiles::EvaluateLoaderErrors(loader.Get(), read.model.Get()))
            {
                read.model = nullptr;
                return read;
            }
        }
    }
    // Reached by whole, partly read and LDraw models alike; without a database the check is
    // skipped and the bricks go on as read.
    if (database)
        StoredModelValidator::ValidateBricks(*database, *read.model);
    return read;
}

void KIVApplication::ReportModelFileRead(const ModelFileRead& read)
{
    // A whole model sets neither field, and an old version sets only its flag, so both pass
    // through without a message here.
    if (read.damaged)
        ReportDamagedModelFile();
    else if (read.loader)
        KIVUtilities::Get()->ShowLoaderErrors(read.loader.Get());
}

void KIVApplication::ReadModelFileAhead(const Path& path, BrickDatabase* database,
                                        std::function<void(const ModelFileRead&)> whenRead)
{
    // Waits for an earlier read to end, so readAhead and readAheadPath describe one and the same
    // read.
    DropModelFileReadAhead();
    readAheadPath = path;
    // The lambda owns copies of the path and the callback but holds the database by bare pointer,
    // so the database has to outlive the read. The callback runs on the reading thread before the
    // result is ready: a callback that waited for this read would wait for itself.
    readAhead = std::async(std::launch::async, [path, database, whenRead = std::move(whenRead)] {
        ModelFileRead read = ReadModelFile(path, database);
        if (whenRead)
            whenRead(read);
        return read;
    });
}

void KIVApplication::DropModelFileReadAhead()
{
    // get() blocks until the thread is done and leaves the future invalid, so a second call does
    // nothing. The valid() test is needed because get() on an invalid future is undefined.
    if (readAhead.valid())
        readAhead.get();
    readAheadPath = Path();
}

KIVApplication::ModelFileRead KIVApplication::TakeModelFileRead(const Path& path)
{
    // A read ahead of another file is of no use any longer.
    const bool readAheadForThis = readAhead.valid() && readAheadPath.GetString(true) == path.GetString(true);
    if (!readAheadForThis)
    {
        // The dropped read is waited for first, so two reads never overlap; the file is then read
        // on the calling thread.
        DropModelFileReadAhead();
        return ReadModelFile(path, ModelDatabase());
    }
    // May block while the thread is still reading. The result can be taken once; the next call for
    // the same path reads the file anew.
    ModelFileRead read = readAhead.get();
    readAheadPath = Path();
    return read;
}

bool KIVApplication::TryLoadModelFile(const Path& path, bool& oldFormat, bool& otherFormat)
{
    Trace(String("Model load: reading"));
    const ModelFileRead read = TakeModelFileRead(path);
    // Both flags are passed on before the model is tested, since LoadModelFile needs oldFormat
    // exactly when there is no model.
    oldFormat = read.oldFormat;
    otherFormat = read.otherFormat;
    ReportModelFileRead(read);
    // Set to null on a failed read as well: LoadModelFile refuses to start while a stored model is
    // left over.
    storedModel = read.model;
    if (!storedModel)
        return false;
    // Held for the next save, where SaveModelMeta writes them back. A failed read returns before
    // this and leaves the open document's metas alone.
    metas = storedModel->metas;
    return true;
}

void KIVApplication::ReportDamagedModelFile()
{
    const String title = LocalizedString::TextOf("UNABLETOLOADFILE");
    const String ok = LocalizedString::TextOf("OK");
    const String none;
    MessageBox(1, LocalizedString::TextOf("PARSER_LOADFILEERROR"), &title, &ok, &none, &none);
}

// A stored guide that does not build the model (a brick left out or named twice) is not
// taken; it is reported as one the reader could not read, and a new one is made when asked.
void KIVApplication::ReportRefusedStoredGuide(BrickConnectSceneControl* view)
{
    const BuildingInstructionHolder* guide = view ? view->GetBI() : nullptr;
    // Silent when the guide was taken, and also for an empty scene, which has no bricks a guide
    // could build.
    if (!guide || guide->HasInstruction() || !view->GetScene() || view->GetScene()->GetBricks().IsEmpty())
        return;
    const String title = LocalizedString::TextOf("UNABLETOLOADFILE");
    const String ok = LocalizedString::TextOf("OK");
    const String none;
    MessageBox(1, LocalizedString::TextOf("BI_LOADFILEERROR"), &title, &ok, &none, &none);
}

BrickDatabase* KIVApplication::ModelDatabase()
{
    BrickConnectSceneControl* view = GetBuildingView();
    // A scene manager's own database comes first, so that a file is checked against the library
    // its bricks will be made from; the application's is used when there is no view or manager.
    return view && view->GetSceneManager() ? view->GetSceneManager()->GetBrickDatabase()
                                           : brickDatabase.Get();
}

bool KIVApplication::LoadModelAnyFormat(const Path& path)
{
    // Set before the read because the reader fills it in place, and cleared on failure because
    // LoadModelFile takes a leftover model as a load under way.
    storedModel = Make<StorageScene2>();
    if (!KIVUtilities::Get()->LoadModel(path, storedModel.Get(), ModelDatabase(), true))
    {
        storedModel = nullptr;
        return false;
    }
    return true;
}

bool KIVApplication::LoadOldModelFile(const Path& path)
{
    BrickConnectSceneControl* view = GetBuildingView();
    if (!view)
        return true;
    // LoadModelAnyFormat gives no reason for a failure; the open model is still whole at this
    // point, since clearing it is left to StartUntitledModelLoad.
    if (!LoadModelAnyFormat(path))
        return false;
    StartUntitledModelLoad();
    return true;
}

void KIVApplication::StartUntitledModelLoad()
{
    GetBuildingView()->Clear();
    // Untitled, so that the next save writes it anew in the current format.
    SetDocumentPath(Path());
    // With no pending path SettleDocumentAfterLoad marks the loaded model as modified, so closing
    // it asks for a save.
    pendingPath = Path();
    PrepareModelLoad(storedModel.Get());
}

bool KIVApplication::OpenStoredModel(const Path& path, StorageScene2* model)
{
    // Unsaved changes are not asked about here, although PrepareModelLoad clears the view: a
    // caller has to settle them first.
    if (modelLoad.IsRunning() || !AllowModelChange())
        return false;
    if (!GetBuildingView())
        return true;
    // The model is not put into storedModel, so FinishLoad does not report a refused guide for a
    // load started this way.
    pendingPath = path;
    PrepareModelLoad(model);
    return true;
}

void KIVApplication::PrepareModelLoad(StorageScene2* model)
{
    BrickConnectSceneControl* view = GetBuildingView();
    VARO_ASSERT(view != nullptr, "a model load starts without a building view to load into");
    // An import before this one leaves the flag set; FinishLoad would then treat this load as an
    // import and not name the document.
    importing = false;
    view->Clear();
    // The brand changes only if the model's metas name one; the starting value is not applied by
    // itself.
    KIVBrands stored = KIVBrand;
    if (KIVUtilities::Get()->ReadBrandFromMeta(model, stored))
        SetBrand(stored);
    // For a load the view is its own handler. It has to be set before StartWatchingLoad, since
    // Update ends the watch when it finds none.
    loadHandler = view;
    loadHandler->OnLoadStarted(model);
    StartWatchingLoad("LOADINGMODEL");
}

void KIVApplication::StartWatchingLoad(const char* progressText)
{
    // Every way in refuses while a load runs: one load is watched at a time.
    [[maybe_unused]] const bool begun = modelLoad.Begin();
    VARO_ASSERT(begun, "a load is watched while another one runs");
    // Cleared so that the first phase is traced even if the last load ended in the same one.
    lastLoadPhase = nullptr;
    // From here on the updater drives Update, which polls the load and calls FinishLoad in the
    // end.
    UpdateObserver::Connect(MainUpdater::Get().Get());
    if (progressDialog)
    {
        progressDialog->SetProgress(0.0f, 100.0f);
        progressDialog->SetText(LocalizedString::TextOf(progressText));
    }
}

void KIVApplication::Update()
{
    VARO_ASSERT(loadHandler, "a load is watched without the handler that runs it");
    // Tested besides the assertion: without a handler the load could never finish, and modelLoad
    // would refuse every later one.
    if (!loadHandler)
    {
        UpdateObserver::Disconnect();
        modelLoad.End();
        return;
    }
    // The abort is asked for once. Update keeps polling afterwards until the thread has stopped,
    // and only then reaches FinishLoad.
    if (progressDialog && progressDialog->IsCancelled() && !loadHandler->IsLoadAborted())
        loadHandler->AbortLoad();
    if (loadHandler->IsLoading())
    {
        const u32 progress = loadHandler->GetLoadState();
        if (progressDialog)
            progressDialog->SetProgress(static_cast<float>(progress), 100.0f);
        // The load reports 0 to 25 while it makes the bricks, then the batch insertion's phases.
        TraceLoadPhase(progress < 25   ? "Model load: making the bricks"
                       : progress < 50 ? "Model load: testing for collisions"
                       : progress < 75 ? "Model load: connecting the bricks"
                                       : "Model load: building the physics");
        return;
    }
    FinishLoad();
}

void KIVApplication::TraceLoadPhase(const char* phase)
{
    // Compares the pointers, not the text. That holds because Update passes string literals, so a
    // phase polled many times is traced once; a caller with a reused buffer would break it.
    if (phase != lastLoadPhase)
        Trace(String(phase));
    lastLoadPhase = phase;
}

void KIVApplication::StopLoad()
{
    if (!modelLoad.IsRunning())
        return;
    // A load the user has already cancelled is not aborted twice. When this method returns, the
    // load is over, its reports included.
    if (loadHandler && !loadHandler->IsLoadAborted())
        loadHandler->AbortLoad();
    // The view's OnLoadFinished waits for the thread, which stops at its next check.
    FinishLoad();
}

void KIVApplication::FinishLoad()
{
    // A stopped load may end before its thread has: the handler's OnLoadFinished waits for it.
    VARO_ASSERT(loadHandler && (!loadHandler->IsLoading() || loadHandler->IsLoadAborted()),
                "a load is finished while its thread still fills the scene");
    // Disconnected before the steps below, so that Update cannot find the load finished and come
    // in here a second time.
    UpdateObserver::Disconnect();
    [[maybe_unused]] const bool ended = modelLoad.End();
    VARO_ASSERT(ended, "a load is finished that was never begun or finished already");
    if (progressDialog)
        progressDialog->Close();
    // Noted before the stored model is released in the next line, because ReportRefusedStoredGuide
    // is called only if the file held a guide.
    const bool storedGuide = storedModel && !storedModel->buildingInstructions.IsEmpty();
    storedModel = nullptr;
    // modelLoad has ended, so a load started from here on may put another handler into
    // loadHandler; this reference keeps the one being finished.
    const RefPointer<ModelLoaderHandler> handler = loadHandler;
    // The loaded bricks may get their vertex buffers now, outside any paint.
    if (auto* window = dynamic_cast<OpenGLWindow*>(mainWindow.Get()))
        window->MakeRenderContextCurrent();
    handler->OnLoadFinished();
    // The read model and the load's own temporaries are gone by now.
    Platform::ReturnFreedMemory();
    BrickConnectSceneControl* view = GetBuildingView();
    const bool aborted = handler->IsLoadAborted();
    // Asked only after OnLoadFinished. A load that ran to its end without a model is not loaded
    // either, and is settled like an aborted one.
    const bool loaded = !aborted && handler->HasLoadedModel();
    Trace(String(loaded ? "Model load: done" : "Model load: stopped, the scene is empty"));
    // The path and the modified flag are in place before the message boxes below open.
    SettleDocumentAfterLoad(loaded);
    if (!aborted)
    {
        if (pauseSound)
            pauseSound->Play();
        ShowLoadReport(handler->GetLoadCounts());
        if (loaded && !importing && storedGuide)
            ReportRefusedStoredGuide(view);
    }
    if (view)
        view->SetFocus(true);
}

void KIVApplication::SettleDocumentAfterLoad(bool loaded)
{
    BrickConnectSceneControl* view = GetBuildingView();
    // Three outcomes follow: a named file becomes the document, an import or untitled model counts
    // as modified, and a failed load leaves an untitled document. A failed import matches none of
    // them, so the document open before it keeps its path and flag.
    const bool named = pendingPath.GetDirectory() || !pendingPath.GetName().IsEmpty();
    if (loaded && !importing && named)
    {
        // The path must be used up before pendingPath is emptied, and the modified flag is cleared
        // last because the scene now equals the file.
        SetDocumentPath(pendingPath);
        AddRecentModel(pendingPath);
        pendingPath = Path();
        if (view)
            view->SetModified(false);
    }
    else if (loaded && view)
    {
        // An import, or a model that no file of the program's own format holds: closing it
        // asks whether to save it.
        view->SetModified(true);
    }
    else if (!importing)
    {
        // An aborted or failed load leaves nothing that belongs to the file it named.
        SetDocumentPath(Path());
        pendingPath = Path();
    }
}

void KIVApplication::ShowLoadReport(const ModelLoadCounts& counts)
{
    // Bricks left out for where they stood, and parts the library holds only inside a larger
    // brick, are among those left out, and say why.
    const u32 misplaced = std::min(counts.misplacedBricks, counts.leftOut);
    // Each min caps a cause at what is left, so the unsigned differences cannot wrap. With leftOut
    // 5, misplacedBricks 2 and assemblyOnlyParts 4, misplaced is 2, assemblyOnly is min(4, 3) = 3,
    // and 0 remain for the general text.
    const u32 assemblyOnly = std::min(counts.assemblyOnlyParts, counts.leftOut - misplaced);
    BasicArray<String> clauses;
    AppendCountedText(clauses, "MISSINGBRICKONLOAD", "MISSINGBRICKSONLOAD", counts.missingBricks);
    AppendCountedText(clauses, "UNPLACEABLEBRICKONLOAD", "UNPLACEABLEBRICKSONLOAD", counts.unplaceableBricks);
    AppendCountedText(clauses, "LEFTOUTPARTONLOAD", "LEFTOUTPARTSONLOAD",
                      counts.leftOut - misplaced - assemblyOnly);
    AppendCountedText(clauses, "MISPLACEDBRICKONLOAD", "MISPLACEDBRICKSONLOAD", misplaced);
    AppendCountedText(clauses, "ASSEMBLYONLYPARTONLOAD", "ASSEMBLYONLYPARTSONLOAD", assemblyOnly);
    AppendCountedText(clauses, "REPOSEDPARTONLOAD", "REPOSEDPARTSONLOAD", counts.reposedParts);
    AppendCountedText(clauses, "PRINTEDPARTONLOAD", "PRINTEDPARTSONLOAD", counts.printedParts);
    AppendCountedText(clauses, "DEFAULTCOLOURPARTONLOAD", "DEFAULTCOLOURPARTSONLOAD",
                      counts.defaultColouredParts);
    // A truncated model is reported even when no brick was lost or changed.
    if (clauses.IsEmpty() && !counts.truncated)
        return;
    String message = JoinClauses(clauses);
    if (counts.truncated)
    {
        // The blank line is put in only if clauses stand before it.
        if (!message.IsEmpty())
            message += "\n\n";
        message += LocalizedString::TextOf("TRUNCATEDONLOAD");
    }
    ShowWarning(message);
}

void KIVApplication::ShowWarning(const String& message)
{
    const String title = LocalizedString::TextOf("DIALOGWARNING");
    const String ok = LocalizedString::TextOf("OK");
    const String none;
    MessageBox(1, message, &title, &ok, &none, &none);
}

// Import and export.

bool KIVApplication::ImportModelFromPath(const Path& path, ModelLoaderHandler* handler)
{
    // A running load is finished through its own handler: replaced, it would never end for
    // the one that started it.
    if (modelLoad.IsRunning())
        return false;
    // Set before the file is read because ImportModelFile refuses to run without a handler.
    loadHandler = handler;
    return ImportModelFile(path);
}

bool KIVApplication::ImportModelWithDialog(ModelLoaderHandler* handler)
{
    // The running load keeps its handler, as above.
    if (modelLoad.IsRunning())
        return false;
    loadHandler = handler;
    return ShowImportPanel();
}

bool KIVApplication::ShowImportPanel()
{
    // Starts in the remembered folder, but unlike LoadModelFile does not remember the one chosen
    // here.
    const RefPointer<Directory> start = GetUserModelDirectory();
    Path chosen;
    if (!ShowOpenFilePanel(chosen, start.Get(), String(), importExportFileTypes, mainWindow.Get(),
                           LocalizedString::TextOf("IMPORT")))
        return false;
    return ImportModelFile(chosen);
}

bool KIVApplication::ImportModelFile(const Path& path)
{
    // Tested again although the callers did, since the file panel may have been open in between. A
    // handler must be set by now.
    if (modelLoad.IsRunning() || !loadHandler || !AllowModelChange())
        return false;
    if (!LoadModelAnyFormat(path))
        return false;
    // An import does not name the document: what was open keeps its own path and is marked as
    // modified once the bricks are in.
    pendingPath = Path();
    StartImport(storedModel.Get());
    return true;
}

bool KIVApplication::ImportModel(StorageScene2* model, ModelLoaderHandler* handler)
{
    // All refusals come before loadHandler is replaced, so a running load keeps the handler it has
    // to finish with.
    if (modelLoad.IsRunning() || !handler || !AllowModelChange())
        return false;
    loadHandler = handler;
    pendingPath = Path();
    StartImport(model);
    return true;
}

void KIVApplication::StartImport(StorageScene2* model)
{
    VARO_ASSERT(loadHandler, "an import starts without the handler that loads it");
    // Unlike PrepareModelLoad this neither clears the view nor sets the brand, because the
    // imported bricks join the open document.
    importing = true;
    loadHandler->OnLoadStarted(model);
    StartWatchingLoad("IMPORTINGMODEL");
}

bool KIVApplication::ExportModel()
{
    // Refused before the panel opens, so the user does not choose a name in vain; SaveModel makes
    // the same test for other callers.
    if (RefuseWhileModelLoads(GetBuildingView()))
        return false;
    RefPointer<Directory> start = documentPath.GetDirectory();
    if (!start)
        start = GetUserModelDirectory();
    Path chosen;
    u32 typeIndex = 0;
    if (!ShowSaveFilePanel(chosen, start.Get(), documentPath.GetName(), importExportFileTypes, &typeIndex,
                           mainWindow.Get(), LocalizedString::TextOf("EXPORT")))
        return false;
    int formatIndex = kNoFormatChosen;
    if (!CompleteSavePath(chosen, static_cast<int>(typeIndex), importExportFileTypes, formatIndex))
        return false;
    return ExportModelToPath(chosen, formatIndex);
}

bool KIVApplication::ExportModelToPath(const Path& path, int formatIndex)
{
    BrickConnectSceneControl* view = GetBuildingView();
    if (!view)
        return false;
    // Same writing path as a save, but the document's path, modified flag and recent list stay as
    // they are: an exported copy does not count as saving.
    return SaveModel(view, path, LocalizedString::TextOf("UNABLETOEXPORTMODELTO"),
                     LocalizedString::TextOf("DIALOGWARNING"), formatIndex, true, nullptr);
}

// Writing.

void KIVApplication::ShowSaveError(const String& message, const String& title, ModalControl* dialogToClose)
{
    // Closed first, so that the error box does not open over a dialog whose work has failed.
    if (dialogToClose)
        dialogToClose->Close();
    const String ok = LocalizedString::TextOf("OK");
    const String none;
    MessageBox(2, message, &title, &ok, &none, &none);
}

bool KIVApplication::SaveModelForUpload(BrickConnectSceneControl* view, const Path& path,
                                        const String& errorText, const String& errorTitle, bool withThumbnail,
                                        ModalControl* dialogToClose)
{
    return SaveModel(view, path, errorText, errorTitle, kNoFormatChosen, withThumbnail, dialogToClose);
}

// Works in a fixed order: refusals, the missing guide, a copy of the scene, the file built in
// scratch, and last the replacement of the user's file. False means that the target was not
// replaced. A dialog passed in is closed only when an error is shown, not when the user cancels
// the guide question or the generation.
bool KIVApplication::SaveModel(BrickConnectSceneControl* view, const Path& path, const String& errorText,
                               const String& errorTitle, int formatIndex, bool withThumbnail,
                               ModalControl* dialogToClose)
{
    if (!view)
        return false;
    // While a load runs its thread is still filling the scene, and a copy taken now would hold
    // part of the model.
    if (view->IsLoadingModel())
    {
        ShowSaveError(LocalizedString::TextOf("MODELSTILLLOADING"), errorTitle, dialogToClose);
        return false;
    }
    String message = errorText;
    message.ReplaceAll(String("%s"), Platform::PathToNativePath(path.GetString(true)));
    if (generateBIOnSave && !HasBuildingInstruction(view))
    {
        const String title = LocalizedString::TextOf("NOBUILDINGGUIDETITLE");
        const String ok = LocalizedString::TextOf("OK");
        const String cancel = LocalizedString::TextOf("CANCEL");
        const String none;
        // Any button but the first gives up the whole save without an error message, since the
        // user chose it.
        if (MessageBox(0, LocalizedString::TextOf("NOBUILDINGGUIDE"), &title, &ok, &cancel, &none) != 0)
            return false;
        // Without a generation command no guide can come; the save would lack it.
        const RefPointer<Command> held = currentModeCommand;
        // held keeps the command alive through Do even if currentModeCommand is replaced
        // meanwhile; generation is only a bare pointer to it.
        auto* generation = dynamic_cast<GenerateBuildingGuideCommand*>(held.Get());
        if (!generation)
            return false;
        generation->Do();
        // A cancelled or failed generation has told the user already (or needed not).
        if (!generation->WasGenerated())
            return false;
    }
    // Copied after the generation above, so that a new guide is part of what is written.
    const RefPointer<StorageScene2> model = Make<StorageScene2>();
    view->SaveToStorageScene2(*model);
    model->name = path.GetName();
    // "house.qbz" is stored under the name "house", and "house.v2.qbz" under "house.v2"; a name
    // without a dot is taken whole.
    if (const u32 dot = model->name.ReverseFind(u'.'); dot != String::npos)
        model->name = model->name.SubString(0, dot);
    SaveModelMeta(*model);

    // "house.qbzml" does not end in ".qbz", so it is written as a plain document. For an archive
    // the writer is picked by the member's name.
    const bool container = EndsWithNoCase(path.GetName(), ".qbz");
    const String modelName = container ? String(kModelMember) : path.GetName();
    const RefPointer<ModelSaver> writer = WriterFor(modelName, formatIndex);
    // LDraw places a flexible part by the placement its rest shape comes from, which the
    // library's design gives.
    auto* ldrawWriter = dynamic_cast<ModelSaverLDraw*>(writer.Get());
    if (ldrawWriter)
        ldrawWriter->SetBrickDatabase(view->GetSceneManager() ? view->GetSceneManager()->GetBrickDatabase()
                                                              : brickDatabase.Get());
    const RefPointer<Directory>& target = path.GetDirectory();
    ScratchFolder scratch;
    // One test for three failures: an extension without a writer, a path without a folder, and no
    // scratch folder to work in. Nothing has been written at this point.
    if (!writer || !target || !scratch.Get())
    {
        ShowSaveError(message, errorTitle, dialogToClose);
        return false;
    }
    AString thumbnail;
    bool hasThumbnail = false;
    if (container && withThumbnail)
    {
        // The picture shows the whole model, so hidden bricks are shown for it and hidden again
        // afterwards, whether or not the rendering worked. The model was copied earlier, so this
        // does not reach the file.
        BasicArray<RefPointer<Brick>> hidden;
        view->GetHiddenBricks(hidden);
        view->UnhideAll();
        Vector2 size(kThumbnailSize, kThumbnailSize);
        const Path picture = scratch.PathTo(String(kThumbnailMember));
        // A model is saved also when its picture cannot be made.
        hasThumbnail = KIVUtilities::Get()->RenderThumbnailPNG(view, picture, size, true, false) &&
                       ReadFileToAString(picture, thumbnail);
        view->HideBricks(hidden);
    }
    // The writer's output goes to the scratch folder and is read back as bytes, because the target
    // is replaced from memory.
    const Path written = scratch.PathTo(modelName);
    AString bytes;
    bool saved = writer->Save(written, *model) && ReadFileToAString(written, bytes);
    if (saved && container)
    {
        AString document;
        // Moves the document out of bytes without a copy, leaving bytes free to receive the
        // finished archive.
        document.Swap(bytes);
        const String archiveName("model.qbz");
        // The archive's name in scratch is fixed; the user's file name comes in only with
        // ReplaceElementFile. Without a picture a null pointer is passed, and the archive holds
        // the model alone.
        saved = PackArchive(scratch, archiveName, hasThumbnail ? &thumbnail : nullptr, document) &&
                ReadFileToAString(scratch.PathTo(archiveName), bytes);
    }
    // The user's file changes only now, in one step: a failure above leaves it as it was.
    if (saved)
        saved = target->ReplaceElementFile(path.GetName(), bytes.GetData(), bytes.GetLength());
    // An error of any step above ends here, with one message. The LDraw report is given only for a
    // file that was really replaced.
    if (!saved)
        ShowSaveError(message, errorTitle, dialogToClose);
    else if (ldrawWriter)
        ShowLDrawExportReport(ldrawWriter->GetFallbackColourCount(), ldrawWriter->GetRestShapeCount(),
                              ldrawWriter->GetLeftOutParts().GetSize());
    return saved;
}

void KIVApplication::ShowLDrawExportReport(u32 fallbackColoured, u32 restShaped, u32 leftOut)
{
    // Nothing is shown when all three counts are 0, so an export without losses stays silent.
    BasicArray<String> clauses;
    AppendCountedText(clauses, "FALLBACKCOLOURPARTONEXPORT", "FALLBACKCOLOURPARTSONEXPORT", fallbackColoured);
    AppendCountedText(clauses, "RESTSHAPEPARTONEXPORT", "RESTSHAPEPARTSONEXPORT", restShaped);
    AppendCountedText(clauses, "LEFTOUTPARTONEXPORT", "LEFTOUTPARTSONEXPORT", leftOut);
    if (!clauses.IsEmpty())
        ShowWarning(JoinClauses(clauses));
}

bool KIVApplication::RefuseWhileModelLoads(const BrickConnectSceneControl* view)
{
    // False lets the caller go on, also when there is no view; a missing view is then handled by
    // ExportModelToPath.
    if (!view || !view->IsLoadingModel())
        return false;
    const String title = LocalizedString::TextOf("DIALOGWARNING");
    const String ok = LocalizedString::TextOf("OK");
    const String none;
    MessageBox(1, LocalizedString::TextOf("MODELSTILLLOADING"), &title, &ok, &none, &none);
    return true;
}

void KIVApplication::SaveModelMeta(StorageScene2& model)
{
    // Starts from the metas kept from the loaded file, so that entries this program does not write
    // itself survive a load and a save.
    model.metas = metas;
    u32 parts[4] = {0, 0, 0, 0};
    // A failed call may have left values behind, so both parts that are written below are set back
    // to 0.
    if (!GetVersion(parts))
        parts[0] = parts[1] = 0;
    StorageScene2::Meta application(String("Application"), String("name"), GetName());
    application.AddAttribute(String("versionMajor"), parts[0]);
    application.AddAttribute(String("versionMinor"), parts[1]);
    String brandName;
    ToString(brand, brandName);
    StorageScene2::Meta brandMeta(String("Brand"), String("name"), brandName);
    // Stays at 0 in all four parts when neither the view nor the application has a database.
    Version brickSet{0, 0, 0, 0};
    BrickConnectSceneControl* view = GetBuildingView();
    if (view && view->GetSceneManager() && view->GetSceneManager()->GetBrickDatabase())
        brickSet = view->GetSceneManager()->GetBrickDatabase()->GetBrickSetVersion();
    else if (brickDatabase)
        brickSet = brickDatabase->GetBrickSetVersion();
    String brickSetText;
    ToString(brickSet, brickSetText);
    const StorageScene2::Meta brickSetMeta(String("BrickSet"), String("version"), brickSetText);
    // Each entry made here takes the place of one with the same name and goes to the end: metas
    // named Author, Brand come out as Author, Application, Brand, BrickSet. Without the erasing,
    // every load and save would add another set.
    for (const StorageScene2::Meta& made : {application, brandMeta, brickSetMeta})
    {
        for (u32 index = 0; index < model.metas.GetSize(); ++index)
        {
            if (model.metas[index].name == made.name)
            {
                // The loop is left at once, because erasing moves the later entries down by one
                // and the index would skip one.
                model.metas.Erase(index);
                break;
            }
        }
        model.metas.Append(made);
    }
}

} // namespace VARO
