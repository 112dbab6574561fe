#include "KIVLib/TestHooks/ExportTestHooks.h"

#include "KIVLib/Modes/BGMode.h"
#include "KIVLib/Modes/Mode.h"
#include "KIVLib/TestHooks/SceneControlArgument.h"
#include "Platform/Qt/QtStrings.h"
#include "Script/LuaValueConversions.h"
#include "UI/ControlManager.h"
#include "UI/ControlManagerObserver.h"
#include "UI/ProgressBarDialog.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>

#include <cstdio>

namespace VARO {

namespace {

// The entry of that text in the menu or any menu below it.
QAction* FindMenuEntry(const QMenu& menu, const QString& entry)
{
    for (QAction* action : menu.actions())
    {
        if (action->isSeparator() || !action->isVisible())
            continue;
        if (action->text() == entry && action->menu() == nullptr)
            return action;
        if (const QMenu* below = action->menu())
        {
            if (QAction* found = FindMenuEntry(*below, entry))
                return found;
        }
    }
    return nullptr;
}

QAction* FindMenuBarEntry(const QString& title, const QString& entry)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
    {
        const auto* window = qobject_cast<const QMainWindow*>(widget);
        const auto* bar = window ? qobject_cast<const QMenuBar*>(window->menuWidget()) : nullptr;
        if (!bar)
            continue;
        for (QAction* menu : bar->actions())
        {
            if (menu->text() == title && menu->menu() != nullptr)
                return FindMenuEntry(*menu->menu(), entry);
        }
    }
    return nullptr;
}

// (title, entry) -> whether the bar offers the entry enabled. The entry is triggered from
// the event loop, as a click is: a command that runs a modal loop of its own (generating a
// guide) must not run inside the script that asked.
int ChooseMenuItem(lua_State* state)
{
    const QString title = ToQString(LuaCheckString(state, 1));
    const QString entry = ToQString(LuaCheckString(state, 2));
    QAction* action = FindMenuBarEntry(title, entry);
    const bool offered = action != nullptr && action->isEnabled();
    if (offered)
        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
    lua_pushboolean(state, offered ? 1 : 0);
    return 1;
}

String MessageOf(const ProgressBarDialog& dialog)
{
    RefPointer<TextLayoutRender> layout;
    if (RenderControl* message = dialog.GetMessage())
        message->GetTextLayout(layout, false);
    return layout ? layout->GetText() : String();
}

// Told whenever a control of the manager becomes modal; a progress dialog has its message
// by then.
class ProgressDialogLog : public ControlManagerObserver
{
public:
    void OnManagerModalControl(bool modal, Control* control) override
    {
        const auto* dialog = dynamic_cast<const ProgressBarDialog*>(control);
        if (!modal || dialog == nullptr)
            return;
        std::fprintf(stderr, "Progress dialog: %s\n", MessageOf(*dialog).ToUTF8().GetData());
        std::fflush(stderr);
    }
};

int WatchProgressDialogs(lua_State* state)
{
    BrickConnectSceneControl* view = CheckSceneControlArgument(state);
    ControlManager* manager = view->GetManager();
    if (manager == nullptr)
        return luaL_error(state, "the view has no control manager");
    // One log for the run, watching the window of the view last asked about.
    static const RefPointer<ProgressDialogLog> log = Make<ProgressDialogLog>();
    log->Connect(manager);
    return 0;
}

// () -> the number of parts still flying to or from their places in the building guide shown;
// 0 outside the guide. Until they land, a picture of the view is no step's picture yet.
int CountPartsInFlight(lua_State* state)
{
    const auto* guide = dynamic_cast<const BGMode*>(Mode::GetCurrentMode());
    lua_pushinteger(state, guide ? static_cast<lua_Integer>(guide->GetActiveParts().GetSize()) : 0);
    return 1;
}

const luaL_Reg exportKIVFunctions[] = {
    {"ChooseMenuItem", ChooseMenuItem},
    {"CountPartsInFlight", CountPartsInFlight},
    {nullptr, nullptr},
};

const luaL_Reg exportSceneControlFunctions[] = {
    {"WatchProgressDialogs", WatchProgressDialogs},
    {nullptr, nullptr},
};

} // namespace

const luaL_Reg* ExportTestHooks::GetKIVFunctions()
{
    return exportKIVFunctions;
}

const luaL_Reg* ExportTestHooks::GetSceneControlFunctions()
{
    return exportSceneControlFunctions;
}

} // namespace VARO
