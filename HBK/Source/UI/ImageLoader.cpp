/*
 * Builds a map of dotted picture names from an XML tree and hands out textures for them on
 * request. Reading the tree stores only file names and rectangles; GetImage loads a texture the
 * first time its name is asked for, so a render must be set by then. PathOf turns the stored file
 * names into paths, both for loading and for listing the files.
 */
#include "UI/ImageLoader.h"

#include "Base/ObjectFactory.h"
#include "Base/Platform.h"
#include "Base/ValueText.h"
#include "Render/OpenGLRender/Render.h"
#include "Render/OpenGLRender/Texture.h"
#include "Resources/XMLDOM.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

constexpr u32 AssetsFolder = 9;
// The texture loader's mode for user-interface pictures.
constexpr u32 PictureAlphaMode = 2;

bool ReadFourNumbers(const XMLDOMNode* node, const char* attribute, float (&numbers)[4])
{
    String text;
    if (!node->GetAttribute(String(attribute), text))
        return false;
    u32 pos = 0;
    return FromString(numbers, text, pos);
}

} // namespace

void ImageLoader::SetRender(Render* newRender)
{
    if (newRender != render.Get())
        render = newRender;
}

// New entries are added to those already in the map, so several lists can be loaded one after
// another.
bool ImageLoader::LoadImageList(const Path& path)
{
    RefPointer<XMLDOM> document = Make<XMLDOM>();
    if (!document->Load(path))
        return false;
    for (const RefPointer<XMLDOMNode>& child : document->GetChildren())
        ReadImageNode(child.Get(), String(), String(), Rect());
    return true;
}

Rect ImageLoader::ReadRectangle(const XMLDOMNode* node)
{
    float numbers[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (ReadFourNumbers(node, "subRect", numbers))
        return Rect(numbers[0], numbers[1], numbers[2], numbers[3]);
    float position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // This form gives a corner and a size, so "10 20 30 40" becomes the rectangle from (10, 20) to
    // (40, 60).
    if (ReadFourNumbers(node, "subPosSize", position))
        return Rect(position[0], position[1], position[0] + position[2], position[1] + position[3]);
    return Rect();
}

void ImageLoader::ReadImageNode(const XMLDOMNode* node, const String& parentName, const String& parentFile,
                                const Rect& parentRect)
{
    String file = parentFile;
    node->GetAttribute(String("file"), file);

    Rect rect = ReadRectangle(node);
    // Rectangles are relative to the parent element. Under a parent starting at (100, 50), a child
    // at (10, 20) starts at (110, 70), which is already in whole-picture pixels for the next level
    // down.
    rect.Translate(parentRect.GetTopLeft());
    // A child without a rectangle of its own covers its parent's picture.
    if (!rect.IsValid())
        rect.SetSize(parentRect.GetSize());

    // The element names on the way down are joined with dots, so "box" inside "skin" becomes
    // "skin.box".
    String name = parentName;
    if (!name.IsEmpty())
        name += ".";
    name += node->GetName();

    // An element without a file or a usable rectangle gets no entry, but its name still prefixes
    // those of its children.
    if (!file.IsEmpty() && rect.IsValid())
    {
        // A name declared twice keeps the later declaration; clearing the texture makes the next
        // request load from the new file.
        Image& image = images[name];
        image.file = file;
        image.subRect = rect;
        image.texture = nullptr;
    }
    for (const RefPointer<XMLDOMNode>& child : node->GetChildren())
        ReadImageNode(child.Get(), name, file, rect);
}

Texture* ImageLoader::GetImage(const String& name, Rect& subRect)
{
    Image* image = images.Lookup(name);
    if (!image)
        return nullptr;
    subRect = image->subRect;
    // A failed load leaves the texture null, so the next request tries again. The texture is kept
    // per name, even where names share a file.
    if (!image->texture)
        image->texture = LoadTexture(image->file);
    return image->texture.Get();
}

bool ImageLoader::PathOf(const String& file, Path& path)
{
    const RefPointer<Directory> assets = Platform::Get().GetSpecialDirectory(AssetsFolder, true);
    if (!assets)
        return false;
    path.SetFromElement(assets.Get());
    return path.Append(file);
}

BasicArray<Path> ImageLoader::GetImageFilePaths() const
{
    BasicArray<Path> paths;
    BasicArray<String> files;
    for (const auto& [name, image] : images)
    {
        if (files.Contains(image.file))
            continue;
        files.Append(image.file);
        Path path;
        if (PathOf(image.file, path))
            paths.Append(path);
    }
    return paths;
}

RefPointer<Texture> ImageLoader::LoadTexture(const String& file) const
{
    if (!render || !render->GetObjectFactory())
        return RefPointer<Texture>();
    Texture::LoadArgs2D args;
    args.create.alphaMode = PictureAlphaMode;
    if (!PathOf(file, args.path))
        return RefPointer<Texture>();
    return render->GetObjectFactory()->Make<Texture>(&args);
}

} // namespace VARO
