#include "Render/OpenGLRender/PlatformTextLayoutFactory.h"

#include "Platform/Qt/FontPlatform.h"
#include "Render/OpenGLRender/PlatformTextLayout.h"

namespace VARO {

Object* PlatformTextLayoutFactory::Create(ObjectFactoryArgs* arguments)
{
    const auto* args = dynamic_cast<TextLayout::CreateArgs*>(arguments);
    if (args == nullptr)
        return nullptr;
    if (args->font && dynamic_cast<FontPlatform*>(args->font.Get()) == nullptr)
        return nullptr;
    return static_cast<TextLayout*>(new PlatformTextLayout(render, args->text, args->font.Get(),
                                                           args->horizontalAlignment, args->verticalAlignment,
                                                           args->width));
}

} // namespace VARO
