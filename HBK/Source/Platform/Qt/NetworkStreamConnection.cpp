/*
 * Carries a byte stream over a plain or TLS socket of Qt, driven by the socket's signals. `Open`
 * only starts connecting; the signal handlers move the state from Connecting to Connected and
 * later to Closed, or to Failed when the end comes before the connection is up. Arriving bytes are
 * copied into a queue of the object's own, from which `Read` takes them without blocking. The
 * signals need a running event loop on the thread that opened the connection.
 */
#include "Platform/Qt/StreamConnection.h"

#include "Base/String.h"
#include "Base/TraceHook.h"
#include "Platform/Qt/QtStrings.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <deque>
#include <memory>

namespace VARO {

namespace {

// Shared by all connections and read by `Open`, so an authority added later counts only for
// connections opened after that.
QList<QSslCertificate>& TestAuthorities()
{
    static QList<QSslCertificate> authorities;
    return authorities;
}

// Decrypted bytes move out of Qt's socket as soon as they arrive, so that
// they outlive the socket's own close.
class NetworkStreamConnection : public StreamConnection
{
public:
    ~NetworkStreamConnection() override { DropSocket(); }

    // A connection that has ended can be opened again; one in progress refuses. True means only
    // that connecting has begun: the outcome shows later in `GetState`.
    bool Open(const AString& host, u16 port, bool encrypted) override
    {
        if (state == State::Connecting || state == State::Connected || host.IsEmpty())
            return false;
        // What was left unread from the previous connection is lost here.
        DropSocket();
        received.clear();
        certificateRefused = false;
        socket = std::make_unique<QSslSocket>();
        Watch(encrypted);
        // Set before the connect call, since a failure signalled from inside it must find
        // Connecting to become Failed.
        state = State::Connecting;
        hostName = QString::fromLatin1(host.GetData(), int(host.GetLength()));
        hostPort = port;
        if (encrypted)
        {
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
            // Added to the default configuration's authorities, not put in their place.
            if (!TestAuthorities().isEmpty())
                configuration.addCaCertificates(TestAuthorities());
            socket->setSslConfiguration(configuration);
            socket->connectToHostEncrypted(hostName, port);
        }
        else
        {
            socket->connectToHost(hostName, port);
        }
        return true;
    }

    State GetState() const override { return state; }

    u64 GetAvailable() const override { return received.size(); }

    // Takes bytes off the front of the queue: with 3 waiting and a capacity of 8 it returns 3.
    // Zero means that nothing is waiting, not that the stream has ended.
    u32 Read(void* buffer, u32 capacity) override
    {
        const u32 count = u32(std::min<u64>(capacity, received.size()));
        std::copy_n(received.begin(), count, static_cast<u8*>(buffer));
        received.erase(received.begin(), received.begin() + count);
        return count;
    }

    // True means that Qt's socket took all the bytes into its buffer, not that they were sent.
    bool Write(const void* bytes, u32 count) override
    {
        if (state != State::Connected || !socket)
            return false;
        return socket->write(static_cast<const char*>(bytes), qint64(count)) == qint64(count);
    }

    void Close() override
    {
        // No signal arrives after this, so the state is settled here and not in `OnEnded`. Bytes
        // already in the queue stay readable.
        DropSocket();
        if (state == State::Connecting)
            state = State::Failed;
        else if (state == State::Connected)
            state = State::Closed;
    }

private:
    void Watch(bool encrypted)
    {
        QSslSocket* watched = socket.get();
        // With TLS the socket is connected before the handshake is done, so only `encrypted`
        // counts as up; otherwise `Write` would be let through too early.
        if (encrypted)
        {
            QObject::connect(watched, &QSslSocket::encrypted, [this] { OnUp(); });
            QObject::connect(watched, &QSslSocket::sslErrors,
                             [this](const QList<QSslError>& errors) { TraceRefusedCertificate(errors); });
        }
        else
            QObject::connect(watched, &QAbstractSocket::connected, [this] { OnUp(); });
        QObject::connect(watched, &QIODevice::readyRead, [this] { TakeReceived(); });
        QObject::connect(watched, &QAbstractSocket::errorOccurred,
                         [this](QAbstractSocket::SocketError error) { OnError(error); });
        QObject::connect(watched, &QAbstractSocket::disconnected, [this] { OnEnded(); });
    }

    // The connection fails on its own; the log says why.
    void TraceRefusedCertificate(const QList<QSslError>& errors)
    {
        QStringList reasons;
        for (const QSslError& error : errors)
            reasons.append(error.errorString());
        const QString line = QStringLiteral("Network: refused the certificate of %1:%2: %3")
                                 .arg(hostName)
                                 .arg(hostPort)
                                 .arg(reasons.join(QStringLiteral("; ")));
        Trace(FromQString(line));
        certificateRefused = true;
    }

    // A handshake refused for any other reason (a protocol version too old, an address
    // that answers without encryption) is as worth a line as a refused certificate.
    void TraceRefusedHandshake() const
    {
        const QString line = QStringLiteral("Network: refused the encrypted connection to %1:%2: %3")
                                 .arg(hostName)
                                 .arg(hostPort)
                                 .arg(socket ? socket->errorString() : QStringLiteral("no reason given"));
        Trace(FromQString(line));
    }

    // Qt reports the other side's closing as an error too, so a connection that was up becomes
    // Closed here. A `disconnected` signal that follows finds the state settled and changes
    // nothing.
    void OnError(QAbstractSocket::SocketError error)
    {
        if (error == QAbstractSocket::SslHandshakeFailedError && state == State::Connecting && !certificateRefused)
            TraceRefusedHandshake();
        OnEnded();
    }

    void OnUp()
    {
        if (state == State::Connecting)
            state = State::Connected;
    }

    void TakeReceived()
    {
        if (!socket)
            return;
        const QByteArray bytes = socket->readAll();
        received.insert(received.end(), bytes.constData(), bytes.constData() + bytes.size());
    }

    void OnEnded()
    {
        // Takes the last bytes while the socket still has them, so that `Read` can give them after
        // the end.
        TakeReceived();
        if (state == State::Connecting)
            state = State::Failed;
        else if (state == State::Connected)
            state = State::Closed;
    }

    // The order matters: QObject's `disconnect` removes the slots, then `abort` closes at once, so
    // `OnEnded` does not run for a socket that is being dropped. Unsent bytes are lost.
    void DropSocket()
    {
        if (!socket)
            return;
        // Our slots never call out, so no signal of this socket is running here.
        socket->disconnect();
        socket->abort();
        socket.reset();
    }

    std::unique_ptr<QSslSocket> socket;
    QString hostName;
    u16 hostPort = 0;
    State state = State::Idle;
    // Its own line said why; the handshake failure that follows needs none.
    bool certificateRefused = false;
    std::deque<u8> received;
};

} // namespace

RefPointer<StreamConnection> MakeNetworkStreamConnection()
{
    return Make<NetworkStreamConnection>();
}

// One text may hold several certificates; false, with nothing added, when none can be read.
bool TrustCertificateAuthorityForTests(const AString& pemCertificate)
{
    const QList<QSslCertificate> certificates =
        QSslCertificate::fromData(QByteArray(pemCertificate.GetData(), int(pemCertificate.GetLength())), QSsl::Pem);
    if (certificates.isEmpty())
        return false;
    TestAuthorities().append(certificates);
    return true;
}

} // namespace VARO
