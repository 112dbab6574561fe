/*
 * Switches the connect-disabled flag on chosen fields of an element according to whether one
 * watched field is connected. Attach installs the observer on the watched field and sets the free
 * state. From then on each connect or disconnect event picks the observer's own side of the pair,
 * finds the element through that field's context and hands its fields to Apply.
 */
#include "Connectivity/FilterConnectionFieldObserver.h"

#include "ConnectionFields/ConnectionField.h"
#include "Connectivity/PrimitiveElement.h"

namespace VARO {

void FilterConnectionFieldObserver::OnConnect(bool isFirst, ConnectionField* a, ConnectionField* b,
                                              const ConnectionFieldIndices& /*match*/,
                                              ConnectionFieldAttributes& /*attributes*/)
{
    OnWatchedFieldChanged(isFirst ? a : b, true);
}

void FilterConnectionFieldObserver::OnDisconnect(bool isFirst, ConnectionField* a, ConnectionField* b,
                                                 const ConnectionFieldIndices& /*match*/)
{
    OnWatchedFieldChanged(isFirst ? a : b, false);
}

void FilterConnectionFieldObserver::OnWatchedFieldChanged(ConnectionField* own, bool connected) const
{
    // A null side, or a context that is no PrimitiveElement, gives null here and the event changes
    // nothing.
    auto* element = own ? dynamic_cast<PrimitiveElement*>(own->GetContext()) : nullptr;
    if (element)
        Apply(element->GetFields(), connected);
}

void FilterConnectionFieldObserver::Attach(const BasicArray<RefPointer<ConnectionField>>& fields)
{
    // A negative index, such as the default -1, means that no field is watched.
    if (observedField < 0 || static_cast<u32>(observedField) >= fields.GetSize())
        return;
    if (enableOnConnect.IsEmpty() && disableOnConnect.IsEmpty())
        return;
    ConnectionField* watched = fields[static_cast<u32>(observedField)].Get();
    watched->SetObserver(this);
    // Apply runs after this, so an index list that names the watched field itself has the last
    // word.
    SetConnectDisabled(watched, false);
    Apply(fields, false);
}

void FilterConnectionFieldObserver::Apply(const BasicArray<RefPointer<ConnectionField>>& fields,
                                          bool connected) const
{
    for (u32 index : enableOnConnect)
    {
        if (index < fields.GetSize())
            SetConnectDisabled(fields[index].Get(), !connected);
    }
    // Runs second, so an index in both lists is disabled while connected and open while free.
    for (u32 index : disableOnConnect)
    {
        if (index < fields.GetSize())
            SetConnectDisabled(fields[index].Get(), connected);
    }
}

void FilterConnectionFieldObserver::SetConnectDisabled(ConnectionField* field, bool disabled)
{
    const u32 flags = field->GetFlags();
    field->SetFlags(disabled ? flags | ConnectionField::ConnectDisabledFlag
                             : flags & ~ConnectionField::ConnectDisabledFlag);
}

} // namespace VARO
