#pragma once

#include <QObject>

class QLineEdit;

namespace VARO {

class NativeTextFieldClient;

// The target of a native text field: hands its Return, its edits and its
// gaining the focus to the client (not counted).
class VAROTextInputControlTarget : public QObject
{
    Q_OBJECT

public:
    VAROTextInputControlTarget(QLineEdit* field, NativeTextFieldClient* client);

    void ForgetClient() { client = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TextEntered();
    void TextDidChange();

    NativeTextFieldClient* client;
};

} // namespace VARO
