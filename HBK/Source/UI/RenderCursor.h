#pragma once

#include "UI/Cursor.h"
#include "UI/RenderControl.h"

namespace VARO {

// A cursor that is a control: it lives in the manager's cursor layer and is
// drawn like any other control. Shapes are the business of derived cursors.
class RenderCursor : public RenderControl, public Cursor
{
public:
    explicit RenderCursor(ControlManager* owner) : RenderControl(owner) {}

    void FinalRelease() override;

    ControlManager* GetControlManager() const override { return GetManager(); }
    void SetVisible(bool visible) override { Control::SetVisible(visible); }
    // Moves the hot spot; a locked control stays.
    void SetPosition(const Vector2& rootPosition) override { Control::SetPosition(rootPosition); }
    void Activate() override;
    void Deactivate() override;
};

} // namespace VARO
