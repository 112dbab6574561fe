#pragma once

#include "Base/RefPointer.h"
#include "UI/ControlAugmentationControlObserver.h"

namespace VARO {

class DeleteGroupButtonControl;
class StorageSceneControl;

// Dresses a saved model's picture: a framed box that lights up under the mouse, and a
// delete button in its top-right corner. The picture holds it by name.
class DeleteGroupAugmentation : public ControlAugmentationControlObserver
{
public:
    static constexpr const char* kName = "DeleteGroupAugmentation";
    static constexpr float kPictureSide = 128.0f;

    explicit DeleteGroupAugmentation(StorageSceneControl* picture);
    ~DeleteGroupAugmentation() override;

    // Over the picture or its button.
    void OnMouseEnter(Control* sender, const Vector2& point) override;
    void OnMouseLeave(Control* sender, const Vector2& point) override;

    DeleteGroupButtonControl* GetDeleteButton() const { return deleteButton.Get(); }

private:
    void DressPicture();
    void MakeDeleteButton();
    void ShowBox(const char* imageName);

    RefPointer<DeleteGroupButtonControl> deleteButton;
    StorageSceneControl* picture;
};

} // namespace VARO
