/*
 * Gives a saved model's picture a framed box of fixed size with a delete button as its child, and
 * swaps the box image as the mouse enters or leaves. The constructor dresses the picture and makes
 * the button before it attaches and connects, so both exist when the first notification arrives.
 * Picture and button share the same handlers, which keeps the box lit while the mouse is over the
 * button.
 */
#include "KIVLib/Palettes/DeleteGroupAugmentation.h"

#include "KIVLib/Palettes/DeleteGroupButtonControl.h"
#include "KIVLib/Palettes/PaletteAnchors.h"
#include "KIVLib/Palettes/StorageSceneControl.h"

namespace VARO {

namespace {

constexpr const char* kBox = "KIVgraphics01.templatebox";
constexpr const char* kBoxOver = "KIVgraphics01.templateboxover";
constexpr const char* kDeleteButton = "KIVgraphics01.deletebutton";

} // namespace

// With a null picture the object stays unattached and has no button.
DeleteGroupAugmentation::DeleteGroupAugmentation(StorageSceneControl* dressed)
    : ControlAugmentationControlObserver(String(kName)), picture(dressed)
{
    if (!picture)
        return;
    DressPicture();
    MakeDeleteButton();
    Attach(picture);
    if (deleteButton)
        ControlObserver::Connect(deleteButton.Get());
}

DeleteGroupAugmentation::~DeleteGroupAugmentation()
{
    // Observing stops before the button is released and the picture detached, so no notification
    // reaches a half-destroyed object.
    DisconnectAll();
    deleteButton = nullptr;
    Detach();
}

void DeleteGroupAugmentation::DressPicture()
{
    const float borders[3] = {9.0f, 0.0f, 9.0f};
    picture->SetFrameBorders(borders, borders, true);
    picture->SetDrawImageAsFrame(true);
    picture->SetImageByName(String(kBox));
    picture->SetSize(Vector2(kPictureSide, kPictureSide));
    // Without it a picture draws a filled rectangle wherever its box has no image.
    picture->SetTransparent(true);
    picture->Invalidate(false);
}

void DeleteGroupAugmentation::MakeDeleteButton()
{
    const RefPointer<DeleteGroupButtonControl> button = Make<DeleteGroupButtonControl>(picture->GetManager());
    // On failure the member stays null, and the constructor then skips connecting to it; the
    // picture keeps its box without a button.
    if (!button->Create(picture, nullptr, Control::StyleShown, Rect(), Control::InteractionMouse, true))
        return;
    button->SetStateImages(String(kDeleteButton));
    // The button's top-right corner stays 3 pixels inside the picture's.
    button->SetPositionAnchors(kPaletteTopRightAnchors, kPaletteTopRightAnchors, 3.0f, -3.0f, nullptr);
    deleteButton = button;
}

void DeleteGroupAugmentation::OnMouseEnter(Control* /*sender*/, const Vector2& /*point*/)
{
    ShowBox(kBoxOver);
}

void DeleteGroupAugmentation::OnMouseLeave(Control* /*sender*/, const Vector2& /*point*/)
{
    ShowBox(kBox);
}

// The pointer is not counted, so it is used only while the augmentation is still attached to that
// same picture.
void DeleteGroupAugmentation::ShowBox(const char* imageName)
{
    // Once detached, the picture may be gone.
    if (picture && GetControl() == picture)
        picture->SetImageByName(String(imageName));
}

} // namespace VARO
