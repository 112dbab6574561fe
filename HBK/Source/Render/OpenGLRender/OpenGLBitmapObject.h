#pragma once

#include "Render/OpenGLRender/BitmapObject.h"

#include <vector>

namespace VARO {

class Texture;

// The CPU copy of one face of a mutable texture. Rows are rounded up to four
// pixels so that a commit uploads them in one call without a copy.
class OpenGLBitmapObject : public BitmapObject
{
public:
    // Null when the size does not fit in memory.
    static OpenGLBitmapObject* Create(u32 width, u32 height, u32 format, Texture* owner, u32 face);

    // Uploads the pixels through the owner; nothing once detached.
    void Commit() override;
    void Detach() { owner = nullptr; }
    Texture* GetOwner() const { return owner; }

private:
    OpenGLBitmapObject(Texture* owner, u32 face);

    std::vector<u8> storage;
    Texture* owner;
    u32 face;
};

} // namespace VARO
