/*
 * Walks an error tree from the root and shows the application's own reports in message boxes.
 * HandleNode deals with one node and then passes itself as visitor to the children, whose Visit
 * leads back to HandleNode, so a parent is shown before its children.
 */
#include "KIVLib/Core/KIVErrorHandler.h"

#include "Base/ErrorTree.h"
#include "Base/Preferences.h"
#include "KIVLib/Core/PreferencesStore.h"
#include "Platform/Qt/Application.h"
#include "Resources/LocalizedString.h"

namespace VARO {

namespace {

bool IsStartupReport(u64 code)
{
    return GetErrorType(code) == errTypeApplication &&
           GetErrorIdentifier(code) == KIVErrorHandler::kApplicationFacility;
}

// The next start's checks clean the user's data folder.
void AskForCleanup()
{
    RefPointer<PreferencesStore> store = PreferencesStore::Get();
    if (!store)
        return;
    store->SetPreference(String("Cleanup"), String("yes"));
    // Saved at once, as the request has to outlast this run.
    store->Save();
}

void ShowReport(const ErrorTree& node)
{
    Application* application = Application::Get();
    if (!application)
        return;
    const String title = LocalizedString(String("SETUPERRORTITLE")).GetText();
    const String* description = node.GetDescription();
    application->MessageBox(0, description ? *description : String(), &title, nullptr, nullptr, nullptr);
}

} // namespace

void KIVErrorHandler::HandleError(ErrorTree* node)
{
    HandleNode(node);
}

void KIVErrorHandler::HandleNode(ErrorTree* node)
{
    const u64 code = node->GetCode();
    if (IsStartupReport(code))
    {
        // Comes before the message box, so the request is stored before the user has to answer.
        if (GetErrorValue(code) == kSceneManagerFailed)
            AskForCleanup();
        ShowReport(*node);
    }
    // Children are visited even when the node itself is no start-up report.
    node->VisitChildren(this);
}

} // namespace VARO
