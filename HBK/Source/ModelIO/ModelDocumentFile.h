#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/String.h"
#include "Connectivity/StorageScene2.h"

#include <functional>

namespace VARO {

class Path;
class Refusal;

// Puts `document` in the file at `path`, in its place only once every byte is on disk, so
// that a failure leaves the old file as it was. False, refused with the reason, when the
// path names no file or the file cannot be written.
bool WriteModelDocumentFile(const Path& path, const AString& document, Refusal& refusal);

// Puts the document `write` makes in the file at `path`, once the model's meta names are
// known to be XML names. False, with the reason in `errorText`, when either is refused.
bool SaveModelDocument(const Path& path, const BasicArray<StorageScene2::Meta>& metas,
                       const std::function<void(AString&)>& write, String& errorText);

} // namespace VARO
