#pragma once

#include "Base/Types.h"

#include <QValidator>

namespace VARO {

// Filters each edit of a native text field to the partial numbers of one
// input type; the decimal separator is the user's, taken when it is made.
class VARONumberFormatter : public QValidator
{
    Q_OBJECT

public:
    VARONumberFormatter(u32 inputType, QObject* parent);

    State validate(QString& input, int& position) const override;

private:
    u32 type;
    UniChar separator;
};

} // namespace VARO
