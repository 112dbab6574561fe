#pragma once

#include "Base/Object.h"
#include "Render/OpenGLRender/BitmapData.h"

namespace VARO {

// The CPU copy of one face of a mutable texture: write into `data`, then
// Commit to upload it.
class BitmapObject : public virtual Object
{
public:
    virtual void Commit() = 0;

    BitmapData data;
};

} // namespace VARO
