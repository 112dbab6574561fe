#pragma once

#include "Base/RefPointer.h"
#include "UI/ButtonControl.h"
#include "UI/WindowControl.h"

namespace VARO {

// The application's window frame: fixed borders, a nine-piece skinned frame,
// a glowing caption while the focus is inside, and minimise and restore
// buttons in the caption bar.
class KIVWindowControl : public WindowControl
{
public:
    static constexpr u32 FramePieceCount = 9;

    explicit KIVWindowControl(ControlManager* owner);
    ~KIVWindowControl() override;

    void FinalRelease() override;
    // False when the flags cannot be set, there is no renderer or the skin
    // cannot be loaded; the window then lays out and answers the mouse without frame.
    virtual bool Create(bool withButtons, bool withClickSound);
    bool CreateButtons(bool withClickSound);
    void SetMinimumContentSize(const Vector2& contentSize);

    void OnSizeChanged(const Vector2& oldSize) override;
    void OnWindowActivated() override;
    void OnWindowDeactivated() override;
    void OnMinimized() override;
    void OnRestored() override;
    // Keeps the last shape while the window cannot be resized.
    void UpdateCursor(const Vector2& point) override;
    virtual void OnButtonClicked(Control* sender, const Vector2& point, int button);
    void OnMouseClicked(Control* sender, const Vector2& point, int button) override;
    using WindowControl::OnMouseClicked;

    ButtonControl* GetMinimizeButton() const { return minimizeButton.Get(); }
    ButtonControl* GetRestoreButton() const { return restoreButton.Get(); }
    const Vector2& GetMinimumSize() const { return minimumSize; }
    // Where frame piece `index` lies in the window, and which area of the skin it shows, in pixels.
    Rect GetFramePieceRect(u32 index) const;
    static Rect GetFramePieceSkinRect(u32 index);

protected:
    u32 CursorFor(u32 code) const override;
    void DrawFrame(ControlRenderContext& context) override;

private:
    RefPointer<ButtonControl> MakeButton(u32 style, float imageTop, bool withClickSound);
    void PlaceButtons();

    RefPointer<ButtonControl> minimizeButton;
    RefPointer<ButtonControl> restoreButton;
    Vector2 minimumSize{0.0f, 0.0f};
};

} // namespace VARO
