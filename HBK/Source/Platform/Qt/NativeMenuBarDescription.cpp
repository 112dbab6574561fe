/*
 * Writes the visible menu entries of the program's top-level main windows into one string, window
 * after window with nothing between them. The walk is recursive, and its depth sets the indent.
 */
#include "Platform/Qt/NativeMenuBarDescription.h"

#include "Platform/Qt/QtStrings.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace VARO {

namespace {

void DescribeEntries(const QList<QAction*>& actions, int depth, QString& text)
{
    for (const QAction* action : actions)
    {
        // A hidden entry is left out together with its whole sub-menu.
        if (!action->isVisible())
            continue;
        // Titles on the bar have depth 0 and no tab. "Save" on Ctrl+S inside a menu has depth 1
        // and becomes tab, "Save", tab, "Ctrl+S".
        text += QString(depth, QLatin1Char('\t'));
        if (action->isSeparator())
        {
            text += QLatin1String("-\n");
            continue;
        }
        text += action->text();
        if (!action->shortcut().isEmpty())
            text += QLatin1Char('\t') + action->shortcut().toString(QKeySequence::NativeText);
        text += QLatin1Char('\n');
        if (const QMenu* menu = action->menu())
            DescribeEntries(menu->actions(), depth + 1, text);
    }
}

} // namespace

String DescribeNativeMenuBars()
{
    QString text;
    for (const QWidget* widget : QApplication::topLevelWidgets())
    {
        // The cast gives null for dialogs and other top-level widgets that are not main windows,
        // and they add no text.
        const auto* window = qobject_cast<const QMainWindow*>(widget);
        // menuWidget(), unlike menuBar(), does not make a bar where there is none.
        const auto* bar = window ? qobject_cast<const QMenuBar*>(window->menuWidget()) : nullptr;
        if (bar)
            DescribeEntries(bar->actions(), 0, text);
    }
    return FromQString(text);
}

} // namespace VARO
