#include "ModelIO/QBZMLDocumentLoader.h"

#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/QBZMLDocumentReader.h"

namespace VARO {

bool QBZMLDocumentLoader::TakeOverRead(const QBZMLDocumentReader& reader, bool parsed)
{
    for (const RefPointer<Error>& record : reader.GetRecords())
        RecordError(record.Get());
    if (!parsed)
    {
        RecordError(new ParserError());
        return false;
    }
    if (GetErrorFlags() != 0)
        return false;
    if (!reader.IsRootFound())
    {
        RecordError(new ContentError(ContentError::missingQBZMLTag));
        return false;
    }
    return true;
}

// A read that fails says why, so that the caller does not take the model for empty.
bool QBZMLDocumentLoader::CheckFlexibleElements(const QBZMLDocumentReader& reader)
{
    if (reader.CheckFlexibleElements())
        return true;
    RecordError(new PartError(nullptr, PartError::flex));
    return false;
}

} // namespace VARO
