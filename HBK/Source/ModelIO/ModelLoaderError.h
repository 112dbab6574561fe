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

class ModelLoader::ContentError : public ModelLoader::Error
{
public:
    static constexpr u32 empty = 0;
    static constexpr u32 missingQBZMLTag = 1;
    static constexpr u32 missingBricks = 2;
    static constexpr u32 missingBehaviorName = 3;
    static constexpr u32 emptyAttributeKey = 4;
    static constexpr u32 nestingTooDeep = 5;
    // A file larger than any model (ModelLoader::MaximumFileSize).
    static constexpr u32 tooLarge = 6;

    explicit ContentError(u32 errorDetail);
    void AppendDescription(String& out) const override;

    const u32 detail;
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

class ModelLoader::CameraError : public ModelLoader::Error
{
public:
    static constexpr u32 nonExistingCamera = 0;
    static constexpr u32 missingRefID = 1;
    static constexpr u32 reusedRefID = 2;

    explicit CameraError(u32 errorDetail);
    void AppendDescription(String& out) const override;

    const u32 detail;
};

class ModelLoader::BIError : public ModelLoader::Error
{
public:
    static constexpr u32 nonExistingCamera = 0;
    static constexpr u32 nonExistingPart = 1;

    explicit BIError(u32 errorDetail);
    void AppendDescription(String& out) const override;

    const u32 detail;
};

class ModelLoader::BrickError : public ModelLoader::Error
{
public:
    static constexpr u32 missingRefID = 0;
    static constexpr u32 reusedRefID = 1;
    static constexpr u32 missingDesignID = 2;

    explicit BrickError(u32 errorDetail);
    void AppendDescription(String& out) const override;

    const u32 detail;
};

class ModelLoader::BoneError : public ModelLoader::Error
{
public:
    static constexpr u32 missingRefID = 0;
    static constexpr u32 reusedRefID = 1;

    explicit BoneError(u32 errorDetail);
    void AppendDescription(String& out) const override;

    const u32 detail;
};

class ModelLoader::RigidError : public ModelLoader::Error
{
public:
    static constexpr u32 missingRefID = 0;
    static constexpr u32 reusedRefID = 1;

    explicit RigidError(u32 errorDetail);
    void AppendDescription(String& out) const override;

    const u32 detail;
};

class ModelLoader::PartError : public ModelLoader::Error
{
public:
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

    // Keeps a reference to `erroneousPart` (may be null).
    PartError(const StorageScene2::Part* erroneousPart, u32 errorDetail);
    void AppendDescription(String& out) const override;

    const RefPointer<StorageScene2::Part> part;
    const u32 detail;
};

} // namespace VARO
