#pragma once

#include "Base/String.h"

#include <QString>

#include <utility>

namespace VARO {

// The QString inside a String, for the core library's own sources and the
// platform layer only; everything else sees String.
class StringQt
{
public:
    static const QString& Get(const String& text) { return text.Text(); }
    static String Make(const QString& text)
    {
        String result;
        result.Text() = text;
        return result;
    }
    static String Make(QString&& text)
    {
        String result;
        result.Text() = std::move(text);
        return result;
    }
};

} // namespace VARO
