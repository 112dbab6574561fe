#pragma once

#include "Base/BasicArray.h"
#include "Base/KIVBrands.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "KIVLib/Core/KIVApplicationObserver.h"

namespace VARO {

class BitmapMask;
class BrickConnectSceneControl;
class BrickPalette;
class ButtonControl;
class Command;
class Directory;
class Font;
class ModalControl;
class ModelLoaderHandler;
class Path;
class StorageScene2;
class Window;

// What the application object offers the folders below it: alerts, the brand, recent
// models, the user's folder, the palette, opening, importing and saving models. The
// application registers itself when it is made; before that, and after, there is none.
class ApplicationServices : public Notifier<KIVApplicationObserver>
{
public:
    // The registered application, or null; not counted.
    static ApplicationServices* Get();
    static void Register(ApplicationServices* services);
    // Only the registered one is taken away.
    static void Unregister(ApplicationServices* services);

    virtual const String& GetName() const = 0;
    virtual RefPointer<Directory> GetUserDataDirectory() = 0;
    virtual const String& GetPendingOpenFile() const = 0;
    virtual Window* GetMainWindow() const = 0;
    virtual Font* GetFont(u32 index) = 0;
    virtual void AddButtonClickSound(ButtonControl* button) = 0;
    virtual BitmapMask* GetMaskerBitmapMask() const = 0;
    // An alert panel; 0 for the default button, 1 for the alternate one, 2 for the other one.
    virtual int MessageBox(u32 kind, const String& message, const String* title, const String* defaultButton,
                           const String* alternateButton, const String* otherButton) = 0;

    virtual BrickPalette* GetBrickPalette() const = 0;
    virtual KIVBrands GetBrand() const = 0;
    virtual void SetBrand(KIVBrands brand) = 0;
    virtual bool IsBrontelBrand() const = 0;
    virtual u32 GetBrandOrder() const = 0;
    virtual bool GetShowExtendedTooltip() const = 0;
    virtual void SetShowExtendedTooltip(bool extended) = 0;
    virtual void SetOnline(bool online) = 0;
    virtual bool IsOnline() const = 0;
    // While set, saving writes an unchanged model again and first generates a missing building guide.
    virtual void SetForceSave(bool force) = 0;
    virtual void SetGenerateBIOnSave(bool generate) = 0;

    virtual const BasicArray<String>& GetRecentModels() const = 0;
    virtual void RemoveRecentModels(const BasicArray<String>& paths) = 0;

    // The building view the documents belong to; null before there is one.
    virtual BrickConnectSceneControl* GetBuildingView() const = 0;
    virtual String GetDocumentName() const = 0;
    virtual const Path& GetDocumentPath() const = 0;
    virtual bool NewDocument() = 0;
    virtual bool OpenFile(const Path& path) = 0;
    virtual bool OpenStoredModel(const Path& path, StorageScene2* model) = 0;
    virtual bool SaveDocumentAs() = 0;
    // Writes the view's model for an upload; a failure is shown after closing dialogToClose.
    virtual bool SaveModelForUpload(BrickConnectSceneControl* view, const Path& path, const String& errorText,
                                    const String& errorTitle, bool withThumbnail, ModalControl* dialogToClose) = 0;
    // True, after telling the user, while the view loads a model.
    virtual bool RefuseWhileModelLoads(const BrickConnectSceneControl* view) = 0;
    virtual bool ImportModelFromPath(const Path& path, ModelLoaderHandler* handler) = 0;
    virtual bool ImportModelWithDialog(ModelLoaderHandler* handler) = 0;
    virtual bool ImportModel(StorageScene2* model, ModelLoaderHandler* handler) = 0;
    virtual bool ExportModel() = 0;

    virtual void SetEditModeActive(bool active) = 0;
    virtual void SetEditCommand(Command* command) = 0;
    virtual void SetCurrentModeCommand(Command* command) = 0;
};

} // namespace VARO
