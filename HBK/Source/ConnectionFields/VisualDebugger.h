#pragma once

#include "Base/Types.h"

namespace VARO {

struct Color;
struct Vector3;

// Lets any part of the system put diagnostic shapes into the 3D view, grouped in sections
// named by four-character codes. The rendering layer implements it; holders count
// references through it.
class VisualDebugger
{
public:
    // The section the scene empties at the start of each outermost update.
    static constexpr u32 SceneSection = 0x6D736462; // "msdb"

    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual u32 AddPoint(u32 section, u32 id, const Vector3& position, const Color& color, float size) = 0;
    virtual u32 AddLine(u32 section, u32 id, const Vector3& from, const Vector3& to, const Color& color) = 0;
    virtual u32 AddTriangle(u32 section, u32 id, const Vector3& a, const Vector3& b, const Vector3& c,
                            const Color& color) = 0;
    virtual void RemoveShape(u32 section, u32 id) = 0;
    virtual u32 CreateShapeId(u32 section) = 0;
    virtual void ClearSection(u32 section) = 0;
    virtual void ClearAll() = 0;

protected:
    virtual ~VisualDebugger() = default;
};

} // namespace VARO
