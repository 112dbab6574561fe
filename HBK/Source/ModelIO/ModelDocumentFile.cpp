#include "ModelIO/ModelDocumentFile.h"

#include "Resources/ResourceFiles.h"
#include "Storage/Path.h"

namespace VARO {

bool WriteModelDocumentFile(const Path& path, const AString& document, String& errorText)
{
    if (!path.GetDirectory() || path.GetName().IsEmpty())
    {
        errorText = "Unable to open file: ";
        errorText.Append(path.GetString(true));
        return false;
    }
    if (!ReplaceFileContents(path, document.GetData(), document.GetLength()))
    {
        errorText = "Unable to write to file: ";
        errorText.Append(path.GetString(true));
        return false;
    }
    return true;
}

} // namespace VARO
