#pragma once

#include "Base/SpecificObjectFactory.h"

namespace VARO {

class Render;

// Makes the renderer's text layouts from a TextLayout::CreateArgs whose font,
// when given, is a platform font.
class PlatformTextLayoutFactory : public SpecificObjectFactory
{
public:
    explicit PlatformTextLayoutFactory(Render* renderer) : render(renderer) {}

    RefPointer<Object> MakeObject(ObjectFactoryArgs* args) override;

private:
    Render* render;
};

} // namespace VARO
