#pragma once

#include "Base/Command.h"
#include "KIVLib/Core/ApplicationServices.h"

namespace VARO {

// Switches the application's brand; disabled while its brand is the current one.
class SetBrandCommand : public Command, public KIVApplicationObserver
{
public:
    explicit SetBrandCommand(KIVBrands brand);
    ~SetBrandCommand() override;

    void FinalRelease() override;
    void Do() override;
    void UpdateCommandEnable() override;
    void OnConnect(ApplicationServices* application) override;
    void OnBrandChanged(KIVBrands newBrand) override;

    KIVBrands GetBrand() const { return brand; }

private:
    KIVBrands brand;
};

} // namespace VARO
