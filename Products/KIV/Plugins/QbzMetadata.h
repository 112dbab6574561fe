#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

// What a desktop search learns of one model file: its format version, the application that
// made it, its brands, authors and descriptions, and its bricks.
struct QbzMetadata
{
    struct Description
    {
        String language;
        String text;
    };

    String version;
    // Empty when the model names no application.
    String creator;
    BasicArray<String> keywords;
    BasicArray<String> authors;
    BasicArray<Description> descriptions;
    u32 numberOfBricks = 0;
    // Distinct design ids as decimal text, sorted as text ("3001" before "32").
    BasicArray<String> listOfBricks;

    // One JSON object in UTF-8; the creator and the three lists only when they hold something.
    AString ToJSON() const;
};

} // namespace VARO
