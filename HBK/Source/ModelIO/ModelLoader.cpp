#include "ModelIO/ModelLoader.h"

#include "ModelIO/ModelLoaderError.h"
#include "Storage/File.h"
#include "Storage/FileSystemLock.h"
#include "Storage/Path.h"
#include "Storage/ReadFileToAString.h"
#include "Storage/Zip/ZipStorageDirectory.h"
#include "Storage/Zip/ZipStorageVolume.h"

namespace VARO {

namespace {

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

void ModelLoader::ResetErrors()
{
    errors.Clear();
    errorFlags = 0;
}

void ModelLoader::RecordError(Error* record)
{
    errors.Append(RefPointer<Error>(record));
    errorFlags |= record->kind;
}

} // namespace VARO
