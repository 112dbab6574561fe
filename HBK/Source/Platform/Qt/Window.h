#pragma once

#include "Base/BasicDeque.h"
#include "Base/Geometry/Rect.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Key.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "Base/UpdateObserver.h"
#include "Base/Updater.h"
#include "Platform/Qt/KeyShortcuts.h"
#include "Platform/Qt/ModalUpdateReciever.h"
#include "Platform/Qt/ModalWindow.h"
#include "Platform/Qt/NativeControlKeyboardFocusObserver.h"
#include "Platform/Qt/NativeCursor.h"
#include "Platform/Qt/WindowInput.h"
#include "Platform/Qt/WindowObserver.h"
#include "Platform/Qt/DisplayMode.h"
#include "Platform/Qt/WindowStyle.h"

#include <memory>

namespace VARO {

class HitTester;
class Menu;
class NativeMenuBar;
class Path;
class VAROMacWindow;

// The program's top-level window. It creates and drives its native window,
// hears the native events through its own WindowInput handlers and hands
// them to its WindowObservers: mouse moves and window events at once;
// buttons, wheel, keys and characters queued until the next Update or
// ModalUpdate, where a key going down may first run a menu shortcut. The
// first successful SetStyle attaches it to the main updater. Main thread
// only; the owner calls Destroy (or lets the last reference go) to end it.
class Window : public WindowInput,
               public Notifier<WindowObserver>,
               public Updater,
               protected UpdateObserver,
               public ModalUpdateReciever,
               public ModalWindow
{
public:
    // One queued input event.
    struct Message
    {
        enum Type : u32
        {
            MouseButton = 0,
            Wheel = 1,
            KeyEvent = 2,
            Character = 3,
        };

        u32 type = MouseButton;
        Vector2 position;
        u32 alternate = 0;
        bool down = false;
        bool doubleClick = false;
        u32 axis = 0;
        float delta = 0.0f;
        Key key = Key::Undefined;
        u32 modifiers = 0;
        bool repeat = false;
        u16 character = 0;
    };

    Window();
    ~Window() override;

    using NotifierT<Window, WindowObserver>::AddObserver;
    using NotifierT<Window, WindowObserver>::RemoveObserver;
    using NotifierT<Updater, UpdateObserver>::AddObserver;
    using NotifierT<Updater, UpdateObserver>::RemoveObserver;
    using NotifierT<Window, WindowObserver>::GetObserverCount;

    void FinalRelease() override;

    // Input from the native layer: forwarded to the notifications below.
    void OnMouseMove(const Vector2& position) override;
    void OnMouseDown(const Vector2& position, u32 alternate) override;
    void OnMouseUp(const Vector2& position, u32 alternate) override;
    void OnMouseDoubleClick(const Vector2& position, u32 alternate) override;
    void OnMouseWheel(u32 axis, float delta) override;
    void OnKeyDown(Key key, u32 modifiers, bool repeat) override;
    void OnKeyUp(Key key, u32 modifiers) override;
    void OnCharacter(u16 character, u32 modifiers, bool repeat) override;
    void OnMove(const Vector2& position) override;
    void OnResize(const Vector2& frameSize, const Vector2& contentSize) override;
    void OnFocusChanged(bool focused) override;
    void OnActivate(bool active, u32 modifiers, u32 third) override;
    void OnStateFlag(bool flag) override;
    bool OnCloseRequest() override;
    void OnClose() override;
    bool OnRenderContextReset() override;
    void OnPaint(void* paintContext) override;
    void OnRedrawAll() override;
    void OnRedraw(u32 code) override;
    void OnHide(bool hidden) override;

    virtual const WindowStyle& GetStyle() const { return style; }
    // False when the style cannot be used or the native window cannot be
    // made; the stored style is already the new one when the failure comes
    // after the display mode was applied.
    virtual bool SetStyle(const WindowStyle& newStyle);
    // Without a native window only the stored title changes, and the answer
    // is false.
    virtual bool SetTitle(const String& title);
    virtual bool SetRepresentedPath(const Path& path);
    virtual const String& GetRepresentedPath() const { return representedPath; }
    virtual void SetDocumentEdited(bool edited);
    virtual bool IsHidden() const { return style.hidden; }
    virtual void SetHidden(bool hidden);
    // Hides the mouse cursor over the content, or shows the native cursor again.
    virtual void SetCursorVisible(bool visible);
    bool IsCursorVisible() const { return cursorVisible; }
    // The cursor shown over the content while the cursor is visible; null: the arrow.
    virtual void SetNativeCursor(NativeCursor* cursor);
    NativeCursor* GetNativeCursor() const { return nativeCursor.Get(); }
    virtual Vector2 GetDecorationSize();
    virtual Vector2 GetContentSize();
    // Pumps the queue, then ticks the modal update receiver.
    void ModalUpdate() override;
    // Drops the native window, gives the display back and detaches every
    // observer of both kinds.
    virtual void Destroy();
    // Pumps the queue, then ticks the window's own updater.
    void Update() override;

    virtual void NotifyMouseMove(const Vector2& position);
    virtual void NotifyMouseButton(const Vector2& position, u32 alternate, bool down, bool doubleClick);
    virtual void NotifyMouseWheel(u32 axis, float delta);
    virtual void NotifyKey(Key key, u32 modifiers, bool down, bool repeat);
    virtual void NotifyCharacter(u16 character, u32 modifiers, bool repeat);
    virtual void NotifyMove(const Vector2& position);
    virtual void NotifyResize(const Vector2& frameSize, const Vector2& contentSize);
    virtual void NotifyFocusChanged(bool focused);
    virtual void NotifyActivate(bool active, u32 modifiers, u32 third);
    virtual void NotifyStateFlag(bool flag);
    virtual bool NotifyCloseRequest();
    virtual void NotifyClose();
    virtual bool NotifyRenderContextReset();
    virtual void NotifyPaint(void* paintContext);
    virtual void NotifyRedrawAll();
    virtual void NotifyRedraw(u32 code);
    virtual void NotifyHide(bool hidden);

    // Windowed: sizes not below the minimum, no resize control without a
    // title, the display's depth. Full screen: at the origin, borderless.
    virtual bool AdjustStyle(WindowStyle& adjusted);
    virtual bool ApplyDisplayMode(const WindowStyle& newStyle, const WindowStyle& oldStyle);
    // Through the installed DisplayProvider: full screen asks for an exactly
    // matching mode of the main display and captures the displays; windowed
    // brings back the mode of the window's construction and releases them.
    virtual bool SwitchDisplayMode(const DisplayMode& mode);
    virtual bool CaptureDisplays();
    virtual bool ReleaseDisplays();
    bool AreDisplaysCaptured() const { return displaysCaptured; }
    // The style the window had before it went full screen (what to go back to
    // and what to remember on quitting); the current style while windowed.
    const WindowStyle& GetWindowedStyle() const { return style.fullScreen ? windowedStyle : style; }

    // Empties the queue, handing each message to the observers.
    void PumpMessages();

    // With null, the whole content area.
    virtual void Invalidate(const Rect* rect);
    void Invalidate() override { Invalidate(nullptr); }
    // Counted: every false must balance an earlier true. While the count is
    // not zero the close button is off, drops are refused and keys run no
    // menu shortcut.
    void SetModal(bool modal);
    u32 GetModalDepth() const { return modalDepth; }
    // A modal run on this window also counts as modal.
    void SetNativeModal(bool modal) override;

    void SetHitTester(HitTester* tester);
    void SetNativeControlKeyboardFocusObserver(NativeControlKeyboardFocusObserver* observer);
    void SetModalUpdateReciever(ModalUpdateReciever* receiver) { modalUpdateReciever = receiver; }
    ModalUpdateReciever* GetModalUpdateReciever() const { return modalUpdateReciever; }

    // The seam for the menu set on the window: the key shortcuts that
    // queued key presses search (null: none). The native menu bar itself
    // hangs on the native window (GetNativeWindow), which keeps it when the
    // native window is made anew.
    void SetKeyShortcuts(KeyShortcuts* shortcuts) { keyShortcuts = shortcuts; }
    // Shows the menu in the native menu bar and makes its shortcuts the
    // window's; an empty menu clears the bar. The menu must not be null.
    void SetMenu(const Menu* menu);
    // The application's own menu (About, Preferences..., Quit) stands first in
    // the native bar from now on, with or without a menu of the window's own.
    void ShowApplicationMenu();
    const Menu* GetMenu() const { return menu.Get(); }
    KeyShortcuts* GetKeyShortcuts() const { return keyShortcuts.Get(); }

    // Whether the key is held down now, as the native layer saw it.
    bool IsKeyPressed(Key key) const;

    // The rectangle spanned by all screens.
    static Rect GetVirtualDesktopRect();

    // The native side; null while there is none. Platform layer only.
    VAROMacWindow* GetNativeWindow() const { return nativeWindow; }

protected:
    // Drops the native window: unbinds it, orders it out, deletes it and
    // sends NotifyClose.
    void CloseNativeWindow();

private:
    bool CreateNativeWindow();
    bool KeepsNativeWindowFor(const WindowStyle& old) const;
    void SwitchFullScreenInPlace();
    void ApplyWindowedFrame();
    void ApplyNativeCursor();
    void OrderFront();
    void HandleMenuShortcut(Key key, u32 modifiers);
    void ShowMenuInNativeBar();
    bool AskEveryObserver(bool (WindowObserver::*request)());
    void HandOut(const Message& message);
    void AttachToMainUpdater();

    WindowStyle style;
    Vector2 lastMousePosition{-30000.0f, -30000.0f};
    bool cursorVisible = true;
    RefPointer<NativeCursor> nativeCursor;
    RefPointer<KeyShortcuts> keyShortcuts;
    RefPointer<Menu> menu;
    std::unique_ptr<NativeMenuBar> nativeMenuBar;
    bool applicationMenuShown = false;
    String representedPath;
    // The title SetRepresentedPath gave, shown with the edited mark's place; and the mark.
    String documentTitle;
    bool documentEdited = false;
    u32 modalDepth = 0;
    ModalUpdateReciever* modalUpdateReciever = nullptr;
    RefPointer<NativeControlKeyboardFocusObserver> keyboardFocusObserver;
    VAROMacWindow* nativeWindow = nullptr;
    bool displaysCaptured = false;
    DisplayMode savedDisplayMode;
    WindowStyle windowedStyle;
    // The frame the native window was made with.
    bool nativeTitled = true;
    bool nativeResizable = true;
    bool destroyed = false;
    BasicDeque<Message> messages;
};

} // namespace VARO
