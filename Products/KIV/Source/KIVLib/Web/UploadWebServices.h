#pragma once

#include "KIVLib/Commands/UploadServices.h"
#include "KIVLib/Web/NewContentChecker.h"
#include "KIVLib/Web/UploadModelDialog.h"

#include <vector>

namespace VARO {

// The upload commands' view of the web service: the brand's upload address, whether a
// guide must be generated first, and the shared new-content check, whose every answer
// reaches every listener, and the one upload dialog, kept in the object registry.
class UploadWebServices : public UploadServices,
                          public NewContentCheckerObserver,
                          protected UploadModelDialog::WaitingListener
{
public:
    UploadWebServices();
    void FinalRelease() override;

    bool HasUploadAddress() override;
    bool GetGenerateGuideBeforeUpload() override;
    void AddNewContentListener(UploadNewContentListener* listener) override;
    void RemoveNewContentListener(UploadNewContentListener* listener) override;
    void CheckForNewContent(const Version& installedBrickSetVersion) override;
    void ShowWaitingDialog(BrickConnectSceneControl* view) override;
    void CloseDialog(BrickConnectSceneControl* view) override;
    void ShowUploadDialog(BrickConnectSceneControl* view) override;

    // The registered dialog, made for the view when there is none yet; null without a view.
    RefPointer<UploadModelDialog> GetDialog(BrickConnectSceneControl* view);

    void OnNewContentStatus(u32 status) override;

protected:
    // The dialog the first time one is needed; tests give their own.
    virtual RefPointer<UploadModelDialog> MakeDialog(BrickConnectSceneControl* view);

private:
    void OnWaitingCancelled() override;

    std::vector<UploadNewContentListener*> listeners;
};

} // namespace VARO
