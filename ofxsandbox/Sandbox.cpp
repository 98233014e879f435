/*
 * Runs a Qt process that creates a plugin manager in its sandbox scan mode and ends by itself once
 * loading is over. Main reads the command line, then Run prepares Qt and a current OpenGL context
 * before it starts the event loop. A repeating timer creates the manager on its first tick and
 * looks for the end of loading on the later ones, while a notifier on standard input waits for the
 * line "quit". The manager, its creation flag and the unfinished input line are locals of Run that
 * both callbacks change by reference on the main thread.
 */
#include "ofxsandbox/Sandbox.h"

#include "ofxsandbox/GlewLoader.h"

#include "engines/zelk/PluginManager.h"
#include "platform/Console.h"

#include <QApplication>
#include <QLocale>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QPixmapCache>
#include <QSocketNotifier>
#include <QSurfaceFormat>
#include <QTimer>

#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace kesp::ofxsandbox {

namespace {

void PrintLine(const char* text)
{
    std::fprintf(stdout, "%s\n", text);
    // Flushed at once because stdout is block-buffered when it is a pipe, and a reader would
    // otherwise see the line late.
    std::fflush(stdout);
}

/// `std::stoi`'s reading: false when the text is no number or the value leaves 32 bits.
bool ReadInt32(const char* text, int& value)
{
    try {
        std::size_t used = 0;
        // Read as 64 bits so that the range test below decides: "3000000000" converts but is
        // refused, "12abc" gives 12, and "abc" throws and ends in the handler.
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
        // Steps over the value so that it is not taken for a switch itself: in "-HostEdition
        // -HostEdition 2500" the second word counts as one invalid value and 2500 is passed by.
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
    // Tested before the creation below, so the tick that creates the manager cannot quit; the next
    // one, about 500 ms later, is the earliest that can.
    if (manager && manager->HasFinishedLoading() && !manager->CancelPluginLoading()) {
        QCoreApplication::quit();
        return;
    }
    if (managerCreated)
        return;
    // Raised before Create, so neither an empty result nor a tick that arrives during the call
    // leads to a second manager.
    managerCreated = true;
    manager = zelk::PluginManager::Create({}, {}, std::wstring(), std::wstring(), applicationName.toStdWString(),
                                          hostEdition, nullptr, zelk::PluginManager::kSandboxScan,
                                          zelk::PluginManager::LogMode::Print, true, true, nullptr);
}

bool OnStdinInput(QTimer& timer, std::string& pending)
{
    char chunk[4096];
    const std::ptrdiff_t got = platform::Console::ReadInput(chunk, sizeof chunk);
    // A failed read ends the watch on input but leaves the application running.
    if (got < 0)
        return false;
    const bool ended = got == 0;
    pending.append(chunk, static_cast<std::size_t>(got));
    // Every whole line, and at the end of input the last one without its line end.
    for (std::size_t end = pending.find('\n'); end != std::string::npos || (ended && !pending.empty());
         end = pending.find('\n')) {
        // At the end of input `end` may be npos: substr then takes the whole rest and erase
        // empties `pending`, which ends the loop. A line split over two reads, "qu" then "it\n",
        // is joined in `pending` first.
        const std::string line = pending.substr(0, end);
        pending.erase(0, end == std::string::npos ? end : end + 1);
        if (line == "quit") {
            // Stopped first, so that no further tick creates a manager while the application is on
            // its way out.
            timer.stop();
            QCoreApplication::quit();
            return false;
        }
    }
    // What is left of a line that has not ended yet; a long one is no "quit" whatever follows.
    constexpr std::size_t kLongestKept = 64;
    if (pending.size() > kLongestKept)
        pending.resize(kLongestKept);
    // At the end of input the descriptor stays readable, so the notifier would fire without pause
    // if the caller did not switch it off.
    return !ended;
}

namespace {

// Must run before the QApplication is constructed: context sharing, the desktop OpenGL choice and
// high-DPI scaling have no effect when set later.
void SetUpApplicationDefaults(const QString& applicationName)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The limit is in kilobytes, so this is 100 MB.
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
    // QOpenGLWidget creates its context when it is first shown; without this call makeCurrent
    // would have nothing to make current.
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
        // The widget goes before the application, because no QWidget may outlive the QApplication.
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

    // Standard input is watched by the main loop and read as far as it goes, without waiting for
    // a line's end; once no more lines will be read (the "quit" line, the end of input) the watch
    // stops.
    std::string pending;
    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &input, [&input, &timer, &pending] {
        if (!OnStdinInput(timer, pending))
            input.setEnabled(false);
    });

    // Releases the manager while the application and the widget's OpenGL context still exist.
    QObject::connect(application.get(), &QCoreApplication::aboutToQuit, [&manager] { manager.reset(); });

    int code = -1;
    // Holds the exception until the manager and then the widget are gone, so an escape from the
    // loop is torn down in the same order as a normal end.
    std::exception_ptr escaped;
    try {
        code = QApplication::exec();
    } catch (...) {
        escaped = std::current_exception();
    }
    // Does nothing after a normal quit, where aboutToQuit has already released the manager; it
    // matters when exec throws.
    manager.reset();
    widget.reset();
    if (escaped)
        std::rethrow_exception(escaped);
    return code;
}

} // namespace

int Main(int argc, char** argv)
{
    // Scanned before Qt starts, since QApplication removes the arguments it recognises from argv.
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
