#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/UpdateObserver.h"
#include "Platform/Qt/NativeMenuKeyEquivalent.h"

#include <QPointer>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace VARO {

class Menu;
class NativeMenuItemWrapper;

// Turns a menu model into the entries of a native menu bar, after the
// application's own menu (About, Preferences..., Quit on Ctrl+Q, served by
// Application::PerformMenuAction) when that is shown. Sub-menu items
// become menus, command items become items that run their command with its
// shortcut, and the rest become separators. While the blocked query answers
// true (a modal run by default) the whole bar and every item are disabled;
// the bar checks on every tick of the system updater, which also ticks
// during modal runs. Main thread only.
class NativeMenuBar
{
public:
    using BlockedQuery = std::function<bool()>;

    // The bar is not owned.
    explicit NativeMenuBar(QMenuBar* bar);
    ~NativeMenuBar();
    NativeMenuBar(const NativeMenuBar&) = delete;
    NativeMenuBar& operator=(const NativeMenuBar&) = delete;

    // The keyboard mapping's characters; without them no item has a shortcut.
    void SetKeyCharacters(const NativeMenuKeyCharacters& characters);
    // Replaces the default query (the application is in a modal run); the
    // window adds its own modal count and minimised state.
    void SetBlockedQuery(BlockedQuery query);

    // The application menu stands first from the next SetMenu on, also before
    // an empty menu.
    void SetApplicationMenuShown(bool shown) { applicationMenuShown = shown; }

    // Removes every entry and builds the bar anew from the menu, also when it
    // is the menu already shown. The bar keeps the menu alive.
    void SetMenu(const Menu* menu);
    const Menu* GetMenu() const { return menu.Get(); }
    QMenuBar* GetBar() const { return bar.data(); }

    // Applies the blocked state and every command's enabled state now.
    void Refresh();
    bool IsBlocked() const;

    // The default query.
    static bool IsApplicationModal();

    // Appends one native entry per item of `source` to `target`, in order,
    // recursing into sub-menus. New items are added to `made`.
    static void BuildNativeMenu(const Menu* source, QWidget* target, const NativeMenuKeyCharacters& characters,
                                const BlockedQuery& isBlocked, BasicArray<QPointer<NativeMenuItemWrapper>>& made);

private:
    class BlockWatcher;

    void RemoveEntries();
    void AddApplicationMenu();
    void RefreshApplicationMenu();

    QPointer<QMenuBar> bar;
    // Counting a menu does not change it.
    RefPointer<Menu> menu;
    NativeMenuKeyCharacters keyCharacters;
    BlockedQuery blockedQuery;
    BasicArray<QPointer<NativeMenuItemWrapper>> items;
    BasicArray<QPointer<QMenu>> menus;
    // The application menu's items, in the order of ApplicationMenuAction.
    BasicArray<QPointer<QAction>> applicationItems;
    RefPointer<BlockWatcher> watcher;
    bool shownBlocked = false;
    bool applicationMenuShown = false;
};

} // namespace VARO
