#pragma once

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zdtest {

/// A small web server on the loopback address for web-view tests: it answers GET requests for
/// the paths it was given and 404 for others, one request per connection. With `Secure`, it
/// speaks TLS with a certificate for 127.0.0.1 made by openssl when the server is made.
class LocalWebServer : public QTcpServer {
public:
    enum Mode { Plain, Secure };

    explicit LocalWebServer(Mode mode = Plain)
        : m_mode(mode)
    {
        if (mode == Secure) {
            const QString key = m_dir.filePath(QStringLiteral("key.pem"));
            const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
            QProcess openssl;
            openssl.setStandardOutputFile(QProcess::nullDevice());
            openssl.setStandardErrorFile(QProcess::nullDevice());
            openssl.start(QStringLiteral("openssl"),
                          {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                           "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                           "subjectAltName=IP:127.0.0.1", "-batch"});
            const bool finished = openssl.waitForFinished(30000);
            const int code = finished && openssl.exitStatus() == QProcess::NormalExit ? openssl.exitCode() : -1;
            EXPECT_EQ(code, 0) << "openssl could not make the test certificate";
            QFile keyFile(key);
            QFile certFile(cert);
            if (keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly)) {
                m_key = QSslKey(&keyFile, QSsl::Ec);
                m_certificate = QSslCertificate(&certFile);
            }
        }
    }

    /// Serves `body` at `path` ("/page.html") with the content type and extra header lines.
    void Serve(const QByteArray& path, const QByteArray& type, const QByteArray& body,
               const QByteArray& headers = QByteArray())
    {
        m_pages[path] = {type, body, headers};
    }

    /// Listens on the loopback address, on `port` (0: any free one).
    bool Start(quint16 port = 0) { return listen(QHostAddress::LocalHost, port); }

    QByteArray Origin() const
    {
        return (m_mode == Secure ? "https://127.0.0.1:" : "http://127.0.0.1:") + QByteArray::number(serverPort());
    }

    /// The paths asked for, in order.
    QList<QByteArray> requests;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] { Answer(socket); });
        QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // The browser may refuse the test certificate and drop the connection; that is its
        // business, not a failure of the server.
        QObject::connect(socket, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), socket,
                         [socket](const QList<QSslError>&) { socket->ignoreSslErrors(); });
        if (m_mode == Secure) {
            socket->setPrivateKey(m_key);
            socket->setLocalCertificate(m_certificate);
            socket->setPeerVerifyMode(QSslSocket::VerifyNone);
            socket->startServerEncryption();
        }
    }

private:
    struct Page {
        QByteArray type;
        QByteArray body;
        QByteArray headers;
    };

    void Answer(QSslSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
        m_buffers.remove(socket);
        const QByteArray target = first.size() >= 2 ? first[1] : QByteArray("/");
        const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
        requests << path;
        QByteArray reply;
        const auto it = m_pages.constFind(path);
        if (it == m_pages.constEnd()) {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
            reply = "HTTP/1.1 200 OK\r\nContent-Type: " + it->type
                + "\r\nContent-Length: " + QByteArray::number(it->body.size())
                + "\r\nCache-Control: no-store\r\nConnection: close\r\n" + it->headers + "\r\n" + it->body;
        }
        socket->write(reply);
        socket->disconnectFromHost();
    }

    Mode m_mode;
    QTemporaryDir m_dir;
    QSslKey m_key;
    QSslCertificate m_certificate;
    QMap<QByteArray, Page> m_pages;
    QMap<QSslSocket*, QByteArray> m_buffers;
};

} // namespace zdtest
