#pragma once

#include "Base/AString.h"
#include "Base/String.h"

namespace VARO {

class Path;

// Puts `document` in the file at `path`, in its place only once every byte is on disk, so
// that a failure leaves the old file as it was. False, with `errorText` saying why, when
// the path names no file or the file cannot be written.
bool WriteModelDocumentFile(const Path& path, const AString& document, String& errorText);

} // namespace VARO
