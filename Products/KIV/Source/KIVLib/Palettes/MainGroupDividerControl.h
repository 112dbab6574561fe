#pragma once

#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "UI/ToggleControl.h"

namespace VARO {

class BrickDatabase;
class RenderControl;
class Texture;

// The toggle at the head of a main group's section of the brick palette. Its four looks
// come from the group's 2 by 2 sheet of 64 pixel cells; which way it stands is told only
// by a small mark near its bottom-right corner.
class MainGroupDividerControl : public ToggleControl
{
public:
    static constexpr float kCellSize = 64.0f;
    static constexpr float kMarkSize = 14.0f;
    static constexpr float kMarkInset = 10.0f;

    explicit MainGroupDividerControl(ControlManager* owner);
    ~MainGroupDividerControl() override;

    void NotifyToggledOn() override;
    void NotifyToggledOff() override;

    using ButtonControl::Create;
    // False leaves a half-built control for the caller to release.
    virtual bool Create(Control* parentControl, const String& mainGroupName, BrickDatabase* database);
    virtual bool Create(Control* parentControl, u32 mainGroupId, BrickDatabase* database);

    Texture* GetPicture() const { return picture.Get(); }
    RenderControl* GetOnIcon() const { return onIcon.Get(); }
    RenderControl* GetOffIcon() const { return offIcon.Get(); }

private:
    void LoadPicture(const String& mainGroupName, BrickDatabase* database);
    bool MakeIcon(RefPointer<RenderControl>& icon, Texture* marks, const Vector2& markTopLeft, bool visible);
    void FillStateDescriptions();

    RefPointer<Texture> picture;
    RefPointer<RenderControl> offIcon;
    RefPointer<RenderControl> onIcon;
};

} // namespace VARO
