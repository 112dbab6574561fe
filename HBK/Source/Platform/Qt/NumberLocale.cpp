/*
 * Gives the system locale's decimal separator unless a replacement is stored, which is atomic and
 * so needs no lock.
 */
#include "Platform/Qt/NumberLocale.h"

#include <QLocale>

#include <atomic>

namespace VARO {

namespace {

std::atomic<UniChar>& Replacement()
{
    static std::atomic<UniChar> separator{0};
    return separator;
}

} // namespace

UniChar NumberLocale::GetDecimalSeparator()
{
    if (const UniChar replaced = Replacement().load(); replaced != 0)
        return replaced;
    const QString point = QLocale::system().decimalPoint();
    // A separator that is not exactly one UTF-16 unit falls back to the point.
    return point.size() == 1 ? point.at(0).unicode() : UniChar('.');
}

void NumberLocale::SetDecimalSeparator(UniChar separator)
{
    Replacement().store(separator);
}

} // namespace VARO
