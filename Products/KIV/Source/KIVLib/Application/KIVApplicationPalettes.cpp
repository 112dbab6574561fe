/*
 * Fills the application's brick palette in one held update, from palette folders, model files,
 * library groups and the brick database. LoadPalettesAndModules drives it: it reads the
 * preferences, calls the loaders in a fixed order, ends the update and stores the names of the
 * palettes it gathered. The loaders that add bags or group models assert that updates are held, so
 * they belong between BeginUpdate and EndUpdate. Model files are read on the calling thread and
 * handed to a queue of operations, whose results are used only after the queue has finished. The
 * flag allBricksBagMade links the loaders, so that a palette already filled with all bricks keeps
 * a second such bag from being added.
 */
#include "Base/Assertions.h"
#include "Base/OperationQueue.h"
#include "Base/Platform.h"
#include "Base/TraceHook.h"
#include "Base/ValueText.h"
#include "BrickDatabase/BrickDatabase.h"
#include "KIVLib/Application/KIVApplication.h"
#include "KIVLib/Application/LoadModuleOperation.h"
#include "KIVLib/Application/LoadPaletteBricksOperation.h"
#include "KIVLib/Core/BrickPaletteBagLoaderPAXML.h"
#include "KIVLib/Core/PreferencesStore.h"
#include "KIVLib/Palettes/BrickPaletteBagLoaderModel.h"
#include "Storage/Descriptor.h"
#include "Storage/File.h"
#include "Storage/MatchWildcard.h"
#include "Storage/ReadFileToAString.h"
#include "Storage/RootDirectory.h"

namespace VARO {

namespace {

constexpr u32 kFirstCatalogueDesign = 1000;
constexpr u32 kAllBricksMaterial = 21;
// Two numberings meet here: a bag's brand field holds this value, while the result of
// GetPaletteBrand is compared with the one below. They can't be swapped.
constexpr s32 kBrontelBrandValue = 2;
constexpr u32 kBrontelPaletteBrand = 1;

// Without a store the text is empty, so a caller can't tell that case from an empty preference.
String ReadPreferenceText(const char* key)
{
    String value;
    if (const RefPointer<Preferences> store = Preferences::Get())
        store->GetPreference(String(key), value);
    return value;
}

// A folder given as a native path, opened from the root.
RefPointer<Directory> OpenNativeFolder(const String& nativePath)
{
    const String path = Platform::NativePathToPath(nativePath);
    // An empty path ends here as null, which callers handle like a folder that didn't open.
    if (path.IsEmpty())
        return nullptr;
    return RootDirectory::Get()->OpenDirectory(path, false);
}

// Serves the trace lines only; nothing is opened by this text. It falls back to the platform's
// folder when the user data directory itself isn't there.
String UserDataText(Directory* userData, const String& name)
{
    String text = userData ? userData->GetName(true) : Platform::Get().GetUserDataFolder();
    text += "/";
    text += name;
    return text;
}

// Judged by the name alone. LoadPaletteFolder uses the answer to choose between loading an entry
// as a model and opening it as a palette folder.
bool IsModelPaletteName(const String& name)
{
    for (const char* pattern : {"*.qbz", "*.qbzml", "*.ldr"})
    {
        if (MatchWildcard(name, String(pattern)))
            return true;
    }
    return false;
}

// "name|1.0.0.0" entries joined by ",": the stored form keeps all four version parts.
String PaletteNamesText(const PaletteNames& names)
{
    String text;
    for (const PaletteName& entry : names)
    {
        if (!text.IsEmpty())
            text += ",";
        text += entry.name;
        text += "|";
        text.Append(entry.version.major);
        for (const u32 part : {entry.version.minor, entry.version.revision, entry.version.build})
        {
            text += ".";
            text.Append(part);
        }
    }
    return text;
}

// A brick of the design as the all-bricks bag holds it: its parts in the first colour 21.
RefPointer<BrickPalette::Brick> MakeBrickOfDesign(u32 design, BrickDatabase& database)
{
    const RefPointer<BrickPalette::Brick> brick = Make<BrickPalette::Brick>();
    // The design is set first because the parts are created on that brick. If either step fails
    // the result is null, and callers leave the design out.
    if (!brick->SetDesignID(design, database) ||
        !BrickPaletteBagLoaderPAXML::CreateParts(database, *brick, &kAllBricksMaterial, String()))
        return nullptr;
    return brick;
}

using ModuleOperations = BasicArray<RefPointer<LoadModuleOperation>>;

// Reads every "*.qbzml" file of the folder, in name order without case, into a queued
// operation. An entry that cannot be opened or read ends the walk with false when
// `stopAtUnreadable`, else it is left out.
bool QueueModelFiles(Directory& folder, BrickDatabase* database, OperationQueue& queue,
                     ModuleOperations& operations, bool stopAtUnreadable)
{
    BasicSet<Descriptor> entries;
    folder.ListElements(String("*.qbzml"), entries);
    for (const Descriptor& entry : entries)
    {
        if ((entry.attributes & AttributeDirectory) != 0)
            continue;
        String fullPath = folder.GetName(true);
        fullPath += "/";
        fullPath += entry.name;
        const RefPointer<LoadModuleOperation> operation = Make<LoadModuleOperation>(fullPath, database);
        // The text is read here, before the operation is queued, so the operation never starts
        // with a half-filled text.
        const RefPointer<File> file = folder.OpenFile(entry.name, ModeRead, false, nullptr);
        if (!file || !ReadFileToAString(file.Get(), operation->text))
        {
            if (!stopAtUnreadable)
                continue;
            String line("Could not load module: ");
            line += fullPath;
            Trace(line, true);
            // Operations queued before this point stay in the queue, so the caller must wait for
            // it even after false.
            return false;
        }
        // The array keeps the operations reachable after the queue is done, and in the order of
        // the file names whatever order they finish in.
        operations.Append(operation);
        queue.AddOperation(operation.Get());
    }
    return true;
}

} // namespace

void KIVApplication::LoadPalettesAndModules()
{
    // This return must stay ahead of BeginUpdate, or the palette would be left with its updates
    // held.
    if (!brickPalette || !brickDatabase)
        return;
    String sortText;
    // Without a store or a stored entry, sortByIDOnly keeps the value it had.
    if (const RefPointer<Preferences> store = Preferences::Get();
        store && store->GetPreference(String("SORTBYIDONLY"), sortText))
    {
        bool sortByID = false;
        FromString(sortByID, sortText);
        BrickPalette::sortByIDOnly = sortByID;
    }
    const String palettePath = ReadPreferenceText("PalettePath");
    const String userPalettesPath = ReadPreferenceText("UserPalettesPath");
    PaletteNames paletteNames;
    // From here to EndUpdate there must be no early return, since each hold needs its release.
    brickPalette->BeginUpdate();
    const RefPointer<Directory> userData = GetUserDataDirectory();

    // A set PalettePath names a single palette that takes the place of the default folder. In that
    // case the all-bricks bag isn't ensured either.
    if (!palettePath.IsEmpty())
    {
        if (const RefPointer<Directory> folder = OpenNativeFolder(palettePath))
            static_cast<void>(LoadPalette(folder.Get(), &paletteNames));
    }
    else
    {
        const String folderName = ReadPreferenceText("userPalettesDirName");
        RefPointer<Directory> folder;
        // The name comes from a preference, so it must pass as a single component before it is
        // opened under the user data folder. A refused name ends in the trace line below, like a
        // folder that can't be opened.
        if (userData && Directory::IsSafeComponentName(folderName))
            folder = userData->OpenDirectory(folderName, false);
        if (folder)
        {
            LoadPaletteFolder(folder.Get(), &paletteNames);
        }
        else
        {
            String line("Unable to open palettes directory: ");
            line += UserDataText(userData.Get(), folderName);
            TraceVerbose(line, true);
        }
        // Comes after the folder so that a palette filled there with all bricks counts, and runs
        // as well when the folder could not be opened, so the user still has bricks to choose
        // from.
        EnsureAllBricksBag();
    }

    if (!userPalettesPath.IsEmpty())
    {
        // The text is tried first as a folder under user data, and only then as a native path.
        RefPointer<Directory> folder = userData ? userData->OpenDirectory(userPalettesPath, false) : nullptr;
        if (!folder)
            folder = OpenNativeFolder(userPalettesPath);
        if (folder)
        {
            LoadPaletteFolder(folder.Get(), &paletteNames);
        }
        else
        {
            String line("Unable to open user palettes directory: ");
            line += UserDataText(userData.Get(), userPalettesPath);
            TraceVerbose(line, true);
        }
    }

    // Each entry that opens as a directory is one group; other entries are passed over, and a
    // missing LibraryGroups folder isn't traced.
    if (const RefPointer<Directory> groups =
            userData ? userData->OpenDirectory(String("LibraryGroups"), false) : nullptr)
    {
        BasicSet<Descriptor> entries;
        groups->ListElements(String("*"), entries);
        for (const Descriptor& entry : entries)
        {
            if (const RefPointer<Directory> group = groups->OpenDirectory(entry.name, false))
                LoadLibraryGroup(group.Get());
        }
    }

    // What a model may hold is the whole library, whatever the bags above offer: the
    // all-bricks bag leaves the designs below 1000 out, and a chosen palette has no such bag.
    AddLibraryBricks();
    brickPalette->EndUpdate();
    // Each loader has waited for its queue by now, so no operation is still writing to the names.
    const String names = PaletteNamesText(paletteNames);
    if (const RefPointer<Preferences> store = Preferences::Get())
    {
        store->SetPreference(String("PaletteNames"), names);
        // Saving is particular to PreferencesStore; with another kind of store the value is set
        // and no save is asked for.
        if (auto* saved = dynamic_cast<PreferencesStore*>(store.Get()))
            saved->Save();
    }
}

// Reads the modules and the bricks of one palette folder side by side, then joins them into the
// bag. On false no bag is added.
bool KIVApplication::LoadPalette(Directory* folder, PaletteNames* paletteNames)
{
    if (!folder || !brickPalette || !brickDatabase)
        return false;
    VARO_ASSERT(brickPalette->AreUpdatesHeld(), "a palette is loaded outside the load that notifies once");
    const RefPointer<OperationQueue> queue = Make<OperationQueue>();
    const RefPointer<Directory> modules = folder->OpenDirectory(String("Modules"), false);
    const RefPointer<LoadPaletteBricksOperation> bricks =
        Make<LoadPaletteBricksOperation>(folder, brickDatabase.Get(), paletteNames);
    queue->AddOperation(bricks.Get());
    ModuleOperations operations;
    // A folder without Modules counts as read. One unreadable module file rejects the whole
    // palette, whereas a file that was read but not parsed is merely left out below.
    const bool modulesRead =
        !modules || QueueModelFiles(*modules, brickDatabase.Get(), *queue, operations, true);
    // Every way out waits: no operation may outlive the names, the bag or the database.
    queue->WaitUntilAllOperationsAreFinished();
    if (!modulesRead || !bricks->succeeded)
        return false;
    BrickPalette::Bag& bag = *bricks->bag;
    for (const RefPointer<LoadModuleOperation>& operation : operations)
    {
        if (operation->parsed)
            bag.models.Append(operation->scene);
    }
    // A negative brand is ruled out before the cast. The test follows the loop above so that
    // IsEmpty sees the bag with its models. Filling the bag here also sets allBricksBagMade, which
    // turns a later EnsureAllBricksBag into a no-op.
    if (bag.brand >= 0 && GetPaletteBrand(static_cast<KIVBrands>(bag.brand)) == kBrontelPaletteBrand &&
        bag.IsEmpty())
        FillBagWithAllBricks(&bag);
    brickPalette->AddBag(bag);
    return true;
}

// Goes through one level of entries. The results are dropped on purpose: a palette that fails
// doesn't stop the ones after it.
void KIVApplication::LoadPaletteFolder(Directory* folder, PaletteNames* paletteNames)
{
    if (!folder)
        return;
    BasicSet<Descriptor> entries;
    folder->ListElements(String("*"), entries);
    for (const Descriptor& entry : entries)
    {
        if (IsModelPaletteName(entry.name))
        {
            Path file;
            file.SetFromElement(folder);
            if (file.Append(entry.name))
                static_cast<void>(LoadModelPalette(file, paletteNames));
        }
        else if (const RefPointer<Directory> palette = folder->OpenDirectory(entry.name, false))
        {
            static_cast<void>(LoadPalette(palette.Get(), paletteNames));
        }
    }
}

bool KIVApplication::LoadModelPalette(const Path& file, PaletteNames* paletteNames)
{
    // Unlike in LoadPalette, the names must be given, because the loader takes them by reference.
    if (!brickPalette || !brickDatabase || !paletteNames)
        return false;
    VARO_ASSERT(brickPalette->AreUpdatesHeld(),
                "a model palette is loaded outside the load that notifies once");
    // The model is loaded into a fresh bag, so a load that fails midway leaves the palette
    // untouched.
    const RefPointer<BrickPalette::Bag> bag = Make<BrickPalette::Bag>();
    BrickPaletteBagLoaderModel loader;
    if (!loader.Load(file, *bag, *brickDatabase, *paletteNames))
        return false;
    brickPalette->AddBag(*bag);
    return true;
}

void KIVApplication::EnsureAllBricksBag()
{
    if (allBricksBagMade || !brickPalette)
        return;
    VARO_ASSERT(brickPalette->AreUpdatesHeld(),
                "the all-bricks bag is made outside the load that notifies once");
    const RefPointer<BrickPalette::Bag> bag = Make<BrickPalette::Bag>();
    bag->name = "Brontel";
    bag->brand = kBrontelBrandValue;
    bag->version = Version{1, 0, 0, 0};
    bag->countable = false;
    bag->brandFilter = true;
    FillBagWithAllBricks(bag.Get());
    brickPalette->AddBag(*bag);
}

void KIVApplication::FillBagWithAllBricks(BrickPalette::Bag* bag)
{
    if (!bag || !brickDatabase)
        return;
    BasicArray<u32> designs;
    brickDatabase->GetDesignIDs(designs);
    for (const u32 design : designs)
    {
        // Design 999 is skipped and 1000 is the first one kept.
        if (design < kFirstCatalogueDesign)
            continue;
        if (const RefPointer<BrickPalette::Brick> brick = MakeBrickOfDesign(design, *brickDatabase))
            bag->AddBrick(*brick, 1, *brickDatabase);
    }
    // Set once the designs have been walked, even if none gave a brick; the early return above
    // leaves it as it was.
    allBricksBagMade = true;
}

void KIVApplication::AddLibraryBricks()
{
    if (!brickPalette || !brickDatabase)
        return;
    BasicArray<u32> designs;
    brickDatabase->GetDesignIDs(designs);
    for (const u32 design : designs)
    {
        if (const RefPointer<BrickPalette::Brick> brick = MakeBrickOfDesign(design, *brickDatabase))
            brickPalette->AddLibraryBrick(*brick, *brickDatabase);
    }
}

void KIVApplication::LoadLibraryGroup(Directory* group)
{
    if (!group || !brickPalette)
        return;
    VARO_ASSERT(brickPalette->AreUpdatesHeld(),
                "a library group is loaded outside the load that notifies once");
    const RefPointer<OperationQueue> queue = Make<OperationQueue>();
    ModuleOperations operations;
    // With false as the last argument the walk skips unreadable files and always returns true, so
    // there is no result to check.
    static_cast<void>(QueueModelFiles(*group, brickDatabase.Get(), *queue, operations, false));
    // The parsed flag and the scene belong to the operations until the queue is done, so the loop
    // must not start earlier.
    queue->WaitUntilAllOperationsAreFinished();
    for (const RefPointer<LoadModuleOperation>& operation : operations)
    {
        if (!operation->parsed)
            continue;
        Path path;
        static_cast<void>(path.Append(operation->name));
        brickPalette->AddModel(operation->scene.Get(), path);
    }
}

} // namespace VARO
