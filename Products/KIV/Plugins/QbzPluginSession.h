#pragma once

#include "Base/String.h"
#include "Storage/Path.h"

namespace VARO {

// One run of a plug-in program: registers the native and zip storage it reads through and
// releases every registry entry at its end, so nothing is kept beyond the one file.
class QbzPluginSession
{
public:
    QbzPluginSession();
    ~QbzPluginSession();
    QbzPluginSession(const QbzPluginSession&) = delete;
    QbzPluginSession& operator=(const QbzPluginSession&) = delete;

    bool IsReady() const { return ready; }

    // The program's path of a file named on the command line.
    static Path PathFromNative(const char* nativePath);

private:
    bool ready = false;
};

} // namespace VARO
