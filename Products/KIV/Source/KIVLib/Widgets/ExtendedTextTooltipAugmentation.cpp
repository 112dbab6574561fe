/*
 * Stores a short and an extended string and passes one of them to the base class's SetText. The
 * constructor, CopyTexts and SetTexts all end in ShowTextInUse, which reads the current setting
 * and calls OnExtendedTooltipChanged, so a fresh text and a changed setting take the same path.
 */
#include "KIVLib/Widgets/ExtendedTextTooltipAugmentation.h"

#include "KIVLib/Core/ApplicationServices.h"

namespace VARO {

ExtendedTextTooltipAugmentation::ExtendedTextTooltipAugmentation(Control* target, const String& shortForm,
                                                                 const String& extendedForm)
    : StandardTextTooltipAugmentation(target, shortForm), shortText(shortForm), extendedText(extendedForm)
{
    if (ApplicationServices* application = ApplicationServices::Get())
        KIVApplicationObserver::Connect(application);
    ShowTextInUse();
}

ExtendedTextTooltipAugmentation::~ExtendedTextTooltipAugmentation() = default;

void ExtendedTextTooltipAugmentation::FinalRelease()
{
    // The observer link is cut before the base class releases its part, while the tooltip is still
    // whole.
    KIVApplicationObserver::Disconnect();
    StandardTextTooltipAugmentation::FinalRelease();
}

void ExtendedTextTooltipAugmentation::CopyTexts(const ExtendedTextTooltipAugmentation& other)
{
    shortText = other.shortText;
    extendedText = other.extendedText;
    ShowTextInUse();
}

void ExtendedTextTooltipAugmentation::SetTexts(const String& shortForm, const String& extendedForm)
{
    shortText = shortForm;
    extendedText = extendedForm;
    ShowTextInUse();
}

void ExtendedTextTooltipAugmentation::OnExtendedTooltipChanged(bool extended)
{
    SetText(extended ? extendedText : shortText);
}

void ExtendedTextTooltipAugmentation::ShowTextInUse()
{
    // Without application services the condition below is false and the short form is shown.
    const ApplicationServices* application = ApplicationServices::Get();
    OnExtendedTooltipChanged(application && application->GetShowExtendedTooltip());
}

} // namespace VARO
