#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/String.h"
#include "UI/StretchableButtonControl.h"

namespace VARO {

// The application's standard push button, cut from "Graphics/KIVgraphics01.png",
// at least as wide as its minimum text width plus margins.
class KIVButtonControl : public StretchableButtonControl
{
public:
    static constexpr float DefaultMinimumTextWidth = 50.0f;
    static constexpr int MaximumTextWidth = 300;

    explicit KIVButtonControl(ControlManager* owner);
    ~KIVButtonControl() override;

    // Creates the button under parent at position, sized to its text; false
    // when the skin cannot be loaded or the button cannot be made.
    virtual bool CreateSkin(const String& text, Control* parent, const Vector2& position);
    void ResizeToFitText(int maxWidth) override;

    float GetMinimumTextWidth() const { return minimumTextWidth; }
    void SetMinimumTextWidth(float width) { minimumTextWidth = width; }

private:
    float minimumTextWidth = DefaultMinimumTextWidth;
};

} // namespace VARO
