#pragma once

#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "Base/UpdateObserver.h"
#include "UI/ControlAugmentationControlObserver.h"

namespace VARO {

class PaletteMaterialControl;
class RenderControl;
class Texture;

// Lets a palette item stand for every colour of its design: a mark in the item's top-right
// corner, and when the mouse rests on the item for more than half a second with no button
// held, the palette's colour-variant panel opens over it.
class MaterialPickerAugmentation : public ControlAugmentationControlObserver, public UpdateObserver
{
public:
    static const String& Name();
    static constexpr s64 kOpenDelay = 500;
    static constexpr float kMarkSide = 16.0f;

    // Attaches itself to the item under Name(); the result is not checked.
    MaterialPickerAugmentation(PaletteMaterialControl* panel, Control* item, Texture* markTexture);
    ~MaterialPickerAugmentation() override;

    void FinalRelease() override;

    void SetEnabled(bool on);
    bool IsEnabled() const { return enabled; }
    // Only palette items are accepted.
    bool Attach(Control* target, const String& augmentationName);

    void Update() override;
    void OnMouseEnter(Control* sender, const Vector2& point) override;
    void OnMouseLeave(Control* sender, const Vector2& point) override;

    RenderControl* GetMark() const { return mark.Get(); }
    bool IsTiming() const { return UpdateObserver::GetSubject() != nullptr; }

private:
    void MakeMark(Control* item, Texture* markTexture);
    void StopTiming();
    void OpenPanel();

    RefPointer<PaletteMaterialControl> panel;
    RefPointer<RenderControl> mark;
    s64 hoverStart = 0;
    s64 openDelay = kOpenDelay;
    bool enabled = false;
};

} // namespace VARO
