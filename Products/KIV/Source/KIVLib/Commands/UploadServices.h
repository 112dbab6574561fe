#pragma once

#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Version.h"

namespace VARO {

class BrickConnectSceneControl;

// Hears every answer of the shared new-content check, asked for or not.
class UploadNewContentListener
{
public:
    // 0 nothing newer, 1 a newer application, 2 newer palettes, 3 newer bricks, 4 the check failed.
    virtual void OnNewContentResult(int result) = 0;
    // The user gave up while the check ran: its answer no longer matters.
    virtual void OnUploadCancelled() {}

protected:
    ~UploadNewContentListener() = default;
};

// What the upload commands need of the web service and of its upload dialog, which lie
// above the commands; start-up installs the real one, tests their own.
class UploadServices : public virtual Object
{
public:
    // The installed one, or null; not counted.
    static UploadServices* Get();
    // Null takes the installed one away.
    static void Install(UploadServices* services);

    // The web service gave an upload address for the application's current brand.
    virtual bool HasUploadAddress() = 0;
    // The web service wants a building guide in uploaded models.
    virtual bool GetGenerateGuideBeforeUpload() = 0;
    virtual void AddNewContentListener(UploadNewContentListener* listener) = 0;
    virtual void RemoveNewContentListener(UploadNewContentListener* listener) = 0;
    // The answer reaches every listener, later or at once.
    virtual void CheckForNewContent(const Version& installedBrickSetVersion) = 0;
    // The upload dialog: idle while the check runs, closed, or uploading the saved model.
    virtual void ShowWaitingDialog(BrickConnectSceneControl* view) = 0;
    virtual void CloseDialog(BrickConnectSceneControl* view) = 0;
    virtual void ShowUploadDialog(BrickConnectSceneControl* view) = 0;
};

} // namespace VARO
