#pragma once

#include "Base/Command.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"
#include "KIVLib/Commands/UploadServices.h"
#include "KIVLib/Core/KIVApplicationObserver.h"

namespace VARO {

// Sends the current model to the web service once it is saved and nothing newer is
// waiting: a newer application, palettes or bricks, or a failed check, give a warning
// instead. Enabled while online with a building view that holds bricks.
class UploadToSempraCommand : public Command,
                              protected BrickConnectSceneControlObserver,
                              protected KIVApplicationObserver,
                              protected UploadNewContentListener
{
public:
    void FinalRelease() override;
    void UpdateCommandEnable() override;

    bool IsPending() const { return pending; }
    Command* GetCompanion() const { return companion; }

    // UploadNewContentListener.
    void OnNewContentResult(int result) override;
    void OnUploadCancelled() override;

protected:
    UploadToSempraCommand(BrickConnectSceneControl* view, Command* companionCommand);

    BrickConnectSceneControl* GetView() const;
    // Starts the check and shows the dialog idle while it runs.
    void BeginUpload();
    // Shows the dialog that takes over once nothing newer is waiting.
    virtual void ShowUploadDialog() = 0;

private:
    // BrickConnectSceneControlObserver.
    void OnElementsChanged() override;
    // KIVApplicationObserver.
    void OnBrandChanged(KIVBrands brand) override;
    void OnOnlineStatusChanged(bool online) override;

    bool pending = false;
    Command* companion;
};

} // namespace VARO
