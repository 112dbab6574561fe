#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Object.h"
#include "Base/Types.h"

namespace VARO {

class ControlManager;

// The mouse cursor of a control manager's window.
class Cursor : public virtual Object
{
public:
    // A going cursor stops being its manager's, which holds it uncounted.
    void FinalRelease() override;

    virtual ControlManager* GetControlManager() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetPosition(const Vector2& rootPosition) = 0;
    // Makes this the manager's cursor.
    virtual void Activate();
    // Stops being the manager's cursor.
    virtual void Deactivate();
    // Both make the shape current; controls and the manager pass 0 as flag.
    virtual void SetShape(u32 shape) = 0;
    virtual void SetShape(u32 shape, u32 flag) = 0;
};

} // namespace VARO
