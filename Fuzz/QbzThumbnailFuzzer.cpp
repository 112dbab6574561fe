// A file handed to the thumbnailer: whatever the bytes, the picture it hands on is one the
// limits accept, taken unchanged from the container.

#include "Plugins/QbzThumbnail.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

using namespace VARO;

KIVMAKER_FUZZ_TARGET(QbzThumbnailFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("model.qbz", data, size))
        return;
    AString png;
    if (!QbzThumbnail::Read(folder.PathTo("model.qbz"), png))
    {
        Fuzz::Check(png.IsEmpty(), "a refusal hands nothing on");
        return;
    }
    Fuzz::Check(QbzThumbnail::IsAcceptablePNG(png), "only an acceptable picture is handed on");
}
