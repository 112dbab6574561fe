#include "ModelIO/ModelLoaderError.h"

#include <iterator>

namespace VARO {

namespace {

struct KindName
{
    u32 kind;
    const char* name;
};

// 1024 (contentError) has no name of its own: it reads "unknown" like any unlisted value.
constexpr KindName KindNames[] = {
    {ModelLoader::noError, "noError"},         {ModelLoader::pathError, "pathError"},
    {ModelLoader::versionError, "versionError"}, {ModelLoader::jointError, "jointError"},
    {ModelLoader::cameraError, "cameraError"}, {ModelLoader::brickError, "brickError"},
    {ModelLoader::partError, "partError"},     {ModelLoader::boneError, "boneError"},
    {ModelLoader::rigidError, "rigidError"},   {ModelLoader::biError, "biError"},
    {ModelLoader::parserError, "parserError"}, {ModelLoader::miscError, "miscError"},
};

const char* GetKindName(u32 kind)
{
    for (const KindName& entry : KindNames)
    {
        if (entry.kind == kind)
            return entry.name;
    }
    return "unknown";
}

constexpr const char* ContentDetails[] = {
    "empty",          "missingQBZMLTag", "missingBricks", "missingBehaviorName", "emptyAttributeKey",
    "nestingTooDeep", "tooLarge"};
constexpr const char* CameraDetails[] = {"nonExistingCamera", "missingRefID", "reusedRefID"};
constexpr const char* BIDetails[] = {"nonExistingCamera", "nonExistingPart"};
constexpr const char* BrickDetails[] = {"missingRefID", "reusedRefID", "missingDesignID"};
constexpr const char* RefIDDetails[] = {"missingRefID", "reusedRefID"};
constexpr const char* PartDetails[] = {"missingRefID",    "reusedRefID",     "missingDesignID", "missingMaterial",
                                       "wrongMaterial",   "wrongDecoration", "notOneMaterial",  "assembly",
                                       "flex",            "misc"};

template <std::size_t Count>
constexpr u32 CountOf(const char* const (&)[Count])
{
    return static_cast<u32>(Count);
}

} // namespace

ModelLoader::Error::Error(u32 errorKind, const String& errorDescription)
    : kind(errorKind), description(errorDescription)
{
}

ModelLoader::Error::Error(u32 errorKind) : kind(errorKind) {}

void ModelLoader::Error::AppendDescription(String& out) const
{
    out.Append(GetKindName(kind));
    if (!description.IsEmpty())
    {
        out.Append(" Description: ");
        out.Append(description);
    }
}

void ModelLoader::Error::AppendDetail(String& out, u32 detail, const char* const* names, u32 nameCount)
{
    out.Append(" error detail ");
    out.Append(detail < nameCount ? names[detail] : "unknown");
}

ModelLoader::PathError::PathError(const Path& failedPath) : Error(pathError), path(failedPath) {}

ModelLoader::PathError::PathError(const Path& failedPath, const String& why)
    : Error(pathError, why), path(failedPath)
{
}

void ModelLoader::PathError::AppendDescription(String& out) const
{
    Error::AppendDescription(out);
    out.Append(" path ");
    out.Append(path.GetString(true));
}

ModelLoader::ContentError::ContentError(u32 errorDetail) : Error(contentError), detail(errorDetail) {}

void ModelLoader::ContentError::AppendDescription(String& out) const
{
    Error::AppendDescription(out);
    AppendDetail(out, detail, ContentDetails, CountOf(ContentDetails));
}

ModelLoader::VersionError::VersionError(const Version& expectedVersion, const Version& actualVersion)
    : Error(versionError), expected(expectedVersion), actual(actualVersion)
{
}

void ModelLoader::VersionError::AppendDescription(String& out) const
{
    Error::AppendDescription(out);
    out.Append(" expected Version ");
    ToString(expected, out);
    out.Append(" actual Version ");
    ToString(actual, out);
}

ModelLoader::ParserError::ParserError() : Error(parserError) {}

ModelLoader::JointError::JointError() : Error(jointError) {}

ModelLoader::CameraError::CameraError(u32 errorDetail) : Error(cameraError), detail(errorDetail) {}

void ModelLoader::CameraError::AppendDescription(String& out) const
{
    Error::AppendDescription(out);
    AppendDetail(out, detail, CameraDetails, CountOf(CameraDetails));
}

ModelLoader::BIError::BIError(u32 errorDetail) : Error(biError), detail(errorDetail) {}

void ModelLoader::BIError::AppendDescription(String& out) const
{
    Error::AppendDescription(out);
    AppendDetail(out, detail, BIDetails, CountOf(BIDetails));
}

ModelLoader::BrickError::BrickError(u32 errorDetail) : Error(brickError), detail(errorDetail) {}

void ModelLoader::BrickError::AppendDescription(String& out) const
{
    Error::AppendDescription(out);
    AppendDetail(out, detail, BrickDetails, CountOf(BrickDetails));
}

ModelLoader::BoneError::BoneError(u32 errorDetail) : Error(boneError), detail(errorDetail) {}

void ModelLoader::BoneError::AppendDescription(String& out) const
{
    Error::AppendDescription(out);
    AppendDetail(out, detail, RefIDDetails, CountOf(RefIDDetails));
}

ModelLoader::RigidError::RigidError(u32 errorDetail) : Error(rigidError), detail(errorDetail) {}

void ModelLoader::RigidError::AppendDescription(String& out) const
{
    Error::AppendDescription(out);
    AppendDetail(out, detail, RefIDDetails, CountOf(RefIDDetails));
}

ModelLoader::PartError::PartError(const StorageScene2::Part* erroneousPart, u32 errorDetail)
    // Counting a part does not change it.
    : Error(partError), part(const_cast<StorageScene2::Part*>(erroneousPart)), detail(errorDetail)
{
}

void ModelLoader::PartError::AppendDescription(String& out) const
{
    Error::AppendDescription(out);
    AppendDetail(out, detail, PartDetails, CountOf(PartDetails));
    if (part)
    {
        out.Append(" design id ");
        out.Append(part->designID);
    }
}

} // namespace VARO
