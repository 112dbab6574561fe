/*
 * Arranges a mode around the one building view that brick modes share. Initialize builds the
 * toolbar strip and the client area and must succeed before Enter, which moves the shared control
 * into this mode's client area and starts observing the client and side controls. From then on a
 * change of either rectangle runs Layout, until Exit or FinalRelease ends the observing.
 */
#include "KIVLib/Modes/BrickMode.h"

#include "Base/Refusal.h"
#include "Base/String.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Modes/BrickModeGlobalObject.h"
#include "KIVLib/Modes/LuaBrickMode.h"
#include "Script/LuaClasses.h"
#include "Script/LuaControl.h"
#include "Script/LuaMethods.h"
#include "Script/LuaScriptManager.h"
#include "Script/LuaState.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

// Halves go up.
float Nearest(float value)
{
    // For 2.5 both distances are 0.5, the comparison fails and 3 is returned; -2.5 likewise gives
    // -2. A whole number has both distances zero and comes back unchanged.
    const float below = std::floor(value);
    const float above = std::ceil(value);
    return value - below < above - value ? below : above;
}

// The background takes the keyboard only to hand it on to the building view.
bool NoControlClaimsTheKeys(ControlManager* manager)
{
    const Control* holder = manager->GetKeyboardFocus();
    return !holder || holder == manager->GetBackground();
}

} // namespace

BrickMode::BrickMode(ControlManager* owner, Window* ownerWindow, BrickConnectSceneControl* view)
    : Mode(owner, ownerWindow), sceneControl(view)
{
}

BrickMode::~BrickMode() = default;

bool BrickMode::BindScriptObject(const char* globalName, Refusal& refusal)
{
    const auto refuse = [&](const char* before, const char* after) {
        String reason(before);
        reason.Append(globalName);
        reason.Append(after);
        return refusal.Refuse(reason);
    };
    const RefPointer<LuaScriptManager> scripts = LuaScriptManager::Get();
    LuaPlus::LuaState* scriptState = scripts ? scripts->GetLuaState() : nullptr;
    LuaPlus::LuaObject table = scriptState ? scriptState->GetGlobal(globalName) : LuaPlus::LuaObject();
    // A missing script manager or state is refused here too, since a default LuaObject is no
    // table. Past this point scriptState is not null.
    if (!table.IsTable())
        return refuse("The interface scripts define no table \"", "\".");
    SetLuaBaseClass(table, "BrickMode");
    scriptBinding = Make<LuaBrickMode>();
    if (!LuaControl::BindToControl(scriptBinding.Get(), this, table))
        return refuse("The mode could not be bound to the script table \"", "\".");
    if (!CallLuaMethod(table, "Create", false, 1))
        return refuse("The script function \"", ".Create\" failed.");
    // The result of Create lies on top of the Lua stack and is popped after reading, which keeps
    // the stack balanced. By Lua's rules nil and false refuse, while the number 0 counts as true.
    const bool created = lua_toboolean(scriptState->GetCState(), -1) != 0;
    lua_pop(scriptState->GetCState(), 1);
    return created || refuse("The script function \"", ".Create\" refused to create the mode.");
}

BrickConnectSceneManager* BrickMode::GetSceneManager() const
{
    return sceneControl ? sceneControl->GetSceneManager() : nullptr;
}

bool BrickMode::Initialize(Control* parentControl, Control* insertAfter)
{
    if (!Mode::Initialize(parentControl, insertAfter))
        return false;
    toolbarControl = Make<RenderControl>(GetManager());
    if (!toolbarControl->OnCreate())
        return false;
    toolbarControl->Create(this, nullptr, Control::StyleShown, Rect(), 0, true);
    toolbarControl->SetAxisMarginAnchors(Control::AxisHorizontal, 0.0f, 0.0f, nullptr);
    toolbarControl->SetAnchor(Control::AxisVertical, Control::AlignNear, Control::AlignNear, 0.0f, nullptr);

    clientControl = Make<Control>(GetManager());
    clientControl->Create(this, nullptr, Control::StyleShown, Rect(), 0, true);
    clientControl->SetAxisMarginAnchors(Control::AxisHorizontal, 0.0f, 0.0f, nullptr);
    // The client area runs from the toolbar's lower edge to the bottom of the mode, so the toolbar
    // must exist first and its height decides where the client area starts.
    clientControl->SetAnchorRange(Control::AxisVertical, Control::AlignNear, Control::AlignFar, 0.0f,
                                  toolbarControl.Get(), Control::AlignFar, Control::AlignFar, 0.0f, nullptr);
    // The first brick mode to get here creates the shared object; later ones find it filled and
    // succeed at once.
    return BrickModeGlobalObject::Create(GetManager(), sceneControl);
}

void BrickMode::Enter()
{
    Mode::Enter();
    ControlObserver::Connect(clientControl.Get());
    // Moving the shared control hides the building view for a moment, which drops its
    // keyboard focus; the start-up parks it out of sight the same way.
    const bool viewTakesKeys =
        sceneControl && (sceneControl->HasKeyboardFocus() || NoControlClaimsTheKeys(GetManager()));
    // The building view lies beneath every other child of the client area.
    if (Control* shared = BrickModeGlobalObject::GetSharedControl())
        shared->SetParent(clientControl.Get(), clientControl.Get());
    if (sideControl)
    {
        sideControl->SetParent(clientControl.Get(), nullptr);
        ControlObserver::Connect(sideControl.Get());
    }
    // Entering need not change either observed rectangle, so the layout cannot be left to the
    // observer.
    Layout();
    // The focus goes back to the view if it had or could claim the keys before the move, unless
    // another control has taken them since.
    if (viewTakesKeys && NoControlClaimsTheKeys(GetManager()))
        sceneControl->SetFocus(true);
}

void BrickMode::Exit()
{
    // Observing ends before the base class leaves the mode; otherwise a late rectangle change
    // would still place the shared control, which the next mode may already hold.
    StopObservingControls();
    Mode::Exit();
}

void BrickMode::FinalRelease()
{
    StopObservingControls();
    Mode::FinalRelease();
}

void BrickMode::StopObservingControls()
{
    if (sideControl)
        ControlObserver::Disconnect(sideControl.Get());
    if (clientControl)
        ControlObserver::Disconnect(clientControl.Get());
}

void BrickMode::OnRectangleChanged(Control*, const Vector2&, const Vector2&)
{
    Layout();
}

// Splits the client width between side control and shared control. With a client of 1000 and a
// side control of 200 at x = 0, the overlap is 200, so the shared control gets x = 200 and width
// 800. With the side control slid to x = -50, 50 is hidden, the overlap is 150, and the shared
// control gets x = 150 and width 850. Without a side control it starts at 0 and takes the full
// width, though no less than its minimum.
void BrickMode::Layout()
{
    Control* shared = BrickModeGlobalObject::GetSharedControl();
    if (!shared || !clientControl)
        return;
    const float clientWidth = clientControl->GetSize().x;
    float width = std::max(shared->GetMinSize().x, clientWidth);
    float x = 0.0f;
    float hidden = 0.0f;
    if (sideControl)
    {
        // The part of the side control inside the client area, and the part slid out of it.
        const float left = std::max(sideControl->GetPosition().x, 0.0f);
        const float right = std::min(sideControl->GetPosition().x + sideControl->GetSize().x, clientWidth);
        const float overlap = std::max(0.0f, right - left);
        hidden = sideControl->GetSize().x - overlap;
        width = std::max(shared->GetMinSize().x, clientWidth - overlap);
        // In a tight client the minimum widths win. With a client of 600, a shared minimum of 500
        // and a side control of 200 with minimum 150, width is 500 and x is max(150, 100) = 150,
        // so the shared control reaches 50 past the client's right edge.
        x = std::max(sideControl->GetMinSize().x - hidden, clientWidth - width);
    }
    // The shared control fills its parent vertically through its anchors.
    shared->SetRect(Rect(Vector2(Nearest(x), shared->GetPosition().y),
                         Vector2(Nearest(width), shared->GetSize().y)));
    // The hidden part is added back so that the side control's right edge meets the shared
    // control. The new size can re-enter Layout through OnRectangleChanged; in the tight case
    // above, the second pass with 150 gives 500 and 150 again and settles.
    if (sideControl)
        sideControl->SetSize(Vector2(Nearest(hidden + x), sideControl->GetSize().y));
}

} // namespace VARO
