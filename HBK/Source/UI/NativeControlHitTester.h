#pragma once

#include "Base/Geometry/Vector2.h"
#include "Platform/Qt/HitTester.h"

namespace VARO {

class ControlManager;

// Tells the window's drawing view which clicks belong to the drawn controls
// and which to the native controls placed over it, and hands the keyboard
// focus to the control that hosts a native control being clicked into.
class NativeControlHitTester : public HitTester
{
public:
    explicit NativeControlHitTester(ControlManager* manager);

    // True over a control that is not a native one.
    bool HitTest(const Vector2& point) override;
    // Focuses the control under the last tested point; its answer decides.
    bool ResignFocus() override;

    ControlManager* GetManager() const { return manager; }
    const Vector2& GetLastPoint() const { return lastPoint; }
    // The manager goes: no click is taken any more, and focus may go.
    void Detach() { manager = nullptr; }

private:
    ControlManager* manager;
    Vector2 lastPoint;
};

} // namespace VARO
