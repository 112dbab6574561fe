#pragma once

#include "Platform/Qt/NativeTextField.h"

#include <QPointer>

class QLineEdit;
class QWidget;

namespace VARO {

class VAROTextInputControlTarget;
class VARONumberFormatter;

// A native text field made of a QLineEdit, a child of the window's OpenGL
// view (of its drawing view while there is none). The field goes with its
// view when the view is made anew; every operation then does nothing. A field shown
// over the OpenGL view appears with the view's next frame, which draws what lies
// around it, not over the picture before.
class QtNativeTextField : public NativeTextField
{
public:
    QtNativeTextField(QWidget* view, NativeTextFieldClient* client);
    ~QtNativeTextField() override;

    void ForgetClient() override;
    void SetFrame(const Rect& frame) override;
    Rect GetFrame() const override;
    void SetHidden(bool hidden) override;
    void SetEditable(bool editable) override;
    void SetText(const String& text) override;
    String GetText() const override;
    bool SetFont(Font* font) override;
    float GetFontLineHeight() const override;
    void SetInputType(u32 type) override;
    void TakeFocus() override;

    // The desktop's field, for tests under a display.
    QLineEdit* GetLineEdit() const { return field.data(); }

private:
    void ShowField();

    QPointer<QLineEdit> field;
    QPointer<VAROTextInputControlTarget> target;
    // Shown with the view's next frame; the focus asked for meanwhile comes with it.
    bool showPending = false;
    bool focusPending = false;
};

} // namespace VARO
