/*
 * Leads from the command to one PNG file: Do calls SaveScreenShot without a queue, which asks for
 * a place, renders to it and reports a failed render in a message box. The application services
 * supply the starting folder, the proposed name and the parent window, and each has a substitute
 * when the services are absent. The enabled state is read from the same observed view that is
 * drawn.
 */
#include "KIVLib/Commands/ScreenShotCommand.h"

#include "Base/Geometry/Vector2.h"
#include "Base/Platform.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/BuildingView/KIVThumbnails.h"
#include "KIVLib/Commands/CommandAlerts.h"
#include "Platform/Qt/FilePanels.h"
#include "Resources/LocalizedString.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

constexpr u32 kPicturesFolder = 5;
constexpr u32 kErrorAlertKind = 2;

} // namespace

ScreenShotCommand::ScreenShotCommand(BrickConnectSceneControl* view) : Command(false, false)
{
    if (view)
        BrickConnectSceneControlObserver::Connect(view);
}

void ScreenShotCommand::FinalRelease()
{
    BrickConnectSceneControlObserver::Disconnect();
    Command::FinalRelease();
}

void ScreenShotCommand::Do()
{
    SaveScreenShot(nullptr);
}

void ScreenShotCommand::SaveScreenShot(RenderQueue* queue)
{
    BrickConnectSceneControl* view = BrickConnectSceneControlObserver::GetSubject();
    if (!view || RefuseWhileModelLoads(view))
        return;
    ApplicationServices* application = ApplicationServices::Get();
    const BasicArray<Pair<String, String>> types{
        Pair<String, String>{String("PNG Image (*.png)"), String("png")}};
    RefPointer<Directory> start = application ? application->GetDocumentPath().GetDirectory() : nullptr;
    // Reached without application services or when the document path has no folder.
    if (!start)
        start = Platform::Get().GetSpecialDirectory(kPicturesFolder, true);
    const String proposed = application ? application->GetDocumentName() : String();
    const String title = LocalizedString::TextOf("SCREENSHOTTITLE");
    Path chosen;
    u32 typeIndex = 0;
    // A false result ends the command without a message, and nothing has been rendered by then.
    if (!ShowSaveFilePanel(chosen, start.Get(), proposed, types, &typeIndex,
                           application ? application->GetMainWindow() : nullptr, title))
        return;
    Vector2 size(0.0f, 0.0f);
    // Success ends here; what follows runs only when the picture could not be produced.
    if (KIVThumbnails::RenderThumbnailPNG(view, chosen, size, false, false, queue))
        return;
    if (application)
    {
        const String ok = LocalizedString::TextOf("OK");
        const String none;
        application->MessageBox(kErrorAlertKind, LocalizedString::TextOf("SCREENSHOTERROR"), &title, &ok,
                                &none, &none);
    }
}

void ScreenShotCommand::UpdateCommandEnable()
{
    const BrickConnectSceneControl* view = BrickConnectSceneControlObserver::GetSubject();
    SetEnable(view && !view->Empty());
}

// The constructor leaves the command disabled and relies on this call for the first state read
// from the view.
void ScreenShotCommand::OnConnect(BrickConnectSceneControl* /*view*/)
{
    UpdateCommandEnable();
}

void ScreenShotCommand::OnElementsChanged()
{
    UpdateCommandEnable();
}

} // namespace VARO
