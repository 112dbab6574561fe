/*
 * Rebuilds a native menu bar from a menu model and keeps its enabled state in step with the
 * program. SetMenu retires the old entries, adds the application menu if wanted, builds the rest
 * recursively and ends with Refresh. Afterwards a watcher on the system updater calls Refresh when
 * the blocked state differs from the one last applied. The native objects are held through
 * QPointer, so entries that Qt has deleted read as null and are skipped.
 */
#include "Platform/Qt/NativeMenuBar.h"

#include "Base/Menu.h"
#include "Base/MenuItem.h"
#include "Base/SystemUpdater.h"
#include "Platform/Qt/Application.h"
#include "Platform/Qt/NativeMenuItemWrapper.h"
#include "Platform/Qt/QtStrings.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace VARO {

// Refreshes the bar when the blocked state changes.
class NativeMenuBar::BlockWatcher : public UpdateObserver
{
public:
    explicit BlockWatcher(NativeMenuBar& menuBar) : owner(&menuBar) {}
    // The watcher is reference counted and may outlive the bar; with the owner cleared, a late
    // Update does nothing.
    void Forget() { owner = nullptr; }

    void Update() override
    {
        // The query runs on each tick, but the walk over the items happens only when its answer
        // has changed.
        if (owner && owner->IsBlocked() != owner->shownBlocked)
            owner->Refresh();
    }

private:
    NativeMenuBar* owner;
};

NativeMenuBar::NativeMenuBar(QMenuBar* menuBar)
    : bar(menuBar), blockedQuery(&NativeMenuBar::IsApplicationModal), watcher(new BlockWatcher(*this))
{
    const RefPointer<Updater> systemUpdater = SystemUpdater::Get();
    // Without a system updater the blocked state is applied only by calls to Refresh.
    if (systemUpdater)
        watcher->Connect(systemUpdater.Get());
}

NativeMenuBar::~NativeMenuBar()
{
    watcher->Forget();
    watcher->Disconnect();
    RemoveEntries();
}

void NativeMenuBar::SetKeyCharacters(const NativeMenuKeyCharacters& characters)
{
    keyCharacters = characters;
}

void NativeMenuBar::SetBlockedQuery(BlockedQuery query)
{
    blockedQuery = std::move(query);
}

bool NativeMenuBar::IsApplicationModal()
{
    Application* application = Application::Get();
    return application != nullptr && application->IsModal();
}

bool NativeMenuBar::IsBlocked() const
{
    // An empty query counts as not blocked.
    return blockedQuery && blockedQuery();
}

void NativeMenuBar::SetMenu(const Menu* newMenu)
{
    VARO_ASSERT(newMenu != nullptr, "a menu bar needs a menu; an empty one clears it");
    // Holds the new menu before the old entries and the old menu are let go, so it survives even
    // if only they kept it alive.
    const RefPointer<Menu> keep(const_cast<Menu*>(newMenu));
    RemoveEntries();
    menu = keep;
    // When the native bar has been destroyed, the menu is still remembered but nothing is built.
    if (!bar || !menu)
        return;
    if (applicationMenuShown)
        AddApplicationMenu();
    // The items keep this lambda and the pointer in it. Once detached they have no command, and
    // without a command they do not call the query, so a retired item waiting for deletion does
    // not reach back into this object.
    BuildNativeMenu(menu.Get(), bar, keyCharacters, [this] { return IsBlocked(); }, items);
    // Only the top-level menus are recorded, the application menu among them. Nested menus are
    // children of these, and Qt deletes them with their parent.
    for (QAction* action : bar->actions())
    {
        if (QMenu* subMenu = action->menu())
            menus.Append(QPointer<QMenu>(subMenu));
    }
    Refresh();
}

void NativeMenuBar::Refresh()
{
    // Must come first: RefreshApplicationMenu reads shownBlocked, and the watcher compares against
    // it.
    shownBlocked = IsBlocked();
    if (bar)
        bar->setEnabled(!shownBlocked);
    RefreshApplicationMenu();
    for (const QPointer<NativeMenuItemWrapper>& item : items)
    {
        if (item)
            item->Validate();
    }
}

void NativeMenuBar::BuildNativeMenu(const Menu* source, QWidget* target, const NativeMenuKeyCharacters& characters,
                                    const BlockedQuery& isBlocked, BasicArray<QPointer<NativeMenuItemWrapper>>& made)
{
    for (const RefPointer<MenuItem>& item : source->GetItems())
    {
        if (item->IsSeparator())
        {
            QAction* separator = new QAction(target);
            separator->setSeparator(true);
            target->addAction(separator);
        }
        else if (item->IsSubMenuItem())
        {
            QMenu* subMenu = new QMenu(ToQString(item->GetText()), target);
            BuildNativeMenu(item->GetSubMenu(), subMenu, characters, isBlocked, made);
            target->addAction(subMenu->menuAction());
        }
        else
        {
            const NativeMenuKeyEquivalent key(item->GetKey(), item->GetKeyModifiers(), characters);
            NativeMenuItemWrapper* wrapper = new NativeMenuItemWrapper(
                ToQString(item->GetText()), key.ToKeySequence(), item->GetCommand(), isBlocked, target);
            // addAction does not take ownership; the wrapper lives as long as its parent, the
            // target, unless it is deleted earlier.
            target->addAction(wrapper);
            made.Append(QPointer<NativeMenuItemWrapper>(wrapper));
        }
    }
}

namespace {

struct ApplicationMenuItem
{
    ApplicationMenuAction action;
    const char* text;
    QKeySequence key;
    QAction::MenuRole role;
};

// The row order matters: RefreshApplicationMenu pairs a row with the entry at the same index.
const ApplicationMenuItem kApplicationMenuItems[] = {
    {ApplicationMenuAction::AboutBox, "About", QKeySequence(), QAction::AboutRole},
    {ApplicationMenuAction::Preferences, "Preferences\u2026", QKeySequence(), QAction::PreferencesRole},
    {ApplicationMenuAction::Quit, "Quit", QKeySequence(Qt::CTRL | Qt::Key_Q), QAction::QuitRole},
};

} // namespace

void NativeMenuBar::AddApplicationMenu()
{
    Application* application = Application::Get();
    QMenu* applicationMenu =
        new QMenu(application != nullptr ? ToQString(application->GetName()) : QString(), bar);
    for (const ApplicationMenuItem& item : kApplicationMenuItems)
    {
        QAction* entry = applicationMenu->addAction(QString::fromUtf8(item.text));
        entry->setShortcut(item.key);
        entry->setMenuRole(item.role);
        const ApplicationMenuAction action = item.action;
        // Passing the entry as context ends the connection when the entry is deleted.
        QObject::connect(entry, &QAction::triggered, entry, [this, action] {
            // A shortcut may still fire while the bar is blocked.
            Application* running = Application::Get();
            if (running != nullptr && !IsBlocked() && running->IsMenuActionEnabled(action))
                running->PerformMenuAction(action);
        });
        applicationItems.Append(QPointer<QAction>(entry));
    }
    bar->addAction(applicationMenu->menuAction());
}

void NativeMenuBar::RefreshApplicationMenu()
{
    Application* application = Application::Get();
    // Entries were appended in table order, so index 2 is Quit in both lists. A deleted entry is
    // skipped without shifting the others.
    for (u32 index = 0; index < applicationItems.GetSize(); ++index)
    {
        if (applicationItems[index])
            applicationItems[index]->setEnabled(
                !shownBlocked && application != nullptr &&
                application->IsMenuActionEnabled(kApplicationMenuItems[index].action));
    }
}

void NativeMenuBar::RemoveEntries()
{
    // Drops the pointers only; the actions are children of the application menu and go with it
    // below.
    applicationItems.Clear();
    // An item may be retired from inside its own click: it stops following
    // its command at once and is deleted once the event has been handled.
    for (const QPointer<NativeMenuItemWrapper>& item : items)
    {
        if (item)
            item->Detach();
    }
    items.Clear();
    if (bar)
    {
        // actions() returns a copy of the list, so removing entries inside the loop does not
        // disturb it.
        for (QAction* action : bar->actions())
        {
            bar->removeAction(action);
            // Separators and command items placed directly on the bar are its children and are
            // deleted here. A menu's title action belongs to its QMenu, which the next loop
            // deletes.
            if (action->parent() == bar)
                action->deleteLater();
        }
    }
    for (const QPointer<QMenu>& subMenu : menus)
    {
        if (subMenu)
            subMenu->deleteLater();
    }
    menus.Clear();
}

} // namespace VARO
