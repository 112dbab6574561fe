#pragma once

#include "Base/PreferencesObserver.h"
#include "Base/RefPointer.h"
#include "Resources/SimpleSound.h"
#include "UI/ButtonControl.h"
#include "UI/ContainerControl.h"
#include "UI/RenderControl.h"

namespace VARO {

class Texture;

// The skinned container: its bars, tabs and step buttons come from the edit
// screen's picture sheet, it may draw a thin frame around itself, and it plays
// the scroll sound while the sound preference allows it.
class ScrollContainerControl : public ContainerControl, public PreferencesObserver
{
public:
    // The `bars` of Create.
    static constexpr unsigned VerticalBar = 0;
    static constexpr unsigned HorizontalBar = 1;
    static constexpr unsigned BothBars = 2;

    explicit ScrollContainerControl(ControlManager* owner);
    ~ScrollContainerControl() override;

    void FinalRelease() override;

    // False when the sheet cannot be loaded or a part cannot be created; the
    // parts made so far stay.
    virtual bool Create(unsigned bars, bool framed, Control* newParent);

    void OnPreferenceChanged(const String& key) override;
    void OnControlMouseWheel(Control* sender, unsigned axis, float delta) override;
    void OnScrollButtonClicked(Control* sender) override;
    void OnSliderValueChanged(SliderAugmentation* sender, double value, bool axis) override;

    RenderControl* GetOuterFrame() const { return outerFrame.Get(); }
    RenderControl* GetInnerFrame() const { return innerFrame.Get(); }
    RenderControl* GetTrack(bool isVertical) const
    {
        return isVertical ? verticalTrack.Get() : horizontalTrack.Get();
    }
    SimpleSound* GetScrollSound() const { return scrollSound.Get(); }

protected:
    // Does nothing without the sound or while it plays.
    virtual void PlayScrollSound();

private:
    void LoadScrollSound();
    RefPointer<RenderControl> MakePicture(Control* pictureParent, const Rect& sheetRect);
    RefPointer<ButtonControl> MakeButton(const Vector2 (&corners)[ButtonControl::StateCount],
                                         const Vector2& buttonSize);
    bool CreateVerticalParts();
    bool CreateHorizontalParts();
    void CreateFrame();

    RefPointer<Texture> sheet;
    RefPointer<RenderControl> outerFrame;
    RefPointer<RenderControl> innerFrame;
    RefPointer<RenderControl> verticalTrack;
    RefPointer<RenderControl> verticalTab;
    RefPointer<RenderControl> horizontalTrack;
    RefPointer<RenderControl> horizontalTab;
    RefPointer<ButtonControl> upButton;
    RefPointer<ButtonControl> downButton;
    RefPointer<ButtonControl> leftButton;
    RefPointer<ButtonControl> rightButton;
    RefPointer<SimpleSound> scrollSound;
};

} // namespace VARO
