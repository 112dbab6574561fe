/*
 * Makes a pop-up with a stretchable skin frame and shows it at a given point. CreateSkin must
 * succeed before PopUp is used, and PopUp can then be called again for each new place.
 */
#include "UI/KIVPopUpControl.h"

#include "Render/OpenGLRender/Texture.h"
#include "UI/ControlKitServices.h"
#include "UI/RenderControlManager.h"

namespace VARO {

namespace {

// A 44 x 44 region at (169, 341), in the order of StretchableControl::Piece.
const Rect FramePieces[StretchableControl::PieceCount] = {
    Rect(Vector2(169, 341), 22, 22), Rect(Vector2(191, 341), 5, 22), Rect(Vector2(196, 341), 17, 22),
    Rect(Vector2(169, 363), 22, 5),  Rect(Vector2(191, 363), 5, 5),  Rect(Vector2(196, 363), 17, 5),
    Rect(Vector2(169, 368), 22, 17), Rect(Vector2(191, 368), 5, 17), Rect(Vector2(196, 368), 17, 17),
};

} // namespace

bool KIVPopUpControl::CreateSkin(Control* newParent, Control* insertAfter)
{
    ControlKitServices* services = ControlKitServices::Get();
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    RefPointer<Texture> skin =
        services ? services->LoadTexture(String(ControlKitServices::SkinPicture),
                                         renderManager ? renderManager->GetRender() : nullptr)
                 : nullptr;
    if (!skin || !StretchableControl::Create(skin.Get(), FramePieces))
        return false;
    // StyleVisible is left out and the rectangle is empty, so creating the pop-up does not show
    // it; PopUp makes it visible but sets no size.
    return Control::Create(newParent, insertAfter, StyleEnabled | StyleActive, Rect(), InteractionMouse,
                           true);
}

void KIVPopUpControl::PopUp(const Vector2& topLeft)
{
    MoveAfterSibling(nullptr);
    SetVisible(true);
    SetPosition(topLeft);
    // Comes after SetPosition, which would otherwise overwrite any correction made to keep the
    // pop-up within its parent.
    MoveInsideParent();
}

} // namespace VARO
