/*
 * Checks a URL or a path and passes it to the desktop only if it qualifies. OpenURL judges web
 * addresses by their parsed parts. OpenFile and OpenPathAsURL share OpenCheckedPath, which
 * resolves the path on disk and turns it into a file URL. Both routes end in HandOver, which picks
 * the installed opener or Qt's. The opener pointer and the registered extensions sit in one state
 * under one mutex, so a document type must be registered before a file of that type opens.
 */
#include "Platform/Qt/DesktopServices.h"

#include "Base/AString.h"
#include "Base/Platform.h"
#include "Base/TextEncoding.h"
#include "Base/TraceHook.h"
#include "Platform/Qt/DesktopOpener.h"
#include "Platform/Qt/QtStrings.h"
#include "Storage/Path.h"

#include <QDesktopServices>
#include <QUrl>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace VARO {

namespace {

class QtDesktopOpener : public DesktopOpener
{
public:
    bool Open(const String& url) override
    {
        return QDesktopServices::openUrl(QUrl(ToQString(url), QUrl::StrictMode));
    }
};

struct OpenerState
{
    std::mutex mutex;
    DesktopOpener* opener = nullptr;
    // The comparison ignores case, so "QBZ" and "qbz" are one entry and a lookup matches either.
    BasicSet<String, StringCaseInsensitiveLess<String>> documentTypes;
};

OpenerState& GetState()
{
    // Built on the first call, so it exists even if another file's static initialiser registers a
    // type.
    static OpenerState state;
    return state;
}

void TraceRefusal(const char* operation, const String& what)
{
    String line(operation);
    line += " refused: ";
    line += what;
    Trace(line);
}

String GetExtension(const std::string& nativePath)
{
    const size_t slash = nativePath.rfind('/');
    const size_t dot = nativePath.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.b/readme" has its last dot at 2 and its
    // last slash at 4, so there is no extension. "/a/x.tar.gz" gives "gz", and a trailing dot
    // gives nothing.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot + 1 == nativePath.size())
        return String();
    const std::string extension = nativePath.substr(dot + 1);
    return DecodeString(TextEncoding::UTF8, extension.data(), static_cast<u32>(extension.size()));
}

// A page the browser shows, such as the manual; never run.
bool IsWebPage(const String& extension)
{
    return extension.CompareNoCase(String("html")) == 0 || extension.CompareNoCase(String("htm")) == 0;
}

// The resolved native path of a folder, a web page or a document file; empty otherwise.
std::string ResolveOpenablePath(const Path& path)
{
    const AString native = Platform::PathToNativePath(path.GetString(true)).ToUTF8();
    // A relative path is refused here, because realpath would resolve it against the working
    // directory.
    if (native.IsEmpty() || native[0] != '/')
        return std::string();
    char resolved[PATH_MAX];
    // Links are followed before the type is judged: a link "a.html" to "/bin/tool" is treated as
    // "/bin/tool", which has no extension. A path that does not exist fails here too.
    if (realpath(native.GetData(), resolved) == nullptr)
        return std::string();
    struct stat status;
    if (stat(resolved, &status) != 0)
        return std::string();
    if (S_ISDIR(status.st_mode))
        return resolved;
    // Devices, pipes and sockets are refused whatever their name. IsDocumentType locks the state's
    // mutex, so this must not run while that mutex is held.
    if (S_ISREG(status.st_mode) && (DesktopServices::IsDocumentType(GetExtension(resolved)) ||
                                    IsWebPage(GetExtension(resolved))))
        return resolved;
    return std::string();
}

} // namespace

bool DesktopServices::OpenURL(const String& url)
{
    const QUrl parsed(ToQString(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    const bool isWebPage = parsed.isValid() && !parsed.host().isEmpty() &&
                           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    if (!isWebPage)
    {
        TraceRefusal("OpenURL", url);
        return false;
    }
    return HandOver(url);
}

bool DesktopServices::OpenFile(const Path& path, bool /*deactivate*/)
{
    return OpenCheckedPath(path, "OpenFile");
}

bool DesktopServices::OpenPathAsURL(const Path& path)
{
    return OpenCheckedPath(path, "OpenPathAsURL");
}

bool DesktopServices::OpenCheckedPath(const Path& path, const char* operation)
{
    const std::string resolved = ResolveOpenablePath(path);
    if (resolved.empty())
    {
        TraceRefusal(operation, path.GetString(true));
        return false;
    }
    const QUrl url =
        QUrl::fromLocalFile(QString::fromUtf8(resolved.data(), static_cast<qsizetype>(resolved.size())));
    return HandOver(FromQString(url.toString(QUrl::FullyEncoded)));
}

bool DesktopServices::HandOver(const String& url)
{
    DesktopOpener* opener = nullptr;
    {
        OpenerState& state = GetState();
        std::lock_guard<std::mutex> lock(state.mutex);
        // Only the pointer is copied under the lock. Open then runs unlocked, so an opener may
        // call back into this class without deadlock, but it must stay alive until its call
        // returns.
        opener = state.opener;
    }
    if (opener != nullptr)
        return opener->Open(url);
    QtDesktopOpener desktop;
    return desktop.Open(url);
}

void DesktopServices::RegisterDocumentType(const String& extension)
{
    OpenerState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.documentTypes.Insert(extension);
}

void DesktopServices::UnregisterDocumentTypes()
{
    OpenerState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.documentTypes.Clear();
}

bool DesktopServices::IsDocumentType(const String& extension)
{
    if (extension.IsEmpty())
        return false;
    OpenerState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.documentTypes.Contains(extension);
}

void DesktopServices::SetOpener(DesktopOpener* opener)
{
    OpenerState& state = GetState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.opener = opener;
}

} // namespace VARO
