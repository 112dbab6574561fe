#pragma once

#include "ConnectionFields/ConnectionFieldAttributes.h"
#include "ConnectionFields/ConnectionFieldIndices.h"

namespace VARO {

class ConnectionField;

// Hears of every connect and disconnect of the field it is attached to. isFirst
// tells which of the two fields is the observer's own: a when true, b otherwise.
class ConnectionFieldObserver
{
public:
    virtual void OnConnect(bool isFirst, ConnectionField* a, ConnectionField* b,
                           const ConnectionFieldIndices& match, ConnectionFieldAttributes& attributes) = 0;
    virtual void OnDisconnect(bool isFirst, ConnectionField* a, ConnectionField* b,
                              const ConnectionFieldIndices& match) = 0;

protected:
    // Fields never own their observer.
    ~ConnectionFieldObserver() = default;
};

} // namespace VARO
