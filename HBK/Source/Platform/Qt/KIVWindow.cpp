/*
 * Lays a drop target over the whole OpenGL view once the base class has created that view.
 */
#include "Platform/Qt/KIVWindow.h"

#include "Platform/Qt/KIVView.h"
#include "Platform/Qt/VAROOpenGLView.h"

#include <QGridLayout>

namespace VARO {

KIVWindow::KIVWindow(u32 level) : OpenGLWindow(level) {}

KIVWindow::~KIVWindow() = default;

bool KIVWindow::CreateRenderView()
{
    if (!OpenGLWindow::CreateRenderView())
        return false;
    VAROOpenGLView* renderView = GetRenderView();
    auto* layout = new QGridLayout(renderView);
    layout->setContentsMargins(0, 0, 0, 0);
    // The render view owns the layout and the drop target, so both go with it and GetDropTarget
    // searches instead of keeping a pointer.
    layout->addWidget(new KIVView(renderView), 0, 0);
    return true;
}

KIVView* KIVWindow::GetDropTarget() const
{
    VAROOpenGLView* renderView = GetRenderView();
    return renderView != nullptr ? renderView->findChild<KIVView*>() : nullptr;
}

} // namespace VARO
