#pragma once

#include "SkinImages/SkinRegion.h"

#include <QString>

#include <vector>

// Writes "Graphics/imagedescriptions.xml": one element per sheet naming its
// file, below it one element per name component, and a "subPosSize" on every
// region. Grouping elements carry no rectangle, so each region's rectangle is
// its position in the whole sheet.
class ImageDescriptionWriter
{
public:
    // False, with the reason in `error`, when a region's name is also the
    // group of another name, or the file cannot be written.
    static bool Write(const QString& path, const std::vector<SkinSheetInfo>& sheets,
                      const std::vector<SkinRegion>& regions, QString& error);
};
