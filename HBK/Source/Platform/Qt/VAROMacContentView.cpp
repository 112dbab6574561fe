#include "Platform/Qt/VAROMacContentView.h"

#include "Platform/Qt/VAROMacDrawingView.h"
#include "Platform/Qt/VAROMacNativeControlsView.h"
#include "Platform/Qt/Window.h"

namespace VARO {

VAROMacContentView::VAROMacContentView(Window* window, QWidget* parent)
    : QWidget(parent), manager(window), nativeView(new VAROMacNativeControlsView(this)),
      drawingView(new VAROMacDrawingView(window, this))
{
    // The drawing view, made second, lies in front.
    drawingView->raise();
}

void VAROMacContentView::SetManager(Window* newManager)
{
    manager = newManager;
    drawingView->SetManager(newManager);
}

void VAROMacContentView::ToggleFirstResponder(bool native)
{
    if (native)
        nativeView->setFocus(Qt::OtherFocusReason);
    else
        drawingView->setFocus(Qt::OtherFocusReason);
}

void VAROMacContentView::UpdateInitialFirstResponder()
{
    drawingView->setFocus(Qt::OtherFocusReason);
}

void VAROMacContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    nativeView->setGeometry(rect());
    drawingView->setGeometry(rect());
    // A menu bar that comes or goes changes the content alone, and the window's own
    // resize may come before its layout has placed the content: either way the
    // renderer and the controls learn the content's true size from here.
    if (manager != nullptr && window() != nullptr)
    {
        const QSize frame = window()->frameGeometry().size();
        manager->OnResize(Vector2(static_cast<float>(frame.width()), static_cast<float>(frame.height())),
                          Vector2(static_cast<float>(width()), static_cast<float>(height())));
    }
}

} // namespace VARO
