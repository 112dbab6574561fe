/*
 * Makes a font by testing which record the arguments are; null, any other record or a type outside
 * the table gives null.
 */
#include "Platform/Qt/FontPlatformFactory.h"

namespace VARO {

RefPointer<Object> FontPlatformFactory::MakeObject(ObjectFactoryArgs* args)
{
    if (const auto* named = dynamic_cast<Font::SystemFontArgs*>(args))
    {
        RefPointer<FontPlatform> font = Make<FontPlatform>();
        font->InitSystemFont(*named);
        return font;
    }
    if (const auto* typed = dynamic_cast<Font::SystemTypeFontArgs*>(args))
    {
        RefPointer<FontPlatform> font = Make<FontPlatform>();
        if (font->InitSystemTypeFont(*typed))
            return font;
    }
    return nullptr;
}

} // namespace VARO
