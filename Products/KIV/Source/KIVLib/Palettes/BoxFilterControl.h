#pragma once

#include "Base/Geometry/Vector3.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "KIVLib/Core/BoxBrickFilter.h"
#include "KIVLib/Palettes/BoxFilterControlObserver.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Palettes/FilterItem.h"
#include "UI/StretchableToggleControl.h"

namespace VARO {

class Texture;

// One bag entry of the filter pop-up: the bag's name over a stretchable skin, standing for
// the filter that admits only that bag's bricks. It never toggles itself; its owner sets
// its position.
class BoxFilterControl : public StretchableToggleControl,
                         public FilterItem,
                         public NotifierT<BoxFilterControl, BoxFilterControlObserver>
{
public:
    static constexpr u32 kFontIndex = 14;
    static constexpr float kTextInset = 5.0f;

    // The palette outlives its entries: the bag is not counted.
    BoxFilterControl(ControlManager* owner, const BrickPalette::Bag* bag);
    ~BoxFilterControl() override;

    void FinalRelease() override;
    void OnMouseClicked(const Vector2& point, int button) override;

    using StretchableToggleControl::Create;
    // False when the picture or the control cannot be made.
    virtual bool Create(Texture* skin, const Vector3& horizontalBorders, const Vector3& verticalBorders,
                        Control* parentControl, Control* insertAfter);
    BrickFilter* GetFilter() override { return filter.Get(); }
    const BrickPalette::Bag* GetBag() const { return bag; }

    using Control::AddObserver;
    using Control::RemoveObserver;
    using ToggleControl::AddObserver;
    using ToggleControl::RemoveObserver;
    using NotifierT<BoxFilterControl, BoxFilterControlObserver>::AddObserver;
    using NotifierT<BoxFilterControl, BoxFilterControlObserver>::RemoveObserver;

private:
    String EntryText() const;

    RefPointer<BoxBrickFilter> filter;
    const BrickPalette::Bag* bag;
};

} // namespace VARO
