/*
 * Handles a click on the delete button by asking the user and then having the brick palette remove
 * the model shown in the parent picture. The button stores no model of its own: it finds it
 * through its parent, which therefore has to be a StorageSceneControl.
 */
#include "KIVLib/Palettes/DeleteGroupButtonControl.h"

#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Palettes/StorageSceneControl.h"
#include "Resources/LocalizedString.h"

namespace VARO {

namespace {

constexpr u32 kQuestionKind = 3;
constexpr int kYes = 0;

} // namespace

DeleteGroupButtonControl::DeleteGroupButtonControl(ControlManager* owner) : ButtonControl(owner) {}

DeleteGroupButtonControl::~DeleteGroupButtonControl() = default;

void DeleteGroupButtonControl::OnMouseClicked(const Vector2& /*point*/, int /*button*/)
{
    // Deleting releases the picture, its augmentation and so this button: all of them stay
    // alive until this click has been handled.
    const RefPointer<DeleteGroupButtonControl> keep(this);
    const RefPointer<StorageSceneControl> picture(dynamic_cast<StorageSceneControl*>(GetParent()));
    // The parent is tested first, so no question appears when there is no picture to delete from.
    if (!picture || !ConfirmDeletion())
        return;
    ApplicationServices* application = ApplicationServices::Get();
    BrickPalette* palette = application ? application->GetBrickPalette() : nullptr;
    // Removal may drop the picture's own reference, so the model is held here until RemoveModel
    // has returned.
    const RefPointer<StorageScene2> model(picture->GetStorageScene());
    if (palette && model)
        palette->RemoveModel(model.Get());
}

// Without application services the question can't be asked; that counts as a no, and nothing is
// deleted.
bool DeleteGroupButtonControl::ConfirmDeletion() const
{
    ApplicationServices* application = ApplicationServices::Get();
    if (!application)
        return false;
    const String message = LocalizedString(String("DELETETEMPLATEDIALOGUE")).GetText();
    const String title = LocalizedString(String("DELETETEMPLATEDIALOGUETITLE")).GetText();
    const String yes = LocalizedString(String("YES")).GetText();
    const String no = LocalizedString(String("NO")).GetText();
    const String none;
    return application->MessageBox(kQuestionKind, message, &title, &yes, &no, &none) == kYes;
}

} // namespace VARO
