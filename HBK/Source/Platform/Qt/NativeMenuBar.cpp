#include "Platform/Qt/NativeMenuBar.h"

#include "Base/Menu.h"
#include "Base/MenuItem.h"
#include "Base/SystemUpdater.h"
#include "Platform/Qt/Application.h"
#include "Platform/Qt/NativeMenuItemWrapper.h"
#include "Platform/Qt/QtStrings.h"

#include <QMenu>
#include <QMenuBar>

namespace VARO {

// Refreshes the bar when the blocked state changes.
class NativeMenuBar::BlockWatcher : public UpdateObserver
{
public:
    explicit BlockWatcher(NativeMenuBar& menuBar) : owner(&menuBar) {}
    void Forget() { owner = nullptr; }

    void Update() override
    {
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
    return blockedQuery && blockedQuery();
}

void NativeMenuBar::SetMenu(const Menu* newMenu)
{
    VARO_ASSERT(newMenu != nullptr, "a menu bar needs a menu; an empty one clears it");
    const RefPointer<Menu> keep(const_cast<Menu*>(newMenu));
    RemoveEntries();
    menu = keep;
    if (!bar || !menu)
        return;
    BuildNativeMenu(menu.Get(), bar, keyCharacters, [this] { return IsBlocked(); }, items);
    for (QAction* action : bar->actions())
    {
        if (QMenu* subMenu = action->menu())
            menus.Append(QPointer<QMenu>(subMenu));
    }
    Refresh();
}

void NativeMenuBar::Refresh()
{
    shownBlocked = IsBlocked();
    if (bar)
        bar->setEnabled(!shownBlocked);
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
            target->addAction(wrapper);
            made.Append(QPointer<NativeMenuItemWrapper>(wrapper));
        }
    }
}

void NativeMenuBar::RemoveEntries()
{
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
        for (QAction* action : bar->actions())
        {
            bar->removeAction(action);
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
