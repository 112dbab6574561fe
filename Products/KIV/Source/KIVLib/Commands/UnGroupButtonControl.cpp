#include "KIVLib/Commands/UnGroupButtonControl.h"

#include "KIVLib/Application/BrickConnectSceneControl.h"
#include "KIVLib/Application/BrickConnectSceneManager.h"
#include "KIVLib/Application/KIVApplication.h"
#include "KIVLib/Palettes/BrickGroupControl.h"
#include "Resources/LocalizedString.h"

namespace VARO {

namespace {

constexpr u32 kQuestionKind = 3;
constexpr int kYes = 0;

} // namespace

UnGroupButtonControl::UnGroupButtonControl(BrickConnectSceneManager* scenes, ControlManager* controlManager,
                                           BrickGroupControl* groupPicture)
    : ButtonControl(controlManager), sceneManager(scenes), picture(groupPicture)
{
}

UnGroupButtonControl::~UnGroupButtonControl() = default;

void UnGroupButtonControl::OnMouseClicked(const Vector2& /*point*/, int /*button*/)
{
    // Dissolving discards the row that holds this button and its picture.
    const RefPointer<UnGroupButtonControl> keep(this);
    const RefPointer<BrickGroupControl> keepPicture(picture);
    if (!ConfirmDissolve())
        return;
    BrickConnectSceneControl* view = sceneManager ? sceneManager->GetSceneControl() : nullptr;
    BrickGroup* group = keepPicture ? keepPicture->GetBrickGroup() : nullptr;
    if (view && group)
        view->UnGroup(group);
}

bool UnGroupButtonControl::ConfirmDissolve()
{
    KIVApplication* application = KIVApplication::Get();
    if (!application)
        return false;
    const String message = LocalizedString(String("DOYOUWANTTODELETEGROUP")).GetText();
    const String title = LocalizedString(String("DOYOUWANTTODELETEGROUPTITLE")).GetText();
    const String yes = LocalizedString(String("YES")).GetText();
    const String no = LocalizedString(String("NO")).GetText();
    const String none;
    return application->MessageBox(kQuestionKind, message, &title, &yes, &no, &none) == kYes;
}

} // namespace VARO
