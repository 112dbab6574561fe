/*
 * Stands between one native window and the observers of this object. Mouse buttons, wheel, keys
 * and characters are queued and reach the observers when Update or ModalUpdate pumps the queue;
 * pointer moves, geometry, activation, painting and closing are told at once. SetStyle checks the
 * wanted style, switches the display mode and then adapts, replaces or creates the native window,
 * while the content view and menu bar move over to a replacement. Title, cursor and menu are kept
 * here so that they can be applied again. Destroy must run before the destructor.
 */
#include "Platform/Qt/Window.h"

#include "Base/Assertions.h"
#include "Base/ErrorRoot.h"
#include "Base/MainUpdater.h"
#include "Base/Menu.h"
#include "Base/MenuItem.h"
#include "Base/Platform.h"
#include "Platform/Qt/DisplayProvider.h"
#include "Platform/Qt/HitTester.h"
#include "Platform/Qt/KeyboardMapping.h"
#include "Platform/Qt/MenuKeyShortcuts.h"
#include "Platform/Qt/NativeCursorImage.h"
#include "Platform/Qt/NativeMenuBar.h"
#include "Platform/Qt/QtStrings.h"
#include "Platform/Qt/VAROMacContentView.h"
#include "Platform/Qt/VAROMacDrawingView.h"
#include "Platform/Qt/VAROMacWindow.h"
#include "Storage/Path.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>

namespace VARO {

namespace {

u32 GetDisplayDepth()
{
    return DisplayProvider::Get().GetCurrentMode().bitsPerPixel;
}

// A full-screen size asks for the mode of its whole-number parts.
u32 WholeNumber(float component)
{
    return static_cast<u32>(component);
}

bool HasNegativeComponent(const Vector2& value)
{
    return value.x < 0.0f || value.y < 0.0f;
}

bool HasPositiveComponent(const Vector2& value)
{
    return value.x > 0.0f || value.y > 0.0f;
}

} // namespace

Window::Window()
{
    // This is the mode to go back to on leaving full screen and in Destroy.
    savedDisplayMode = DisplayProvider::Get().GetCurrentMode();
}

Window::~Window()
{
    VARO_ASSERT(nativeWindow == nullptr, "a window is destroyed before it goes");
}

void Window::FinalRelease()
{
    // Destroy comes before the base class's release, so the native window is gone when the
    // destructor asserts it.
    Destroy();
    Object::FinalRelease();
}

// The On methods are the entry points for the native window and its views. Each passes to its
// Notify counterpart, which decides whether to queue the event or tell the observers now.
void Window::OnMouseMove(const Vector2& position)
{
    NotifyMouseMove(position);
}

void Window::OnMouseDown(const Vector2& position, u32 alternate)
{
    NotifyMouseButton(position, alternate, true, false);
}

void Window::OnMouseUp(const Vector2& position, u32 alternate)
{
    NotifyMouseButton(position, alternate, false, false);
}

void Window::OnMouseDoubleClick(const Vector2& position, u32 alternate)
{
    NotifyMouseButton(position, alternate, true, true);
}

void Window::OnMouseWheel(u32 axis, float delta)
{
    NotifyMouseWheel(axis, delta);
}

void Window::OnKeyDown(Key key, u32 modifiers, bool repeat)
{
    NotifyKey(key, modifiers, true, repeat);
}

void Window::OnKeyUp(Key key, u32 modifiers)
{
    NotifyKey(key, modifiers, false, false);
}

void Window::OnCharacter(u16 character, u32 modifiers, bool repeat)
{
    NotifyCharacter(character, modifiers, repeat);
}

void Window::OnMove(const Vector2& position)
{
    NotifyMove(position);
}

void Window::OnResize(const Vector2& frameSize, const Vector2& contentSize)
{
    NotifyResize(frameSize, contentSize);
}

void Window::OnFocusChanged(bool focused)
{
    NotifyFocusChanged(focused);
}

void Window::OnActivate(bool active, u32 modifiers, u32 third)
{
    NotifyActivate(active, modifiers, third);
}

void Window::OnStateFlag(bool flag)
{
    NotifyStateFlag(flag);
}

bool Window::OnCloseRequest()
{
    return NotifyCloseRequest();
}

void Window::OnClose()
{
    NotifyClose();
}

bool Window::OnRenderContextReset()
{
    return NotifyRenderContextReset();
}

void Window::OnPaint(void* paintContext)
{
    NotifyPaint(paintContext);
}

void Window::OnRedrawAll()
{
    NotifyRedrawAll();
}

void Window::OnRedraw(u32 code)
{
    NotifyRedraw(code);
}

void Window::OnHide(bool hidden)
{
    NotifyHide(hidden);
}

// Works in three stages: adjust the request, set the display mode, then bring the native window in
// line. A failure in the first two leaves the stored style as it was; a later one returns false
// with the new style already stored.
bool Window::SetStyle(const WindowStyle& newStyle)
{
    const WindowStyle old = style;
    WindowStyle adjusted = newStyle;
    if (!AdjustStyle(adjusted))
        return false;
    if (!ApplyDisplayMode(adjusted, old))
        return false;
    // Saved on the step from windowed to full screen alone, so a change from one full-screen style
    // to another does not overwrite the windowed style.
    if (adjusted.fullScreen && !old.fullScreen)
        windowedStyle = old;
    style = adjusted;
    if (nativeWindow != nullptr)
    {
        if (!SetTitle(style.title))
            return false;
        // Full screen, title bar and resizing make up the kind of a window. Size, position, title
        // and visibility can change within a kind.
        const bool sameKind =
            style.fullScreen == old.fullScreen && style.titled == old.titled && style.resizable == old.resizable;
        if (!sameKind && KeepsNativeWindowFor(old))
        {
            SwitchFullScreenInPlace();
        }
        else if (sameKind)
        {
            // A windowed frame is changed in place, but a new full-screen size gets a new native
            // window. Full screen with an unchanged size needs nothing here.
            if (!style.fullScreen)
                ApplyWindowedFrame();
            else if (style.size != old.size)
            {
                if (!CreateNativeWindow())
                    return false;
                if (!style.hidden)
                    OrderFront();
            }
        }
        else
        {
            if (!CreateNativeWindow())
                return false;
            if (!style.hidden)
                OrderFront();
        }
        // The pointer is tested again because resizing and showing reach the observers, which may
        // have closed the window.
        if (style.hidden != old.hidden && nativeWindow != nullptr)
        {
            if (style.hidden)
                nativeWindow->OrderOut();
            else
                OrderFront();
        }
    }
    else
    {
        if (!CreateNativeWindow())
            return false;
        if (!style.hidden)
            OrderFront();
    }
    // NotifyClose disconnects from the main updater, so a window opened again by a new style has
    // to be connected again.
    AttachToMainUpdater();
    return true;
}

void Window::AttachToMainUpdater()
{
    // Without a main updater nothing is connected, and queued messages wait until Update or
    // ModalUpdate is called directly.
    const RefPointer<Updater> mainUpdater = MainUpdater::Get();
    if (mainUpdater)
        UpdateObserver::Connect(mainUpdater.Get());
}

// The desktop shows any window full screen without its frame, so going full screen, and
// back to the frame the native window was made with, keep the native window and with it
// the view's drawing context.
bool Window::KeepsNativeWindowFor(const WindowStyle& old) const
{
    if (style.fullScreen == old.fullScreen)
        return false;
    // AdjustStyle clears titled and resizable for full screen, so the comparison uses what the
    // native window was made with. One made titled and resizable goes full screen and back to that
    // frame unchanged; a return to an untitled style needs a new one.
    return style.fullScreen || (style.titled == nativeTitled && style.resizable == nativeResizable);
}

// Full screen must be left before the frame is set, so that the frame applies to the normal
// window. A hidden window going full screen is left alone here: OrderFront makes it full screen
// when it is shown.
void Window::SwitchFullScreenInPlace()
{
    if (!style.fullScreen)
    {
        nativeWindow->LeaveFullScreen();
        ApplyWindowedFrame();
    }
    else if (!style.hidden)
    {
        OrderFront();
    }
}

void Window::ApplyWindowedFrame()
{
    // The minimum goes first because SetFrame may fix the size, which sets Qt's minimum and
    // maximum as well and must have the last word. A minimum of zero in both directions leaves the
    // native one as it is.
    if (HasPositiveComponent(style.minimumSize))
        nativeWindow->SetMinimumFrameSize(style.minimumSize);
    nativeWindow->SetFrame(style.position, style.size);
}

void Window::OrderFront()
{
    // The full-screen state is set first; the show inside the native OrderFront then keeps it.
    if (style.fullScreen)
        nativeWindow->ShowFullScreen(style.size);
    nativeWindow->OrderFront();
}

// Replaces the native window or makes the first one. A replacement is no close: the observers are
// not told OnClose for the old window, but they are asked through OnRenderContextReset to accept
// the new one.
bool Window::CreateNativeWindow()
{
    VAROMacContentView* keptView = nullptr;
    QMenuBar* keptMenuBar = nullptr;
    if (nativeWindow != nullptr)
    {
        // The content view and the menu bar move into the new native window,
        // so the drawing view, the native controls and the menus survive.
        VAROMacWindow* old = nativeWindow;
        // Cleared before the old window is taken apart, so that calls made meanwhile find no
        // native window rather than one half gone.
        nativeWindow = nullptr;
        keptView = old->TakeContentView();
        // menuBar() creates a bar when there is none, so menuWidget() is asked first.
        keptMenuBar = old->menuWidget() != nullptr ? old->menuBar() : nullptr;
        // Without a parent the bar is not deleted along with the old window.
        if (keptMenuBar != nullptr)
            keptMenuBar->setParent(nullptr);
        // The content view has been taken out already, so this cuts the old window's own reports
        // and leaves the view's manager alone.
        old->Unbind();
        old->OrderOut();
        delete old;
    }
    nativeWindow = new VAROMacWindow(this, style.titled, style.resizable);
    // Remembered for KeepsNativeWindowFor, since the style's own flags change with full screen.
    nativeTitled = style.titled;
    nativeResizable = style.resizable;
    if (keptView != nullptr)
        keptView->SetManager(this);
    else
        keptView = new VAROMacContentView(this);
    nativeWindow->SetContentView(keptView);
    if (keptMenuBar != nullptr)
        nativeWindow->setMenuBar(keptMenuBar);
    else
        ShowMenuInNativeBar();
    keptView->UpdateInitialFirstResponder();
    // Cursor, title and frame belong to the native window, so a new one gets them again from the
    // stored values.
    ApplyNativeCursor();
    SetTitle(style.title);
    if (!style.fullScreen)
        ApplyWindowedFrame();
    // One observer's refusal closes the new window again; the observers then hear OnClose and the
    // caller gets false.
    if (NotifyRenderContextReset())
        return true;
    CloseNativeWindow();
    return false;
}

void Window::CloseNativeWindow()
{
    if (nativeWindow == nullptr)
        return;
    VAROMacWindow* closing = nativeWindow;
    // Unbinding first keeps hiding and deletion from reporting back into this object.
    closing->Unbind();
    closing->OrderOut();
    // Deleting a window inside its own event handler would pull the object from under Qt's running
    // code, so deletion then waits for the event loop.
    if (closing->IsHandlingEvent())
        closing->deleteLater();
    else
        delete closing;
    NotifyClose();
}

namespace {

// A document's name as the title: Qt shows the trailing "[*]" as "*" while the window is
// modified and hides it otherwise; a "[*]" of the name itself is doubled to stay as it is.
QString DocumentTitle(const String& name)
{
    QString title = ToQString(name);
    // The name a[*]b gives the title a[*][*]b[*]: the pair shows as a plain [*], and the last one
    // holds the place of the edited mark.
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return title + QStringLiteral("[*]");
}

} // namespace

// The title is stored even when there is no native window and false is returned;
// CreateNativeWindow applies the stored title.
bool Window::SetTitle(const String& title)
{
    style.title = title;
    if (nativeWindow == nullptr)
        return false;
    // Qt shows the edited mark inside the title: the document's own title, set again by a
    // style change (full screen and back), keeps the mark's place and with it the mark.
    const bool document = !documentTitle.IsEmpty() && title == documentTitle;
    // Any other title ends the document state, and later titles are shown without a place for the
    // mark.
    if (!document)
        documentTitle = String();
    nativeWindow->setWindowTitle(document ? DocumentTitle(title) : ToQString(title));
    // A native window made anew starts unmodified.
    if (document)
        nativeWindow->setWindowModified(documentEdited);
    return true;
}

bool Window::SetRepresentedPath(const Path& path)
{
    if (nativeWindow == nullptr)
        return false;
    representedPath = path.GetName();
    // A path with neither directory nor name stands for no document: the window's file is cleared,
    // and the next SetTitle shows its title plain.
    if (!path.GetDirectory() && path.GetName().IsEmpty())
    {
        nativeWindow->setWindowFilePath(QString());
        style.title = String();
        documentTitle = String();
        return true;
    }
    // Saved and untitled documents are named alike; only a file on disk is the window's file.
    const bool onDisk = path.GetDirectory() && path.Exists();
    nativeWindow->setWindowFilePath(
        onDisk ? ToQString(Platform::PathToNativePath(path.GetString(true))) : QString());
    style.title = path.GetName();
    documentTitle = style.title;
    nativeWindow->setWindowTitle(DocumentTitle(style.title));
    return true;
}

void Window::SetDocumentEdited(bool edited)
{
    if (nativeWindow == nullptr)
        return;
    // Kept so that SetTitle can mark a replacement native window as edited too.
    documentEdited = edited;
    nativeWindow->setWindowModified(edited);
}

void Window::SetHidden(bool hidden)
{
    // Without a change nothing is done, so showing a window that is already shown does not raise
    // it again.
    if (hidden == style.hidden)
        return;
    style.hidden = hidden;
    if (nativeWindow == nullptr)
        return;
    if (hidden)
        nativeWindow->OrderOut();
    else
        OrderFront();
}

void Window::SetCursorVisible(bool visible)
{
    cursorVisible = visible;
    ApplyNativeCursor();
}

void Window::SetNativeCursor(NativeCursor* cursor)
{
    nativeCursor = cursor;
    ApplyNativeCursor();
}

void Window::ApplyNativeCursor()
{
    if (nativeWindow == nullptr)
        return;
    // Hiding the cursor gives this window a blank one; the chosen cursor stays stored and returns
    // when the cursor is made visible.
    nativeWindow->setCursor(cursorVisible ? ToQCursor(nativeCursor.Get()) : QCursor(Qt::BlankCursor));
}

Vector2 Window::GetDecorationSize()
{
    // Frame size less content size: 800x600 with a content of 798x570 gives 2x30. A menu bar shown
    // inside the window counts as decoration, as the content is the central widget alone. With no
    // native window the result is the whole stored size.
    return style.size - GetContentSize();
}

Vector2 Window::GetContentSize()
{
    return nativeWindow != nullptr ? nativeWindow->GetContentSize() : Vector2();
}

// Hands out queued input like Update, but leaves out Updater::Update, so the observers of this
// updater do not run from here.
void Window::ModalUpdate()
{
    PumpMessages();
    if (modalUpdateReciever != nullptr)
        modalUpdateReciever->ModalUpdate();
}

void Window::Destroy()
{
    if (destroyed)
        return;
    // Set before anything else, so that an observer calling Destroy again from OnClose returns at
    // once.
    destroyed = true;
    nativeMenuBar.reset();
    // A menu command may keep the window (printing does): the menu goes first.
    keyShortcuts = nullptr;
    // The native menu bar wraps a bar owned by the native window, so it has already gone, before
    // that window does.
    menu = nullptr;
    // The observers are still attached here and hear OnClose; they are detached further down.
    CloseNativeWindow();
    // Neither failure stops the destruction; their diagnostics go nowhere.
    if (!(DisplayProvider::Get().GetCurrentMode() == savedDisplayMode))
        SwitchDisplayMode(savedDisplayMode);
    // Displays are released after the mode is restored, because SwitchDisplayMode needs them
    // captured and would capture them again.
    ReleaseDisplays();
    NotifierT<Window, WindowObserver>::DetachAllObservers();
    UpdateObserver::Disconnect();
    NotifierT<Updater, UpdateObserver>::DetachAllObservers();
}

void Window::Update()
{
    // Input goes out first, so the update observers that follow see its effects in the same pass.
    PumpMessages();
    Updater::Update();
}

void Window::NotifyMouseMove(const Vector2& position)
{
    // Moves are not queued, and a repeated position is dropped. A move may thus overtake a button
    // press still in the queue, which is why each button message carries its own position.
    if (position == lastMousePosition)
        return;
    lastMousePosition = position;
    NotifierT<Window, WindowObserver>::Notify(&WindowObserver::OnMouseMove, position);
}

// Buttons, wheel, keys and characters share one queue, so their order among themselves is kept.
void Window::NotifyMouseButton(const Vector2& position, u32 alternate, bool down, bool doubleClick)
{
    Message message;
    message.type = Message::MouseButton;
    message.position = position;
    message.alternate = alternate;
    message.down = down;
    message.doubleClick = doubleClick;
    messages.Append(message);
}

void Window::NotifyMouseWheel(u32 axis, float delta)
{
    Message message;
    message.type = Message::Wheel;
    message.axis = axis;
    message.delta = delta;
    messages.Append(message);
}

void Window::NotifyKey(Key key, u32 modifiers, bool down, bool repeat)
{
    Message message;
    message.type = Message::KeyEvent;
    message.key = key;
    message.modifiers = modifiers;
    message.down = down;
    message.repeat = repeat;
    messages.Append(message);
}

void Window::NotifyCharacter(u16 character, u32 modifiers, bool repeat)
{
    Message message;
    message.type = Message::Character;
    message.character = character;
    message.modifiers = modifiers;
    message.repeat = repeat;
    messages.Append(message);
}

void Window::NotifyMove(const Vector2& position)
{
    // The stored style follows the desktop, so the next SetStyle compares against what the user
    // made of the window.
    style.position = position;
    NotifierT<Window, WindowObserver>::Notify(&WindowObserver::OnMove, position);
}

void Window::NotifyResize(const Vector2& frameSize, const Vector2& contentSize)
{
    style.size = frameSize;
    NotifierT<Window, WindowObserver>::Notify(&WindowObserver::OnResize, frameSize, contentSize);
}

void Window::NotifyFocusChanged(bool focused)
{
    NotifierT<Window, WindowObserver>::Notify(&WindowObserver::OnFocusChanged, focused);
}

void Window::NotifyActivate(bool active, u32 modifiers, u32 third)
{
    // Input queued before the change of activation is dropped, on losing as well as on gaining it.
    messages.Clear();
    NotifierT<Window, WindowObserver>::Notify(&WindowObserver::OnActivate, active, modifiers, third);
    // A key-up without a key tells the observers which modifiers are held on return. It is queued
    // after the clearing, or it would be lost.
    if (active)
        NotifyKey(Key::Undefined, modifiers, false, false);
}

void Window::NotifyStateFlag(bool flag)
{
    NotifierT<Window, WindowObserver>::Notify(&WindowObserver::OnStateFlag, flag);
}

// The first refusal settles the answer, and observers after it are passed over without being
// called. With no observers the answer is yes.
bool Window::AskEveryObserver(bool (WindowObserver::*request)())
{
    bool agreed = true;
    NotifierT<Window, WindowObserver>::ForEachObserver([&](WindowObserver* observer) {
        if (agreed)
            agreed = (observer->*request)();
    });
    return agreed;
}

bool Window::NotifyCloseRequest()
{
    return AskEveryObserver(&WindowObserver::OnCloseRequest);
}

// Ends the life of the native window as far as this object is concerned; deleting it is left to
// the caller or to Qt. Updates from the main updater stop until SetStyle connects again.
void Window::NotifyClose()
{
    NotifierT<Window, WindowObserver>::Notify(&WindowObserver::OnClose);
    UpdateObserver::Disconnect();
    nativeWindow = nullptr;
}

bool Window::NotifyRenderContextReset()
{
    return AskEveryObserver(&WindowObserver::OnRenderContextReset);
}

void Window::NotifyPaint(void* paintContext)
{
    // Once a crash is detected, the observers are not asked to draw.
    if (IsCrashDetected())
        return;
    NotifierT<Window, WindowObserver>::Notify(&WindowObserver::OnPaint, paintContext);
}

void Window::NotifyRedrawAll()
{
    NotifierT<Window, WindowObserver>::Notify(&WindowObserver::OnRedrawAll);
}

void Window::NotifyRedraw(u32 code)
{
    NotifierT<Window, WindowObserver>::Notify(&WindowObserver::OnRedraw, code);
}

void Window::NotifyHide(bool hidden)
{
    NotifierT<Window, WindowObserver>::Notify(&WindowObserver::OnHide, hidden);
}

bool Window::AdjustStyle(WindowStyle& adjusted)
{
    if (HasNegativeComponent(adjusted.size) || HasNegativeComponent(adjusted.minimumSize))
        return false;
    // Each side is raised to its minimum separately: 300x200 with a minimum of 400x100 becomes
    // 400x200.
    adjusted.size.x = std::max(adjusted.size.x, adjusted.minimumSize.x);
    adjusted.size.y = std::max(adjusted.size.y, adjusted.minimumSize.y);
    if (adjusted.fullScreen)
    {
        adjusted.position = Vector2();
        adjusted.titled = false;
        adjusted.resizable = false;
        // Zero asks for the display's present depth. A windowed style gets that depth whatever it
        // asked for, as it does not change the mode.
        if (adjusted.bitsPerPixel == 0)
            adjusted.bitsPerPixel = GetDisplayDepth();
        return true;
    }
    if (!adjusted.titled)
        adjusted.resizable = false;
    adjusted.bitsPerPixel = GetDisplayDepth();
    return true;
}

bool Window::ApplyDisplayMode(const WindowStyle& newStyle, const WindowStyle& /*oldStyle*/)
{
    DisplayProvider& displays = DisplayProvider::Get();
    const DisplayMode current = displays.GetCurrentMode();
    if (newStyle.fullScreen)
    {
        bool exact = false;
        const DisplayMode best = displays.GetBestMode(newStyle.bitsPerPixel, WholeNumber(newStyle.size.x),
                                                      WholeNumber(newStyle.size.y), exact);
        // A merely similar mode is refused before any display is captured, so the failure changes
        // nothing.
        if (!exact)
            return false;
        CaptureDisplays();
        if (current == best)
            return true;
        return SwitchDisplayMode(best);
    }
    // Going windowed restores the mode first and releases the displays after it. If the mode
    // cannot be restored, they stay captured.
    if (!(current == savedDisplayMode) && !SwitchDisplayMode(savedDisplayMode))
        return false;
    return ReleaseDisplays();
}

bool Window::SwitchDisplayMode(const DisplayMode& mode)
{
    // The displays are captured before the first switch. They stay captured if the switch itself
    // fails, so ReleaseDisplays still has to be called.
    if (!displaysCaptured)
    {
        if (!DisplayProvider::Get().CaptureAll())
            return false;
        displaysCaptured = true;
    }
    return DisplayProvider::Get().SwitchMode(mode);
}

bool Window::CaptureDisplays()
{
    if (displaysCaptured)
        return true;
    if (!DisplayProvider::Get().CaptureAll())
        return false;
    displaysCaptured = true;
    return true;
}

bool Window::ReleaseDisplays()
{
    // Capture and release do nothing when the flag already matches. A failed release keeps the
    // flag set, so a later call tries again.
    if (!displaysCaptured)
        return true;
    if (!DisplayProvider::Get().ReleaseAll())
        return false;
    displaysCaptured = false;
    return true;
}

void Window::PumpMessages()
{
    while (!messages.IsEmpty())
    {
        // The message is copied and removed before it is handed out, because an observer may add
        // messages, clear the queue through a change of activation, or pump it again from a nested
        // modal loop. Messages added meanwhile go out in this same loop.
        const Message message = messages.GetFirst();
        messages.RemoveFirst();
        HandOut(message);
    }
}

void Window::HandOut(const Message& message)
{
    using Observers = NotifierT<Window, WindowObserver>;
    switch (message.type)
    {
    case Message::MouseButton:
        // A double click reaches the observers in place of a mouse-down, not in addition to one;
        // its release is an ordinary mouse-up.
        if (!message.down)
            Observers::Notify(&WindowObserver::OnMouseUp, message.position, message.alternate);
        else if (message.doubleClick)
            Observers::Notify(&WindowObserver::OnMouseDoubleClick, message.position, message.alternate);
        else
            Observers::Notify(&WindowObserver::OnMouseDown, message.position, message.alternate);
        break;
    case Message::Wheel:
        Observers::Notify(&WindowObserver::OnMouseWheel, message.axis, message.delta);
        break;
    case Message::KeyEvent:
        if (message.down)
        {
            // The menu has its turn first, but the observers hear of the key whether or not it was
            // a shortcut.
            HandleMenuShortcut(message.key, message.modifiers);
            Observers::Notify(&WindowObserver::OnKeyDown, message.key, message.modifiers, message.repeat);
        }
        else
            Observers::Notify(&WindowObserver::OnKeyUp, message.key, message.modifiers);
        break;
    case Message::Character:
        Observers::Notify(&WindowObserver::OnCharacter, message.character, message.modifiers, message.repeat);
        break;
    default:
        break;
    }
}

// Shortcuts with Command and those on F1 to F15 are the native menu's, which
// runs them itself: the window finds them but does not run them again.
void Window::HandleMenuShortcut(Key key, u32 modifiers)
{
    // Shortcuts rest while the window is modal, and the bare modifier report with an undefined key
    // is no shortcut.
    if (!keyShortcuts || key == Key::Undefined || modalDepth != 0)
        return;
    if (!AskEveryObserver(&WindowObserver::AllowMenuShortcut))
        return;
    // A command may replace the menu or destroy the window, either of which lets go of the member;
    // this reference keeps the shortcuts alive until the call returns.
    const RefPointer<KeyShortcuts> shortcuts = keyShortcuts;
    const bool nativeMenuRuns = (modifiers & KeyModifierCommand) != 0 || KeyboardMapping::IsMenuFunctionKey(key);
    // Command with S is looked up but left to the native menu, while a shortcut without Command on
    // an ordinary key is run from here.
    shortcuts->FindShortcut(key, modifiers, !nativeMenuRuns);
}

void Window::SetMenu(const Menu* newMenu)
{
    VARO_ASSERT(newMenu != nullptr, "a window's menu is never null");
    if (newMenu == nullptr)
        return;
    menu = const_cast<Menu*>(newMenu);
    SetKeyShortcuts(new MenuKeyShortcuts(newMenu));
    // With no native window yet this does nothing, and CreateNativeWindow shows the stored menu
    // later.
    ShowMenuInNativeBar();
}

void Window::ShowApplicationMenu()
{
    applicationMenuShown = true;
    // The native bar is built only for a window with a menu, so an empty one is supplied if need
    // be; SetMenu then shows the bar itself.
    if (!menu)
        SetMenu(Make<Menu>().Get());
    else
        ShowMenuInNativeBar();
}

namespace {

// Adapts the keyboard mapping's lookups to the signatures the native menu expects. A key without a
// character gives false and leaves the output untouched.
NativeMenuKeyCharacters MenuKeyCharacters()
{
    NativeMenuKeyCharacters characters;
    characters.unshifted = [](u32 key, char16_t& character) {
        u16 unit = 0;
        if (!KeyboardMapping::FindKeyCharacter(static_cast<Key>(key), unit))
            return false;
        character = unit;
        return true;
    };
    characters.shifted = [](u32 key, char16_t& character) {
        u16 unit = 0;
        if (!KeyboardMapping::FindShiftedKeyCharacter(static_cast<Key>(key), unit))
            return false;
        character = unit;
        return true;
    };
    return characters;
}

} // namespace

// The bar is built on the native window's own menu bar, which moves with the
// content view when the native window is made anew; a new native window
// without one gets the menu built again.
void Window::ShowMenuInNativeBar()
{
    if (!menu || nativeWindow == nullptr)
        return;
    // Qt creates the bar here if the native window has none.
    QMenuBar* bar = nativeWindow->menuBar();
    // The wrapper is kept while it still belongs to this bar, as after a bar has moved to a new
    // native window, and is made anew for a different one.
    if (!nativeMenuBar || nativeMenuBar->GetBar() != bar)
    {
        nativeMenuBar = std::make_unique<NativeMenuBar>(bar);
        nativeMenuBar->SetKeyCharacters(MenuKeyCharacters());
        // The query is evaluated whenever the bar asks, so it sees the present modal depth rather
        // than the one at the time of building.
        nativeMenuBar->SetBlockedQuery([this] { return modalDepth != 0 || NativeMenuBar::IsApplicationModal(); });
    }
    nativeMenuBar->SetApplicationMenuShown(applicationMenuShown);
    nativeMenuBar->SetMenu(menu.Get());
}

void Window::Invalidate(const Rect* rect)
{
    if (nativeWindow == nullptr || nativeWindow->GetContentView() == nullptr)
        return;
    VAROMacContentView* content = nativeWindow->GetContentView();
    if (rect == nullptr)
    {
        content->update();
        // Updating the content view does not repaint child widgets that draw for themselves, so
        // each descendant is asked as well.
        for (QWidget* child : content->findChildren<QWidget*>())
            child->update();
        return;
    }
    const QRect area(static_cast<int>(rect->min.x), static_cast<int>(rect->min.y),
                     static_cast<int>(rect->GetWidth()), static_cast<int>(rect->GetHeight()));
    content->update(area);
    // The area is in content coordinates and is mapped for each descendant: the corner (120, 60)
    // becomes (20, 10) in a child lying at (100, 50). Qt clips what falls outside the child.
    for (QWidget* child : content->findChildren<QWidget*>())
        child->update(child->mapFrom(content, area.topLeft()).x(), child->mapFrom(content, area.topLeft()).y(),
                      area.width(), area.height());
}

// Modal states nest and are counted. Going from 0 to 1 disables the close button, 1 to 2 and back
// to 1 change nothing on the native window, and 1 to 0 enables the button again.
void Window::SetModal(bool modal)
{
    VARO_ASSERT(modal || modalDepth > 0, "SetModal(false) without an earlier SetModal(true)");
    const bool wasModal = modalDepth != 0;
    if (modal)
        ++modalDepth;
    else if (modalDepth > 0)
        --modalDepth;
    const bool isModal = modalDepth != 0;
    if (wasModal == isModal || nativeWindow == nullptr)
        return;
    if (style.titled)
        nativeWindow->SetCloseButtonEnabled(!isModal);
    // A minimised window is brought back both when the modal state begins and when it ends.
    nativeWindow->Restore();
}

void Window::SetNativeModal(bool modal)
{
    SetModal(modal);
    if (nativeWindow != nullptr)
        nativeWindow->SetApplicationModal(modal);
}

void Window::SetHitTester(HitTester* tester)
{
    // The tester is held by the drawing view, not here. It survives a replaced native window along
    // with that view, but without a native window the call has no effect.
    if (nativeWindow != nullptr)
        nativeWindow->SetHitTester(tester);
}

void Window::SetNativeControlKeyboardFocusObserver(NativeControlKeyboardFocusObserver* observer)
{
    VARO_ASSERT(observer != nullptr, "the keyboard-focus observer is never null");
    if (observer != keyboardFocusObserver.Get())
        keyboardFocusObserver = observer;
    // The observer is pointed at this window on every call, even when it is the one already held.
    observer->SetWindow(this);
}

bool Window::IsKeyPressed(Key key) const
{
    return nativeWindow != nullptr && nativeWindow->IsKeyPressed(key);
}

Rect Window::GetVirtualDesktopRect()
{
    QRect desktop;
    // The first union starts from a null rectangle, which Qt ignores, so the origin is not forced
    // into the result.
    for (const QScreen* screen : QGuiApplication::screens())
        desktop = desktop.united(screen->geometry());
    // Right and bottom are computed from the size because QRect::right() and bottom() lie one less
    // than the edge. Screens of 1920x1080 at (0, 0) and 1280x1024 at (1920, 0) give a rectangle
    // from (0, 0) to (3200, 1080).
    return Rect(static_cast<float>(desktop.left()), static_cast<float>(desktop.top()),
                static_cast<float>(desktop.left() + desktop.width()),
                static_cast<float>(desktop.top() + desktop.height()));
}

} // namespace VARO
