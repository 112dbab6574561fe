#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Key.h"

#include <QMainWindow>

namespace VARO {

class HitTester;
class VAROMacContentView;
class Window;

// The native window of one Window: reports moves, resizes, activation and
// closing to it. Its central widget is the content view; the native menu bar
// may hang on it. It deletes itself once closed.
class VAROMacWindow : public QMainWindow
{
    Q_OBJECT

public:
    VAROMacWindow(Window* window, bool titled, bool resizable);
    ~VAROMacWindow() override;

    Window* GetVAROWindow() const { return window; }
    // Stops every report to the window, its own and its views'.
    void Unbind();

    void SetContentView(VAROMacContentView* view);
    // Hands the content view over, keeping it alive, for a new native window.
    VAROMacContentView* TakeContentView();
    VAROMacContentView* GetContentView() const { return contentView; }

    bool IsKeyPressed(Key key) const;
    bool IsModal() const;
    void SetHitTester(HitTester* tester);

    // Shows, raises and activates; our calls are counted, since what the
    // window manager makes of them differs from desktop to desktop.
    void OrderFront();
    void OrderOut();
    // Places the frame's top-left corner and sizes the frame.
    void SetFrame(const Vector2& position, const Vector2& frameSize);
    void SetMinimumFrameSize(const Vector2& minimumSize);
    void ShowFullScreen(const Vector2& size);
    void LeaveFullScreen();
    void SetCloseButtonEnabled(bool enabled);
    bool IsCloseButtonEnabled() const { return closeButtonEnabled; }
    // Brings the window back when it is minimised.
    void Restore();
    void SetApplicationModal(bool modal);

    Vector2 GetFrameSize() const;
    Vector2 GetContentSize() const;

    int GetOrderFrontCount() const { return orderFrontCount; }
    int GetRestoreCount() const { return restoreCount; }
    int GetFullScreenCount() const { return fullScreenCount; }
    // Whether a Qt event of this window is being handled now.
    bool IsHandlingEvent() const { return eventDepth > 0; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ReportMove();
    void AskForTheMinimumSize();
    void DidBecomeKey();
    void DidResignKey();
    void ReapplyFlags();
    void RaiseWithNativeFields();

    Window* window;
    VAROMacContentView* contentView = nullptr;
    bool resizable;
    bool closeButtonEnabled = true;
    int orderFrontCount = 0;
    int restoreCount = 0;
    int fullScreenCount = 0;
    int eventDepth = 0;
};

} // namespace VARO
