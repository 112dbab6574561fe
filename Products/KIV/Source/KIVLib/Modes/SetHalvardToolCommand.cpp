/*
 * Points a set-tool command at one of two tools according to the application's brand. The connect
 * and brand-change callbacks both run UpdateToolForBrand, which reads the brand from the
 * application itself and swaps the tool held by the base class.
 */
#include "KIVLib/Modes/SetHalvardToolCommand.h"

#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/ApplicationServices.h"

namespace VARO {

SetHalvardToolCommand::SetHalvardToolCommand(BrickConnectSceneManager* manager,
                                             BrickConnectSceneControlTool* standard,
                                             BrickConnectSceneControlTool* extended)
    : SetToolCommand(manager, standard, true), standardTool(standard), extendedTool(extended)
{
    // Without an application nothing connects here, and the command keeps the standard tool passed
    // to the base class.
    if (ApplicationServices* application = ApplicationServices::Get())
        KIVApplicationObserver::Connect(application);
}

SetHalvardToolCommand::~SetHalvardToolCommand() = default;

void SetHalvardToolCommand::FinalRelease()
{
    KIVApplicationObserver::Disconnect();
    SetToolCommand::FinalRelease();
}

void SetHalvardToolCommand::OnConnect(ApplicationServices*)
{
    UpdateToolForBrand();
}

void SetHalvardToolCommand::OnBrandChanged(KIVBrands)
{
    UpdateToolForBrand();
}

void SetHalvardToolCommand::UpdateToolForBrand()
{
    ApplicationServices* application = KIVApplicationObserver::GetSubject();
    const bool extended = application && application->IsBrontelBrand();
    BrickConnectSceneControlTool* target = extended ? extendedTool.Get() : standardTool.Get();
    if (GetTool() == target)
        return;
    // The tool of the other brand must not stay current once its command points elsewhere.
    BrickConnectSceneManager* manager = BrickConnectSceneManagerObserver::GetSubject();
    // This check needs the old brand's tool from GetTool, so it has to run before SetTool replaces
    // it.
    if (manager && GetTool() && manager->GetCurrentTool() == GetTool())
        manager->SetCurrentTool(nullptr);
    // The new tool is only stored, not made current.
    SetTool(target);
}

} // namespace VARO
