#pragma once

#include <QGuiApplication>

namespace kesp::ui::renderclient {

/// The render client's application object. It never shows a window and never runs Qt's event
/// loop; it exists for Qt's OpenGL, resource, settings and translation facilities. A Close that
/// the windowing system delivers only queues a quit request.
class RenderClientApp : public QGuiApplication {
    Q_OBJECT

public:
    RenderClientApp(int& argc, char** argv);
    ~RenderClientApp() override;

    bool notify(QObject* receiver, QEvent* event) override;

    /// The process's exit code for `arguments` (the program name first) when they are not one
    /// valid server identifier: -1 with the marked line written to standard error; 0 when they
    /// are fine, with the identifier's brace form in `serverName`.
    static int CheckArguments(const QStringList& arguments, QString* serverName);
    /// The whole program after the application object exists: the exit code.
    static int RunClient(const QStringList& arguments);
};

} // namespace kesp::ui::renderclient
