/*
 * Checks a model's meta names, builds its document in memory and only then replaces the file, so a
 * refused name costs no disk access.
 */
#include "ModelIO/ModelDocumentFile.h"

#include "Base/Refusal.h"
#include "ModelIO/ModelMetaNames.h"
#include "Resources/ResourceFiles.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

bool RefuseModelDocumentPath(const char* reason, const Path& path, Refusal& refusal)
{
    String text(reason);
    text.Append(path.GetString(true));
    return refusal.Refuse(text);
}

} // namespace

bool WriteModelDocumentFile(const Path& path, const AString& document, Refusal& refusal)
{
    // Tested first, so a path without a folder or name is reported as one that cannot be opened,
    // not as a failed write.
    if (!path.GetDirectory() || path.GetName().IsEmpty())
        return RefuseModelDocumentPath("Unable to open file: ", path, refusal);
    if (!ReplaceFileContents(path, document.GetData(), document.GetLength()))
        return RefuseModelDocumentPath("Unable to write to file: ", path, refusal);
    return true;
}

bool SaveModelDocument(const Path& path, const BasicArray<StorageScene2::Meta>& metas,
                       const std::function<void(AString&)>& write, String& errorText)
{
    Refusal refusal;
    if (CheckMetaNames(metas, refusal))
    {
        // The callback runs only after the names pass.
        AString document;
        write(document);
        if (WriteModelDocumentFile(path, document, refusal))
            return true;
    }
    // Both kinds of refusal end here; on success errorText keeps what the caller had in it.
    errorText = refusal.GetReason();
    return false;
}

} // namespace VARO
