// qbz-metadata FILE: prints what a desktop search indexes of one QBZ or QBZML file as one
// JSON object. A file that no reader reads gives no output and a non-zero exit code.

#include "Plugins/QbzMetadata.h"
#include "Plugins/QbzMetadataImporter.h"
#include "Plugins/QbzPluginSession.h"

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace VARO;
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: qbz-metadata FILE\n");
        return 2;
    }
    AString json;
    {
        QbzPluginSession session;
        QbzMetadata metadata;
        if (!session.IsReady() || !QbzMetadataImporter::Import(QbzPluginSession::PathFromNative(argv[1]), metadata))
            return 1;
        json = metadata.ToJSON();
    }
    const bool written = std::fwrite(json.GetData(), 1, json.GetLength(), stdout) == json.GetLength();
    return std::fflush(stdout) == 0 && written ? 0 : 1;
}
