#pragma once

#include "KIVLib/Commands/UploadToSempraCommand.h"

namespace VARO {

// Uploads the model to the address the web service gave for the current brand; disabled
// while the brand has none.
class UploadModelCommand : public UploadToSempraCommand
{
public:
    UploadModelCommand(BrickConnectSceneControl* view, Command* companionCommand);

    void Do() override;
    void UpdateCommandEnable() override;

protected:
    void ShowUploadDialog() override;
};

} // namespace VARO
