/*
 * Holds the state the program shares about its document and interface, and settles it at start-up.
 * Setup makes fonts, render options and dialogs in the order they depend on each other, then
 * recent models, mask, sounds and folders, and stops at the first required step that fails.
 * Preferences carry choices between runs: shader and round-edge choices are read, limited to what
 * the renderer can do, and written back. The setters for brand, tooltip form and online state
 * ignore an unchanged value and otherwise notify the observers. ReleaseResources drops the shared
 * objects at the end.
 */
#include "KIVLib/Application/KIVApplication.h"

#include "Base/BasicSet.h"
#include "Base/Color.h"
#include "Base/Geometry/Vector2.h"
#include "Base/ObjectFactory.h"
#include "Base/Platform.h"
#include "Base/ValueText.h"
#include "Base/Version.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/BrickGeometry.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Application/KIVUtilities.h"
#include "KIVLib/Core/PreferencesStore.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Web/WebDeveloperReportSource.h"
#include "Platform/Qt/AlertPanels.h"
#include "Platform/Qt/Font.h"
#include "Platform/Qt/Window.h"
#include "Render/OpenGLRender/OpenGLGraphicsCardInfo.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/Shader.h"
#include "Resources/SimpleSound.h"
#include "Script/LuaBinding.h"
#include "Script/LuaCommandAdapter.h"
#include "Script/LuaObject.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaState.h"
#include "Storage/Descriptor.h"
#include "Storage/Directory.h"
#include "UI/BitmapMask.h"
#include "UI/ButtonSoundAugmentation.h"
#include "UI/ProgressBarDialog.h"
#include "UI/RenderControlManager.h"

namespace VARO {

namespace {

// Handed to GetSpecialDirectory for the folder that holds the textures, the shaders and the masker
// picture.
constexpr u32 kAssetFolder = 9;
constexpr const char* kPauseSound = "IA_pause.mp3";
constexpr const char* kClickSound = "IA_mouseclick.mp3";
constexpr const char* kMaskerPath = "Graphics/General/masker.bmp";

// One row of kFontTable, copied by CreateFonts into the arguments of a system font.
struct FontRow
{
    u32 kind;
    u32 size;
    Color color;
};

const Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Color kRed(1.0f, 0.0f, 0.0f, 1.0f);
const Color kGray(0.5f, 0.5f, 0.5f, 1.0f);
const Color kWarning(0.8f, 0.24f, 0.24f, 1.0f);

// Kinds: 0 bold system, 1 control content, 2 label, 5 message, 7 system, 8 title bar,
// 9 tool tips. The index is what callers pass to GetFont.
const FontRow kFontTable[KIVApplication::kFontCount] = {
    {9, 0, kBlack},   {0, 14, kBlack}, {8, 0, kBlack},  {2, 0, kBlack},  {2, 0, kWhite},
    {2, 0, kWarning}, {5, 0, kBlack},  {5, 11, kBlack}, {5, 9, kBlack},  {1, 0, kBlack},
    {7, 0, kBlack},   {0, 0, kBlack},  {0, 11, kBlack}, {0, 24, kBlack}, {7, 16, kBlack},
    {9, 0, kRed},     {0, 48, kBlack}, {0, 11, kBlack}, {1, 16, kBlack}, {5, 11, kGray},
};

RefPointer<Preferences> Store()
{
    return Preferences::Get();
}

// Without a preferences store the result is empty.
String ReadText(const char* key)
{
    String value;
    if (const RefPointer<Preferences> store = Store())
        store->GetPreference(String(key), value);
    return value;
}

// Leaves `value` as it was when the key is missing or does not read as a boolean.
void ReadBool(const char* key, bool& value)
{
    String text;
    if (const RefPointer<Preferences> store = Store(); store && store->GetPreference(String(key), text))
        FromString(value, text);
}

void WriteText(const char* key, const String& value)
{
    if (const RefPointer<Preferences> store = Store())
        store->SetPreference(String(key), value);
}

void WriteBool(const char* key, bool value)
{
    // Booleans are stored as these words, which ReadBool has to read back through FromString.
    WriteText(key, String(value ? "yes" : "no"));
}

// Both coordinates with one space between them, the form in which WillTerminate stores the
// window's position and size.
String VectorText(const Vector2& vector)
{
    String text;
    text.Append(vector.x);
    text.Append(u' ');
    text.Append(vector.y);
    return text;
}

RefPointer<Directory> AssetFolder()
{
    return Platform::Get().GetSpecialDirectory(kAssetFolder, true);
}

// A null result means that round edges cannot be offered; FindRoundEdgeShaders and
// LoadRoundEdgeShaders both depend on that.
RefPointer<Directory> OpenRoundEdgeShaderFolder()
{
    const RefPointer<Directory> assets = AssetFolder();
    return assets ? assets->OpenDirectory(String("Shaders/RoundEdge"), false) : RefPointer<Directory>();
}

} // namespace

KIVApplication::KIVApplication(const String& applicationName, const BasicArray<String>& commandLine,
                               ApplicationStartup* startup)
    : Application(applicationName, commandLine, startup), brickPalette(Make<BrickPalette>(KIVBrand))
{
    FillFileTypes();
    // The destructor undoes this registration. The control kit's services are installed later, in
    // Setup.
    ApplicationServices::Register(this);
    WebDeveloperReportSource::RegisterShared();
}

KIVApplication::~KIVApplication()
{
    ApplicationServices::Unregister(this);
    // Clears the kit's services only while they are this object, so that others installed in the
    // meantime stay.
    if (ControlKitServices::Get() == this)
        ControlKitServices::Install(nullptr);
}

KIVApplication* KIVApplication::Get()
{
    // Null when no application runs, and also when the running one is of another class.
    return dynamic_cast<KIVApplication*>(Application::Get());
}

void KIVApplication::FillFileTypes()
{
    // Every format the program reads is offered for opening, whatever the developer switch.
    openSaveFileTypes.Append(FileType{String("QBZ-Files (*.qbz)"), String("qbz")});
    openSaveFileTypes.Append(FileType{String("QBZML-Files (*.qbzml)"), String("qbzml")});
    openSaveFileTypes.Append(FileType{String("LDraw-Files (*.ldr)"), String("ldr")});
    // Copied before the fourth entry is added, so the older format is offered for import and
    // export only. That entry gets index 3, the value of kQBZML4Format, so the order of these
    // appends must not change.
    importExportFileTypes = openSaveFileTypes;
    // The same extension as the second entry: it picks the older format when exporting.
    importExportFileTypes.Append(FileType{String("QBZML4-Files (*.qbzml)"), String("qbzml")});
}

void KIVApplication::FinalRelease()
{
    // Subjects must stop calling this object, and its own observers must be detached, before it is
    // released.
    DisconnectAll();
    Object::FinalRelease();
}

void KIVApplication::DisconnectAll()
{
    PreferencesObserver::Disconnect();
    UpdateObserver::Disconnect();
    BrickConnectSceneControlObserver::Disconnect();
    Notifier<KIVApplicationObserver>::DetachAllObservers();
}

bool KIVApplication::Setup(Window* window, RenderControlManager* controlManager,
                           OpenGLGraphicsCardInfo* cardInfo)
{
    mainWindow = window;
    graphicsCardInfo = cardInfo;
    // The dialogs made below take their fonts and pictures from here.
    ControlKitServices::Install(this);
    if (!CreateFonts(controlManager->GetObjectFactory()))
        return false;
    // Has to come before the dialogs, because CreateDialogs copies the settled shader and
    // post-processing values into the context of the preferences dialog.
    if (!SettleRenderOptions(controlManager->GetRender()))
        return false;
    if (!CreateDialogs(controlManager))
        return false;
    ReadRecentModels();
    if (!LoadMaskerBitmapMask())
        return false;
    LoadSounds();
    // From here on a change of the sound preference reloads the pause sound, which LoadSounds has
    // just loaded for the first time.
    if (const RefPointer<Preferences> store = Store())
        PreferencesObserver::Connect(store.Get());
    ReadBool("SortByIdOnly", sortByIdOnly);
    CreateUserModelFolders();
    if (!DoStartupChecks())
        return false;
    // Comes after DoStartupChecks, which looks for a new version, and is reached only when those
    // checks passed.
    StoreApplicationVersion();
    return true;
}

bool KIVApplication::CreateFonts(ObjectFactory* factory)
{
    if (!factory)
        return false;
    // Fonts are appended in table order, so a font's place in the list is the index that callers
    // use. When one cannot be made, the earlier ones stay in the list and the set-up fails.
    for (const FontRow& row : kFontTable)
    {
        Font::SystemTypeFontArgs args;
        args.type = row.kind;
        args.size = row.size;
        args.color = row.color;
        const RefPointer<Font> font = factory->Make<Font>(&args);
        if (!font)
            return false;
        fonts.Append(font);
    }
    return true;
}

Font* KIVApplication::GetFont(u32 index)
{
    // With the full table valid indices run from 0 to 19. A larger one, or a call before the fonts
    // are made, gives null. The list keeps the reference; the caller gets a plain pointer.
    return index < fonts.GetSize() ? fonts[index].Get() : nullptr;
}

bool KIVApplication::SettleRenderOptions(Render* render)
{
    // The shader options come first, because round edges depend on shadersSupported and on both
    // shader choices as settled there.
    SettleShaderOptions(render);
    SettleRoundEdges(render);
    return SettlePostProcessing(render);
}

void KIVApplication::SettleShaderOptions(Render* render)
{
    // A missing renderer counts as one without shaders. Both choices then become false, so neither
    // this method nor SettleRoundEdges goes on to use the null pointer.
    shadersSupported = render && render->SupportsShaders();
    ReadBool("UseShadersInScene", useShadersInScene);
    useShadersInScene = useShadersInScene && shadersSupported;
    // What is stored is the value in use, not the wish. With "yes" stored and no shader support,
    // "no" is written back, and the option stays off in later runs until it is chosen again.
    WriteBool("UseShadersInScene", useShadersInScene);
    ReadBool("UseShadersInPalette", useShadersInPalette);
    useShadersInPalette = useShadersInPalette && shadersSupported;
    WriteBool("UseShadersInPalette", useShadersInPalette);
    // One of the two alone is not enough: scene and palette must both draw with shaders.
    if (useShadersInScene && useShadersInPalette)
        render->SetUseShaderColors(true);
}

void KIVApplication::SettleRoundEdges(Render* render)
{
    if (shadersSupported)
    {
        ReadBool("UseRoundEdges", useRoundEdges);
        // Building the shaders costs start-up time and memory: only when round edges
        // are asked for. Otherwise finding them is enough to offer them.
        if (useRoundEdges && useShadersInPalette && useShadersInScene)
            LoadRoundEdgeShaders(render);
        else
            FindRoundEdgeShaders();
        // All five conditions must hold. With round edges chosen but palette shaders off, for
        // example, the folder is only looked for, roundEdgeShadersAvailable may become true, and
        // useRoundEdges still ends up false.
        useRoundEdges = roundEdgeShadersAvailable && useRoundEdges && useShadersInPalette &&
                        useShadersInScene && render->SupportsFloatTextures();
    }
    else
    {
        useRoundEdges = false;
    }
    WriteBool("UseRoundEdges", useRoundEdges);
    // Gets the final value, false included, so that the brick geometry agrees with what the
    // renderer will draw.
    BrickGeometry::SetLoadRoundEdges(useRoundEdges);
}

void KIVApplication::FindRoundEdgeShaders()
{
    // Only ever raises the flag, which starts as false; a missing folder leaves it alone.
    if (OpenRoundEdgeShaderFolder())
        roundEdgeShadersAvailable = true;
}

void KIVApplication::LoadRoundEdgeShaders(Render* render)
{
    if (!render)
        return;
    const RefPointer<Directory> folder = OpenRoundEdgeShaderFolder();
    if (!folder)
        return;
    BasicSet<Descriptor> entries;
    folder->List(String("*.sh"), entries);
    for (const Descriptor& entry : entries)
    {
        Shader::LoadArgs args;
        args.path.SetFromElement(folder.Get());
        // The shader is made only to see whether it can be; the pointer is not kept. One that
        // fails withdraws round edges altogether, and the rest are not tried.
        if (!args.path.Append(entry.name) || !render->GetObjectFactory()->Make<Shader>(&args))
        {
            roundEdgeShadersAvailable = false;
            return;
        }
    }
    // Reached when no listed file failed, which includes a folder that lists none.
    roundEdgeShadersAvailable = true;
}

bool KIVApplication::CreateDialogs(RenderControlManager* controlManager)
{
    PreferencesDialogContext context;
    context.shadersSupported = shadersSupported;
    context.roundEdgeShadersAvailable = roundEdgeShadersAvailable;
    context.useShadersInScene = useShadersInScene;
    context.useShadersInPalette = useShadersInPalette;
    context.postProcessingEnabled = postProcessingEnabled;
    context.postProcessingEffectCount = GetPostProcessingEffects().GetSize();
    preferencesDialog = Make<PreferencesControl>(controlManager, context);
    if (!preferencesDialog->OnCreate())
        return false;
    alertBox = Make<KIVAlertBox>(controlManager);
    if (!alertBox->OnCreate())
        return false;
    progressDialog = Make<ProgressBarDialog>(controlManager);
    return progressDialog->OnCreate();
}

void KIVApplication::ReadRecentModels()
{
    recentModels.Clear();
    // The text "A#B" gives the entries A and B in that order, the most recent first, as
    // StoreRecentModels wrote them.
    ReadText("RecentModels").Split(String("#"), recentModels);
    // "none" stands for an empty list when the list is stored.
    for (u32 index = 0; index < recentModels.GetSize(); ++index)
    {
        if (recentModels[index] == String("none"))
        {
            // Erasing moves the later entries down by one, so the loop ends here instead of going
            // on with a stale index; only the first "none" is removed.
            recentModels.Erase(index);
            break;
        }
    }
}

bool KIVApplication::LoadMaskerBitmapMask()
{
    const RefPointer<Directory> assets = AssetFolder();
    if (!assets)
        return false;
    Path path;
    path.SetFromElement(assets.Get());
    if (!path.Append(String(kMaskerPath)))
        return false;
    BitmapMask::LoadArgs args(path);
    maskerBitmapMask = ObjectFactory::Get()->Make<BitmapMask>(&args);
    // The mask is required: null here makes Setup fail.
    return maskerBitmapMask != nullptr;
}

void KIVApplication::LoadSounds()
{
    // Sounds are optional, unlike the mask. Set-up goes on without them, and AddButtonClickSound
    // accepts a missing click sound.
    pauseSound = KIVUtilities::Get()->LoadSound(String(kPauseSound));
    clickSound = KIVUtilities::Get()->LoadSound(String(kClickSound));
}

void KIVApplication::CreateUserModelFolders()
{
    constexpr u32 kDocumentsFolder = 3;
    const RefPointer<Directory> documents = Platform::Get().GetSpecialDirectory(kDocumentsFolder, true);
    // Passing true asks for the folders to be made when they are missing, where the shader lookup
    // passes false. The result is not checked, so a failure does not stop the set-up.
    if (documents)
        documents->OpenDirectory(String("VARO Creations/Models"), true);
}

void KIVApplication::StoreApplicationVersion()
{
    u32 parts[4];
    // When the version cannot be read, the stored one and the separate keys stay as they are.
    if (!GetVersion(parts))
        return;
    const Version version{parts[0], parts[1], parts[2], parts[3]};
    String text;
    ToString(version, text);
    WriteText("ApplicationVersion", text);
    if (const RefPointer<Preferences> store = Store())
    {
        // The single text written above carries all four parts, so the separate keys are removed.
        for (const char* old : {"ApplicationVersionMajor", "ApplicationVersionMinor",
                                "ApplicationVersionRevision", "ApplicationVersionBuild"})
            store->RemovePreference(String(old));
    }
}

void KIVApplication::AddRecentModel(const Path& path)
{
    // A file that does not exist changes neither the list nor the preference, and nobody is
    // notified.
    if (!path.Exists())
        return;
    const String entry = path.GetString(true);
    // An entry that is already listed moves to the front instead of appearing twice: adding C to
    // A, B, C gives C, A, B.
    for (u32 index = 0; index < recentModels.GetSize(); ++index)
    {
        if (recentModels[index] == entry)
        {
            recentModels.Erase(index);
            break;
        }
    }
    recentModels.Insert(0, entry);
    // Drops the oldest entries from the end. A new model added to a full list makes eleven
    // entries, and the last one goes.
    while (recentModels.GetSize() > kMaxRecentModels)
        recentModels.RemoveLast();
    StoreRecentModels();
    // Sent after the list and its stored copy agree, so an observer that reads either one finds
    // the new state.
    Notify(&KIVApplicationObserver::OnRecentModelsChanged, path);
}

void KIVApplication::RemoveRecentModels(const BasicArray<String>& paths)
{
    // Entries are removed only when their text matches exactly, and unknown paths are passed over.
    // The list is stored once after all removals, and unlike in AddRecentModel no observer is
    // notified.
    for (const String& removed : paths)
    {
        for (u32 index = 0; index < recentModels.GetSize(); ++index)
        {
            if (recentModels[index] == removed)
            {
                recentModels.Erase(index);
                break;
            }
        }
    }
    StoreRecentModels();
}

void KIVApplication::StoreRecentModels()
{
    if (recentModels.IsEmpty())
    {
        WriteText("RecentModels", String("none"));
        return;
    }
    String joined;
    for (u32 index = 0; index < recentModels.GetSize(); ++index)
    {
        // The separator goes only between entries, so a single entry is stored without any "#".
        if (index > 0)
            joined += "#";
        joined += recentModels[index];
    }
    WriteText("RecentModels", joined);
}

void KIVApplication::SetBrand(KIVBrands newBrand)
{
    if (!UserHasAccessToBrand(newBrand) || newBrand == brand)
        return;
    brand = newBrand;
    Notify(&KIVApplicationObserver::OnBrandChanged, newBrand);
}

void KIVApplication::SetEditCommand(Command* command)
{
    if (editCommand.Get() != command)
        editCommand = command;
}

void KIVApplication::SetCurrentModeCommand(Command* command)
{
    if (currentModeCommand.Get() != command)
        currentModeCommand = command;
}

void KIVApplication::ShowAboutBox()
{
    // The about box does not open on top of another modal dialog.
    if (IsModalNow())
        return;
    const RefPointer<LuaScriptManager> scripts = LuaScriptManager::Get();
    LuaPlus::LuaState* state = scripts ? scripts->GetLuaState() : nullptr;
    if (!state)
        return;
    // Whatever the scripts bound to this name is the about box.
    LuaPlus::LuaObject value = state->GetGlobals();
    // Goes from the globals through "kiv" and "commands" to "about", one level at a time. A level
    // that is not a table ends the attempt quietly instead of being indexed.
    for (const char* key : {"kiv", "commands", "about"})
    {
        if (!value.IsTable())
            return;
        value = value.GetByName(key);
    }
    BindableLuaObject* bound = GetBoundObject(value);
    Command* command = nullptr;
    // The name may be bound to an adapter, whose native command is taken out, or to a command
    // itself. Both casts give null for anything else, and then nothing runs.
    if (auto* adapter = dynamic_cast<LuaCommandAdapter*>(bound))
        command = adapter->GetAdaptee();
    else
        command = dynamic_cast<Command*>(bound);
    if (command)
        command->Do();
}

void KIVApplication::SetMainWindow(Window* window)
{
    mainWindow = window;
}

void KIVApplication::SetBrickDatabase(BrickDatabase* database)
{
    brickDatabase = database;
}

String KIVApplication::GetDocumentName() const
{
    // An untitled model has a name but no file.
    if (!documentPath.GetDirectory() || documentPath.GetName().IsEmpty())
        return String();
    const String& fileName = documentPath.GetName();
    // Only the last dot starts the extension: "house.v2.qbz" gives "house.v2". A name without a
    // dot is returned whole.
    const u32 dot = fileName.ReverseFind(u'.');
    return dot == String::npos ? fileName : fileName.SubString(0, dot);
}

void KIVApplication::SetShowExtendedTooltip(bool extended)
{
    if (showExtendedTooltip == extended)
        return;
    // Set before the notification, so an observer that asks the application back already gets the
    // new value.
    showExtendedTooltip = extended;
    Notify(&KIVApplicationObserver::OnExtendedTooltipChanged, extended);
}

void KIVApplication::SetOnline(bool isOnline)
{
    if (online == isOnline)
        return;
    online = isOnline;
    Notify(&KIVApplicationObserver::OnOnlineStatusChanged, isOnline);
}

bool KIVApplication::IsModalNow()
{
    // Either is enough: the application's own modal state or a modal depth above zero on the main
    // window. Quitting, the about box and the preferences all wait on this test.
    return IsModal() || (mainWindow && mainWindow->GetModalDepth() > 0);
}

bool KIVApplication::CanQuit()
{
    return !IsModalNow();
}

bool KIVApplication::ShouldTerminate()
{
    // The modal test comes first, so the question about unsaved changes is not put on top of an
    // open dialog.
    return !IsModalNow() && AskSaveChangesBeforeClosing(true);
}

void KIVApplication::WillTerminate()
{
    // Without a window, as after ReleaseResources, the placement stored earlier stays.
    if (!mainWindow)
        return;
    // Quitting in full screen keeps the placement the window goes back to.
    const WindowStyle& style = mainWindow->GetWindowedStyle();
    WriteText("mainWindowOrigin", VectorText(style.position));
    WriteText("mainWindowSize", VectorText(style.size));
}

int KIVApplication::MessageBox(u32 kind, const String& message, const String* title,
                               const String* defaultButton, const String* alternateButton,
                               const String* otherButton)
{
    // Until the set-up made the in-window box, the platform's panel speaks; so does a
    // run whose alerts go to stderr.
    if (!alertBox || AlertsGoToStandardError())
        return Application::MessageBox(kind, message, title, defaultButton, alternateButton, otherButton);
    // The alert box is given strings, not pointers, so an argument the caller left null becomes an
    // empty string.
    const auto text = [](const String* given) { return given ? *given : String(); };
    return static_cast<int>(alertBox->ShowAlert(kind, message, text(title), text(defaultButton),
                                                text(alternateButton), text(otherButton), nullptr, String()));
}

void KIVApplication::ShowPreferences()
{
    // The dialog exists only from CreateDialogs until ReleaseResources; a request outside that
    // time does nothing.
    if (preferencesDialog && !IsModalNow())
        static_cast<void>(preferencesDialog->Show());
}

void KIVApplication::OnModifiedChanged(bool modified)
{
    if (mainWindow)
        mainWindow->SetDocumentEdited(modified);
}

// Keys are compared without regard to case, and a change of any other key is ignored here.
void KIVApplication::OnPreferenceChanged(const String& key)
{
    // The utilities heard of the change first, so LoadSound already follows it.
    if (key.CompareNoCase(String("PLAYSOUND")) == 0)
        pauseSound = KIVUtilities::Get()->LoadSound(String(kPauseSound));
}

RefPointer<Texture> KIVApplication::LoadTexture(const String& path, Render* render)
{
    // Without the asset folder there is no texture, and the caller gets null.
    const RefPointer<Directory> assets = AssetFolder();
    return assets ? KIVUtilities::Get()->LoadTextureFromDirectory(assets.Get(), path, render) : nullptr;
}

SimpleSound* KIVApplication::LoadSound(const String& soundName)
{
    // Kept until the next call: the caller takes its own reference at once.
    lastSound = KIVUtilities::Get()->LoadSound(soundName);
    return lastSound.Get();
}

void KIVApplication::AddButtonClickSound(ButtonControl* button)
{
    // A button handed in before the click sound is loaded, or when it could not be loaded, gets no
    // sound.
    if (!button || !clickSound)
        return;
    const RefPointer<ButtonSoundAugmentation> augmentation = Make<ButtonSoundAugmentation>(clickSound.Get());
    augmentation->Attach(button);
}

void KIVApplication::ReleaseResources()
{
    // The application object itself lives on after this, so its methods must cope with the null
    // references. MessageBox then falls back to the platform's panel, and WillTerminate stores no
    // window placement.
    mainWindow = nullptr;
    preferencesDialog = nullptr;
    alertBox = nullptr;
    progressDialog = nullptr;
    brickPalette = nullptr;
    maskerBitmapMask = nullptr;
    pauseSound = nullptr;
    clickSound = nullptr;
    lastSound = nullptr;
    editCommand = nullptr;
    currentModeCommand = nullptr;
    storedModel = nullptr;
    loadHandler = nullptr;
    postProcessor = nullptr;
    // Ends the connections to the updater and the building view now; the one to the preferences
    // lasts until DisconnectAll.
    UpdateObserver::Disconnect();
    BrickConnectSceneControlObserver::Disconnect();
    // The same test as in the destructor: services installed by another object are left in place.
    if (ControlKitServices::Get() == this)
        ControlKitServices::Install(nullptr);
}

} // namespace VARO
