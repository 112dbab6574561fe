#pragma once

#include "Base/BasicArray.h"
#include "Base/Command.h"
#include "Base/KIVBrands.h"
#include "Base/Notifier.h"
#include "Base/Pair.h"
#include "Base/PaletteName.h"
#include "Base/Preferences.h"
#include "Base/PreferencesObserver.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/UpdateObserver.h"
#include "Base/Updater.h"
#include "Connectivity/ModelLoadCounts.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"
#include "KIVLib/BuildingView/ViewRenderOptions.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Core/KIVApplicationObserver.h"
#include "KIVLib/Core/ModelLoadLifecycle.h"
#include "KIVLib/Widgets/KIVAlertBox.h"
#include "KIVLib/Widgets/PreferencesControl.h"
#include "ModelIO/ModelLoader.h"
#include "ModelIO/ModelLoaderHandler.h"
#include "Platform/Qt/Application.h"
#include "Render/OpenGLRender/PostProcessor.h"
#include "Resources/SimpleSound.h"
#include "Storage/Path.h"
#include "UI/ControlKitServices.h"

#include <functional>
#include <future>

namespace VARO {

class BitmapMask;
class BrickDatabase;
class BrickPalette;
class Directory;
class Font;
class ModalControl;
class ObjectFactory;
class OpenGLGraphicsCardInfo;
class PreferencesStore;
class ProgressBarDialog;
class Render;
class RenderControlManager;
class Window;

// The program's one application object: what the whole program shares about the open
// document and the interface (main window, dialogs, palette model, recent models, fonts,
// sounds, render options, file types), and the skin services of the control kit. Made by
// the start-up, set up once the main window exists, released at the end of the run.
class KIVApplication : public Application,
                       public BrickConnectSceneControlObserver,
                       public UpdateObserver,
                       public ApplicationServices,
                       public PreferencesObserver,
                       public ControlKitServices
{
public:
    using FileType = Pair<String, String>;

    static constexpr u32 kFontCount = 20;
    static constexpr u32 kMaxRecentModels = 10;
    // The format index of a save that no panel chose: the extension alone decides.
    static constexpr int kNoFormatChosen = 4;
    static constexpr int kQBZML4Format = 3;

    // `startup` loads the preferences with the program's defaults (see Application).
    KIVApplication(const String& applicationName, const BasicArray<String>& commandLine,
                   ApplicationStartup* startup);
    ~KIVApplication() override;
    KIVApplication(const KIVApplication&) = delete;
    KIVApplication& operator=(const KIVApplication&) = delete;

    // The running application object, or null; not counted.
    static KIVApplication* Get();

    void FinalRelease() override;

    // The second stage, once the window, its renderer and control manager exist; false
    // when a step fails (nothing is rolled back).
    bool Setup(Window* window, RenderControlManager* controlManager, OpenGLGraphicsCardInfo* cardInfo);
    bool CreateFonts(ObjectFactory* factory);
    // Builds every round-edge shader once to see that all of them can be made.
    void LoadRoundEdgeShaders(Render* render);
    // Sets roundEdgeShadersAvailable when the round-edge shaders are there, without
    // building them.
    void FindRoundEdgeShaders();
    // Settles shaders, round edges and post-processing from the stored choices and what
    // the renderer can do, and stores what is in use; false when the post processor
    // cannot find its shader folders.
    bool SettleRenderOptions(Render* render);
    // "RecentModels", split at "#", less one stored "none".
    void ReadRecentModels();
    // Removes the user's unpacked brick library and palettes when this is a new version,
    // an earlier clean-up was cut short, or the library folder is missing; false only
    // without a user data folder.
    bool DoStartupChecks();
    // Lets go of the window, dialogs, palette and sounds at the end of the run.
    void ReleaseResources();

    void SetBrickDatabase(BrickDatabase* database);
    BrickDatabase* GetBrickDatabase() const { return brickDatabase.Get(); }
    Window* GetMainWindow() const override { return mainWindow.Get(); }
    // Set-up gives the window; a start-up without the full set-up may give it alone.
    void SetMainWindow(Window* window);
    BrickPalette* GetBrickPalette() const override { return brickPalette.Get(); }
    ProgressBarDialog* GetProgressDialog() const { return progressDialog.Get(); }
    PreferencesControl* GetPreferencesDialog() const { return preferencesDialog.Get(); }
    KIVAlertBox* GetAlertBox() const { return alertBox.Get(); }
    BitmapMask* GetMaskerBitmapMask() const override { return maskerBitmapMask.Get(); }
    SimpleSound* GetPauseSound() const { return pauseSound.Get(); }
    SimpleSound* GetClickSound() const { return clickSound.Get(); }

    const BasicArray<FileType>& GetOpenSaveFileTypes() const { return openSaveFileTypes; }
    const BasicArray<FileType>& GetImportExportFileTypes() const { return importExportFileTypes; }
    const BasicArray<String>& GetRecentModels() const override { return recentModels; }

    // The document's file name without its extension; empty for an untitled model.
    String GetDocumentName() const override;
    const Path& GetDocumentPath() const override { return documentPath; }
    // An empty path makes the document untitled, named "Untitled" with a run-wide number.
    void SetDocumentPath(const Path& path);

    // Document operations (KIVApplicationDocument.cpp). The building view is the one the
    // application observes; without it nothing is opened or saved.
    BrickConnectSceneControl* GetBuildingView() const override
    {
        return BrickConnectSceneControlObserver::GetSubject();
    }
    // Asks the observers, then needs the edit mode current and nothing modal.
    bool AllowModelChange();
    bool SaveModelToPath(const Path& path, int formatIndex);
    int SuppressibleMessageBox(u32 kind, const String& preferenceKey, const String& checkBoxText,
                               const String& message, const String& title, const String& button1,
                               const String& button2, const String& button3);
    RefPointer<Directory> GetUserModelDirectory();
    void RememberModelDirectory(const Path& path);
    // Gives the name the chosen type's extension when it lacks it; false, with an alert,
    // for a name that is only an extension.
    bool CompleteSavePath(Path& path, int typeIndex, const BasicArray<FileType>& types, int& formatIndex);

    // What reading a model file found, before the user is told anything: the model when it
    // may open, and what to report. The read touches only the file and the brick library,
    // so it may run on any thread; the report is the main thread's.
    struct ModelFileRead
    {
        // Null when the file does not open as it is.
        RefPointer<StorageScene2> model;
        // Of an older version: opened only after the question, by every reader.
        bool oldFormat = false;
        // An LDraw model: it opens untitled, to be saved anew in the program's own format.
        bool otherFormat = false;
        // Nothing in it could be read.
        bool damaged = false;
        // The reader whose errors the user is shown; null when there are none to show.
        RefPointer<ModelLoader> loader;
    };

    // Model files (KIVApplicationModelFiles.cpp). The one way from a file's name to the open
    // document, whoever names the file (File > Open, the command line, the desktop, a drop):
    // null asks with the open panel.
    bool LoadModelFile(const Path* path);
    // Reads as File > Open does; the stored model's bricks are checked against the database.
    static ModelFileRead ReadModelFile(const Path& path, BrickDatabase* database);
    // Starts reading the file on a thread of its own while the program does other things;
    // the next LoadModelFile of that file takes this read. whenRead, when given, is called
    // on the reading thread with what the read found.
    void ReadModelFileAhead(const Path& path, BrickDatabase* database,
                            std::function<void(const ModelFileRead&)> whenRead = {});
    // Waits for a read started ahead and lets it go unused.
    void DropModelFileReadAhead();
    // Stops a running load and finishes it now: the program is quitting.
    void StopLoad();
    // The alerts File > Open gives for what a read found.
    void ReportModelFileRead(const ModelFileRead& read);
    // otherFormat: the file is an LDraw model, read into storedModel to open untitled.
    bool TryLoadModelFile(const Path& path, bool& oldFormat, bool& otherFormat);
    // The alert for a model file with nothing readable in it.
    void ReportDamagedModelFile();
    // The alert for a model that opened without the building instruction stored with it.
    void ReportRefusedStoredGuide(BrickConnectSceneControl* view);
    bool LoadOldModelFile(const Path& path);
    bool LoadModelAnyFormat(const Path& path);
    bool OpenStoredModel(const Path& path, StorageScene2* model) override;
    void PrepareModelLoad(StorageScene2* model);
    // Writes the view's model; the extension picks the format, index 3 the older QBZML.
    // A failure is shown with errorText ("%s" is the path) after closing dialogToClose.
    bool SaveModel(BrickConnectSceneControl* view, const Path& path, const String& errorText,
                   const String& errorTitle, int formatIndex, bool withThumbnail,
                   ModalControl* dialogToClose);
    bool SaveModelForUpload(BrickConnectSceneControl* view, const Path& path, const String& errorText,
                            const String& errorTitle, bool withThumbnail,
                            ModalControl* dialogToClose) override;
    void SaveModelMeta(StorageScene2& model);
    // The warning after an LDraw file was written with parts in the fallback colour (their
    // materials have no LDraw colour) or without parts it cannot hold; none when neither.
    void ShowLDrawExportReport(u32 fallbackColoured, u32 restShaped, u32 leftOut);
    // While the view loads a model its scene is the loading thread's: saving, exporting,
    // printing and pictures are refused with a message saying so (true when refused).
    bool RefuseWhileModelLoads(const BrickConnectSceneControl* view) override;
    // The warning after a load that left bricks or parts out, changed them, or stopped at a
    // bound of the file's reader; none when it did neither. Every way of opening a model
    // reports its load with this. Misplaced bricks (left out for where they stood) are
    // counted among those left out, and said apart.
    void ShowLoadReport(const ModelLoadCounts& counts);
    // An alert with the warning's title and one button.
    void ShowWarning(const String& message);
    // True from the start of a load until the heartbeat saw its end.
    bool IsLoadRunning() const { return modelLoad.IsRunning(); }

    // Import and export (KIVApplicationModelFiles.cpp).
    bool ImportModelFromPath(const Path& path, ModelLoaderHandler* handler) override;
    bool ImportModelWithDialog(ModelLoaderHandler* handler) override;
    bool ShowImportPanel();
    bool ImportModelFile(const Path& path);
    bool ImportModel(StorageScene2* model, ModelLoaderHandler* handler) override;
    bool ExportModel() override;
    bool ExportModelToPath(const Path& path, int formatIndex);

    // Recent models, most recent first.
    void AddRecentModel(const Path& path);
    void RemoveRecentModels(const BasicArray<String>& paths) override;

    // Palettes, model palettes, the all-bricks bag and library groups, once per start
    // (KIVApplicationPalettes.cpp). The palette notifies once for the whole load.
    void LoadPalettesAndModules();
    // A palette folder with its modules; false, and no bag, when it is skipped.
    bool LoadPalette(Directory* folder, PaletteNames* paletteNames);
    void LoadPaletteFolder(Directory* folder, PaletteNames* paletteNames);
    bool LoadModelPalette(const Path& file, PaletteNames* paletteNames);
    void EnsureAllBricksBag();
    // Every design from 1000 on, quantity 1, first colour 21.
    void FillBagWithAllBricks(BrickPalette::Bag* bag);
    // Every design of the brick library, offered by a bag or not, as a brick a model may hold.
    void AddLibraryBricks();
    void LoadLibraryGroup(Directory* group);

    void SetForceSave(bool force) override { forceSave = force; }
    void SetGenerateBIOnSave(bool generate) override { generateBIOnSave = generate; }
    void SetEditModeActive(bool active) override { editModeActive = active; }
    void SetEditCommand(Command* command) override;
    Command* GetEditCommand() const { return editCommand.Get(); }
    void SetCurrentModeCommand(Command* command) override;

    KIVBrands GetBrand() const override { return brand; }
    // Values above 2 and the current brand change nothing.
    void SetBrand(KIVBrands newBrand) override;
    static bool UserHasAccessToBrand(KIVBrands value) { return value <= BrontelBrand; }
    bool IsBrontelBrand() const override { return brand == BrontelBrand; }
    u32 GetBrandOrder() const override { return GetPaletteBrand(brand); }
    bool GetShowExtendedTooltip() const override { return showExtendedTooltip; }
    void SetShowExtendedTooltip(bool extended) override;
    bool IsOnline() const override { return online; }
    void SetOnline(bool isOnline) override;
    bool GetSortByIdOnly() const { return sortByIdOnly; }

    // Render options as settled at set-up from the preferences and the hardware.
    bool GetShadersSupported() const { return shadersSupported; }
    bool GetUseShadersInScene() const { return useShadersInScene; }
    bool GetUseShadersInPalette() const { return useShadersInPalette; }
    bool GetUseRoundEdges() const { return useRoundEdges; }
    bool GetRoundEdgeShadersAvailable() const { return roundEdgeShadersAvailable; }
    bool HasRoundEdgeShaders() const { return roundEdgeShadersAvailable; }
    bool IsPostProcessingEnabled() const { return postProcessingEnabled; }
    // The post processor's occlusion effects, which the preference selects from, and its
    // other effects, which only the developer chooser offers; empty without a post processor.
    const BasicArray<RefPointer<PostProcessingEffect>>& GetPostProcessingEffects() const;
    const BasicArray<RefPointer<PostProcessingEffect>>& GetAuxiliaryPostProcessingEffects() const;
    PostProcessor* GetPostProcessor() const { return postProcessor.Get(); }
    // What a building view made now may draw with.
    ViewRenderOptions GetViewRenderOptions() const;

    // ApplicationServices, where Application offers it without being asked through a base.
    const String& GetName() const override { return Application::GetName(); }
    RefPointer<Directory> GetUserDataDirectory() override { return Application::GetUserDataDirectory(); }
    const String& GetPendingOpenFile() const override { return Application::GetPendingOpenFile(); }

    // Application.
    bool CanQuit() override;
    bool ShouldTerminate() override;
    void WillTerminate() override;
    int MessageBox(u32 kind, const String& message, const String* title, const String* defaultButton,
                   const String* alternateButton, const String* otherButton) override;
    void ShowPreferences() override;
    void ShowAboutBox() override;
    bool OpenDocument() override;
    bool OpenFile(const Path& path) override;
    bool SaveDocument() override;
    bool SaveDocumentAs() override;
    bool SaveDocumentTo(const Path& path) override;
    bool AskSaveChanges() override;
    bool NewDocument() override;

    // BrickConnectSceneControlObserver.
    void OnModifiedChanged(bool modified) override;
    // UpdateObserver: watches a running load or import.
    void Update() override;
    // PreferencesObserver.
    void OnPreferenceChanged(const String& key) override;

    // ControlKitServices.
    RefPointer<Texture> LoadTexture(const String& path, Render* render) override;
    Font* GetFont(u32 index) override;
    SimpleSound* LoadSound(const String& soundName) override;
    void AddButtonClickSound(ButtonControl* button) override;

private:
    void FillFileTypes();
    bool IsModalNow();
    // AskSaveChanges; closing, a save that leaves bricks on the pointer still closes.
    bool AskSaveChangesBeforeClosing(bool closing);
    void SettleShaderOptions(Render* render);
    void SettleRoundEdges(Render* render);
    bool SettlePostProcessing(Render* render);
    bool CreateDialogs(RenderControlManager* controlManager);
    bool LoadMaskerBitmapMask();
    void LoadSounds();
    void CreateUserModelFolders();
    void StoreApplicationVersion();
    bool CleanUserDataFolder(Directory* userData);
    void DisconnectAll();
    void ShowSaveError(const String& message, const String& title, ModalControl* dialogToClose);
    void FinishLoad();
    // The document a finished load leaves: the file's when it loaded from one of the program's
    // own format; untitled and changed when no such file holds the model; untitled when
    // nothing loaded.
    void SettleDocumentAfterLoad(bool loaded);
    // The read started ahead for this file, or a read made now.
    ModelFileRead TakeModelFileRead(const Path& path);
    // For developers and for tests that stop a load in a given phase: traced once a phase.
    void TraceLoadPhase(const char* phase);
    void StartWatchingLoad(const char* progressText);
    void StartImport(StorageScene2* model);
    void StoreRecentModels();
    // The brick library that reads and checks the models the view loads.
    BrickDatabase* ModelDatabase();
    void StartUntitledModelLoad();

    RefPointer<Window> mainWindow;
    RefPointer<PreferencesControl> preferencesDialog;
    RefPointer<KIVAlertBox> alertBox;
    RefPointer<ProgressBarDialog> progressDialog;
    RefPointer<BrickPalette> brickPalette;
    BasicArray<String> recentModels;
    RefPointer<BrickDatabase> brickDatabase;
    RefPointer<StorageScene2> storedModel;
    BasicArray<StorageScene2::Meta> metas;
    Path documentPath;
    Path pendingPath;
    u32 untitledCounter = 0;
    RefPointer<ModelLoaderHandler> loadHandler;
    ModelLoadLifecycle modelLoad;
    const char* lastLoadPhase = nullptr;
    Path readAheadPath;
    std::future<ModelFileRead> readAhead;
    bool importing = false;
    bool editModeActive = false;
    bool forceSave = false;
    bool generateBIOnSave = false;
    bool allBricksBagMade = false;
    RefPointer<Command> editCommand;
    RefPointer<Command> currentModeCommand;
    bool online = false;
    bool sortByIdOnly = false;
    bool showExtendedTooltip = false;
    BasicArray<FileType> openSaveFileTypes;
    BasicArray<FileType> importExportFileTypes;
    BasicArray<RefPointer<Font>> fonts;
    RefPointer<BitmapMask> maskerBitmapMask;
    RefPointer<SimpleSound> pauseSound;
    RefPointer<SimpleSound> clickSound;
    KIVBrands brand = KIVBrand;
    bool useShadersInScene = false;
    bool useShadersInPalette = false;
    bool roundEdgeShadersAvailable = false;
    bool useRoundEdges = false;
    bool shadersSupported = false;
    bool postProcessingEnabled = false;
    RefPointer<PostProcessor> postProcessor;
    RefPointer<OpenGLGraphicsCardInfo> graphicsCardInfo;
    // The sound last handed out through the kit's services, alive until its caller counts it.
    RefPointer<SimpleSound> lastSound;
};

} // namespace VARO
