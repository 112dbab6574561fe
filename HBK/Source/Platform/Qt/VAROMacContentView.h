#pragma once

#include "Base/Types.h"

#include <QWidget>

namespace VARO {

class VAROMacDrawingView;
class VAROMacNativeControlsView;
class Window;

// The content of a native window: the native-controls view behind and the
// drawing view in front, both filling it.
class VAROMacContentView : public QWidget
{
    Q_OBJECT

public:
    explicit VAROMacContentView(Window* window, QWidget* parent = nullptr);

    // Null stops all input to the window.
    void SetManager(Window* newManager);
    Window* GetManager() const { return manager; }
    VAROMacNativeControlsView* GetNativeView() const { return nativeView; }
    VAROMacDrawingView* GetDrawingView() const { return drawingView; }

    // Gives the keyboard focus to the native controls (true) or back to the
    // drawing view (false).
    void ToggleFirstResponder(bool native);
    void UpdateInitialFirstResponder();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Window* manager;
    VAROMacNativeControlsView* nativeView;
    VAROMacDrawingView* drawingView;
};

} // namespace VARO
