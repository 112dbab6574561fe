#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Command.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "KIVLib/BuildingView/BrickConnectSceneControlObserver.h"

namespace VARO {

class BricksControl;
class Directory;
class ModelControl;
class Path;
class PrimitiveElementBrick;
class Vector2;
class XMLDOM;

// Writes the model's parts list as a spreadsheet package: one row for each kind of brick
// with its count and a picture, a total, and nothing else. The package is put together in
// the memory volume and only then takes the place of the chosen file. Enabled while the
// building view holds at least one brick.
class ExportBOMCommand : public Command, private BrickConnectSceneControlObserver
{
public:
    struct SheetRow_t
    {
        String itemNos;
        u32 designID = 0;
        String designName;
        u32 quantity = 0;
        String colorCodes;
        // The row's picture in the package; empty when no picture could be made for it.
        String imagePath;
    };
    using Rows = BasicArray<SheetRow_t>;

    static constexpr float kPictureSide = 128.0f;

    explicit ExportBOMCommand(BrickConnectSceneControl* sceneControl);

    void FinalRelease() override;
    void Do() override;
    void UpdateCommandEnable() override;

    // The whole export into the file; false, the file untouched, when the package could
    // not be made completely or not be written there.
    bool ExportTo(const Path& target);
    // One row for each kind of brick of the scene, in palette-key order, each with its
    // picture written into the package (when one is given and the picture can be made).
    Rows CollectRows(Directory* package);

    // The text's position in the shared strings, appended when new; counts one use.
    u32 GetSharedStringIndex(const String& text);
    void ClearSharedStrings();
    const BasicArray<String>& GetSharedStrings() const { return sharedStrings; }
    u32 GetSharedStringCount() const { return sharedStringCount; }

    // The members that are the same for every export.
    static RefPointer<XMLDOM> CreateRelsDom();
    static RefPointer<XMLDOM> CreateContentTypesDom();
    static RefPointer<XMLDOM> CreateWorkbookRelsDom();
    static RefPointer<XMLDOM> CreateWorkbookDom();
    static RefPointer<XMLDOM> CreateSheetRelsDom();
    // The worksheet; fills the command's shared strings.
    static RefPointer<XMLDOM> CreateSheetDom(ExportBOMCommand& command, Rows rows);
    static RefPointer<XMLDOM> CreateSharedStringsDom(const ExportBOMCommand& command, BasicArray<String> strings);
    static RefPointer<XMLDOM> CreateCalcChainDom(Rows rows);
    static RefPointer<XMLDOM> CreateDrawingDom(Rows rows);
    static RefPointer<XMLDOM> CreateDrawingRelsDom(Rows rows);
    // Renders the control's bricks as a PNG member of the package; false when nothing was
    // written.
    static bool SaveImage(Directory* package, const String& member, const Vector2& size, ModelControl* control);

private:
    // BrickConnectSceneControlObserver.
    void OnBricksChanged() override;

    // False as soon as a member cannot be written.
    bool WriteMembers(Directory* package, const Rows& rows);
    SheetRow_t MakeRow(const PrimitiveElementBrick& record, u32 quantity) const;
    String ColorCodesOf(const PrimitiveElementBrick& record) const;

    RefPointer<BrickConnectSceneControl> sceneControl;
    BasicArray<String> sharedStrings;
    u32 sharedStringCount = 0;
    // Position of each text in sharedStrings, so a large sheet is not scanned once per cell.
    BasicMap<String, u32> sharedStringIndex;
};

} // namespace VARO
