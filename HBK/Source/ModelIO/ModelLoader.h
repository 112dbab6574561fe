#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"

namespace VARO {

class Matrix3D;
class Path;
class StorageScene2;

// The base of every model-file reader: reads a file whole, hands its bytes to the format's
// Read, and keeps the typed error records of the last read with a flag word of their kinds.
class ModelLoader : public Object
{
public:
    // Larger files are refused unread: far above any real model, it keeps a hostile file
    // (an archive member that inflates to gigabytes) from costing that much memory.
    static constexpr u64 MaximumFileSize = 64u << 20;

    // Load options, handed unchanged to Read.
    static constexpr u32 LoadSkipJoints = 1;
    static constexpr u32 LoadQuietInstructionCameras = 2;

    // Error kinds, one bit each.
    static constexpr u32 noError = 0;
    static constexpr u32 pathError = 1;
    static constexpr u32 versionError = 2;
    static constexpr u32 jointError = 4;
    static constexpr u32 cameraError = 8;
    static constexpr u32 brickError = 16;
    static constexpr u32 partError = 32;
    static constexpr u32 boneError = 64;
    static constexpr u32 rigidError = 128;
    static constexpr u32 biError = 256;
    static constexpr u32 parserError = 512;
    static constexpr u32 contentError = 1024;
    static constexpr u32 miscError = 2048;

    class Error;
    class PathError;
    class VersionError;
    class ParserError;
    class JointError;
    // The errors that carry one detail number from a fixed table.
    template <class Details> class DetailError;
    struct ContentDetails;
    struct CameraDetails;
    struct BIDetails;
    struct BrickDetails;
    struct BoneDetails;
    struct RigidDetails;
    struct PartDetails;
    using ContentError = DetailError<ContentDetails>;
    using CameraError = DetailError<CameraDetails>;
    using BIError = DetailError<BIDetails>;
    using BrickError = DetailError<BrickDetails>;
    using BoneError = DetailError<BoneDetails>;
    using RigidError = DetailError<RigidDetails>;
    class PartError;

    ModelLoader();
    ~ModelLoader() override;
    ModelLoader(const ModelLoader&) = delete;
    ModelLoader& operator=(const ModelLoader&) = delete;

    // True only when the file was read and Read succeeded. A file that cannot be read, holds
    // no bytes or is larger than MaximumFileSize is recorded here (a folder as a PathError
    // "not a file", an archive without members as ContentError "empty"), and then Read is
    // not called and `target` not touched.
    bool Load(const Path& path, StorageScene2& target, u32 options);

    // Fills `target` from the file's bytes as stored. Every implementation starts by
    // emptying the records, so they always belong to the last read.
    virtual bool Read(const AString& data, StorageScene2& target, u32 options) = 0;

    const BasicArray<RefPointer<Error>>& GetErrors() const { return errors; }
    u32 GetErrorFlags() const { return errorFlags; }
    // After a failed read: true when every fault recorded is of single parts, joints, cameras
    // or the instruction, so the rest of the model read is worth keeping; false after a fault
    // of the whole document (its path, version, XML, content) or a refusal that names none.
    bool KeepsModelDespiteFaults() const;

    // Coordinates of a placement beyond this, in model units, are far outside any model and
    // beyond what a scene places exactly.
    static constexpr float MaximumCoordinate = 1.0e5f;
    // Every number finite, the axes of length 1, the translation within MaximumCoordinate.
    static bool IsSoundPlacement(const Matrix3D& placement);

protected:
    void ResetErrors();
    // Appends the record and ORs its kind into the flag word.
    void RecordError(Error* record);
    // Takes every brick with a bone whose placement is not sound out of the tree (and its
    // bones out of the rigids), with a BrickError record each, and counts it in the tree's
    // load counts as left out and misplaced.
    void LeaveOutMisplacedBricks(StorageScene2& target);

private:
    // Reads the whole file once, into `data` only.
    bool ReadModelFile(const Path& path, AString& data);
    void RecordOpenFailure(const Path& path);

    BasicArray<RefPointer<Error>> errors;
    u32 errorFlags = 0;
};

} // namespace VARO
