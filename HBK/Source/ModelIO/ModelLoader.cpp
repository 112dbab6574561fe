#include "ModelIO/ModelLoader.h"

#include "Base/Assertions.h"
#include "Base/BasicSet.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/SceneHeapScope.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelLoaderError.h"
#include "Storage/Descriptor.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/FileSystemLock.h"
#include "Storage/Path.h"
#include "Storage/ReadFileToAString.h"
#include "Storage/Zip/ZipStorageDirectory.h"
#include "Storage/Zip/ZipStorageVolume.h"

#include <cmath>

namespace VARO {

namespace {

bool IsSoundlyPlaced(const StorageScene2::Brick& brick)
{
    for (const RefPointer<StorageScene2::Part>& part : brick.parts)
    {
        if (!part)
            continue;
        for (const RefPointer<StorageScene2::Bone>& bone : part->bones)
        {
            if (bone && !ModelLoader::IsSoundPlacement(bone->transformation))
                return false;
        }
    }
    return true;
}

// The parts and bones of a brick left out, which no other record may keep naming.
struct DroppedRecords
{
    BasicSet<const StorageScene2::Part*> parts;
    BasicSet<const StorageScene2::Bone*> bones;
};

void CollectRecords(const StorageScene2::Brick& brick, DroppedRecords& dropped)
{
    for (const RefPointer<StorageScene2::Part>& part : brick.parts)
    {
        if (!part)
            continue;
        dropped.parts.Insert(part.Get());
        for (const RefPointer<StorageScene2::Bone>& bone : part->bones)
            dropped.bones.Insert(bone.Get());
    }
}

template <class Record, class Test> void EraseWhere(BasicArray<Record>& records, Test isDropped)
{
    u32 kept = 0;
    for (u32 index = 0; index < records.GetSize(); ++index)
    {
        if (!isDropped(records[index]))
            records[kept++] = records[index];
    }
    records.Resize(kept);
}

// The rigids hold the bones of their bricks; those of a brick left out go with it.
void LeaveOutDroppedBones(BasicArray<StorageScene2::RigidSystem>& systems, const DroppedRecords& dropped)
{
    for (StorageScene2::RigidSystem& system : systems)
    {
        for (const RefPointer<StorageScene2::Rigid>& rigid : system.rigids)
        {
            if (rigid)
                EraseWhere(rigid->bones, [&](const RefPointer<StorageScene2::Bone>& bone) {
                    return bone && dropped.bones.Contains(bone.Get());
                });
        }
    }
}

void LeaveOutDroppedParts(BasicArray<RefPointer<StorageScene2::Group>>& groups, const DroppedRecords& dropped)
{
    for (const RefPointer<StorageScene2::Group>& group : groups)
    {
        if (!group)
            continue;
        EraseWhere(group->parts, [&](const RefPointer<StorageScene2::Part>& part) {
            return part && dropped.parts.Contains(part.Get());
        });
        LeaveOutDroppedParts(group->groups, dropped);
    }
}

// A step that showed only parts left out stays, as an empty step of its instruction.
void LeaveOutDroppedParts(BasicArray<RefPointer<StorageScene2::BIEvent>>& events,
                          const DroppedRecords& dropped)
{
    EraseWhere(events, [&](const RefPointer<StorageScene2::BIEvent>& event) {
        if (!event || event->kind != StorageScene2::BIEvent::PartKind)
            return false;
        const StorageScene2::Part* part = static_cast<const StorageScene2::BIPart&>(*event).part.Get();
        return part != nullptr && dropped.parts.Contains(part);
    });
    for (const RefPointer<StorageScene2::BIEvent>& event : events)
    {
        if (event && event->kind == StorageScene2::BIEvent::StepKind)
            LeaveOutDroppedParts(static_cast<StorageScene2::BIStep&>(*event).events, dropped);
    }
}

// The size the file's folder lists for it, which for an archive member is the size it
// inflates to; false when the folder does not list it.
bool GetListedSize(const Path& path, u64& size)
{
    const RefPointer<Directory>& directory = path.GetDirectory();
    if (!directory || path.GetName().IsEmpty())
        return false;
    BasicSet<Descriptor> listing;
    directory->ListElements(path.GetName(), listing);
    for (const Descriptor& entry : listing)
    {
        if (entry.name.EqualsNoCase(path.GetName()))
        {
            size = entry.size;
            return true;
        }
    }
    return false;
}

bool IsEmptyArchive(const Directory* directory)
{
    const auto* archive = dynamic_cast<const ZipStorageDirectory*>(directory);
    if (archive == nullptr || archive->GetVolume() == nullptr)
        return false;
    FileSystemLock lock;
    return archive->GetVolume()->GetMemberCount() == 0;
}

} // namespace

ModelLoader::ModelLoader() = default;

ModelLoader::~ModelLoader() = default;

bool ModelLoader::Load(const Path& path, StorageScene2& target, u32 options)
{
    // A large model's text and tree are millions of small blocks, as its scene is.
    const SceneHeapScope sceneHeap;
    ResetErrors();
    AString data;
    if (!ReadModelFile(path, data))
        return false;
    if (data.IsEmpty())
    {
        RecordError(new ContentError(ContentError::empty));
        return false;
    }
    return Read(data, target, options);
}

bool ModelLoader::ReadModelFile(const Path& path, AString& data)
{
    // Asked before the file is opened: opening an archive member checks its bytes, and a
    // member that cannot be opened must still be refused for its size, not its path.
    u64 listedSize = 0;
    if (GetListedSize(path, listedSize) && listedSize > MaximumFileSize)
    {
        RecordError(new ContentError(ContentError::tooLarge));
        return false;
    }
    RefPointer<File> file = path.OpenFile(ModeRead | ModeShareRead, false);
    if (!file)
    {
        RecordOpenFailure(path);
        return false;
    }
    // Checked before anything is read: an archive member's size is known before it is
    // inflated.
    if (file->GetSize() > MaximumFileSize)
    {
        RecordError(new ContentError(ContentError::tooLarge));
        return false;
    }
    if (!ReadFileToAString(file.Get(), data))
    {
        RecordError(new PathError(path));
        return false;
    }
    return true;
}

void ModelLoader::RecordOpenFailure(const Path& path)
{
    if (path.Exists() && !path.FileExists())
    {
        RecordError(new PathError(path, String("not a file")));
        return;
    }
    // The model of a QBZ file is a member of its archive; an archive without members
    // holds no model at all.
    if (IsEmptyArchive(path.GetDirectory().Get()))
    {
        RecordError(new ContentError(ContentError::empty));
        return;
    }
    RecordError(new PathError(path));
}

bool ModelLoader::IsSoundPlacement(const Matrix3D& placement)
{
    for (float element : placement.m)
    {
        if (!std::isfinite(element))
            return false;
    }
    constexpr float AxisLengthTolerance = 1.0e-3f;
    for (u32 column = 0; column < 3; ++column)
    {
        const Vector3 axis(placement.m[4 * column], placement.m[4 * column + 1], placement.m[4 * column + 2]);
        if (std::fabs(axis.GetLength() - 1.0f) > AxisLengthTolerance)
            return false;
    }
    const Vector3& translation = placement.GetTranslation();
    return std::fabs(translation.x) <= MaximumCoordinate && std::fabs(translation.y) <= MaximumCoordinate &&
           std::fabs(translation.z) <= MaximumCoordinate;
}

void ModelLoader::LeaveOutMisplacedBricks(StorageScene2& target)
{
    DroppedRecords dropped;
    u32 kept = 0;
    for (u32 index = 0; index < target.bricks.GetSize(); ++index)
    {
        const RefPointer<StorageScene2::Brick> brick = target.bricks[index];
        if (!brick || IsSoundlyPlaced(*brick))
        {
            target.bricks[kept++] = brick;
            continue;
        }
        CollectRecords(*brick, dropped);
        RecordError(new BrickError(BrickError::badPlacement));
        ++target.loadCounts.leftOut;
        ++target.loadCounts.misplacedBricks;
    }
    if (kept == target.bricks.GetSize())
        return;
    target.bricks.Resize(kept);
    // Records that named what was left out would otherwise hold parts of no brick.
    LeaveOutDroppedBones(target.rigidSystems, dropped);
    for (StorageScene2::GroupSystem& system : target.groupSystems)
        LeaveOutDroppedParts(system.groups, dropped);
    for (StorageScene2::BI& instruction : target.buildingInstructions)
        LeaveOutDroppedParts(instruction.events, dropped);
}

bool ModelLoader::KeepsModelDespiteFaults() const
{
    constexpr u32 wholeDocumentFaults = pathError | versionError | parserError | contentError | miscError;
    return errorFlags != 0 && (errorFlags & wholeDocumentFaults) == 0;
}

void ModelLoader::ResetErrors()
{
    errors.Clear();
    errorFlags = 0;
}

void ModelLoader::RecordError(Error* record)
{
    // The flag word tells the kinds apart only while each record is of exactly one.
    VARO_ASSERT(record && record->kind != noError && (record->kind & (record->kind - 1)) == 0,
                "a load error is recorded without exactly one kind");
    errors.Append(RefPointer<Error>(record));
    errorFlags |= record->kind;
}

} // namespace VARO
