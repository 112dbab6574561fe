#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "ConnectionFields/ConnectionFieldObserver.h"

namespace VARO {

// Watches one field of an element and opens or closes others of the same element to
// new connections as the watched field connects and disconnects. Holds field indices
// only, so one instance serves every element of a design.
class FilterConnectionFieldObserver : public ConnectionFieldObserver
{
public:
    void OnConnect(bool isFirst, ConnectionField* a, ConnectionField* b, const ConnectionFieldIndices& match,
                   ConnectionFieldAttributes& attributes) override;
    void OnDisconnect(bool isFirst, ConnectionField* a, ConnectionField* b,
                      const ConnectionFieldIndices& match) override;

    // Watches the element's field and sets the others as for a free watched field. Does
    // nothing when there is no field to watch or none to switch.
    void Attach(const BasicArray<RefPointer<ConnectionField>>& fields);

    s32 GetObservedField() const { return observedField; }
    const BasicArray<u32>& GetEnableOnConnect() const { return enableOnConnect; }
    const BasicArray<u32>& GetDisableOnConnect() const { return disableOnConnect; }

protected:
    FilterConnectionFieldObserver() = default;
    ~FilterConnectionFieldObserver() = default;

    static void SetConnectDisabled(ConnectionField* field, bool disabled);
    // The state of every switched field of fields for a watched field that is connected
    // or free.
    void Apply(const BasicArray<RefPointer<ConnectionField>>& fields, bool connected) const;

    s32 observedField = -1;
    BasicArray<u32> enableOnConnect;
    BasicArray<u32> disableOnConnect;

private:
    void OnWatchedFieldChanged(ConnectionField* own, bool connected) const;
};

} // namespace VARO
