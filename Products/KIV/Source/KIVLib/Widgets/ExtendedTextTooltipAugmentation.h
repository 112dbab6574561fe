#pragma once

#include "Base/String.h"
#include "KIVLib/Core/KIVApplicationObserver.h"
#include "UI/StandardTextTooltipAugmentation.h"

namespace VARO {

// A text tooltip with a short and an extended form; it shows the one the application's
// setting asks for and follows that setting as it changes.
class ExtendedTextTooltipAugmentation : public StandardTextTooltipAugmentation, public KIVApplicationObserver
{
public:
    // Attaches to the control when one is given.
    ExtendedTextTooltipAugmentation(Control* target, const String& shortForm, const String& extendedForm);
    ~ExtendedTextTooltipAugmentation() override;

    void FinalRelease() override;

    // Takes both texts of another tooltip and shows the form in use.
    void CopyTexts(const ExtendedTextTooltipAugmentation& other);
    // Takes both forms and shows the one in use.
    void SetTexts(const String& shortForm, const String& extendedForm);
    void OnExtendedTooltipChanged(bool extended) override;

    const String& GetShortText() const { return shortText; }
    const String& GetExtendedText() const { return extendedText; }

private:
    void ShowTextInUse();

    String shortText;
    String extendedText;
};

} // namespace VARO
