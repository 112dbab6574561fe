#pragma once

#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "KIVLib/Palettes/MaterialItemControlObserver.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/RenderControl.h"

namespace VARO {

class BrickDatabase;

// One colour swatch: a picture of the general icon sheet tinted with a material's colour,
// named in its tooltip, with a frame over it and a highlight while hovered or selected.
class MaterialItemControl : public RenderControl, public NotifierT<MaterialItemControl, MaterialItemControlObserver>
{
public:
    static constexpr const char* kIconSheet = "Graphics/Icon_general.png";
    static constexpr float kSide = 34.0f;

    // The database must outlive the swatch.
    MaterialItemControl(ControlManager* owner, BrickDatabase* brickDatabase);
    ~MaterialItemControl() override;

    void FinalRelease() override;

    // Loads the icon sheet and builds the frame; false without the sheet.
    bool OnCreate() override;
    // Shows the material and tells the observers; the same ID again does nothing. A
    // material the database does not know is kept and told, the picture stays as it was.
    virtual void SetMaterialID(u32 materialID);
    u32 GetMaterialID() const { return materialID; }
    void SetSelected(bool selected);
    bool IsSelected() const { return selected; }
    void SetHighlightOnHover(bool on);
    bool IsHovered() const { return hovered; }
    RenderControl* GetFrameOverlay() const { return frameOverlay.Get(); }
    // The highlight drawn now, or null when none.
    const Rect* GetHighlightRectangle() const;

    void OnMouseEnter(const Vector2& point) override;
    void OnMouseLeave(const Vector2& point) override;
    void Draw(ControlRenderContext& context) override;

    using Swatches = NotifierT<MaterialItemControl, MaterialItemControlObserver>;
    using Control::AddObserver;
    using Control::RemoveObserver;
    using Swatches::AddObserver;
    using Swatches::RemoveObserver;

protected:
    BrickDatabase* GetBrickDatabase() const { return brickDatabase; }

private:
    u32 materialID = 0;
    RefPointer<Texture> iconTexture;
    BrickDatabase* brickDatabase;
    RefPointer<RenderControl> frameOverlay;
    bool hovered = false;
    bool selected = false;
    bool highlightOnHover = false;
};

} // namespace VARO
