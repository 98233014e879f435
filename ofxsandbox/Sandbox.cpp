#include "ofxsandbox/Sandbox.h"

#include "ofxsandbox/GlewLoader.h"

#include "engines/zelk/PluginManager.h"

#include <QApplication>
#include <QEventLoop>
#include <QLocale>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPixmapCache>
#include <QSocketNotifier>
#include <QSurfaceFormat>
#include <QThread>
#include <QTimer>

#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

namespace kesp::ofxsandbox {

namespace {

void PrintLine(const char* text)
{
    std::fprintf(stdout, "%s\n", text);
    std::fflush(stdout);
}

/// `std::stoi`'s reading: false when the text is no number or the value leaves 32 bits.
bool ReadInt32(const char* text, int& value)
{
    try {
        std::size_t used = 0;
        const long long read = std::stoll(text, &used);
        if (read < INT_MIN || read > INT_MAX)
            return false;
        value = static_cast<int>(read);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

CommandLine ScanCommandLine(int argc, char** argv)
{
    CommandLine line;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "-HostEdition") != 0 || i + 1 >= argc)
            continue;
        int value = 0;
        if (ReadInt32(argv[i + 1], value))
            line.hostEdition = value;
        else
            ++line.invalidValues;
        ++i;
    }
    return line;
}

QString ApplicationName(int hostEdition)
{
    return hostEdition == 2500 ? QStringLiteral("Zavora Dazezov OFX Sandbox") : QStringLiteral("Corvel OFX Sandbox");
}

void OnPollTimer(std::shared_ptr<zelk::PluginManager>& manager, bool& managerCreated, int hostEdition,
                 const QString& applicationName)
{
    if (manager && manager->HasFinishedLoading() && !manager->CancelPluginLoading()) {
        QCoreApplication::quit();
        return;
    }
    if (managerCreated)
        return;
    managerCreated = true;
    manager = zelk::PluginManager::Create({}, {}, std::wstring(), std::wstring(), applicationName.toStdWString(),
                                          hostEdition, nullptr, zelk::PluginManager::kSandboxScan,
                                          zelk::PluginManager::LogMode::Print, true, true, nullptr);
}

bool OnStdinLine(QTimer& timer)
{
    std::string line;
    if (!std::getline(std::cin, line))
        return false;
    if (QString::fromUtf8(line.data(), static_cast<int>(line.size())) != QLatin1String("quit"))
        return true;
    QMetaObject::invokeMethod(&timer, "stop", Qt::QueuedConnection);
    QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
    return false;
}

namespace {

void SetUpApplicationDefaults(const QString& applicationName)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QPixmapCache::setCacheLimit(102400);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    QSurfaceFormat format;
    format.setVersion(3, 2);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    QCoreApplication::setApplicationName(applicationName);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar, false);
    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, true);
}

void SwitchOffUiEffects()
{
    for (const Qt::UIEffect effect : {Qt::UI_General, Qt::UI_AnimateMenu, Qt::UI_FadeMenu, Qt::UI_AnimateCombo,
                                      Qt::UI_AnimateTooltip, Qt::UI_FadeTooltip, Qt::UI_AnimateToolBox})
        QApplication::setEffectEnabled(effect, false);
}

/// Shows the hidden widget for as long as it takes to make its context current on this thread.
bool MakeContextCurrent(QOpenGLWidget& widget)
{
    widget.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowStaysOnBottomHint);
    widget.show();
    widget.makeCurrent();
    widget.hide();
    const QOpenGLContext* current = QOpenGLContext::currentContext();
    if (current)
        InitializeGlew();
    current = QOpenGLContext::currentContext();
    return current && current->isValid();
}

/// Runs everything after the command line; throws what escapes the set-up or the event loop.
int Run(int& argc, char** argv, int hostEdition, const QString& applicationName)
{
    SetUpApplicationDefaults(applicationName);
    auto application = std::make_shared<QApplication>(argc, argv);
    SwitchOffUiEffects();

    auto widget = std::make_shared<QOpenGLWidget>();
    if (!MakeContextCurrent(*widget)) {
        PrintLine("Failed to initialize gl context");
        widget.reset();
        application.reset();
        return 0;
    }

    std::shared_ptr<zelk::PluginManager> manager;
    bool managerCreated = false;
    QTimer timer;
    timer.setSingleShot(false);
    timer.setInterval(500);
    QObject::connect(&timer, &QTimer::timeout,
                     [&] { OnPollTimer(manager, managerCreated, hostEdition, applicationName); });
    timer.start();

    // Standard input is watched from the reader thread's own event loop, and a line is read once
    // input is there. The reads are unbuffered, so that no line waits in a buffer the watch
    // cannot see; once no more lines will be read (the "quit" line, the end of input) the watch
    // stops. The thread thus ends as soon as it is asked to, unless a line is still coming.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::unique_ptr<QThread> reader(QThread::create([&timer] {
        QEventLoop loop;
        QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, &input, [&input, &timer] {
            if (!OnStdinLine(timer))
                input.setEnabled(false);
        });
        loop.exec();
    }));
    reader->start(QThread::InheritPriority);

    QObject::connect(application.get(), &QCoreApplication::aboutToQuit, [&manager] { manager.reset(); });

    int code = -1;
    std::exception_ptr escaped;
    try {
        code = QApplication::exec();
    } catch (...) {
        escaped = std::current_exception();
    }
    reader->quit();
    if (!reader->wait(1000)) {
        reader->terminate();
        reader->wait();
    }
    manager.reset();
    widget.reset();
    if (escaped)
        std::rethrow_exception(escaped);
    return code;
}

} // namespace

int Main(int argc, char** argv)
{
    const CommandLine line = ScanCommandLine(argc, argv);
    for (int i = 0; i < line.invalidValues; ++i)
        PrintLine("Invalid argument");
    const QString applicationName = ApplicationName(line.hostEdition);
    try {
        return Run(argc, argv, line.hostEdition, applicationName);
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace kesp::ofxsandbox
