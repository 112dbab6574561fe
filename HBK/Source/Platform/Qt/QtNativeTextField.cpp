/*
 * Places a QLineEdit over a window's view to serve as its native text field.
 * NativeTextField::Create asks an installed factory first; otherwise it finds a parent widget and
 * makes a QtNativeTextField on it. The parent view owns the QLineEdit as a child and may delete it
 * first, so the field is held in a QPointer and operations test it before use. Over an OpenGL view
 * that shows frames, SetHidden(false) only marks the field pending and requests a frame; the
 * view's FramePresented signal then leads to ShowField, which also gives any focus asked for
 * meanwhile.
 */
#include "Platform/Qt/QtNativeTextField.h"

#include "Platform/Qt/FontPlatform.h"
#include "Platform/Qt/NumberInputFilter.h"
#include "Platform/Qt/OpenGLWindow.h"
#include "Platform/Qt/QtStrings.h"
#include "Platform/Qt/VAROMacContentView.h"
#include "Platform/Qt/VAROMacDrawingView.h"
#include "Platform/Qt/VAROMacWindow.h"
#include "Platform/Qt/VARONumberFormatter.h"
#include "Platform/Qt/VAROOpenGLView.h"
#include "Platform/Qt/VAROTextInputControlTarget.h"

#include <QFontMetricsF>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

// A function-local static is built on first use, so SetFactory works even when called from another
// file's static initialisation.
NativeTextField::Factory& InstalledFactory()
{
    static NativeTextField::Factory factory;
    return factory;
}

QWidget* FieldParent(Window* window)
{
    if (window == nullptr || window->GetNativeWindow() == nullptr)
        return nullptr;
    // An OpenGL window without a render view yet falls through to the drawing view below.
    if (auto* openGLWindow = dynamic_cast<OpenGLWindow*>(window))
        if (openGLWindow->GetRenderView() != nullptr)
            return openGLWindow->GetRenderView();
    VAROMacContentView* content = window->GetNativeWindow()->GetContentView();
    return content != nullptr ? content->GetDrawingView() : nullptr;
}

} // namespace

RefPointer<NativeTextField> NativeTextField::Create(Window* window, NativeTextFieldClient* client)
{
    // An installed factory replaces the choice below entirely: it gets the window unchecked, and
    // its result is returned as it is.
    if (const Factory& factory = InstalledFactory())
        return factory(window, client);
    QWidget* parent = FieldParent(window);
    if (parent == nullptr)
        return RefPointer<NativeTextField>();
    return Make<QtNativeTextField>(parent, client);
}

void NativeTextField::SetFactory(Factory factory)
{
    InstalledFactory() = std::move(factory);
}

QtNativeTextField::QtNativeTextField(QWidget* view, NativeTextFieldClient* client)
    : field(new QLineEdit(view))
{
    field->setFrame(false);
    // A window of its own, so it shows above the view's native OpenGL window.
    field->setAttribute(Qt::WA_DontCreateNativeAncestors);
    // Set after WA_DontCreateNativeAncestors: in the other order Qt would turn the parent widgets
    // into native windows too.
    field->setAttribute(Qt::WA_NativeWindow);
    // A small placeholder, hidden until SetFrame and SetHidden(false) are called.
    field->setGeometry(0, 0, 10, 10);
    field->hide();
    target = new VAROTextInputControlTarget(field.data(), client);
    // The field is the connection's context: the connection goes with it.
    if (auto* openGLView = qobject_cast<VAROOpenGLView*>(view))
        QObject::connect(openGLView, &VAROOpenGLView::FramePresented, field.data(), [this] {
            // Frames also arrive when nothing is pending, and those must not show a hidden field.
            // Capturing this is sound because the destructor deletes the field, which drops the
            // connection.
            if (showPending)
                ShowField();
        });
}

QtNativeTextField::~QtNativeTextField()
{
    if (target)
        target->ForgetClient();
    // Null when the view has already deleted the field; deleting null does nothing.
    delete field.data();
}

void QtNativeTextField::ForgetClient()
{
    if (target)
        target->ForgetClient();
}

void QtNativeTextField::SetFrame(const Rect& frame)
{
    // Position and size are rounded separately, halves away from zero. A frame with x 10.4 and
    // width 20.4 becomes 10 and 20, so its right edge is 30, although 30.8 alone would round to
    // 31.
    if (field)
        field->setGeometry(static_cast<int>(std::lround(frame.min.x)),
                           static_cast<int>(std::lround(frame.min.y)),
                           static_cast<int>(std::lround(frame.GetWidth())),
                           static_cast<int>(std::lround(frame.GetHeight())));
}

Rect QtNativeTextField::GetFrame() const
{
    if (!field)
        return Rect();
    // These are the whole numbers SetFrame rounded to, not the fractions it was given.
    const QRect geometry = field->geometry();
    return Rect(Vector2(static_cast<float>(geometry.x()), static_cast<float>(geometry.y())),
                static_cast<float>(geometry.width()), static_cast<float>(geometry.height()));
}

void QtNativeTextField::SetHidden(bool hidden)
{
    if (!field)
        return;
    // Each call starts afresh, so hiding cancels a show that still waits for its frame.
    showPending = false;
    if (hidden)
    {
        // Focus requested during a cancelled show is dropped too; otherwise a later show would
        // take the focus unasked.
        focusPending = false;
        field->hide();
        return;
    }
    auto* openGLView = qobject_cast<VAROOpenGLView*>(field->parentWidget());
    // A field already shown skips the wait and is only raised again by ShowField.
    if (field->isHidden() && openGLView != nullptr && openGLView->ShowsFrames())
    {
        // Set before the request, so a frame presented during that call already finds it.
        showPending = true;
        openGLView->RequestFrame();
        return;
    }
    ShowField();
}

// Reached directly from SetHidden or from the frame signal. The focus moves only if TakeFocus was
// called while the show was pending.
void QtNativeTextField::ShowField()
{
    showPending = false;
    field->show();
    field->raise();
    if (focusPending)
        field->setFocus(Qt::OtherFocusReason);
    focusPending = false;
}

void QtNativeTextField::SetEditable(bool editable)
{
    if (field)
        field->setReadOnly(!editable);
}

void QtNativeTextField::SetText(const String& text)
{
    if (field)
        field->setText(ToQString(text));
}

String QtNativeTextField::GetText() const
{
    return field ? FromQString(field->text()) : String();
}

bool QtNativeTextField::SetFont(Font* font)
{
    // The cast also gives null for a null font, so both that and a foreign font type return false
    // and leave the field's font alone.
    const auto* platformFont = dynamic_cast<const FontPlatform*>(font);
    if (platformFont == nullptr)
        return false;
    // The font itself is usable, so a vanished field still counts as success.
    if (!field)
        return true;
    QFont qfont;
    qfont.setFamilies(
        {ToQString(platformFont->GetFamily()), QString::fromLatin1(FontPlatform::kDefaultFamily)});
    // Qt needs a pixel size above zero: 12.5 becomes 13, and 0.3 rounds to 0 and is raised to 1.
    qfont.setPixelSize(std::max(1, static_cast<int>(std::lround(platformFont->GetSize()))));
    qfont.setBold(platformFont->IsBold());
    qfont.setItalic(platformFont->IsItalic());
    field->setFont(qfont);
    return true;
}

float QtNativeTextField::GetFontLineHeight() const
{
    if (!field)
        return 0.0f;
    const QFontMetricsF metrics(field->font());
    // Leading is left out, as in the line heights of QtTextEngine.
    return static_cast<float>(metrics.ascent() + metrics.descent());
}

void QtNativeTextField::SetInputType(u32 type)
{
    if (!field)
        return;
    // setValidator does not take ownership, so the old validator is kept here and deleted once the
    // field no longer uses it. Otherwise each change of type would leave one more behind until the
    // field goes.
    const QValidator* old = field->validator();
    field->setValidator(type == NumberInputFilter::FreeText ? nullptr
                                                            : new VARONumberFormatter(type, field.data()));
    delete old;
}

void QtNativeTextField::TakeFocus()
{
    if (!field)
        return;
    // A field waiting for its frame is still hidden, so the request is remembered for ShowField.
    if (showPending)
        focusPending = true;
    else
        field->setFocus(Qt::OtherFocusReason);
}

} // namespace VARO
