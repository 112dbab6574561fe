/*
 * Builds the in-memory tables of bricks, primitives, aliases and materials from the database
 * folder and answers lookups on them. The constructor reads the version and creates the material
 * manual; Load then fills the rest. Primitive files become operations on a queue, their results
 * are merged into the primitive map, assemblies are resolved against that map, and single-part
 * brick records come last because they depend on which designs the assemblies use. The tables are
 * filled without locks, so Load must have returned before other threads query them.
 */
#include "BrickDatabase/BrickDatabase.h"

#include "Base/OperationQueue.h"
#include "Base/Preferences.h"
#include "Base/Refusal.h"
#include "Resources/XMLDOMAString.h"
#include "Base/TraceHook.h"
#include "BrickDatabase/BrickDatabaseLoadXMLOperation.h"
#include "BrickDatabase/Primitive.h"
#include "BrickDatabase/XMLAttributeReaders.h"
#include "ConnectionFields/ConnectionFieldAxle.h"
#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/MatchWildcard.h"
#include "Storage/ReadFileToAString.h"

#include <cmath>

namespace VARO {

bool BrickDatabase::GetNumberInName(const String& name, u32& number)
{
    u32 position = 0;
    while (position < name.GetLength())
    {
        // A failed parse may still have moved the position past some characters, and the search
        // goes on from there. When it has not moved, another try would fail in the same way, so
        // the loop ends instead of running forever.
        const u32 before = position;
        if (name.ParseUInt32(number, position))
            return true;
        if (position == before)
            return false;
    }
    return false;
}

BrickDatabase::Brick::Brick() : defaultCamera(PrimitiveReader::GetDefaultCameraAngles()) {}

// Tries the language-specific key first, for example "designname_de" for the language "de".
// Without a preferences object, a language setting or a matching key, the plain name is used.
String BrickDatabase::Brick::GetDesignName() const
{
    String language;
    RefPointer<Preferences> preferences = Preferences::Get();
    if (preferences && preferences->GetPreference(String("language"), language))
    {
        String localisedKey("designname_");
        localisedKey += language;
        if (const String* name = keyValues.Lookup(localisedKey))
            return *name;
    }
    if (const String* name = keyValues.Lookup(String("designname")))
        return *name;
    return String();
}

BrickDatabase::BrickDatabase(Directory* databaseFolder) : directory(databaseFolder)
{
    ConnectionFieldPlanar::InitializeCompatibilityTable();
    ConnectionFieldAxle::InitializeCompatibilityTable();
    ReadInfo();
    materials = Make<MaterialManual>(databaseFolder);
}

BrickDatabase::~BrickDatabase() = default;

// A missing or unreadable info.xml is no error: the version then keeps its initial value 0, 0, 0,
// 0.
void BrickDatabase::ReadInfo()
{
    RefPointer<File> file = directory->OpenFile(String("info.xml"), ModeRead, false, nullptr);
    if (!file)
        return;
    XMLDOMAString document;
    if (!document.Load(file.Get(), nullptr))
        return;
    if (const XMLDOMNodeAString* bricksElement = document.FindChild(AString("Bricks")))
        GetXMLAttributeVersion(*bricksElement, AString("version"), brickSetVersion);
}

bool BrickDatabase::Load(bool definitionsOnly, bool loadAssemblies, const ModelReaders& modelReaders)
{
    primitivesDirectory = directory->OpenDirectory(String("Primitives"), false);
    if (!primitivesDirectory)
    {
        Trace(String("BrickDatabase: Could not open Primitives directory."));
        return false;
    }

    keptGeometryFolder = primitivesDirectory->OpenDirectory(GetGeometryFolderName(KeptLevelOfDetail), false);

    RefPointer<OperationQueue> queue = Make<OperationQueue>();
    BasicArray<RefPointer<LoadXMLOperation>> operations;
    BasicSet<u32, Less<u32>> assemblyParts;

    QueuePrimitiveFiles(*queue, operations);
    // The merge reads the parse results, so no operation may still be running when it starts.
    queue->WaitUntilAllOperationsAreFinished();
    MergePrimitives(operations);
    // Assemblies need the merged primitives, since an assembly whose part has no primitive is
    // dropped. They must also come before the brick records, which leave out the designs collected
    // in assemblyParts.
    if (loadAssemblies)
        LoadAssemblies(String("Assemblies"), modelReaders, assemblyParts);
    StoreBrickRecords(operations, assemblyParts);
    Refusal listRefusal;
    // An unreadable list is only traced; the load goes on and still returns true.
    if (!rigidDesigns.Read(directory.Get(), listRefusal))
        Trace(String("BrickDatabase: The rigid design list could not be read: ") += listRefusal.GetReason());

    if (definitionsOnly)
    {
        // With definitions only, the folders are released once the reading is over, and
        // GetDirectory returns null from here on.
        directory = nullptr;
        primitivesDirectory = nullptr;
        keptGeometryFolder = nullptr;
    }
    else
    {
        ReadDecorations();
    }
    return true;
}

// Reads the files one at a time (the walk holds the file-system mutex) and hands each to
// the queue, which may start parsing it while the walk goes on. The listing is sorted by
// name, so the operations stand in a fixed order.
void BrickDatabase::QueuePrimitiveFiles(OperationQueue& queue,
                                        BasicArray<RefPointer<LoadXMLOperation>>& operations)
{
    Directory& folder = *primitivesDirectory;
    folder.BeginIteration();
    for (; !folder.IsAtEnd(); folder.NextFile())
    {
        RefPointer<File> file = folder.OpenCurrentFile(ModeRead, nullptr);
        if (!file)
            continue;
        const String name = file->GetName(false);
        if (!MatchWildcard(name, String("*.xml")))
            continue;
        const String fullName = file->GetName(true);
        u32 designID = 0;
        if (!GetNumberInName(name, designID))
        {
            String line("BrickDatabase: No design ID in the name of ");
            line += String::Quoted(fullName);
            line += "; skipped.";
            Trace(line);
            continue;
        }
        RefPointer<LoadXMLOperation> operation = Make<LoadXMLOperation>(this, designID, fullName);
        // The size is tested first, so a file over the limit is never read into memory.
        const bool tooLarge = file->GetSize() > MaximumPrimitiveFileSize;
        if (tooLarge || !ReadFileToAString(file.Get(), operation->GetText()))
        {
            String line("BrickDatabase: Could not load file for Primitive ");
            line.Append(designID);
            line += " (";
            line += String::Quoted(fullName);
            line += tooLarge ? ": too large)" : ")";
            Trace(line);
            continue;
        }
        // The text is complete before the operation is queued, because parsing may begin at once.
        // The array keeps a reference, so the result is still there for the merge.
        operations.Append(operation);
        queue.AddOperation(operation.Get());
    }
    folder.EndIteration();
}

// Removes the failed operations from the array and registers the primitives of the others.
// StoreBrickRecords relies on this: it dereferences the primitive of whatever is left without a
// test.
void BrickDatabase::MergePrimitives(BasicArray<RefPointer<LoadXMLOperation>>& operations)
{
    for (u32 index = 0; index < operations.GetSize();)
    {
        LoadXMLOperation& operation = *operations[index];
        if (!operation.HasSucceeded())
        {
            String line(operation.HasParsed() ? "BrickDatabase: Refused Primitive "
                                              : "BrickDatabase: Could not parse Primitive ");
            line.Append(operation.GetDesignID());
            line += " (";
            line += String::Quoted(operation.GetFileName());
            line += ": ";
            if (operation.HasParsed())
                line += operation.GetIndexProblem();
            else
                line += operation.GetReader().GetFailureReason();
            line += ")";
            Trace(line);
            // The index stays where it is, because the slot now holds an operation not yet looked
            // at. The erase may release the last reference, so the operation must not be used
            // after it.
            operations.Erase(index);
            continue;
        }
        Primitive* primitive = operation.GetPrimitive();
        primitives[primitive->GetDesignID()] = primitive;
        RegisterAliases(primitive->GetDesignID(), primitive->GetAnnotations());
        ++index;
    }
}

void BrickDatabase::StoreBrickRecords(const BasicArray<RefPointer<LoadXMLOperation>>& operations,
                                      const BasicSet<u32, Less<u32>>& assemblyParts)
{
    for (const RefPointer<LoadXMLOperation>& operation : operations)
    {
        const u32 designID = operation->GetDesignID();
        // A design used as a part of an assembly gets no brick record here; it stays reachable
        // through GetPrimitive.
        if (assemblyParts.Contains(designID))
            continue;
        const Primitive& primitive = *operation->GetPrimitive();
        Brick brick;
        brick.designID = designID;
        Part part;
        part.designID = designID;
        // From two bones on, the part takes one transformation per bone. With none or one it gets
        // a single default matrix, so code that reads the first bone finds an entry.
        if (primitive.GetBoneCount() >= 2)
        {
            for (const Primitive::Bone& bone : primitive.GetBones())
                part.boneTransforms.Append(bone.transformation);
        }
        else
        {
            part.boneTransforms.Append(Matrix3D());
        }
        brick.parts.Append(part);
        brick.defaultOrientation = operation->GetReader().GetDefaultOrientation();
        brick.defaultCamera = operation->GetReader().GetDefaultCamera();
        brick.keyValues = primitive.GetAnnotations();
        bricks[designID] = brick;
    }
}

void BrickDatabase::RegisterAliases(u32 designID, const BasicMap<String, String, Less<String>>& annotations)
{
    // A design is its own alias, so one lookup resolves both main and alternative numbers. If
    // design 10 lists 11, the map holds 10 to 10 and 11 to 10. A number claimed twice goes to the
    // design registered last.
    aliases[designID] = designID;
    const String* list = annotations.Lookup(String("aliases"));
    if (!list)
        return;
    u32 position = 0;
    while (position < list->GetLength())
    {
        const u32 before = position;
        u32 alias = 0;
        if (list->ParseUInt32(alias, position))
        {
            // Zero is not a design ID and is not entered.
            if (alias != 0)
                aliases[alias] = designID;
        }
        else if (position == before)
        {
            // Nothing was read and the position stands still, so the rest of the list is given up.
            break;
        }
    }
}

Primitive* BrickDatabase::GetPrimitive(u32 designID) const
{
    const RefPointer<Primitive>* primitive = primitives.Lookup(designID);
    return primitive ? primitive->Get() : nullptr;
}

const BrickDatabase::Brick* BrickDatabase::GetBrick(u32 designID) const
{
    return bricks.Lookup(designID);
}

String BrickDatabase::GetDesignName(u32 designID) const
{
    const Brick* brick = GetBrick(designID);
    return brick ? brick->GetDesignName() : String();
}

// Replaces the contents of out. Designs that exist only as parts of assemblies are not listed, as
// they have no brick record.
void BrickDatabase::GetDesignIDs(BasicArray<u32>& out) const
{
    out.Clear();
    out.Reserve(bricks.GetSize());
    for (const auto& entry : bricks)
        out.Append(entry.first);
}

bool BrickDatabase::GetMaterialProperties(u32 materialID, MaterialManual::Properties& out) const
{
    return materials && materials->GetMaterialProperties(materialID, out);
}

bool BrickDatabase::GetMaterialType(u32 materialID, MaterialManual::MaterialType& out) const
{
    return materials && materials->GetMaterialType(materialID, out);
}

bool BrickDatabase::HasMaterial(u32 materialID) const
{
    return materials && materials->HasMaterial(materialID);
}

bool BrickDatabase::IsMaterialTransparent(u32 materialID) const
{
    const Color* color = materials ? materials->GetMaterialColor(materialID) : nullptr;
    if (!color)
        return false;
    // Alpha counts as opaque down to a small rounding margin: 0.5 is transparent, 0.999995 is not,
    // and neither is a value above 1. An unknown material is reported as not transparent.
    const float difference = color->a - 1.0f;
    return difference < 0.0f && std::fabs(difference) > 1e-5f;
}

bool BrickDatabase::IsMaterialRetired(u32 materialID) const
{
    // An empty list of current materials means nothing is known about retirement, so no material
    // is retired. With a filled list, an ID absent from it counts as retired, even one that has no
    // material.
    if (!materials || materials->GetCurrentMaterials().IsEmpty())
        return false;
    return !materials->GetCurrentMaterials().Contains(materialID);
}

} // namespace VARO
