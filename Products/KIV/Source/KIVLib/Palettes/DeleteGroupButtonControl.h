#pragma once

#include "UI/ButtonControl.h"

namespace VARO {

// The small button in a saved model's picture that deletes the model, file included, once
// the user confirms.
class DeleteGroupButtonControl : public ButtonControl
{
public:
    explicit DeleteGroupButtonControl(ControlManager* owner);
    ~DeleteGroupButtonControl() override;

    // Any button asks; the click goes to no observer.
    void OnMouseClicked(const Vector2& point, int button) override;

private:
    bool ConfirmDeletion() const;
};

} // namespace VARO
