/*
 * Builds the records of problems met while reading a model and turns them into text. Each
 * AppendDescription override calls its base first and then adds its own fields to the same string,
 * so the text runs from the kind to the particulars. Nothing clears the string, which lets a
 * caller collect several records in one.
 */
#include "ModelIO/ModelLoaderError.h"

namespace VARO {

namespace {

struct KindName
{
    u32 kind;
    const char* name;
};

// 1024 (contentError) has no name of its own: it reads "unknown" like any unlisted value.
constexpr KindName KindNames[] = {
    {ModelLoader::noError, "noError"},           {ModelLoader::pathError, "pathError"},
    {ModelLoader::versionError, "versionError"}, {ModelLoader::jointError, "jointError"},
    {ModelLoader::cameraError, "cameraError"},   {ModelLoader::brickError, "brickError"},
    {ModelLoader::partError, "partError"},       {ModelLoader::boneError, "boneError"},
    {ModelLoader::rigidError, "rigidError"},     {ModelLoader::biError, "biError"},
    {ModelLoader::parserError, "parserError"},   {ModelLoader::miscError, "miscError"},
};

const char* GetKindName(u32 kind)
{
    // Compares whole values, so a number that is not itself in the table falls through to
    // "unknown".
    for (const KindName& entry : KindNames)
    {
        if (entry.kind == kind)
            return entry.name;
    }
    return "unknown";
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
    // Records made from a kind alone have an empty description, and the label is then left out
    // too.
    if (!description.IsEmpty())
    {
        out.Append(" Description: ");
        out.Append(description);
    }
}

void ModelLoader::Error::AppendDetail(String& out, u32 detail, const char* const* names, u32 nameCount)
{
    out.Append(" error detail ");
    // The bound is tested before the table is indexed. With the ten names of PartDetails, detail 9
    // gives "misc" and detail 10 gives "unknown".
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

ModelLoader::PartError::PartError(const StorageScene2::Part* erroneousPart, u32 errorDetail)
    // Counting a part does not change it.
    : DetailError(errorDetail), part(const_cast<StorageScene2::Part*>(erroneousPart))
{
}

void ModelLoader::PartError::AppendDescription(String& out) const
{
    // For detail 3 and design 3001 the whole text is "partError error detail missingMaterial
    // design id 3001".
    DetailError::AppendDescription(out);
    // A record made without a part ends after the detail name.
    if (part)
    {
        out.Append(" design id ");
        out.Append(part->designID);
    }
}

} // namespace VARO
