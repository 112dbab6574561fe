#pragma once

#include "Base/AString.h"

namespace VARO {

class Path;
class Refusal;

// Puts `document` in the file at `path`, in its place only once every byte is on disk, so
// that a failure leaves the old file as it was. False, refused with the reason, when the
// path names no file or the file cannot be written.
bool WriteModelDocumentFile(const Path& path, const AString& document, Refusal& refusal);

} // namespace VARO
