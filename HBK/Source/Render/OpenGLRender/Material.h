#pragma once

#include "Base/Object.h"
#include "Base/Types.h"

#include <atomic>

namespace VARO {

class Render;

// How a mesh looks: what the render queue asks to sort it, and what it sets up
// around drawing.
class Material : public virtual Object
{
public:
    Material() : serial(NextSerial()) {}

    // Orders materials by the order they were made, so that sorting by
    // material repeats from run to run.
    u64 GetSerial() const { return serial; }

    virtual bool IsOpaque() const = 0;
    virtual bool IsDecal() const = 0;
    // Whether every fragment it draws at render alpha 1 has alpha 1, so that blending by
    // source alpha would leave the picture as it is and may be left off.
    virtual bool IsOpaqueAtFullAlpha() const { return false; }
    // Whether its program places each copy of an instanced draw by the copy's own placement.
    virtual bool DrawsInstances() const { return false; }
    virtual void Apply(Render* render) = 0;
    virtual void Unapply(Render* render) = 0;

private:
    static u64 NextSerial()
    {
        static std::atomic<u64> last{0};
        return ++last;
    }

    u64 serial;
};

} // namespace VARO
