#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Notifier.h"
#include "Base/PreferencesObserver.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "Base/UpdateObserver.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/Modes/HTMLBIGeneratorObserver.h"
#include "KIVLib/Modes/HTMLBIPage.h"
#include "KIVLib/Modes/HTMLBIPictureWriter.h"

namespace VARO {

class BGApplication;
class BGMode;
class BIBrick;
class BrickConnectSceneControl;
class BrickConnectSceneManager;
class BricksControl;
class ControlManager;
class Directory;
class ProgressBarDialog;
class RenderQueue;
class SimpleSound;
class Window;

// Writes the building instruction a building-guide mode shows as an HTML page with a picture
// per step and per distinct brick, beside it in an images folder. After the folder is chosen
// the export runs on the main updater's ticks, one step per tick, under a progress dialog
// whose CANCEL removes what was written.
class HTMLBIGenerator : public UpdateObserver,
                        public Notifier<HTMLBIGeneratorObserver>,
                        public PreferencesObserver
{
public:
    using ElementCounts =
        BasicMap<RefPointer<PrimitiveElementBrick>, unsigned long, PrimitiveElementBrick::BrickLess>;

    HTMLBIGenerator(BrickConnectSceneControl* view, ControlManager* controls,
                    BrickConnectSceneManager* manager, BGMode* guideMode);
    ~HTMLBIGenerator() override;

    // True when an export now runs; the window carries the folder panel (null: on its own).
    bool Generate(Window* window);
    void Update() override;
    void OnPreferenceChanged(const String& key) override;
    void FinalRelease() override;

    bool IsRunning() const { return running; }
    ProgressBarDialog* GetProgressDialog() const { return progressDialog.Get(); }
    const String& GetPageFileName() const { return pageFileName; }
    const String& GetImagesFolderName() const { return imagesFolderName; }

private:
    bool ChooseExportFolder(Window* window);
    void NameOutputs();
    bool ConfirmOverwrite();
    bool RemoveOutputs();
    bool PrepareImagesFolder();
    void StartPage();
    bool Attach();
    void Detach();
    void EndExport();

    bool ShowNextStep();
    void CollectStepElements(const BasicArray<BIBrick*>& added);
    void FinishExport();
    void FailExport(const char* messageKey);
    void CancelExport();

    static String LoadTemplate(const char* name);
    BasicArray<String> CollectPaletteBagNames();
    String CreateStep();
    bool RenderStepImage(const String& name, const Vector2& size);
    String CreatePartList();
    // The name of the element's picture; empty text when none could be made for it.
    String GetBrickImage(const PrimitiveElementBrick& record);
    bool DrawBrickImage(const String& name, const PrimitiveElementBrick& record);
    bool RenderBrickImage(const String& name, const Vector2& size, BricksControl* control);
    String GetBrickName(const PrimitiveElementBrick& record);
    String CreateElementList();
    String GetBrickCount();
    bool SaveHTML(const String& text);

    BGApplication* GetApplication() const;

    RefPointer<BrickConnectSceneControl> sceneControl;
    BGMode* mode;
    ControlManager* controlManager;
    BrickConnectSceneManager* sceneManager;
    BasicArray<RefPointer<PrimitiveElementBrick>> knownElements;
    // The picture of each known element, empty text where none was written.
    BasicArray<String> brickImages;
    RefPointer<RenderQueue> renderQueue;
    u32 eventCount = 0;
    HTMLBIPage page;
    HTMLBIPictureWriter stepPictures;
    RefPointer<Directory> exportFolder;
    RefPointer<Directory> imagesFolder;
    String modelName;
    String imagesFolderName;
    String pageFileName;
    RefPointer<ProgressBarDialog> progressDialog;
    RefPointer<SimpleSound> pauseSound;
    ElementCounts stepElements;
    ElementCounts totalElements;
    u32 stepNumber = 0;
    bool running = false;
};

} // namespace VARO
