#pragma once

#include "Base/AString.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"

namespace VARO {

// One outgoing byte stream to a host. Bytes move in the platform's event
// loop; the owner polls the state and takes what arrived. Bytes received
// before the stream ended stay readable after it.
class StreamConnection : public virtual Object
{
public:
    enum class State
    {
        Idle,
        Connecting,
        // The encrypted channel is up (after the handshake) or, unencrypted, the stream is.
        Connected,
        // The peer closed or the stream broke after it was connected.
        Closed,
        // The attempt failed: refused, no such host, or a certificate that does not check.
        Failed
    };

    // False when the attempt cannot even start.
    virtual bool Open(const AString& host, u16 port, bool encrypted) = 0;
    virtual State GetState() const = 0;
    virtual u64 GetAvailable() const = 0;
    // Takes up to capacity received bytes; returns how many.
    virtual u32 Read(void* buffer, u32 capacity) = 0;
    // Queues the bytes; false when the stream is not connected.
    virtual bool Write(const void* bytes, u32 count) = 0;
    virtual void Close() = 0;
};

// A connection over the network: encrypted ones check the peer's certificate
// against the system's authorities and its name against the host, always.
RefPointer<StreamConnection> MakeNetworkStreamConnection();

// Tests only: an authority (PEM text) that encrypted connections trust from
// now on, besides the system's. False when the text holds no certificate.
bool TrustCertificateAuthorityForTests(const AString& pemCertificate);

} // namespace VARO
