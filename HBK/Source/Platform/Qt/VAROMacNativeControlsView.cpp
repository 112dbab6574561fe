/*
 * A plain widget that takes the focus by click or Tab and paints whatever area needs repainting
 * black.
 */
#include "Platform/Qt/VAROMacNativeControlsView.h"

#include <QPainter>
#include <QPaintEvent>

namespace VARO {

VAROMacNativeControlsView::VAROMacNativeControlsView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void VAROMacNativeControlsView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
}

} // namespace VARO
