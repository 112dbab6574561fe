/*
 * Turns the scene's bricks into a spreadsheet package with pictures. Do asks for a file and hands
 * it to ExportTo, which creates a zip in the memory volume, lets CollectRows count the bricks and
 * write their pictures, and then lets WriteMembers add the XML parts built from those rows. The
 * finished bytes are read back and put in place of the target in one call. The shared strings are
 * command state that the worksheet builder fills, so they are cleared before each export and
 * written after the worksheet.
 */
#include "KIVLib/Commands/ExportBOMCommand.h"

#include "Base/Geometry/Vector2.h"
#include "Base/ObjectFactory.h"
#include "Base/Platform.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Commands/CommandAlerts.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Core/SceneBrickRecord.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "Platform/Qt/FilePanels.h"
#include "Resources/LocalizedString.h"
#include "Resources/XMLDOM.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/MemoryStorageFactory.h"
#include "Storage/Path.h"
#include "Storage/ReadFileToAString.h"
#include "Storage/RootDirectory.h"
#include "Storage/Zip/ZipStorageDirectory.h"

namespace VARO {

namespace {

constexpr u32 kDocumentsFolder = 3;
constexpr u32 kPictureMaterialKind = 2;

using BrickCounts =
    BasicMap<RefPointer<PrimitiveElementBrick>, unsigned long, PrimitiveElementBrick::BrickLess>;

// Rows count from 1, so row 3 gives xl/media/image3.png. The drawing code numbers its image ids
// the same way.
String PictureMember(u32 row)
{
    String member("xl/media/image");
    member.Append(row);
    member.Append(".png");
    return member;
}

// A null document or a file that cannot be opened counts as failure, which lets callers chain
// members with &&.
bool SaveMember(Directory* package, const char* member, const RefPointer<XMLDOM>& document)
{
    const RefPointer<File> file = package->OpenFile(String(member), ModeRead | ModeWrite, true, nullptr);
    return file && document && document->Save(file.Get());
}

} // namespace

ExportBOMCommand::ExportBOMCommand(BrickConnectSceneControl* view) : Command(false, false), sceneControl(view)
{
    if (view)
        BrickConnectSceneControlObserver::Connect(view);
    // Called directly as well, so the state is also set when there is no view to connect to.
    UpdateCommandEnable();
}

void ExportBOMCommand::FinalRelease()
{
    BrickConnectSceneControlObserver::Disconnect();
    Command::FinalRelease();
}

void ExportBOMCommand::UpdateCommandEnable()
{
    SetEnable(sceneControl && !sceneControl->Empty());
}

void ExportBOMCommand::OnBricksChanged()
{
    UpdateCommandEnable();
}

void ExportBOMCommand::Do()
{
    // A scene that is being loaded is not read.
    if (!sceneControl || RefuseWhileModelLoads(sceneControl.Get()))
        return;
    ApplicationServices* application = ApplicationServices::Get();
    // Both types get the same package, since ExportTo receives just the path and not the chosen
    // type.
    const BasicArray<Pair<String, String>> types{
        Pair<String, String>{String("Spreadsheet workbook (*.xlsx)"), String("xlsx")},
        Pair<String, String>{String("Zip file (*.zip)"), String("zip")}};
    const RefPointer<Directory> start = Platform::Get().GetSpecialDirectory(kDocumentsFolder, true);
    const String proposed = application ? application->GetDocumentName() : String();
    Path chosen;
    u32 typeIndex = 0;
    if (!ShowSaveFilePanel(chosen, start.Get(), proposed, types, &typeIndex,
                           application ? application->GetMainWindow() : nullptr, String("Save BOM to file")))
        return;
    // A cancelled panel has already returned, so the warning appears just for a failed export.
    if (!ExportTo(chosen))
        ShowCommandWarning(LocalizedString(String("UNABLETOEXPORTMODELTO")),
                           Platform::PathToNativePath(chosen.GetString(true)));
}

bool ExportBOMCommand::ExportTo(const Path& target)
{
    Directory* folder = target.GetDirectory().Get();
    const String& targetName = target.GetName();
    const RefPointer<Directory> memory =
        RootDirectory::Get()->OpenDirectory(String(MemoryStorageFactory::GetVolumeName()), false);
    if (!folder || targetName.IsEmpty() || !memory)
        return false;
    // The storage layer opens only a name with a zip extension as an archive, whatever
    // the user called the workbook.
    String name = targetName;
    name.Append(".zip");
    // A package left by an export that was cut short is not built upon.
    memory->Remove(name, false);
    bool complete = false;
    {
        Directory::OpenArgs args;
        args.parent = memory.Get();
        args.components.Append(name);
        args.create = true;
        const RefPointer<ZipStorageDirectory> package =
            ObjectFactory::Get()->Make<ZipStorageDirectory>(&args);
        if (package)
        {
            // Strings left by an earlier export would otherwise end up in this workbook's table.
            ClearSharedStrings();
            // Runs before WriteMembers because the pictures go straight into the package and the
            // rows record which of them exist; the drawing parts then name just those.
            const Rows rows = CollectRows(package.Get());
            // A package that still reports unwritten changes counts as incomplete, even when its
            // members were all saved.
            complete = WriteMembers(package.Get(), rows) && !package->HasUnwrittenChanges();
        }
    }
    // The archive is complete only once the package directory has let go of it.
    AString bytes;
    Path archive;
    archive.SetFromElement(memory.Get());
    // The chain stops at the first failure, so replacing the target is attempted just when the
    // package was completed and read back. The memory copy is removed on either outcome.
    const bool written = complete && archive.Append(name) && ReadFileToAString(archive, bytes) &&
                         folder->ReplaceElementFile(targetName, bytes.GetData(), bytes.GetLength());
    memory->Remove(name, false);
    return written;
}

ExportBOMCommand::Rows ExportBOMCommand::CollectRows(Directory* package)
{
    Rows rows;
    Scene* scene = sceneControl ? sceneControl->GetScene() : nullptr;
    BrickConnectSceneManager* sceneManager = sceneControl ? sceneControl->GetSceneManager() : nullptr;
    if (!scene || !sceneManager)
        return rows;
    BrickCounts counts;
    for (const RefPointer<Brick>& brick : scene->GetBricks())
    {
        const RefPointer<PrimitiveElementBrick> record =
            RecordAnySceneBrick(*brick, sceneManager->GetBrickDatabase());
        // Records that BrickLess ranks as equal share one entry: three like bricks leave one key
        // with the count 3. The map's order becomes the order of the rows.
        ++counts[record];
    }
    // One picture control for every row: making one per row costs more than the picture.
    const RefPointer<BricksControl> picture = Make<BricksControl>(sceneControl->GetManager(), sceneManager);
    picture->SetMaterialKind(kPictureMaterialKind);
    const Vector2 size(kPictureSide, kPictureSide);
    u32 position = 0;
    for (const auto& [record, count] : counts)
    {
        SheetRow_t row = MakeRow(*record, static_cast<u32>(count));
        // The number advances for each row, with or without a picture, so picture numbers match
        // row positions: if row 2 has none, the members are image1.png and image3.png. The drawing
        // and its relationships rely on this.
        const String member = PictureMember(++position);
        if (package)
        {
            // The control is reused, so the previous row's brick is cleared out before this one is
            // added.
            picture->SetBricks(BasicArray<RefPointer<PrimitiveElementBrick>>(), 0.0f, 0.0f);
            // A row whose brick cannot be shown names no picture.
            if (picture->AddBrickCopyWithDatabaseView(*record) &&
                SaveImage(package, member, size, picture.Get()))
                row.imagePath = member;
        }
        rows.Append(row);
    }
    return rows;
}

ExportBOMCommand::SheetRow_t ExportBOMCommand::MakeRow(const PrimitiveElementBrick& record,
                                                       u32 quantity) const
{
    SheetRow_t row;
    const AbstractPaletteBrick* paletteBrick = record.GetPaletteBrick();
    row.itemNos = paletteBrick->GetItemNos();
    // Palette entries of another type keep design id 0, and the name is then looked up for 0.
    if (const auto* described = dynamic_cast<const BrickPalette::Brick*>(paletteBrick))
        row.designID = static_cast<u32>(described->GetDesignID());
    BrickConnectSceneManager* sceneManager = sceneControl->GetSceneManager();
    if (BrickDatabase* database = sceneManager ? sceneManager->GetBrickDatabase() : nullptr)
        row.designName = database->GetDesignName(row.designID);
    row.quantity = quantity;
    row.colorCodes = ColorCodesOf(record);
    return row;
}

// Lists the materials over all parts in order of first appearance, each once. With the part
// materials {21, 0} and {23}, the 0 resolves to 21 and is dropped as a duplicate, leaving the
// entries for 21 and 23 joined by a comma.
String ExportBOMCommand::ColorCodesOf(const PrimitiveElementBrick& record) const
{
    BasicArray<String> entries;
    for (u32 part = 0; part < record.GetNumberOfParts(); ++part)
    {
        const BasicArray<u32>& materials = record.GetPartMaterials(part);
        for (u32 material : materials)
        {
            // 0 stands for the part's first material.
            const u32 id = material == 0 ? materials[0] : material;
            // The id also forms the key of the localized name, so id 21 looks up Material21.
            String key("Material");
            key.Append(id);
            String entry;
            entry.Append(id);
            entry.Append(" - ");
            entry.Append(LocalizedString(key).GetText());
            if (!entries.Contains(entry))
                entries.Append(entry);
        }
    }
    String codes;
    codes.Join(String(", "), entries);
    return codes;
}

bool ExportBOMCommand::WriteMembers(Directory* package, const Rows& rows)
{
    // These builders are static and take no arguments, so plain function pointers can stand in a
    // table.
    struct FixedMember
    {
        const char* name;
        RefPointer<XMLDOM> (*build)();
    };
    const FixedMember fixed[] = {{"_rels/.rels", &CreateRelsDom},
                                 {"[Content_Types].xml", &CreateContentTypesDom},
                                 {"xl/_rels/workbook.xml.rels", &CreateWorkbookRelsDom},
                                 {"xl/workbook.xml", &CreateWorkbookDom}};
    for (const FixedMember& member : fixed)
    {
        if (!SaveMember(package, member.name, member.build()))
            return false;
    }
    // The shared strings are what the worksheet used, so the worksheet comes first.
    return SaveMember(package, "xl/worksheets/sheet1.xml", CreateSheetDom(*this, rows)) &&
           SaveMember(package, "xl/sharedStrings.xml", CreateSharedStringsDom(*this, sharedStrings)) &&
           SaveMember(package, "xl/worksheets/_rels/sheet1.xml.rels", CreateSheetRelsDom()) &&
           SaveMember(package, "xl/calcChain.xml", CreateCalcChainDom(rows)) &&
           SaveMember(package, "xl/drawings/drawing1.xml", CreateDrawingDom(rows)) &&
           SaveMember(package, "xl/drawings/_rels/drawing1.xml.rels", CreateDrawingRelsDom(rows));
}

} // namespace VARO
