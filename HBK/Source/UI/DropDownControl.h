#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "UI/ButtonControl.h"
#include "UI/ControlManagerObserver.h"
#include "UI/ControlObserver.h"
#include "UI/DropDownControlObserver.h"
#include "UI/RenderControl.h"

namespace VARO {

class Texture;

// One line of text (the current choice) with an arrow button at its right end; the
// arrow opens a list of item controls below it, a press on an item closes the list and
// tells the observers which item was chosen, a press anywhere else closes it. The owner
// decides what the items look like and what the line shows.
class DropDownControl : public RenderControl,
                        public NotifierT<DropDownControl, DropDownControlObserver>,
                        public ControlObserver,
                        public ControlManagerObserver
{
public:
    // With notifyReselection, choosing the item already chosen notifies again.
    DropDownControl(ControlManager* manager, bool notifyReselection);
    ~DropDownControl() override;

    void FinalRelease() override;

    // Creates the closed drop-down at position under parent after insertAfter; false
    // when the control cannot be made or the skin cannot be loaded.
    virtual bool Create(Control* parent, Control* insertAfter, const Vector2& position);
    // Presses on the field, the arrow, the list pane and the items.
    virtual void OnControlPressed(Control* sender);
    // Every press in the window, after the pressed control has had it.
    virtual void OnManagerMousePressed(const Vector2& point);

    // Counts the item, moves it into the list and lays the list out again.
    void AddItem(Control* item);
    // The field's text; the control never changes it by itself.
    void SetText(const String& newText) override;
    const String& GetText() const { return fieldText; }
    // Moves the list under another parent, so that the open list is neither clipped nor
    // covered; it stays anchored to the arrow.
    void SetListParent(Control* parent);

    RenderControl* GetField() const { return field.Get(); }
    ButtonControl* GetButton() const { return button.Get(); }
    RenderControl* GetList() const { return list.Get(); }
    const BasicArray<RefPointer<Control>>& GetItems() const { return items; }
    int GetSelectedIndex() const { return selectedIndex; }
    bool IsOpen() const { return list && list->IsVisible(); }

    // Both observer lists are reachable by their observers.
    using Control::AddObserver;
    using Control::RemoveObserver;
    using NotifierT<DropDownControl, DropDownControlObserver>::AddObserver;
    using NotifierT<DropDownControl, DropDownControlObserver>::RemoveObserver;

    // ControlObserver.
    void OnMousePressed(Control* control, const Vector2& point, int button) override;
    using RenderControl::OnMousePressed;
    // ControlManagerObserver.
    void OnManagerMousePressed(const Vector2& point, u32 button) override;

private:
    bool CreateField(Texture* skin);
    bool CreateButton(Texture* skin);
    bool CreateList(Texture* skin);
    void LayOutList();
    int IndexOfItem(const Control* control) const;
    void ToggleList();
    void CloseList();

    RefPointer<RenderControl> field;
    RefPointer<ButtonControl> button;
    RefPointer<RenderControl> list;
    BasicArray<RefPointer<Control>> items;
    String fieldText;
    int selectedIndex = -1;
    bool notifyReselection = false;
};

} // namespace VARO
