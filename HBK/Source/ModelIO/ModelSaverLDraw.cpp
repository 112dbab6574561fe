#include "ModelIO/ModelSaverLDraw.h"

#include "Base/AString.h"
#include "Base/TraceHook.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "ModelIO/LDrawUnits.h"
#include "ModelIO/StoredPartCompletion.h"
#include "Resources/ResourceFiles.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

// A bone this near its rest place is not bent: far below what shows, well above the
// rounding of the placements that put it there.
constexpr float RestShapeDistance = 0.01f;
constexpr float RestShapeTurn = 0.005f;

// A brick that the conversion into the older tree drops whole: one of its parts is not
// one rigid piece (no bone, or the several bones of a flexible element).
bool IsDroppedByConversion(const StorageScene2::Brick& brick)
{
    // One unsuitable part is enough: a brick of three rigid parts and one flexible part is dropped
    // with all four. A brick without parts is not counted as dropped.
    for (const RefPointer<StorageScene2::Part>& part : brick.parts)
    {
        if (!part || part->bones.GetSize() != 1 || !part->bones[0])
            return true;
    }
    return false;
}

bool HasSeveralBones(const StorageScene2::Brick& brick)
{
    for (const RefPointer<StorageScene2::Part>& part : brick.parts)
    {
        if (part && part->bones.GetSize() > 1)
            return true;
    }
    return false;
}

// Whether every bone of the part stands where the design's rest shape, placed from
// `placement`, puts it.
bool StandsInRestShape(const StorageScene2::Part& part, const Primitive& primitive, const Matrix3D& placement)
{
    // Bones are compared index by index with those of the design, so with different counts there
    // is nothing to compare and the part counts as bent.
    if (part.bones.GetSize() != primitive.GetBoneCount())
        return false;
    for (u32 index = 0; index < part.bones.GetSize(); ++index)
    {
        if (!part.bones[index])
            return false;
        const Matrix3D& bone = part.bones[index]->transformation;
        const Matrix3D rest = placement * primitive.GetBone(index).transformation;
        // The distance is compared squared, which saves a root: 0.01 becomes a limit of 0.0001.
        if (!bone.IsRotationEqual(rest, RestShapeTurn) ||
            TranslationDistanceSquared(bone, rest) > RestShapeDistance * RestShapeDistance)
            return false;
    }
    return true;
}

} // namespace

ModelSaverLDraw::ModelSaverLDraw(BrickDatabase* database) : brickDatabase(database) {}

ModelSaverLDraw::~ModelSaverLDraw() = default;

bool ModelSaverLDraw::Save(const Path& path, const StorageScene2& scene)
{
    leftOutParts.Clear();
    bentStandIns.Clear();
    // Held until the end of Save, because sceneBeingSaved is a plain pointer to this tree.
    const RefPointer<StorageScene2> writable = WithOnePlacementPerPart(scene);
    ListBricksLeftOutByConversion(*writable);
    sceneBeingSaved = writable.Get();
    const bool result = ModelSaverStorageScene::Save(path, *writable);
    sceneBeingSaved = nullptr;
    bentStandIns.Clear();
    return result;
}

RefPointer<StorageScene2> ModelSaverLDraw::WithOnePlacementPerPart(const StorageScene2& scene)
{
    RefPointer<StorageScene2> writable = Make<StorageScene2>();
    // Name, metas and bricks are all that is carried over; rigid systems, cameras and instructions
    // stay behind.
    writable->name = scene.name;
    writable->metas = scene.metas;
    for (const RefPointer<StorageScene2::Brick>& brick : scene.bricks)
    {
        // Rest placements need the design's primitive, so without a database the flexible bricks
        // pass through unchanged and are dropped later. Unchanged bricks are shared with the
        // caller's scene and must not be modified here.
        if (brick && brickDatabase && HasSeveralBones(*brick))
            writable->bricks.Append(WithRestPlacements(*brick));
        else
            writable->bricks.Append(brick);
    }
    return writable;
}

RefPointer<StorageScene2::Brick> ModelSaverLDraw::WithRestPlacements(const StorageScene2::Brick& brick)
{
    RefPointer<StorageScene2::Brick> copy = Make<StorageScene2::Brick>();
    copy->designID = brick.designID;
    copy->itemNos = brick.itemNos;
    for (const RefPointer<StorageScene2::Part>& part : brick.parts)
    {
        const Primitive* primitive = part ? brickDatabase->GetPrimitive(part->designID) : nullptr;
        Matrix3D placement;
        if (!primitive || part->bones.GetSize() < 2 ||
            !StoredPartCompletion::GetRestPlacement(*part, *primitive, placement))
        {
            // The part is shared, not copied, so its `brick` still points to the original brick
            // and not to `copy`.
            copy->parts.Append(part);
            continue;
        }
        RefPointer<StorageScene2::Part> single = Make<StorageScene2::Part>(part->designID);
        single->materials = part->materials;
        single->decorations = part->decorations;
        single->brick = copy.Get();
        RefPointer<StorageScene2::Bone> bone = Make<StorageScene2::Bone>();
        bone->transformation = placement;
        bone->part = single.Get();
        single->bones.Append(bone);
        copy->parts.Append(single);
        if (!StandsInRestShape(*part, *primitive, placement))
            bentStandIns.Insert(single.Get());
    }
    return copy;
}

void ModelSaverLDraw::FindRestShapedParts(const StorageScene& tree)
{
    restShapedParts.Clear();
    // On a direct call, or when nothing was bent, the set stays empty and WritePart counts no part
    // as put into rest shape.
    if (!sceneBeingSaved || bentStandIns.IsEmpty() || tree.models.IsEmpty() ||
        tree.models[0].rigids.IsEmpty() || !tree.models[0].rigids[0])
        return;
    // The conversion makes one old part of every part of each brick it keeps, in the order
    // of the bricks and their parts, on the one rigid of its one model.
    const BasicArray<RefPointer<StorageScene::Part>>& converted = tree.models[0].rigids[0]->parts;
    // Position in the old rigid's part list, advanced only for kept bricks. With bricks of 2, 3
    // and 1 parts of which the second is dropped, the third brick's part is compared with
    // converted[2].
    u32 next = 0;
    for (const RefPointer<StorageScene2::Brick>& brick : sceneBeingSaved->bricks)
    {
        // Has to skip exactly the bricks that the conversion drops, or all later pairs shift. It
        // also rules out null parts, which the loop below dereferences.
        if (!brick || IsDroppedByConversion(*brick))
            continue;
        for (const RefPointer<StorageScene2::Part>& part : brick->parts)
        {
            // Another order than the one expected: count nothing rather than the wrong parts.
            if (next >= converted.GetSize() || !converted[next] ||
                converted[next]->designID != part->designID)
            {
                restShapedParts.Clear();
                return;
            }
            if (bentStandIns.Contains(part.Get()))
                restShapedParts.Insert(converted[next].Get());
            ++next;
        }
    }
}

void ModelSaverLDraw::ListBricksLeftOutByConversion(const StorageScene2& scene)
{
    for (const RefPointer<StorageScene2::Brick>& brick : scene.bricks)
    {
        if (!brick || !IsDroppedByConversion(*brick))
            continue;
        // The whole brick is lost, so its rigid parts are listed too, under the same reason. A
        // null part has no design number and is listed under the brick's.
        for (const RefPointer<StorageScene2::Part>& part : brick->parts)
            LeaveOut(part ? part->designID : brick->designID,
                     String("no single placement (flexible element)"));
    }
}

bool ModelSaverLDraw::SaveStorageScene(const Path& target, const StorageScene& tree)
{
    saveRefusal.Clear();
    // During Save the list already holds the bricks dropped by the conversion, and clearing it
    // would lose them.
    if (!sceneBeingSaved)
        leftOutParts.Clear();
    FindRestShapedParts(tree);
    String text;
    const bool written = WriteText(tree, text);
    // Cleared on success and failure alike, since the set points into `tree`, which belongs to the
    // caller.
    restShapedParts.Clear();
    // The file has not been touched yet, so a missing or invalid mapping leaves an existing one as
    // it was.
    if (!written)
        return false;
    const AString bytes = text.ToUTF8();
    // Written beside the old file and put in its place only when every byte is on disk.
    if (!target.GetDirectory() || target.GetName().IsEmpty() ||
        !ReplaceFileContents(target, bytes.GetData(), bytes.GetLength()))
    {
        String reason("Unable to write to file: ");
        reason.Append(target.GetString(true));
        return saveRefusal.Refuse(reason);
    }
    return true;
}

bool ModelSaverLDraw::WriteText(const StorageScene& tree, String& text)
{
    text.Clear();
    fallbackColourCount = 0;
    restShapeCount = 0;
    // Loaded anew for every text, before anything is appended; the maps it fills decide the name,
    // colour and placement of all parts.
    if (!LoadMapping())
        return false;
    if (!tree.name.IsEmpty())
    {
        text.Append("0 ");
        text.Append(tree.name);
        text.Append("\r\n");
    }

    String applicationName;
    String versionMajor;
    String versionMinor;
    for (const StorageScene2::Meta& meta : tree.metas)
    {
        if (meta.name != String("Application"))
            continue;
        // With several Application records the later values win, attribute by attribute. Name
        // "Builder" with versions 4 and 3 gives "0 Author: Builder 4.3"; a minor version without a
        // major one is not written.
        for (const StorageScene2::Attribute& attribute : meta.attributes)
        {
            if (attribute.key == String("name"))
                applicationName = attribute.value;
            else if (attribute.key == String("versionMajor"))
                versionMajor = attribute.value;
            else if (attribute.key == String("versionMinor"))
                versionMinor = attribute.value;
        }
    }
    if (!applicationName.IsEmpty())
    {
        text.Append("0 Author: ");
        text.Append(applicationName);
        if (!versionMajor.IsEmpty())
        {
            text.Append(" ");
            text.Append(versionMajor);
            if (!versionMinor.IsEmpty())
            {
                text.Append(".");
                text.Append(versionMinor);
            }
        }
        text.Append("\r\n");
    }

    for (const StorageScene::Model& model : tree.models)
    {
        for (const RefPointer<StorageScene::Rigid>& rigid : model.rigids)
        {
            if (!rigid)
                continue;
            for (const RefPointer<StorageScene::Part>& part : rigid->parts)
            {
                if (part)
                    WritePart(text, rigid->transformation, *part);
            }
        }
    }
    return true;
}

bool ModelSaverLDraw::LoadMapping()
{
    saveRefusal.Clear();
    Path file;
    // LocateMappingFile puts its own reason into saveRefusal; a failed load below has to copy the
    // loader's reason there, or a general one if it gave none.
    if (!LdrawMapXMLLoader::LocateMappingFile(file, saveRefusal))
        return false;
    LdrawMapXMLLoader mappingLoader;
    if (mappingLoader.LoadForExport(file, partNameMap, colourMap, transformationMap, assemblyMap))
        return true;
    const String& loaderReason = mappingLoader.GetErrorText();
    return saveRefusal.Refuse(loaderReason.IsEmpty() ? String("Invalid LDraw mapping file") : loaderReason);
}

void ModelSaverLDraw::WritePart(String& text, const Matrix3D& rigidTransformation,
                                const StorageScene::Part& part)
{
    u32 colour = LDrawUnits::MainColour;
    Matrix3D placement;
    String fileName;
    // Mapped completely before anything is appended, so a part that is left out leaves no partial
    // line in the text.
    if (!MapPart(part, rigidTransformation, colour, placement, fileName))
    {
        LeaveOut(part.designID, partRefusal.GetReason());
        return;
    }
    // Counted after the mapping, so only written parts count. A part without materials gets the
    // main colour and is not a fallback.
    if (!part.materials.IsEmpty() && !colourMap.Contains(part.materials[0]))
        ++fallbackColourCount;
    if (restShapedParts.Contains(&part))
        ++restShapeCount;
    text.Append("1 ");
    text.Append(colour);
    // An LDraw part line reads: 1, colour, x y z, the nine rotation values by rows, file name.
    // PartLineElements gives the matrix elements in the order they are written.
    for (u32 element : LDrawUnits::PartLineElements)
    {
        text.Append(" ");
        text.Append(placement.m[element]);
    }
    text.Append(" ");
    text.Append(fileName);
    text.Append("\r\n");
}

bool ModelSaverLDraw::MapPart(const StorageScene::Part& part, const Matrix3D& rigidTransformation,
                              u32& colour, Matrix3D& placement, String& fileName)
{
    partRefusal.Clear();
    GetLDrawName(fileName, part.designID);
    colour = LDrawUnits::MainColour;
    if (!part.materials.IsEmpty())
    {
        // A material of another library version is no reason to lose the part.
        const u32* found = colourMap.Lookup(part.materials[0]);
        colour = found ? *found : LDrawUnits::DefaultColour;
    }
    // The part's matrix is relative to its rigid, so the rigid's goes on the left.
    Matrix3D world(rigidTransformation);
    world *= part.transformation;
    if (!GetLDrawTransformation(placement, world, fileName))
    {
        String reason("no LDraw transformation for ");
        reason.Append(fileName);
        return partRefusal.Refuse(reason);
    }
    return true;
}

bool ModelSaverLDraw::GetLDrawName(String& fileName, u32 designID)
{
    // Does not fail: design 3001 without a mapped name becomes "3001.dat". Such a part is still
    // left out if the transformation map has no entry for that file name.
    if (const String* name = partNameMap.Lookup(designID))
    {
        fileName = *name;
        return true;
    }
    fileName.Clear();
    fileName.Append(designID);
    fileName.Append(".dat");
    return true;
}

bool ModelSaverLDraw::GetLDrawTransformation(Matrix3D& placement, const Matrix3D& world,
                                             const String& fileName)
{
    // Keyed by the LDraw file name, not the design number, so GetLDrawName has to run first.
    const Matrix3D* correction = transformationMap.Lookup(fileName);
    if (correction == nullptr)
        return false;
    Matrix3D inverse;
    // A correction that cannot be inverted is treated as no correction, and the part is still
    // written.
    if (!inverse.Invert(*correction))
        inverse.SetIdentity();
    // Takes the mapping's correction off on the part's own side: `unmoved` times the correction
    // gives `world` again.
    const Matrix3D unmoved = world * inverse;
    const Vector3& translation = unmoved.GetTranslation();
    Vector3 axis(0.0f, 0.0f, 0.0f);
    float angle = 0.0f;
    unmoved.GetAxisAngle(axis, angle);
    // In LDraw's frame the same turn about the flipped axis goes the other way.
    placement.SetRotation(LDrawUnits::FlipAxis(axis), -angle);
    placement.SetTranslation(LDrawUnits::ToLDraw(translation));
    return true;
}

void ModelSaverLDraw::LeaveOut(u32 designID, const String& reason)
{
    // Kept in the list for the caller and traced as well, for example "LDraw export left out a
    // part of design 3001: no LDraw transformation for 3001.dat".
    leftOutParts.Append(LeftOutPart{designID, reason});
    String line("LDraw export left out a part of design ");
    line.Append(designID);
    line.Append(": ");
    line.Append(reason);
    Trace(line);
}

} // namespace VARO
