#pragma once

#include "Base/Notifier.h"
#include "Base/Types.h"

namespace VARO {

class Texture;

// Hears that the pixels of a texture's face changed.
class TextureObserver : public Observer<Texture, TextureObserver>
{
public:
    virtual void OnTextureChanged(u32 face) = 0;
};

} // namespace VARO
