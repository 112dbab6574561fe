/*
 * Exports a building guide as one HTML page with a folder of step and brick pictures. Generate
 * asks for a folder, removes earlier output, rewinds the guide and connects to the main updater;
 * after that each Update exports one step until FinishExport, FailExport or CancelExport ends the
 * run through EndExport. For a step, ShowNextStep moves the guide on and counts the bricks it
 * added, then CreateStep draws the picture and builds the page block from those counts. The totals
 * over the steps feed the element list at the end, and both lists share their brick pictures
 * through GetBrickImage.
 */
#include "KIVLib/Modes/HTMLBIGenerator.h"

#include "Base/AString.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/MainUpdater.h"
#include "Base/Platform.h"
#include "Base/Preferences.h"
#include "Base/TextEncoding.h"
#include "Base/Updater.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingInstructions/BGApplication.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/KIVThumbnails.h"
#include "KIVLib/Commands/ExportBOMCommand.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Core/KIVResources.h"
#include "KIVLib/Core/SceneBrickRecord.h"
#include "KIVLib/Modes/BGMode.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "Platform/Qt/FilePanels.h"
#include "Render/OpenGLRender/RenderQueue.h"
#include "Resources/LocalizedString.h"
#include "Resources/SimpleSound.h"
#include "Storage/Attributes.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Storage/ReadFileToAString.h"
#include "Storage/RootDirectory.h"
#include "UI/ProgressBarDialog.h"
#include "UI/RenderControlManager.h"

#include <memory>
#include <set>
#include <vector>

namespace VARO {

namespace {

constexpr u32 kHTMLBIAssetFolder = 9;
constexpr u32 kHTMLBIRenderQueueId = 2000;
// The bricks' own colours, as the palette shows them.
constexpr u32 kHTMLBIPictureMaterialKind = 2;
constexpr u32 kHTMLBIQuestion = 1;
constexpr u32 kHTMLBIError = 2;
constexpr int kHTMLBISecondButton = 1;
const char* const kHTMLBIFolderPreference = "UserBIDirectory";
const char* const kHTMLBIPauseSound = "IA_pause.mp3";

String HTMLBIText(const char* key)
{
    return LocalizedString(String(key)).GetText();
}

void ShowExportError(const char* messageKey)
{
    // Without application services there is nowhere to show the alert, so the error passes
    // silently.
    ApplicationServices* application = ApplicationServices::Get();
    if (!application)
        return;
    // MessageBox takes the title and button by address, so both need to be named strings that live
    // until it returns.
    const String title = HTMLBIText("ERRORTITLE");
    const String ok = HTMLBIText("OK");
    application->MessageBox(kHTMLBIError, HTMLBIText(messageKey), &title, &ok, nullptr, nullptr);
}

// The renderer of the view's control manager, else the scene manager's shared one.
Render* HTMLBIRendererOf(BrickConnectSceneControl* view, ControlManager* controls)
{
    // The control manager passed in is tried first, then the view's own. The cast gives null for a
    // null pointer and for a manager of another type, so both cases fall through to the next
    // source.
    if (auto* renderControls = dynamic_cast<RenderControlManager*>(controls);
        renderControls && renderControls->GetRender())
        return renderControls->GetRender();
    if (view)
    {
        if (auto* viewControls = dynamic_cast<RenderControlManager*>(view->GetManager());
            viewControls && viewControls->GetRender())
            return viewControls->GetRender();
        if (view->GetSceneManager())
            return view->GetSceneManager()->GetRender();
    }
    return nullptr;
}

RefPointer<SimpleSound> LoadPauseSound()
{
    KIVResources* resources = KIVResources::Get();
    return resources ? resources->LoadSound(String(kHTMLBIPauseSound)) : nullptr;
}

String HTMLBINumber(unsigned long value)
{
    String text;
    text.Append(static_cast<u64>(value));
    return text;
}

} // namespace

HTMLBIGenerator::HTMLBIGenerator(BrickConnectSceneControl* view, ControlManager* controls,
                                 BrickConnectSceneManager* manager, BGMode* guideMode)
    : sceneControl(view), mode(guideMode), controlManager(controls), sceneManager(manager)
{
    // FinalRelease undoes this connection.
    if (const RefPointer<Preferences> preferences = Preferences::Get())
        PreferencesObserver::Connect(preferences.Get());
    pauseSound = LoadPauseSound();
    // Without a renderer the queue stays null. RenderStepImage then refuses to draw, so an export
    // fails at its first step.
    if (Render* render = HTMLBIRendererOf(view, controls))
        renderQueue = Make<RenderQueue>(render, kHTMLBIRenderQueueId);
}

HTMLBIGenerator::~HTMLBIGenerator() = default;

void HTMLBIGenerator::FinalRelease()
{
    // Teardown in the middle of an export: waiting pictures are dropped and the observers detached
    // first, so nobody gets OnExportEnded. The updater is disconnected only if a run had connected
    // it.
    stepPictures.Discard();
    PreferencesObserver::Disconnect();
    DetachAllObservers();
    if (running)
        Detach();
    if (progressDialog)
    {
        progressDialog->Close();
        progressDialog = nullptr;
    }
    UpdateObserver::FinalRelease();
}

void HTMLBIGenerator::OnPreferenceChanged(const String& key)
{
    // The key is compared without regard to case; the sound is fetched again so that the next
    // finished export uses the current setting.
    if (key.EqualsNoCase(String("PLAYSOUND")))
        pauseSound = LoadPauseSound();
}

BGApplication* HTMLBIGenerator::GetApplication() const
{
    return mode ? mode->GetApplication() : nullptr;
}

bool HTMLBIGenerator::Generate(Window* window)
{
    // A second call must not reset the counts and folders that the running export still uses.
    if (running)
        return false;
    // State of an earlier export goes first. Picture numbers start again at 0 because the images
    // folder is made anew, so a remembered picture name would point to a file that is gone. The
    // totals are cleared later, when the first step is shown.
    stepElements.Clear();
    stepNumber = 0;
    exportFolder = nullptr;
    imagesFolder = nullptr;
    knownElements.Clear();
    brickImages.Clear();
    if (!ChooseExportFolder(window))
        return false;
    NameOutputs();
    if (!ConfirmOverwrite())
        return false;
    // Old output has to be gone before the images folder is opened, or pictures of an earlier
    // export could mix with the new ones.
    if (!RemoveOutputs())
    {
        ShowExportError("NODIRFORHTMLPICTURESAVE");
        return false;
    }
    if (!PrepareImagesFolder())
        return false;
    BGApplication* application = GetApplication();
    // The page holds the whole instruction whatever step the guide shows, so the count is
    // taken at the start of the outermost list.
    if (application)
        mode->GoToStart();
    // No guide application and an empty guide both count as zero events and end here. Past this
    // point the mode is known to exist, which ShowNextStep relies on.
    const int events = application ? application->GetEventCount() : 0;
    if (events <= 0)
    {
        ShowExportError("MISSINGMODEL");
        return false;
    }
    eventCount = static_cast<u32>(events);
    // The value 1 also tells Update that no step has been shown yet.
    stepNumber = 1;
    StartPage();
    if (!Attach())
        return false;
    // Sent only once the run is really going, so each start notice can be paired with the end
    // notice of EndExport. The earlier returns send neither.
    Notify(&HTMLBIGeneratorObserver::OnExportStarted, this);
    return true;
}

bool HTMLBIGenerator::ChooseExportFolder(Window* window)
{
    const RefPointer<Preferences> preferences = Preferences::Get();
    String remembered;
    if (preferences)
        preferences->GetPreference(String(kHTMLBIFolderPreference), remembered);
    // The remembered folder only sets where the panel opens. If it no longer exists, it is not
    // created, and the panel gets no starting folder.
    if (!remembered.IsEmpty())
        exportFolder = RootDirectory::Get()->OpenDirectory(remembered, false);
    Path chosen;
    // Leaving the panel without a choice ends the export without an alert.
    if (!ShowChooseDirectoryPanel(chosen, HTMLBIText("FINDDIRECTORYFORHTMLSAVE"), exportFolder.Get(), window))
        return false;
    exportFolder = chosen.OpenDirectory(true);
    if (!exportFolder)
    {
        ShowExportError("NODIRFORHTMLSAVE");
        return false;
    }
    // Remembered before the write check, so the next panel opens at the user's last choice even
    // when that folder turned out to be read-only.
    if (preferences)
        preferences->SetPreference(String(kHTMLBIFolderPreference), exportFolder->GetName(true));
    if ((exportFolder->GetAttributes() & AttributeWritable) == 0)
    {
        ShowExportError("DIRNONWRITEABLE");
        return false;
    }
    return true;
}

void HTMLBIGenerator::NameOutputs()
{
    ApplicationServices* application = ApplicationServices::Get();
    const String name = application ? application->GetDocumentName() : String();
    // A document without a name still needs usable file names. For a model called "House" the
    // outputs become "Building Instructions [House]-images" and "Building Instructions
    // [House].html".
    modelName = name.IsEmpty() ? HTMLBIPage::NoName() : name;
    String base("Building Instructions [");
    base.Append(modelName);
    base.Append("]");
    imagesFolderName = base;
    imagesFolderName.Append("-images");
    pageFileName = base;
    pageFileName.Append(".html");
}

bool HTMLBIGenerator::ConfirmOverwrite()
{
    // Whatever kind of element stands under an output name, it goes only with the user's consent.
    if (!exportFolder->Exists(imagesFolderName) && !exportFolder->Exists(pageFileName))
        return true;
    // Consent cannot be asked for without application services, and that counts as a refusal.
    ApplicationServices* application = ApplicationServices::Get();
    if (!application)
        return false;
    const String title = HTMLBIText("DIALOGWARNING");
    const String yes = HTMLBIText("YES");
    const String no = HTMLBIText("NO");
    // The buttons are Yes, then No, and are counted from zero, so the answer 1 is No.
    return application->MessageBox(kHTMLBIQuestion, HTMLBIText("OVERWRITEHTMLDIALOGUE"), &title, &yes, &no,
                                   nullptr) != kHTMLBISecondButton;
}

bool HTMLBIGenerator::RemoveOutputs()
{
    // No folder means nothing to remove, which counts as success.
    if (!exportFolder)
        return true;
    if (exportFolder->Exists(imagesFolderName))
        exportFolder->Remove(imagesFolderName, true);
    if (exportFolder->Exists(pageFileName))
        exportFolder->Remove(pageFileName, true);
    // Success is judged by looking again, not by what Remove reports, so an element that could not
    // be deleted stops the export.
    return !exportFolder->Exists(imagesFolderName) && !exportFolder->Exists(pageFileName);
}

bool HTMLBIGenerator::PrepareImagesFolder()
{
    // RemoveOutputs has just cleared this name, so the folder is created here.
    imagesFolder = exportFolder->OpenDirectory(imagesFolderName, true);
    if (!imagesFolder)
    {
        ShowExportError("NODIRFORHTMLPICTURESAVE");
        return false;
    }
    const RefPointer<Directory> assets = Platform::Get().GetSpecialDirectory(kHTMLBIAssetFolder, true);
    const RefPointer<Directory> templates =
        assets ? assets->OpenDirectory(String("Templates"), false) : nullptr;
    // Having no "Templates" folder, or none called "Images" in it, is no error; only a copy that
    // fails is. The copy lands as "Images" inside the export's own images folder.
    if (templates && templates->Exists(String("Images")) &&
        !templates->Copy(String("Images"), imagesFolder.Get(), String("Images"), true, true))
    {
        // A page whose pictures of the "Images" folder are missing would look broken.
        ShowExportError("NODIRFORHTMLPICTURESAVE");
        return false;
    }
    return true;
}

void HTMLBIGenerator::StartPage()
{
    HTMLBIPage::Templates templates;
    templates.page = LoadTemplate("BITemplate.html");
    templates.step = LoadTemplate("BIStepTemplate.html");
    templates.palette = LoadTemplate("BIPaletteListTemplate.html");
    templates.part = LoadTemplate("PartListTemplate.html");
    templates.element = LoadTemplate("ElementListTemplate.html");
    ApplicationServices* application = ApplicationServices::Get();
    const String name = application ? application->GetDocumentName() : String();
    page.Start(templates, name, CollectPaletteBagNames());
}

bool HTMLBIGenerator::Attach()
{
    // The dialog comes first: an export that cannot show its progress never starts.
    progressDialog = controlManager ? Make<ProgressBarDialog>(controlManager) : nullptr;
    if (!progressDialog || !progressDialog->OnCreate())
    {
        progressDialog = nullptr;
        return false;
    }
    const RefPointer<Updater> updater = MainUpdater::Get();
    // Without an updater no tick would ever come, so the dialog just opened is closed again.
    if (!updater)
    {
        progressDialog->Close();
        progressDialog = nullptr;
        return false;
    }
    UpdateObserver::Connect(updater.Get());
    running = true;
    progressDialog->SetProgress(0.0f, static_cast<float>(eventCount));
    progressDialog->SetText(HTMLBIText("GENERATEHTMLBI"));
    return true;
}

void HTMLBIGenerator::Detach()
{
    // Once this returns, a late Update does nothing, because it checks the flag first.
    UpdateObserver::Disconnect();
    running = false;
}

void HTMLBIGenerator::EndExport()
{
    // Closing the dialog or telling the observers may drop the last outside reference, so this one
    // keeps the object alive to the end of the method.
    const RefPointer<HTMLBIGenerator> keepAlive(this);
    if (progressDialog)
    {
        progressDialog->Close();
        progressDialog = nullptr;
    }
    // The run is marked as over before the notice goes out, so an observer may start a new export
    // or set its own state at once.
    Detach();
    Notify(&HTMLBIGeneratorObserver::OnExportEnded, this);
}

void HTMLBIGenerator::Update()
{
    if (!running)
        return;
    // Checked at the start of a tick, so a cancel takes effect between steps and never leaves one
    // half made.
    if (progressDialog && progressDialog->IsCancelled())
    {
        CancelExport();
        return;
    }
    BGApplication* application = GetApplication();
    // The position counts from zero: at position 4 of 20 events the dialog shows 5 of 20.
    if (progressDialog && application)
        progressDialog->SetProgress(static_cast<float>(application->GetPosition() + 1),
                                    static_cast<float>(eventCount));
    // Only the first tick shows its own step. Later steps were already shown at the end of the
    // tick before, so tick 1 shows and draws step 1 and then moves to step 2, which tick 2 draws.
    if (stepNumber == 1 && !ShowNextStep())
    {
        FailExport("CANNOTGENERATEHTMLBI");
        return;
    }
    const String block = CreateStep();
    // An empty block is how CreateStep reports that the picture could not be made.
    if (block.IsEmpty())
    {
        FailExport("CANNOTGENERATEHTMLBI");
        return;
    }
    page.AppendStep(block);
    Notify(&HTMLBIGeneratorObserver::OnStepExported, this);
    // Tested before the number goes up, so at the end stepNumber is the number of the last step on
    // the page. A guide with one step finishes in its first tick.
    if (!application || application->IsAtEnd())
    {
        FinishExport();
        return;
    }
    ++stepNumber;
    // A guide that neither moves on nor ends would export forever.
    if (!ShowNextStep())
        FailExport("CANNOTGENERATEHTMLBI");
}

bool HTMLBIGenerator::ShowNextStep()
{
    BasicArray<BIBrick*> added;
    // The guide fills the list with the bricks this step adds; only these are counted, not the
    // whole model.
    if (!mode->NextStep(true, false, added, true))
        return false;
    // Totals start afresh with the first step and then grow over the steps, while the step counts
    // are cleared each time.
    if (stepNumber == 1)
        totalElements.Clear();
    stepElements.Clear();
    CollectStepElements(added);
    return true;
}

void HTMLBIGenerator::CollectStepElements(const BasicArray<BIBrick*>& added)
{
    // A brick may be reached through several elements. AppendUnique keeps it once, so a brick
    // whose two parts both turn up here counts as one.
    BasicArray<Brick*> sceneBricks;
    for (BIBrick* brick : added)
    {
        // Only primitives carry element transformations, and the static cast below depends on this
        // test.
        if (!brick || !brick->IsPrimitive())
            continue;
        for (const auto& [element, placement] :
             static_cast<BIBrickPrimitive*>(brick)->GetElementTransformations())
        {
            (void)placement;
            if (Part* part = element ? element->GetPart() : nullptr; part && part->GetBrick())
                sceneBricks.AppendUnique(part->GetBrick());
        }
    }
    // Bricks without a palette entry are described by their own design and materials.
    BrickDatabase* database = sceneManager ? sceneManager->GetBrickDatabase() : nullptr;
    for (Brick* sceneBrick : sceneBricks)
    {
        const RefPointer<PrimitiveElementBrick> record = RecordAnySceneBrick(*sceneBrick, database);
        if (!record)
            continue;
        // Set before the record becomes a key, so the place its brick has in the model is not
        // carried into the lists.
        record->SetDefaultTransformations(Matrix3D::GetIdentity());
        // A new key starts at zero. Two equal bricks in step 1 and one more in step 2 give step
        // counts of 2 and 1 and a total of 3.
        ++stepElements[record];
        ++totalElements[record];
    }
}

void HTMLBIGenerator::FinishExport()
{
    // Built before the page is finished because it may still draw brick pictures; those drawn for
    // the part lists are reused.
    const String elementList = CreateElementList();
    const String text = page.Finish(stepNumber, imagesFolderName, elementList, GetBrickCount());
    // The page goes out only once every step picture it names is there.
    const bool saved = stepPictures.WriteAll() && SaveHTML(text);
    // The dialog is closed and the ticks stopped before an alert or the sound can follow.
    EndExport();
    if (!saved)
    {
        ShowExportError("CANNOTGENERATEHTMLBI");
        return;
    }
    if (pauseSound)
        pauseSound->Play();
}

// Ends a run that cannot go on. Unlike a cancel it leaves the images folder in place, and no page
// is written.
void HTMLBIGenerator::FailExport(const char* messageKey)
{
    // The pictures drawn so far stay, as those written did.
    stepPictures.WriteAll();
    // The alert comes after detaching, so no tick runs while it is shown.
    EndExport();
    ShowExportError(messageKey);
}

// The order matters: waiting pictures were queued with the images folder, so they are dropped
// first, then the generator's own reference goes, and only then are the outputs deleted.
void HTMLBIGenerator::CancelExport()
{
    // An open folder is never removed.
    stepPictures.Discard();
    imagesFolder = nullptr;
    RemoveOutputs();
    EndExport();
}

String HTMLBIGenerator::LoadTemplate(const char* name)
{
    const RefPointer<Directory> assets = Platform::Get().GetSpecialDirectory(kHTMLBIAssetFolder, true);
    if (!assets)
        return String();
    Path path;
    path.SetFromElement(assets.Get());
    AString bytes;
    // A template that cannot be found or read comes back as an empty string, not as an error.
    if (!path.Append(String("Templates")) || !path.Append(String(name)) || !ReadFileToAString(path, bytes))
        return String();
    return DecodeString(TextEncoding::UTF8, bytes.GetData(), bytes.GetLength());
}

BasicArray<String> HTMLBIGenerator::CollectPaletteBagNames()
{
    BrickPalette* palette = sceneControl ? sceneControl->GetBrickPalette() : nullptr;
    BasicArray<String> names;
    if (!palette)
        return names;
    for (auto bag = palette->GetBagsBegin(); bag != palette->GetBagsEnd(); ++bag)
    {
        if (*bag)
            names.Append((*bag)->name);
    }
    return names;
}

String HTMLBIGenerator::CreateStep()
{
    const String name = HTMLBIPage::StepImageName(stepNumber);
    // The part list is built only after the step picture succeeded, so a failed step draws no
    // brick pictures.
    if (!RenderStepImage(name, Vector2(static_cast<float>(HTMLBIPage::kStepImageWidth),
                                       static_cast<float>(HTMLBIPage::kStepImageHeight))))
        return String();
    return page.MakeStep(stepNumber, CreatePartList(), name);
}

bool HTMLBIGenerator::RenderStepImage(const String& name, const Vector2& size)
{
    // The size test is written as a negated "at least 1", which also refuses a NaN.
    if (!renderQueue || !imagesFolder || !sceneControl || !(size.x >= 1.0f && size.y >= 1.0f))
        return false;
    // The queue is shared by all steps, so it is emptied before and after each picture; otherwise
    // the bricks of one step would be drawn into the next.
    renderQueue->Clear();
    RenderSceneSnapshot(mode, renderQueue.Get());
    auto picture = std::make_unique<HTMLBIPictureWriter::Picture>();
    picture->width = static_cast<u32>(size.x);
    picture->height = static_cast<u32>(size.y);
    KIVResources::Surface surface;
    const bool drawn =
        KIVThumbnails::RenderPicture(sceneControl.Get(), picture->width, picture->height, false, false,
                                     renderQueue.Get(), picture->pixels, surface);
    renderQueue->Clear();
    // The file is written by the next tick, or at the end, once its encoding is done.
    return drawn && stepPictures.Add(imagesFolder, name, std::move(picture));
}

String HTMLBIGenerator::CreatePartList()
{
    String list;
    for (const auto& [record, count] : stepElements)
        list.Append(page.MakePartEntry(GetBrickImage(*record), static_cast<u32>(count)));
    return list;
}

String HTMLBIGenerator::GetBrickImage(const PrimitiveElementBrick& record)
{
    // knownElements and brickImages run in parallel: a record's index is also its picture number.
    // The first three different records get 0, 1 and 2, and a repeat of the second finds 1 and
    // draws nothing.
    u32 index = 0;
    const PrimitiveElementBrick::BrickLess less;
    for (; index < knownElements.GetSize(); ++index)
    {
        // Records that share an entry of the lists share its picture too, also when each
        // describes a brick without a palette entry of its own.
        const PrimitiveElementBrick* known = knownElements[index].Get();
        if (known->IsSameAs(record) || (!less(known, &record) && !less(&record, known)))
            return brickImages[index];
    }
    // The maps hold the record counted, so the list may count it too.
    knownElements.Append(RefPointer<PrimitiveElementBrick>(const_cast<PrimitiveElementBrick*>(&record)));
    // The number stays the element's even without a picture; the page names only pictures
    // that were written.
    const String name = HTMLBIPage::BrickImageName(index);
    // A failed drawing stores an empty name, which keeps the two arrays equally long and stops
    // later calls from trying again.
    brickImages.Append(DrawBrickImage(name, record) ? name : String());
    return brickImages.GetLast();
}

bool HTMLBIGenerator::DrawBrickImage(const String& name, const PrimitiveElementBrick& record)
{
    if (!controlManager || !sceneManager)
        return false;
    // A control made just for this picture holds the one brick and is released on return.
    const RefPointer<BricksControl> control = Make<BricksControl>(controlManager, sceneManager);
    control->SetMaterialKind(kHTMLBIPictureMaterialKind);
    const Vector2 side(static_cast<float>(HTMLBIPage::kBrickImageSide),
                       static_cast<float>(HTMLBIPage::kBrickImageSide));
    return control->AddBrickCopyWithDatabaseView(record) && RenderBrickImage(name, side, control.Get());
}

bool HTMLBIGenerator::RenderBrickImage(const String& name, const Vector2& size, BricksControl* control)
{
    return ExportBOMCommand::SaveImage(imagesFolder.Get(), name, size, control);
}

String HTMLBIGenerator::GetBrickName(const PrimitiveElementBrick& record)
{
    String name;
    BrickDatabase* database = sceneManager ? sceneManager->GetBrickDatabase() : nullptr;
    // Only a palette brick of this type has a design number to look up. For other records the name
    // starts with the separator.
    if (const auto* described = dynamic_cast<const BrickPalette::Brick*>(record.GetPaletteBrick());
        described && database)
        name = database->GetDesignName(static_cast<u32>(described->GetDesignID()));
    name.Append(" - ");
    // The set drops repeats and sorts: parts with materials 5, 3, 5 and 0 give the texts of
    // "Material3" and "Material5", joined by a comma. Material 0 is left out.
    std::set<u32> materials;
    for (u32 part = 0; part < record.GetNumberOfParts(); ++part)
    {
        for (u32 material : record.GetPartMaterials(part))
        {
            if (material != 0)
                materials.insert(material);
        }
    }
    bool first = true;
    for (u32 material : materials)
    {
        if (!first)
            name.Append(",");
        first = false;
        String key("Material");
        key.Append(material);
        name.Append(LocalizedString(key).GetText());
    }
    return name;
}

String HTMLBIGenerator::CreateElementList()
{
    String list;
    for (const auto& [record, count] : totalElements)
    {
        // A record without a palette entry has no item numbers, so that field stays empty.
        const AbstractPaletteBrick* paletteBrick = record->GetPaletteBrick();
        list.Append(page.MakeElementEntry(GetBrickImage(*record), static_cast<u32>(count), imagesFolderName,
                                          paletteBrick ? paletteBrick->GetItemNos() : String(),
                                          GetBrickName(*record)));
    }
    return list;
}

String HTMLBIGenerator::GetBrickCount()
{
    // Taken from the guide's scene and not summed from the totals; without a scene the text is
    // empty.
    BGApplication* application = GetApplication();
    Scene* scene = application ? application->GetScene() : nullptr;
    return scene ? HTMLBINumber(scene->GetBricks().GetSize()) : String();
}

bool HTMLBIGenerator::SaveHTML(const String& text)
{
    if (!exportFolder)
        return false;
    const AString bytes = text.ToUTF8();
    if (!exportFolder->ReplaceElementFile(pageFileName, bytes.GetData(), bytes.GetLength()))
        return false;
    Path file;
    file.SetFromElement(exportFolder.Get());
    // Opening the finished page is an extra: the result says only whether the file was written.
    if (file.Append(pageFileName))
        Platform::Get().OpenPathAsURL(file);
    return true;
}

} // namespace VARO
