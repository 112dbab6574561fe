#pragma once

#include "Base/Geometry/Rect.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"

#include <functional>

namespace VARO {

class Font;
class NativeTextFieldClient;
class Window;

// A text field of the desktop laid over a window's drawing, where the
// program's own controls cannot do typing, selection, the caret and input
// methods. Frames are in the window's content coordinates, top-down.
class NativeTextField : public virtual Object
{
public:
    using Factory = std::function<RefPointer<NativeTextField>(Window* window, NativeTextFieldClient* client)>;

    // A field over the window's drawing that reports to `client` (not
    // counted; the field must be released or told `ForgetClient` before the
    // client goes). Null when the window has no native side.
    static RefPointer<NativeTextField> Create(Window* window, NativeTextFieldClient* client);
    // Tests make their own fields; an empty factory gives back the desktop's.
    static void SetFactory(Factory factory);

    virtual void ForgetClient() = 0;
    virtual void SetFrame(const Rect& frame) = 0;
    virtual Rect GetFrame() const = 0;
    virtual void SetHidden(bool hidden) = 0;
    virtual void SetEditable(bool editable) = 0;
    // Not reported to the client.
    virtual void SetText(const String& text) = 0;
    virtual String GetText() const = 0;
    // False, and no change, for a font that is no platform font.
    virtual bool SetFont(Font* font) = 0;
    // The height of one text line of the field's font: ascent plus descent.
    virtual float GetFontLineHeight() const = 0;
    // One of NumberInputFilter's input types.
    virtual void SetInputType(u32 type) = 0;
    virtual void TakeFocus() = 0;
};

} // namespace VARO
