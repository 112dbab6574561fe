#include "ModelIO/ModelDocumentFile.h"

#include "Base/Refusal.h"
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
    if (!path.GetDirectory() || path.GetName().IsEmpty())
        return RefuseModelDocumentPath("Unable to open file: ", path, refusal);
    if (!ReplaceFileContents(path, document.GetData(), document.GetLength()))
        return RefuseModelDocumentPath("Unable to write to file: ", path, refusal);
    return true;
}

} // namespace VARO
