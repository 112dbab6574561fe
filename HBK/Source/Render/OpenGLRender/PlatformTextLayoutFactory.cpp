#include "Render/OpenGLRender/PlatformTextLayoutFactory.h"

#include "Platform/Qt/FontPlatform.h"
#include "Render/OpenGLRender/PlatformTextLayout.h"

namespace VARO {

RefPointer<Object> PlatformTextLayoutFactory::MakeObject(ObjectFactoryArgs* arguments)
{
    const auto* args = dynamic_cast<TextLayout::CreateArgs*>(arguments);
    if (args == nullptr)
        return nullptr;
    if (args->font && dynamic_cast<FontPlatform*>(args->font.Get()) == nullptr)
        return nullptr;
    // Seen as a TextLayout: the layout is an Object through more than one base.
    const RefPointer<TextLayout> layout =
        Make<PlatformTextLayout>(render, args->text, args->font.Get(), args->horizontalAlignment,
                                 args->verticalAlignment, args->width);
    return layout;
}

} // namespace VARO
