/*
 * Carries the document's life from new and open through save to the question before closing.
 * SaveDocument runs the edit command and ends the current tool, then writes to documentPath, or
 * asks for a path when that names no folder. Both ways meet in SaveModelToPath, which settles the
 * modified flag, the path and the recent list only after a successful write. Opening has to pass
 * AllowModelChange, and a new document has to pass AskSaveChanges. The results steer the caller:
 * false means that the action did not happen or must not go on.
 */
#include "Base/Preferences.h"
#include "Base/ValueText.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Application/KIVApplication.h"
#include "KIVLib/Tools/ClickStickTool.h"
#include "Platform/Qt/AlertPanels.h"
#include "Platform/Qt/FilePanels.h"
#include "Platform/Qt/Window.h"
#include "Resources/LocalizedString.h"
#include "Storage/Directory.h"
#include "Storage/RootDirectory.h"

namespace VARO {

namespace {

// The part of a file name before its last ".", or the whole name.
String StemOf(const String& name)
{
    // "house.v2.qbz" gives "house.v2"; ".qbz" gives an empty stem, which CompleteSavePath refuses.
    const u32 dot = name.ReverseFind(u'.');
    return dot == String::npos ? name : name.SubString(0, dot);
}

// The part after the last ".", empty when there is none.
String ExtensionOf(const String& name)
{
    const u32 dot = name.ReverseFind(u'.');
    return dot == String::npos ? String() : name.SubString(dot + 1);
}

// New bricks on the pointer (an import, a paste) are not in the model yet; leaving the tool
// would drop them.
bool CarriesNewContent(BrickConnectSceneControl* view)
{
    BrickConnectSceneManager* manager = view ? view->GetSceneManager() : nullptr;
    const auto* tool = manager ? dynamic_cast<ClickStickTool*>(manager->GetCurrentTool()) : nullptr;
    return tool && tool->CarriesNewContent();
}

// Ends the tool, so that what it holds (a move, bricks picked up) is in the model that is
// saved; new bricks on the pointer stay there for the user to place.
void EndCurrentTool(BrickConnectSceneControl* view)
{
    if (view && view->GetSceneManager() && !CarriesNewContent(view))
        view->GetSceneManager()->SetCurrentTool(nullptr);
}

} // namespace

bool KIVApplication::AllowModelChange()
{
    bool allowed = true;
    // The flag is tested inside the visit because the visit itself is not broken off: after the
    // first refusal the remaining observers are no longer asked.
    ForEachObserver([&allowed](KIVApplicationObserver* observer) {
        if (allowed && !observer->AllowModelChange())
            allowed = false;
    });
    if (!allowed || !editModeActive || IsModal() || !mainWindow)
        return false;
    return mainWindow->GetModalDepth() == 0;
}

bool KIVApplication::OpenDocument()
{
    return AllowModelChange() && LoadModelFile(nullptr);
}

bool KIVApplication::OpenFile(const Path& path)
{
    // Runs before the check, so the edit is carried out even when the opening is then refused.
    if (editCommand)
        editCommand->Do();
    return AllowModelChange() && LoadModelFile(&path);
}

bool KIVApplication::SaveDocument()
{
    BrickConnectSceneControl* view = GetBuildingView();
    // False also stands for nothing to save: an unmodified model is written only when forceSave is
    // set.
    if (!view || (!view->IsModified() && !forceSave))
        return false;
    if (editCommand)
        editCommand->Do();
    EndCurrentTool(view);
    // An untitled document has a name but no folder, so it goes to the panel.
    if (!documentPath.GetDirectory())
        return SaveDocumentAs();
    return SaveDocumentTo(documentPath);
}

bool KIVApplication::SaveDocumentAs()
{
    BrickConnectSceneControl* view = GetBuildingView();
    EndCurrentTool(view);
    RefPointer<Directory> start = documentPath.GetDirectory();
    if (!start)
        start = GetUserModelDirectory();
    Path chosen;
    u32 typeIndex = 0;
    if (!ShowSaveFilePanel(chosen, start.Get(), documentPath.GetName(), openSaveFileTypes, &typeIndex,
                           mainWindow.Get(), String()))
    {
        if (view)
            view->RebuildSceneMeshes();
        return false;
    }
    int formatIndex = kNoFormatChosen;
    if (!CompleteSavePath(chosen, static_cast<int>(typeIndex), openSaveFileTypes, formatIndex))
        return false;
    return SaveModelToPath(chosen, formatIndex);
}

bool KIVApplication::CompleteSavePath(Path& path, int typeIndex, const BasicArray<FileType>& types,
                                      int& formatIndex)
{
    const String& fileName = path.GetName();
    if (StemOf(fileName).IsEmpty())
    {
        const String message = LocalizedString::TextOf("UNABLETOSAVETOEMPTYFILENAME");
        ShowMessage(message, nullptr);
        return false;
    }
    if (types.IsEmpty())
    {
        // Without a list of types the name stays as typed, and the writer is later picked by its
        // extension alone.
        formatIndex = kNoFormatChosen;
        return true;
    }
    const u32 index = typeIndex >= 0 && static_cast<u32>(typeIndex) < types.GetSize() ? typeIndex : 0;
    const String& wanted = types[index].second;
    // Compared with case: house.QBZ still gets ".qbz", so the file is what the type says.
    if (ExtensionOf(fileName) != wanted)
    {
        // The wanted extension is added, not swapped in: with "qbz" chosen, "house.v2" becomes
        // "house.v2.qbz" and "house.ldr" becomes "house.ldr.qbz".
        String completed = fileName;
        completed += ".";
        completed += wanted;
        path.SetName(completed);
    }
    formatIndex = static_cast<int>(index);
    return true;
}

bool KIVApplication::SaveDocumentTo(const Path& path)
{
    return SaveModelToPath(path, kNoFormatChosen);
}

bool KIVApplication::SaveModelToPath(const Path& path, int formatIndex)
{
    BrickConnectSceneControl* view = GetBuildingView();
    if (!view)
        return false;
    // On failure this returns before the modified flag, the path and the recent list are touched
    // here.
    if (!SaveModel(view, path, LocalizedString::TextOf("UNABLETOSAVEMODELTO"),
                   LocalizedString::TextOf("DIALOGWARNING"), formatIndex, true, nullptr))
        return false;
    // Bricks still carried are a change the file does not hold: every close asks about them.
    view->SetModified(CarriesNewContent(view));
    SetDocumentPath(path);
    AddRecentModel(path);
    RememberModelDirectory(path);
    return true;
}

RefPointer<Directory> KIVApplication::GetUserModelDirectory()
{
    String folder;
    if (const RefPointer<Preferences> preferences = Preferences::Get())
        preferences->GetPreference(String("UserModelDirectory"), folder);
    const RefPointer<Directory> root = RootDirectory::Get();
    // Null is an ordinary answer, as when no folder was remembered yet; the panels are then opened
    // without a start folder.
    if (!root || folder.IsEmpty())
        return nullptr;
    return root->OpenDirectory(folder, false);
}

void KIVApplication::RememberModelDirectory(const Path& path)
{
    const RefPointer<Directory>& folder = path.GetDirectory();
    if (!folder)
        return;
    if (const RefPointer<Preferences> preferences = Preferences::Get())
        preferences->SetPreference(String("UserModelDirectory"), folder->GetName(true));
}

bool KIVApplication::AskSaveChanges()
{
    return AskSaveChangesBeforeClosing(false);
}

bool KIVApplication::AskSaveChangesBeforeClosing(bool closing)
{
    BrickConnectSceneControl* view = GetBuildingView();
    if (!view)
        return true;
    if (!view->IsModified() && !forceSave)
        return true;
    // SetDocumentPath gives new models a name, so an untitled one counts as having a path here:
    // with forceSave it goes through SaveDocument to the panel without this question.
    const bool hasPath = documentPath.GetDirectory() || !documentPath.GetName().IsEmpty();
    if (forceSave && hasPath)
        return SaveDocument();
    String title;
    if (!hasPath)
    {
        title = LocalizedString::TextOf("SAVEMODEL");
    }
    else
    {
        title = LocalizedString::TextOf("SAVECHANGESTO");
        title.ReplaceAll(String("%s"), documentPath.GetName());
    }
    const String save = LocalizedString::TextOf("SAVE");
    const String cancel = LocalizedString::TextOf("CANCEL");
    const String dontSave = LocalizedString::TextOf("DONTSAVE");
    // The result is the button's place: 0 saves, 1 cancels, 2 goes on without saving. The default
    // takes any other result as a cancel, so the changes are kept.
    switch (MessageBox(3, LocalizedString::TextOf("CHANGESWILLBELOST"), &title, &save, &cancel, &dontSave))
    {
    case 0:
        // A cancelled panel or a failed write stops the caller too, so the changes stay in the
        // open model.
        if (!SaveDocument())
            return false;
        if (!CarriesNewContent(view))
            return true;
        // A save leaves carried bricks out: the user hears so. A close goes on without
        // them; anything else keeps the model open with them on the pointer.
        {
            const String saved = documentPath.GetName();
            const String ok = LocalizedString::TextOf("OK");
            MessageBox(0, LocalizedString::TextOf("CARRIEDBRICKSNOTSAVED"), &saved, &ok, nullptr, nullptr);
        }
        return closing;
    case 2:
        return true;
    default:
        return false;
    }
}

bool KIVApplication::NewDocument()
{
    BrickConnectSceneControl* view = GetBuildingView();
    if (!view || !AskSaveChanges())
        return false;
    // Cleared only once the user has agreed; the empty path then makes SetDocumentPath hand out
    // the next untitled name.
    view->Clear();
    SetDocumentPath(Path());
    return true;
}

void KIVApplication::SetDocumentPath(const Path& path)
{
    documentPath = path;
    if (!path.GetDirectory() && path.GetName().IsEmpty())
    {
        // The old model's metas would otherwise be written into the new one by SaveModelMeta.
        metas.Clear();
        String untitled = LocalizedString::TextOf("Untitled");
        String number;
        // From a counter of 0, the first untitled model gets no number, the second gets 1 and the
        // third 2.
        if (untitledCounter > 0)
            number.Append(untitledCounter);
        untitled.ReplaceAll(String("%s"), number);
        // "Untitled %s" names the first model "Untitled", without the blank before the number.
        untitled.TrimRight(String(" "));
        documentPath.SetName(untitled);
        ++untitledCounter;
    }
    if (mainWindow)
        mainWindow->SetRepresentedPath(documentPath);
}

int KIVApplication::SuppressibleMessageBox(u32 kind, const String& preferenceKey, const String& checkBoxText,
                                           const String& message, const String& title, const String& button1,
                                           const String& button2, const String& button3)
{
    const RefPointer<Preferences> store = Preferences::Get();
    String stored;
    bool show = true;
    // Without a stored preference show stays true. The "no" written below is what a later call
    // reads back here.
    if (store && store->GetPreference(preferenceKey, stored))
        FromString(show, stored);
    // 0 goes back without a box, so callers must be able to take 0 as the answer of a user who was
    // not asked.
    if (!show)
        return 0;
    if (!alertBox)
        return 0;
    bool dontShowAgain = false;
    const u32 result =
        alertBox->ShowAlert(kind, message, title, button1, button2, button3, &dontShowAgain, checkBoxText);
    if (dontShowAgain && store)
        store->SetPreference(preferenceKey, String("no"));
    return static_cast<int>(result);
}

} // namespace VARO
