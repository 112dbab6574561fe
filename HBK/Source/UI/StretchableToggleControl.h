#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"
#include "UI/StretchableImage.h"
#include "UI/ToggleControl.h"

namespace VARO {

class Texture;

// A toggle whose background is one nine-part picture of a skin; each state
// description shows its own region of the skin.
class StretchableToggleControl : public ToggleControl
{
public:
    explicit StretchableToggleControl(ControlManager* manager);
    ~StretchableToggleControl() override;

    // Before Control::Create; false when the toggle or its picture cannot be made.
    virtual bool CreateStretchable(Texture* skin, const Vector3& horizontalBorders,
                                   const Vector3& verticalBorders);
    // The top-left pixel, in the skin, of the region description `index` shows.
    void SetImageOffset(u32 index, const Vector2& topLeft);

    void UpdateAppearance() override;
    void OnRectangleChanged(const Vector2& oldPosition, const Vector2& oldSize) override;
    void Draw(ControlRenderContext& context) override;

    const StretchableImage& GetImage() const { return image; }

private:
    BasicArray<Vector2> imageOffsets;
    StretchableImage image;
};

} // namespace VARO
