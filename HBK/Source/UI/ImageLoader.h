#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Geometry/Rect.h"
#include "Base/Less.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/Texture.h"
#include "Storage/Path.h"

namespace VARO {

class XMLDOMNode;

// The catalogue of named skin pictures: each name ("KIVgraphics01.templatebox")
// stands for a rectangle of a picture file in the asset folder. The names come
// from one description file; a name's texture is made on its first request and
// kept. Main thread only.
class ImageLoader : public virtual Object
{
public:
    struct Image
    {
        // Relative to the asset folder, "/" between folders.
        String file;
        // In pixels of the whole picture file, y downwards.
        Rect subRect;
        RefPointer<Texture> texture;
    };

    ImageLoader() = default;

    // The renderer whose object factory makes the textures.
    void SetRender(Render* newRender);
    Render* GetRender() const { return render.Get(); }

    // False, the catalogue unchanged, when the file cannot be read or parsed.
    bool LoadImageList(const Path& path);
    // Declares the element's image and, depth first, its children's.
    void ReadImageNode(const XMLDOMNode* node, const String& parentName, const String& parentFile,
                       const Rect& parentRect);

    // Null when the name is unknown (subRect untouched) or its texture cannot be
    // made (subRect written). Not counted for the caller.
    Texture* GetImage(const String& name, Rect& subRect);

    const BasicMap<String, Image, Less<String>>& GetImages() const { return images; }
    // Every picture file the catalogue names, once each, where its textures are loaded from.
    BasicArray<Path> GetImageFilePaths() const;

private:
    static Rect ReadRectangle(const XMLDOMNode* node);
    static bool PathOf(const String& file, Path& path);
    RefPointer<Texture> LoadTexture(const String& file) const;

    RefPointer<Render> render;
    BasicMap<String, Image, Less<String>> images;
};

} // namespace VARO
