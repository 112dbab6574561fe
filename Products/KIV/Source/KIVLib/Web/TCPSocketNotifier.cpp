/*
 * Lets the observers go before the base class closes the stream.
 */
#include "KIVLib/Web/TCPSocketNotifier.h"

namespace VARO {

void TCPSocketNotifier::FinalRelease()
{
    DetachAllObservers();
    TCPSocket::FinalRelease();
}

} // namespace VARO
