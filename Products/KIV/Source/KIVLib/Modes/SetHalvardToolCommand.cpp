#include "KIVLib/Modes/SetHalvardToolCommand.h"

#include "KIVLib/Application/BrickConnectSceneManager.h"
#include "KIVLib/Application/KIVApplication.h"

namespace VARO {

SetHalvardToolCommand::SetHalvardToolCommand(BrickConnectSceneManager* manager,
                                             BrickConnectSceneControlTool* standard,
                                             BrickConnectSceneControlTool* extended)
    : SetToolCommand(manager, standard, true), standardTool(standard), extendedTool(extended)
{
    if (KIVApplication* application = KIVApplication::Get())
        KIVApplicationObserver::Connect(application);
}

SetHalvardToolCommand::~SetHalvardToolCommand() = default;

void SetHalvardToolCommand::FinalRelease()
{
    KIVApplicationObserver::Disconnect();
    SetToolCommand::FinalRelease();
}

void SetHalvardToolCommand::OnConnect(KIVApplication*)
{
    UpdateToolForBrand();
}

void SetHalvardToolCommand::OnBrandChanged(KIVBrands)
{
    UpdateToolForBrand();
}

void SetHalvardToolCommand::UpdateToolForBrand()
{
    KIVApplication* application = KIVApplicationObserver::GetSubject();
    const bool extended = application && application->IsBrontelBrand();
    BrickConnectSceneControlTool* target = extended ? extendedTool.Get() : standardTool.Get();
    if (GetTool() == target)
        return;
    // The tool of the other brand must not stay current once its command points elsewhere.
    BrickConnectSceneManager* manager = BrickConnectSceneManagerObserver::GetSubject();
    if (manager && GetTool() && manager->GetCurrentTool() == GetTool())
        manager->SetCurrentTool(nullptr);
    SetTool(target);
}

} // namespace VARO
