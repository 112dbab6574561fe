/*
 * Formats the card's fields as labelled lines of text under a heading.
 */
#include "Render/OpenGLRender/GraphicsCardInfo.h"

namespace VARO {

String GraphicsCardInfo::ToString() const
{
    String text("\n\nGRAPHICS CARD INFO:\n\n");
    text += "Vendor: ";
    text += vendor;
    text += "\nProductName: ";
    text += productName;
    text += "\nMB memory: ";
    text.Append(memoryMB);
    text += "\nInstalled drivers: ";
    text += installedDrivers;
    text += "\nDriver version: ";
    // The qualifier is needed: inside this method the member ToString hides the namespace
    // function.
    VARO::ToString(driverVersion, text);
    text += "\nDriver date: ";
    text += driverDate;
    text += "\n";
    return text;
}

} // namespace VARO
