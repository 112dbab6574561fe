#pragma once

#include "Base/BasicSet.h"
#include "Base/Less.h"
#include "Base/String.h"

#include <mutex>

namespace VARO {

class DesktopOpener;
class Path;

// Opening URLs and files through the desktop. Only web pages, the program's
// own document types and folders are handed over; everything else is refused
// and traced, so no text from a model, a script or the web service can make
// the desktop run a program.
class DesktopServices
{
public:
    // Only absolute http and https URLs with a host.
    static bool OpenURL(const String& url);
    // An existing folder, or an existing regular file that is a web page
    // (".html", ".htm", shown by the browser) or whose extension is a
    // registered document type (links are followed first). The deactivate
    // flag has no meaning on Linux.
    static bool OpenFile(const Path& path, bool deactivate);
    // The same check as OpenFile, handed over as a file URL.
    static bool OpenPathAsURL(const Path& path);

    // Extensions without the dot; compared without case.
    static void RegisterDocumentType(const String& extension);
    static void UnregisterDocumentTypes();
    static bool IsDocumentType(const String& extension);

    // Installs the opener (not owned); null restores the desktop's own.
    static void SetOpener(DesktopOpener* opener);

private:
    static bool OpenCheckedPath(const Path& path, const char* operation);
    static bool HandOver(const String& url);
};

} // namespace VARO
