#pragma once

#include "Base/RefPointer.h"
#include "Base/String.h"
#include "KIVLib/Commands/SelectionCommand.h"

namespace VARO {

class Path;
class Scene;
class StorageScene2;

// Stores the bricks of the building view's selection, whole and with the groups that hold
// them, as a library group: "LibraryGroups/<brand>/<new guid>.qbzml" in the user data folder,
// marked with the current brand, which the palette shows at once. Enabled while the selection
// holds a part. A group that cannot be written is not offered, and the user is told.
class GroupToLibraryCommand : public SelectionCommand
{
public:
    explicit GroupToLibraryCommand(BrickConnectSceneControl* view);
    ~GroupToLibraryCommand() override;

    void Do() override;

    // The file name relative to the user data folder for the brand's text and a guid's text.
    static String MakeRelativeName(const String& brandText, const String& guidText);
    // The brand meta record the palette recognises the model by.
    static void MarkBrand(StorageScene2& model, const String& brandText);

private:
    // The selected bricks through the scratch scene into a stored model; null when the
    // selection holds no brick.
    RefPointer<StorageScene2> StoreSelection(BrickConnectSceneControl& view);
    static bool Write(const StorageScene2& model, const String& relativeName, Path& written);
    static void ReportFailure(const String& where);

    // Made once, emptied after every run.
    RefPointer<Scene> scratchScene;
};

} // namespace VARO
