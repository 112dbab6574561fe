#include "KIVLib/Modes/SetBrandCommand.h"

#include "KIVLib/Application/KIVApplication.h"

namespace VARO {

SetBrandCommand::SetBrandCommand(KIVBrands value) : Command(false, false), brand(value)
{
    if (KIVApplication* application = KIVApplication::Get())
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
    if (KIVApplication* application = KIVApplicationObserver::GetSubject())
        application->SetBrand(brand);
}

void SetBrandCommand::UpdateCommandEnable()
{
    KIVApplication* application = KIVApplicationObserver::GetSubject();
    SetEnable(application && application->GetBrand() != brand);
}

void SetBrandCommand::OnConnect(KIVApplication*)
{
    UpdateCommandEnable();
}

void SetBrandCommand::OnBrandChanged(KIVBrands newBrand)
{
    SetEnable(brand != newBrand);
}

} // namespace VARO
