#include "Platform/Qt/FontPlatformFactory.h"

namespace VARO {

Object* FontPlatformFactory::Create(ObjectFactoryArgs* args)
{
    if (const auto* named = dynamic_cast<Font::SystemFontArgs*>(args))
    {
        auto* font = new FontPlatform();
        font->InitSystemFont(*named);
        return font;
    }
    if (const auto* typed = dynamic_cast<Font::SystemTypeFontArgs*>(args))
    {
        auto* font = new FontPlatform();
        if (font->InitSystemTypeFont(*typed))
            return font;
        font->AddRef();
        font->Release();
    }
    return nullptr;
}

} // namespace VARO
