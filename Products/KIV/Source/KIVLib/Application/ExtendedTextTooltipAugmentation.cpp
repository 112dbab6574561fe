/*
 * Keeps a short and an extended wording for one tooltip and shows whichever the application's
 * extended-tooltip switch asks for. The constructor, CopyTexts and SetTexts store the pair and
 * then read the switch; afterwards the observer callback swaps the text whenever the switch
 * changes.
 */
#include "KIVLib/Application/ExtendedTextTooltipAugmentation.h"

#include "KIVLib/Application/KIVApplication.h"

namespace VARO {

ExtendedTextTooltipAugmentation::ExtendedTextTooltipAugmentation(Control* target, const String& shortForm,
                                                                 const String& extendedForm)
    : StandardTextTooltipAugmentation(target, shortForm), shortText(shortForm), extendedText(extendedForm)
{
    if (KIVApplication* application = KIVApplication::Get())
        KIVApplicationObserver::Connect(application);
    ShowTextInUse();
}

ExtendedTextTooltipAugmentation::~ExtendedTextTooltipAugmentation() = default;

void ExtendedTextTooltipAugmentation::FinalRelease()
{
    // Leaves the application's observers before the base class lets the object go, so no
    // notification reaches a released tooltip.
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
    const KIVApplication* application = KIVApplication::Get();
    // Without an application the short form is shown.
    OnExtendedTooltipChanged(application && application->GetShowExtendedTooltip());
}

} // namespace VARO
