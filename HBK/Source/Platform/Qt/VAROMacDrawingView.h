#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Key.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Platform/Qt/HitTester.h"

#include <QWidget>

#include <set>

class QKeyEvent;

namespace VARO {

class Window;

// Takes every mouse, wheel and key event of the window's content (the views
// inside it pass theirs up), turns it into the program's keys, modifier
// mask and positions, and hands it to the window. Keys follow the desktop
// mapping Ctrl -> Command, Alt -> Option, Super -> Control; the keys held
// down are tracked so that IsKeyPressed answers truly.
class VAROMacDrawingView : public QWidget
{
    Q_OBJECT

public:
    explicit VAROMacDrawingView(Window* window, QWidget* parent = nullptr);
    ~VAROMacDrawingView() override;

    void SetManager(Window* newWindow) { manager = newWindow; }
    void SetHitTester(HitTester* tester);
    HitTester* GetHitTester() const { return hitTester.Get(); }

    bool IsKeyPressed(Key key) const;
    // The window stopped being active: nothing is known to be held any more.
    void ForgetHeldKeys();

    // The program's modifier mask of Qt's modifiers.
    static u32 GetModifiers(Qt::KeyboardModifiers modifiers);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Modifier keys as the desktop reports them.
    enum ModifierFlag : u32
    {
        CapsLockFlag = 1,
        ShiftFlag = 2,
        ControlFlag = 4, // Super
        OptionFlag = 8,  // Alt
        CommandFlag = 16, // Ctrl
    };

    void Press(QMouseEvent* event, bool doubleClick);
    // Reports the modifier keys whose state differs from what was last seen.
    void ReportModifierChanges(Qt::KeyboardModifiers modifiers);
    void SetModifierFlags(u32 flags);
    bool HandleModifierKey(const QKeyEvent* event, bool down);
    void TypeKey(const QKeyEvent* event, bool down);
    u32 GetHeldModifiers() const;
    void ReportKeyDown(Key key, u32 modifiers, bool repeat);
    void ReportKeyUp(Key key, u32 modifiers);

    Window* manager;
    u32 modifierFlags = 0;
    u32 pressAlternate = 0;
    bool pressTaken = false;
    RefPointer<HitTester> hitTester;
    std::set<s32> heldKeys;
};

} // namespace VARO
