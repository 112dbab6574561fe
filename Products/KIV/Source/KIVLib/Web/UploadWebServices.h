#pragma once

#include "KIVLib/Commands/UploadServices.h"
#include "KIVLib/Web/NewContentChecker.h"

#include <vector>

namespace VARO {

// The upload commands' view of the web service: the brand's upload address, whether a
// guide must be generated first, and the shared new-content check, whose every answer
// reaches every listener. The upload dialog is not part of this build: its operations do
// nothing, so start-up offers no upload command yet.
class UploadWebServices : public UploadServices, public NewContentCheckerObserver
{
public:
    UploadWebServices();
    void FinalRelease() override;

    bool HasUploadAddress() override;
    bool GetGenerateGuideBeforeUpload() override;
    void AddNewContentListener(UploadNewContentListener* listener) override;
    void RemoveNewContentListener(UploadNewContentListener* listener) override;
    void CheckForNewContent(const Version& installedBrickSetVersion) override;
    void ShowWaitingDialog(BrickConnectSceneControl*) override {}
    void CloseDialog(BrickConnectSceneControl*) override {}
    void ShowUploadDialog(BrickConnectSceneControl*) override {}

    void OnNewContentStatus(u32 status) override;

private:
    std::vector<UploadNewContentListener*> listeners;
};

} // namespace VARO
