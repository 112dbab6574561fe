/*
 * Reads stored models through a loader, turns the loader's error bits into messages and a verdict
 * on whether the model can be used, and converts stored or placed bricks into palette bricks,
 * records and descriptions. LoadModel drives the first part: it shows the messages before it
 * judges the flags, so the user hears of partial damage even when the model is accepted. Messages
 * appear directly on the main thread and through a self-owning observer from other threads. No
 * method keeps state between calls; results go into the caller's model, arrays and brand.
 */
#include "Base/SystemUpdater.h"
#include "Base/Thread.h"
#include "Base/UpdateObserver.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Core/KIVBrick.h"
#include "KIVLib/Core/KIVModelFiles.h"
#include "KIVLib/Core/PaletteBrickDescription.h"
#include "KIVLib/Core/SceneBrickRecord.h"
#include "ModelIO/ModelLoaderAbstract.h"
#include "ModelIO/StoredModelValidator.h"
#include "Resources/LocalizedString.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

constexpr u32 kLoadOptions = 1;
constexpr const char* kModelInsideQBZ = "IMAGE100.QBZML";
constexpr u32 kMessageKind = 1;
// Not one of the fatal bits: the model stays usable once its instructions are cleared.
constexpr u32 kBrokenInstructions = 0x100;
// Path, version, parser and miscellaneous errors leave nothing usable.
constexpr u32 kFatalErrors = 0x001 | 0x002 | 0x200 | 0x800;

struct ErrorMessage
{
    u32 flag;
    const char* key;
};

// In the order the user sees them.
constexpr ErrorMessage kErrorMessages[] = {
    {0x001, "PATH_LOADFILEERROR"},  {0x002, "VERSION_LOADFILEERROR"}, {0x200, "PARSER_LOADFILEERROR"},
    {0x800, "MISC_LOADFILEERROR"},  {0x100, "BI_LOADFILEERROR"},      {0x020, "PART_LOADFILEERROR"},
    {0x004, "JOINT_LOADFILEERROR"}, {0x008, "CAMERA_LOADFILEERROR"},
};

// Walks the table rather than the bits, so each set flag gives one box in table order: 0x104 shows
// the BI message first, then the JOINT one. A bit without a table entry shows nothing.
void ShowErrorMessages(u32 flags)
{
    ApplicationServices* application = ApplicationServices::Get();
    if (!application)
        return;
    const String title = LocalizedString(String("UNABLETOLOADFILE")).GetText();
    const String ok = LocalizedString(String("OK")).GetText();
    const String none;
    for (const ErrorMessage& message : kErrorMessages)
    {
        if ((flags & message.flag) != 0)
            application->MessageBox(kMessageKind, LocalizedString(String(message.key)).GetText(), &title, &ok,
                                    &none, &none);
    }
}

// Shows a loading thread's messages on the main thread's next tick, without waiting for
// it: the main thread may itself be waiting for that loading thread.
class PostedErrorMessages : public UpdateObserver
{
public:
    static void Post(u32 flags)
    {
        const RefPointer<PostedErrorMessages> messages = Make<PostedErrorMessages>(flags);
        // The object refers to itself to outlive this call, as the local pointer ends here. This
        // has to be set before queueing, because the main thread may run Update right afterwards.
        messages->self = messages;
        SystemUpdater::QueueConnect(messages.Get());
    }

    explicit PostedErrorMessages(u32 errorFlags) : flags(errorFlags) {}

    void Update() override
    {
        // Disconnected before the boxes are shown, so that a tick arriving while one is open does
        // not show them again.
        Disconnect();
        // Takes over the self reference before it is cleared; otherwise the object could be gone
        // when its flags are read below.
        const RefPointer<PostedErrorMessages> last = self;
        self = nullptr;
        ShowErrorMessages(flags);
    }

private:
    u32 flags;
    RefPointer<PostedErrorMessages> self;
};

// The path the model is read from: inside a QBZ archive its one model member.
Path ModelPath(const Path& file)
{
    Path path = file;
    // A file that opens as a directory counts as an archive and gets the member name appended; any
    // other file is read under its own path.
    if (file.OpenDirectory(false))
        path.Append(String(kModelInsideQBZ));
    return path;
}

} // namespace

bool KIVModelFiles::LoadModel(const Path& file, StorageScene2* model, BrickDatabase* database,
                              bool showErrors)
{
    if (!model)
        return false;
    const RefPointer<ModelLoaderAbstract> loader = Make<ModelLoaderAbstract>(database);
    bool usable = loader->Load(ModelPath(file), *model, kLoadOptions);
    // A failed load may still leave a usable model: with 0x020 alone the evaluation returns true,
    // with 0x002 it returns false.
    if (!usable)
    {
        if (showErrors)
            ShowLoaderErrors(loader.Get());
        usable = EvaluateLoaderErrors(loader.Get(), model);
    }
    // Also runs for a partial load that was accepted; without a database the bricks go unchecked.
    if (usable && database)
        StoredModelValidator::ValidateBricks(*database, *model);
    return usable;
}

void KIVModelFiles::ShowLoaderErrors(ModelLoader* loader)
{
    if (!loader || loader->GetErrorFlags() == 0)
        return;
    if (Thread::IsMainThread())
        ShowErrorMessages(loader->GetErrorFlags());
    else
        PostedErrorMessages::Post(loader->GetErrorFlags());
}

bool KIVModelFiles::EvaluateLoaderErrors(ModelLoader* loader, StorageScene2* model)
{
    const u32 flags = loader ? loader->GetErrorFlags() : 0;
    if ((flags & kFatalErrors) != 0)
        return false;
    // 0x100 alone clears the instructions and returns true; 0x101 has already returned false
    // above, with the instructions untouched.
    if ((flags & kBrokenInstructions) != 0 && model)
        model->buildingInstructions.Clear();
    return true;
}

// The first "name" in a "Brand" group decides: the result of its conversion is returned even when
// it is false. A "Brand" group without a "name" lets the search go on to the next group.
bool KIVModelFiles::ReadBrandFromMeta(StorageScene2* model, KIVBrands& brand)
{
    if (!model)
        return false;
    for (const StorageScene2::Meta& meta : model->metas)
    {
        if (meta.name != String("Brand"))
            continue;
        for (const StorageScene2::Attribute& attribute : meta.attributes)
        {
            if (attribute.key != String("name"))
                continue;
            u32 position = 0;
            return FromString(brand, attribute.value, position);
        }
    }
    return false;
}

// True when model and array end with equally many bricks. The array is appended to and not
// cleared, so it has to come in empty for the result to mean that every remaining brick was
// converted. If the second of three bricks fails, removal leaves 2 and 2, which is true; without
// removal it is 3 and 2, which is false.
bool KIVModelFiles::CreatePaletteBricks(StorageScene2* model, BrickDatabase* database,
                                       BasicArray<RefPointer<BrickPalette::Brick>>& bricks,
                                       bool removeInvalid)
{
    if (!model)
        return false;
    u32 index = 0;
    while (index < model->bricks.GetSize())
    {
        const RefPointer<StorageScene2::Brick>& stored = model->bricks[index];
        RefPointer<BrickPalette::Brick> brick = stored ? CreatePaletteBrick(*stored, database) : nullptr;
        if (brick)
        {
            bricks.Append(brick);
            ++index;
        }
        else if (removeInvalid)
        {
            // The index stays where it is, since the next brick moves into the erased place. The
            // reference taken above must not be used after this.
            model->bricks.Erase(index);
        }
        else
        {
            ++index;
        }
    }
    return model->bricks.GetSize() == bricks.GetSize();
}

void KIVModelFiles::CreatePrimitiveElementBricks(const BasicArray<Part*>& parts,
                                                BasicArray<RefPointer<PrimitiveElementBrick>>& bricks)
{
    BasicArray<RefPointer<Brick>> owners;
    Scene::CollectBricksOfParts(parts, owners);
    for (const RefPointer<Brick>& owner : owners)
    {
        // A record that comes back null is left out, so the result can hold fewer entries than
        // there are owners.
        if (RefPointer<PrimitiveElementBrick> record = RecordSceneBrick(dynamic_cast<KIVBrick*>(owner.Get())))
            bricks.Append(record);
    }
}

// Fills a temporary palette brick from the placed one and has that described; the text is empty
// when the element has no part or the part no brick.
String KIVModelFiles::GetSceneBrickDescription(BrickDatabase* database, PrimitiveElement* element)
{
    Part* part = element ? element->GetPart() : nullptr;
    Brick* brick = part ? part->GetBrick() : nullptr;
    if (!brick)
        return String();
    // The palette brick's text without main groups: a placed brick has none.
    const RefPointer<BrickPalette::Brick> described = Make<BrickPalette::Brick>();
    described->designID = static_cast<s32>(brick->GetDesignID());
    described->itemNos = brick->GetItemNos();
    for (const RefPointer<Part>& brickPart : brick->GetParts())
    {
        // A single part shows the element's own part.
        Part& shown = brick->GetParts().GetSize() == 1 ? *part : *brickPart;
        // Bone transformations are not copied, so this brick serves the text only.
        const RefPointer<BrickPalette::Part> entry = Make<BrickPalette::Part>();
        entry->designID = shown.GetDesignID();
        entry->materials = shown.GetMaterials();
        entry->decorations = shown.GetDecorations();
        described->parts.Append(entry);
    }
    return GetBrickDescription(database, described.Get());
}

} // namespace VARO
