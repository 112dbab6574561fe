/*
 * Remembers the window active at construction and, on destruction, activates it again if it still
 * exists, is visible and no other window of the program is active.
 */
#include "Platform/Qt/KeyboardReturn.h"

#include <QApplication>
#include <QWidget>

namespace VARO {

KeyboardReturn::KeyboardReturn() : window(QApplication::activeWindow()) {}

KeyboardReturn::~KeyboardReturn()
{
    if (window && window->isVisible() && QApplication::activeWindow() == nullptr)
        window->activateWindow();
}

} // namespace VARO
