/*
 * Builds the localized texts of the alerts and passes them to the application services for
 * display. Each function looks those services up first and has its own answer when there are none:
 * no alert, a no, or the view's own loading state.
 */
#include "KIVLib/Commands/CommandAlerts.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "Resources/LocalizedString.h"

namespace VARO {

namespace {

constexpr u32 kWarningKind = 2;
constexpr u32 kQuestionKind = 3;
// Buttons count from 0 in the order they are passed, so this is YES in AskYesOrNo.
constexpr int kFirstButton = 0;

} // namespace

void ShowCommandWarning(const LocalizedString& message, const String& detail)
{
    ApplicationServices* application = ApplicationServices::Get();
    if (!application)
        return;
    String text = message.GetText();
    // With the detail "house", "Cannot open %s" becomes "Cannot open house"; a message without the
    // mark is shown unchanged.
    text.ReplaceAll(String("%s"), detail);
    const String title = LocalizedString(String("DIALOGWARNING")).GetText();
    const String ok = LocalizedString(String("OK")).GetText();
    const String none;
    application->MessageBox(kWarningKind, text, &title, &ok, &none, &none);
}

bool AskYesOrNo(const LocalizedString& message, const LocalizedString& title)
{
    ApplicationServices* application = ApplicationServices::Get();
    if (!application)
        return false;
    const String yes = LocalizedString(String("YES")).GetText();
    const String no = LocalizedString(String("NO")).GetText();
    const String none;
    // A result other than the first button counts as a no.
    return application->MessageBox(kQuestionKind, message.GetText(), &title.GetText(), &yes, &no, &none) ==
           kFirstButton;
}

bool RefuseWhileModelLoads(const BrickConnectSceneControl* view)
{
    if (ApplicationServices* application = ApplicationServices::Get())
        return application->RefuseWhileModelLoads(view);
    // Without an application no alert appears, and a null view counts as not loading.
    return view && view->IsLoadingModel();
}

} // namespace VARO
