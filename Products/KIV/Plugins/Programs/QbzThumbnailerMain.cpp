// qbz-thumbnailer INPUT OUTPUT [SIZE]: a file manager's thumbnailer. Writes the picture a QBZ
// file stores to OUTPUT, unchanged whatever the size asked for; a QBZML file, a QBZ without
// an acceptable picture or a damaged file gives no output and a non-zero exit code.

#include "Plugins/QbzPluginSession.h"
#include "Plugins/QbzThumbnail.h"
#include "Storage/Directory.h"

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace VARO;
    if (argc != 3 && argc != 4)
    {
        std::fprintf(stderr, "usage: qbz-thumbnailer INPUT OUTPUT [SIZE]\n");
        return 2;
    }
    QbzPluginSession session;
    AString png;
    if (!session.IsReady() || !QbzThumbnail::Read(QbzPluginSession::PathFromNative(argv[1]), png))
        return 1;
    const Path output = QbzPluginSession::PathFromNative(argv[2]);
    const RefPointer<Directory>& folder = output.GetDirectory();
    if (!folder || !folder->ReplaceElementFile(output.GetName(), png.GetData(), png.GetLength()))
        return 1;
    return 0;
}
