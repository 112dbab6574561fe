#pragma once

#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "Base/Version.h"
#include "ModelIO/ModelLoader.h"
#include "Connectivity/StorageScene2.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

#include <iterator>

namespace VARO {

// One problem a reader met. Records are made by the readers, appended to one loader's
// list and never changed afterwards, so a list may be handed to another thread.
class ModelLoader::Error : public Object
{
public:
    Error(u32 errorKind, const String& errorDescription);

    // Appends the record's text (the kind name, then the description and the details).
    virtual void AppendDescription(String& out) const;

    const u32 kind;
    const String description;

protected:
    explicit Error(u32 errorKind);
    // " error detail " and the detail's name, "unknown" past the table.
    static void AppendDetail(String& out, u32 detail, const char* const* names, u32 nameCount);
};

class ModelLoader::PathError : public ModelLoader::Error
{
public:
    explicit PathError(const Path& failedPath);
    // With a description that says why the path could not be read.
    PathError(const Path& failedPath, const String& why);
    void AppendDescription(String& out) const override;

    const Path path;
};

class ModelLoader::VersionError : public ModelLoader::Error
{
public:
    VersionError(const Version& expectedVersion, const Version& actualVersion);
    void AppendDescription(String& out) const override;

    const Version expected;
    const Version actual;
};

class ModelLoader::ParserError : public ModelLoader::Error
{
public:
    ParserError();
};

// Names no joint: a pointer to the joint would outlive the tree that held it.
class ModelLoader::JointError : public ModelLoader::Error
{
public:
    JointError();
};

// The kind of a detail error, its detail numbers and their names, in the
// order of the numbers.
struct ModelLoader::ContentDetails
{
    static constexpr u32 errorKind = contentError;
    static constexpr u32 empty = 0;
    static constexpr u32 missingQBZMLTag = 1;
    static constexpr u32 missingBricks = 2;
    static constexpr u32 missingBehaviorName = 3;
    static constexpr u32 emptyAttributeKey = 4;
    static constexpr u32 nestingTooDeep = 5;
    // A file larger than any model (ModelLoader::MaximumFileSize).
    static constexpr u32 tooLarge = 6;
    static constexpr const char* detailNames[] = {
        "empty",          "missingQBZMLTag", "missingBricks", "missingBehaviorName", "emptyAttributeKey",
        "nestingTooDeep", "tooLarge"};
};

struct ModelLoader::CameraDetails
{
    static constexpr u32 errorKind = cameraError;
    static constexpr u32 nonExistingCamera = 0;
    static constexpr u32 missingRefID = 1;
    static constexpr u32 reusedRefID = 2;
    static constexpr const char* detailNames[] = {"nonExistingCamera", "missingRefID", "reusedRefID"};
};

struct ModelLoader::BIDetails
{
    static constexpr u32 errorKind = biError;
    static constexpr u32 nonExistingCamera = 0;
    static constexpr u32 nonExistingPart = 1;
    // Steps nested deeper than the reader goes (ModelLoaderQBZML5::MaximumNestingDepth).
    static constexpr u32 nestingTooDeep = 2;
    // More steps than an instruction of the model's parts can need.
    static constexpr u32 tooManySteps = 3;
    static constexpr const char* detailNames[] = {"nonExistingCamera", "nonExistingPart", "nestingTooDeep",
                                                  "tooManySteps"};
};

struct ModelLoader::BrickDetails
{
    static constexpr u32 errorKind = brickError;
    static constexpr u32 missingRefID = 0;
    static constexpr u32 reusedRefID = 1;
    static constexpr u32 missingDesignID = 2;
    // A bone of the brick stands at no place a scene can hold (ModelLoader::IsSoundPlacement).
    static constexpr u32 badPlacement = 3;
    static constexpr const char* detailNames[] = {"missingRefID", "reusedRefID", "missingDesignID",
                                                  "badPlacement"};
};

struct ModelLoader::BoneDetails
{
    static constexpr u32 errorKind = boneError;
    static constexpr u32 missingRefID = 0;
    static constexpr u32 reusedRefID = 1;
    static constexpr const char* detailNames[] = {"missingRefID", "reusedRefID"};
};

struct ModelLoader::RigidDetails
{
    static constexpr u32 errorKind = rigidError;
    static constexpr u32 missingRefID = 0;
    static constexpr u32 reusedRefID = 1;
    static constexpr const char* detailNames[] = {"missingRefID", "reusedRefID"};
};

struct ModelLoader::PartDetails
{
    static constexpr u32 errorKind = partError;
    static constexpr u32 missingRefID = 0;
    static constexpr u32 reusedRefID = 1;
    static constexpr u32 missingDesignID = 2;
    static constexpr u32 missingMaterial = 3;
    static constexpr u32 wrongMaterial = 4;
    static constexpr u32 wrongDecoration = 5;
    static constexpr u32 notOneMaterial = 6;
    static constexpr u32 assembly = 7;
    static constexpr u32 flex = 8;
    static constexpr u32 misc = 9;
    static constexpr const char* detailNames[] = {"missingRefID",
                                                  "reusedRefID",
                                                  "missingDesignID",
                                                  "missingMaterial",
                                                  "wrongMaterial",
                                                  "wrongDecoration",
                                                  "notOneMaterial",
                                                  "assembly",
                                                  "flex",
                                                  "misc"};
};

// An error of Details::errorKind with one detail number, written as its name
// ("unknown" past the table). The detail numbers are reached through the
// error's name, as in BrickError::missingRefID.
template <class Details> class ModelLoader::DetailError : public ModelLoader::Error, public Details
{
public:
    explicit DetailError(u32 errorDetail) : Error(Details::errorKind), detail(errorDetail) {}

    void AppendDescription(String& out) const override
    {
        Error::AppendDescription(out);
        AppendDetail(out, detail, Details::detailNames, static_cast<u32>(std::size(Details::detailNames)));
    }

    const u32 detail;
};

class ModelLoader::PartError : public ModelLoader::DetailError<ModelLoader::PartDetails>
{
public:
    // Keeps a reference to `erroneousPart` (may be null).
    PartError(const StorageScene2::Part* erroneousPart, u32 errorDetail);
    void AppendDescription(String& out) const override;

    const RefPointer<StorageScene2::Part> part;
};

} // namespace VARO
