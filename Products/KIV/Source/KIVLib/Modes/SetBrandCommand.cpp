/*
 * Switches the application to one fixed brand and is disabled while that brand is set. The
 * observed application is both the target of Do and the source of the brand changes that update
 * the enabled state.
 */
#include "KIVLib/Modes/SetBrandCommand.h"

#include "KIVLib/Core/ApplicationServices.h"

namespace VARO {

SetBrandCommand::SetBrandCommand(KIVBrands value) : Command(false, false), brand(value)
{
    if (ApplicationServices* application = ApplicationServices::Get())
        KIVApplicationObserver::Connect(application);
}

SetBrandCommand::~SetBrandCommand() = default;

void SetBrandCommand::FinalRelease()
{
    KIVApplicationObserver::Disconnect();
    Command::FinalRelease();
}

void SetBrandCommand::Do()
{
    if (ApplicationServices* application = KIVApplicationObserver::GetSubject())
        application->SetBrand(brand);
}

void SetBrandCommand::UpdateCommandEnable()
{
    ApplicationServices* application = KIVApplicationObserver::GetSubject();
    // With no application connected the command is disabled, matching Do, which then does nothing.
    SetEnable(application && application->GetBrand() != brand);
}

void SetBrandCommand::OnConnect(ApplicationServices*)
{
    UpdateCommandEnable();
}

void SetBrandCommand::OnBrandChanged(KIVBrands newBrand)
{
    SetEnable(brand != newBrand);
}

} // namespace VARO
