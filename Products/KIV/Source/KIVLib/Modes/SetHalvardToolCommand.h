#pragma once

#include "KIVLib/Core/ApplicationServices.h"
#include "KIVLib/Modes/SetToolCommand.h"

namespace VARO {

// A set-tool command whose tool follows the brand: the extended tool in the Brontel
// brand, the standard tool otherwise.
class SetHalvardToolCommand : public SetToolCommand, public KIVApplicationObserver
{
public:
    SetHalvardToolCommand(BrickConnectSceneManager* manager, BrickConnectSceneControlTool* standardTool,
                          BrickConnectSceneControlTool* extendedTool);
    ~SetHalvardToolCommand() override;

    void FinalRelease() override;
    void OnConnect(ApplicationServices* application) override;
    void OnBrandChanged(KIVBrands brand) override;

private:
    void UpdateToolForBrand();

    RefPointer<BrickConnectSceneControlTool> standardTool;
    RefPointer<BrickConnectSceneControlTool> extendedTool;
};

} // namespace VARO
