// The image description file as start-up loads it into the image loader: a
// refused file declares nothing; a loaded one declares only names with a
// file and a non-empty rectangle, each of which answers with that rectangle.

#include "Storage/Path.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"
#include "UI/ImageLoader.h"

using namespace VARO;

KIVMAKER_FUZZ_TARGET(ImageLoaderFuzzer)
{
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("imagedescriptions.xml", data, size))
        return;
    RefPointer<ImageLoader> loader = Make<ImageLoader>();
    if (!loader->LoadImageList(folder.PathTo("imagedescriptions.xml")))
    {
        Fuzz::Check(loader->GetImages().IsEmpty(), "a refused file declares nothing");
        return;
    }
    for (const auto& entry : loader->GetImages())
    {
        Fuzz::Check(!entry.first.IsEmpty(), "a declared name is not empty");
        Fuzz::Check(!entry.second.file.IsEmpty(), "a declared image names its file");
        Fuzz::Check(entry.second.subRect.IsValid(), "a declared image has a rectangle");
        Rect rect;
        // Without a renderer no texture is made, but the rectangle is handed out.
        Fuzz::Check(loader->GetImage(entry.first, rect) == nullptr, "no texture without a renderer");
        Fuzz::Check(rect == entry.second.subRect, "the rectangle is handed out");
    }
}
