/*
 * Reads a file's text, passes it to Read and collects the errors. A file that cannot be read and
 * an empty one fail before Read is called.
 */
#include "Connectivity/ModelIO/ModelLoader.h"

#include "Connectivity/ModelIO/ModelLoaderError.h"
#include "Storage/Path.h"
#include "Storage/ReadFileToAString.h"

namespace VARO {

ModelLoader::ModelLoader() = default;

ModelLoader::~ModelLoader() = default;

bool ModelLoader::Load(const Path& path, StorageScene2& target, u32 options)
{
    ResetErrors();
    AString data;
    if (!ReadFileToAString(path, data))
    {
        RecordError(new PathError(path));
        return false;
    }
    if (data.IsEmpty())
    {
        RecordError(new ContentError(ContentError::empty));
        return false;
    }
    return Read(data, target, options);
}

void ModelLoader::ResetErrors()
{
    errors.Clear();
    errorFlags = 0;
}

// The flags gather the kinds of the records, so a caller can test for one without walking the
// list.
void ModelLoader::RecordError(Error* record)
{
    errors.Append(RefPointer<Error>(record));
    errorFlags |= record->kind;
}

} // namespace VARO
