#pragma once

#include "Base/BasicArray.h"
#include "Base/KIVBrands.h"
#include "Base/RefPointer.h"
#include "KIVLib/Core/BrickPaletteObserver.h"
#include "KIVLib/Palettes/BricksControlItemPressedNotifier.h"
#include "KIVLib/Palettes/StorageSceneControl.h"
#include "UI/ControlObserver.h"
#include "UI/MatrixLayoutControl.h"
#include "UI/SliderControlObserver.h"

namespace VARO {

class BrickConnectSceneManager;
class BrickPalette;
class SliderControl;

// The grid of the palette's saved models of the application's current brand, each a
// picture with a delete button. A click on a picture hands its model to the item-pressed
// observers; a connected slider zooms the grid. Pictures are made the first time their
// brand is shown and kept per brand.
class TemplateSelectorControl : public MatrixLayoutControl,
                                public SliderControlObserver,
                                public BrickPaletteObserver,
                                public BricksControlItemPressedNotifier,
                                public ControlObserver
{
public:
    using Pictures = BasicArray<RefPointer<StorageSceneControl>>;

    static constexpr u32 kBrandCount = 3;
    static constexpr float kCellSide = 128.0f;
    static constexpr float kSpacing = 10.0f;

    TemplateSelectorControl(ControlManager* owner, BrickConnectSceneManager* pictureSceneManager,
                            BrickPalette* palette, BricksControlItemPressedObserver* observer,
                            u32 pictureCursorShape);
    ~TemplateSelectorControl() override;
    TemplateSelectorControl(const TemplateSelectorControl&) = delete;
    TemplateSelectorControl& operator=(const TemplateSelectorControl&) = delete;

    void FinalRelease() override;

    // Shows the current brand's pictures, making them when the brand has none yet.
    void Refresh();
    // Starts following the slider: its value is the grid's zoom in percent.
    void ConnectSlider(SliderControl* slider);
    // The pictures made so far for a brand; empty for an unknown brand.
    const Pictures& GetPictures(KIVBrands brand) const;

    // BrickPaletteObserver.
    void OnModelAdded(const StorageScene2* model) override;
    void OnModelRemoved(const StorageScene2* model) override;
    void OnPaletteChanged() override;

    // SliderControlObserver.
    void OnConnect(SliderControl* slider) override;
    void OnValueChanged(SliderControl* slider, float value, float oldValue) override;

    // ControlObserver: a click on a picture.
    void OnMouseClicked(Control* sender, const Vector2& point, int button) override;
    using MatrixLayoutControl::OnMouseClicked;

private:
    static KIVBrands CurrentBrand();
    // Null for a brand outside the three.
    Pictures* PicturesOf(KIVBrands brand);
    void FillBrand(KIVBrands brand, Pictures& pictures);
    // A picture of the model with its delete button, or null when the model cannot be shown.
    void AddDressedTemplate(StorageScene2* model, Pictures& pictures);
    StorageSceneControl* AddTemplate(StorageScene2* model, Pictures& pictures);
    RefPointer<StorageSceneControl> MakePicture(StorageScene2* model);
    void ApplyZoom(float percent);
    // The palette's own, changeable object for the model it announced; null when it holds none.
    StorageScene2* FindPaletteModel(const StorageScene2* model) const;
    // The place of the model's picture; npos when none shows it.
    static u32 FindPicture(const Pictures& pictures, const StorageScene2* model);

    BrickConnectSceneManager* sceneManager;
    u32 cursorShape;
    Pictures templates[kBrandCount];
};

} // namespace VARO
