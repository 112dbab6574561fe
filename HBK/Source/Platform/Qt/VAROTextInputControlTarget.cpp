/*
 * Forwards a line edit's Return, user edits and focus gain to a client. The field owns this
 * object, and the client is tested at each call because ForgetClient may clear it while the field
 * lives on.
 */
#include "Platform/Qt/VAROTextInputControlTarget.h"

#include "Platform/Qt/NativeTextFieldClient.h"

#include <QEvent>
#include <QLineEdit>

namespace VARO {

VAROTextInputControlTarget::VAROTextInputControlTarget(QLineEdit* field, NativeTextFieldClient* textClient)
    : QObject(field), client(textClient)
{
    connect(field, &QLineEdit::returnPressed, this, &VAROTextInputControlTarget::TextEntered);
    // Edits only: a text set by code is announced by the control itself.
    connect(field, &QLineEdit::textEdited, this, &VAROTextInputControlTarget::TextDidChange);
    field->installEventFilter(this);
}

bool VAROTextInputControlTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && client != nullptr)
        client->OnNativeFocusGained();
    // The event is merely watched: the base class lets it through to the field.
    return QObject::eventFilter(watched, event);
}

void VAROTextInputControlTarget::TextEntered()
{
    if (client != nullptr)
        client->OnNativeTextEntered();
}

void VAROTextInputControlTarget::TextDidChange()
{
    if (client != nullptr)
        client->OnNativeTextChanged();
}

} // namespace VARO
