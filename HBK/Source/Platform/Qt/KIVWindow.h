#pragma once

#include "Platform/Qt/OpenGLWindow.h"

namespace VARO {

class KIVView;

// The application's main window: an OpenGLWindow with a drop target over
// its view, through which model files dragged onto the window are opened.
class KIVWindow : public OpenGLWindow
{
public:
    explicit KIVWindow(u32 compatibilityModeLevel);
    ~KIVWindow() override;

    bool CreateRenderView() override;

    // The drop target of the current view; null while there is none.
    KIVView* GetDropTarget() const;
};

} // namespace VARO
