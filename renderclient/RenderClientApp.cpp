/*
 * Starts the render client: checks the command line for one server identifier, then runs an
 * ExportClient against that server. Argument errors go to standard error as marked lines and end
 * the run before a client is created.
 */
#include "renderclient/RenderClientApp.h"

#include "exporter/protocol/ClientErrorLine.h"
#include "renderclient/ExportClient.h"

#include <QEvent>
#include <QMetaObject>
#include <QUuid>

#include <cstdio>

namespace kesp::ui::renderclient {

namespace {

void WriteMarkedLine(const QString& text)
{
    const QByteArray line = exporter::ClientErrorLine::Make(text);
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

RenderClientApp::RenderClientApp(int& argc, char** argv)
    : QGuiApplication(argc, argv)
{
}

RenderClientApp::~RenderClientApp() = default;

// Sees the events of every receiver. The quit is queued, not called, so the Close itself is still
// delivered normally first.
bool RenderClientApp::notify(QObject* receiver, QEvent* event)
{
    if (event->spontaneous() && event->type() == QEvent::Close)
        QMetaObject::invokeMethod(this, "quit", Qt::QueuedConnection);
    return QGuiApplication::notify(receiver, event);
}

int RenderClientApp::CheckArguments(const QStringList& arguments, QString* serverName)
{
    if (arguments.size() != 2) {
        WriteMarkedLine(QStringLiteral("Server ID not supplied"));
        return -1;
    }
    const QUuid id(arguments.at(1));
    // QUuid yields a null value for text it cannot parse, so malformed text and the all-zero
    // identifier are both refused.
    if (id.isNull()) {
        WriteMarkedLine(QStringLiteral("Server ID is invalid"));
        return -1;
    }
    *serverName = id.toString();
    return 0;
}

int RenderClientApp::RunClient(const QStringList& arguments)
{
    QString serverName;
    if (const int code = CheckArguments(arguments, &serverName))
        return code;
    // The component apartments of the other system have no counterpart here.
    bool ran = false;
    {
        // The block destroys the client before the exit code is returned.
        exporter::ExportClient client;
        client.SetOpenGLWhileConnecting(true);
        ran = client.Run(serverName);
    }
    return ran ? 1 : 0;
}

} // namespace kesp::ui::renderclient
