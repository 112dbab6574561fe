#include "Platform/Qt/VAROMacContentView.h"

#include "Platform/Qt/VAROMacDrawingView.h"
#include "Platform/Qt/VAROMacNativeControlsView.h"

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
}

} // namespace VARO
