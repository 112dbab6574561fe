/*
 * Limits a field's text to what may still become a number of its type; a half-typed number is
 * already Acceptable, so Intermediate is not used.
 */
#include "Platform/Qt/VARONumberFormatter.h"

#include "Platform/Qt/NumberInputFilter.h"
#include "Platform/Qt/NumberLocale.h"
#include "Platform/Qt/QtStrings.h"

namespace VARO {

VARONumberFormatter::VARONumberFormatter(u32 inputType, QObject* parent)
    : QValidator(parent), type(inputType), separator(NumberLocale::GetDecimalSeparator())
{
}

QValidator::State VARONumberFormatter::validate(QString& input, int& /*position*/) const
{
    return NumberInputFilter::IsPartialTextValid(type, FromQString(input), separator) ? Acceptable : Invalid;
}

} // namespace VARO
