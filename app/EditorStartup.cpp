#include "app/EditorStartup.h"

#include "app/CrashReporting.h"
#include "app/DeferredStart.h"
#include "app/EventFilter.h"
#include "app/KespEventFilter.h"
#include "app/KespStyle.h"
#include "app/OpenGLStartup.h"
#include "app/PlaybackStartup.h"
#include "app/Relaunch.h"
#include "app/SingleInstance.h"
#include "app/StartupGraphicsChecks.h"
#include "app/StartupReport.h"
#include "common/ColorLabelManager.h"
#include "common/ModelManager.h"
#include "common/ShortcutsController.h"
#include "common/SignalSlotController.h"
#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "common/application/ScopedComInit.h"
#include "common/application/Translations.h"
#include "common/graphics/GlewLoader.h"
#include "common/graphics/KespRenderContext.h"
#include "common/settings/ConfigFile.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/KespUserPref.h"
#include "common/settings/ProductConstants.h"
#include "composition/CompositionModel.h"
#include "dazezov/UICallbacks.h"
#include "engines/kivo/ColorBlockWidget.h"
#include "engines/kivo/SplashScreen.h"
#include "engines/ledra/cache/CacheDBManager.h"
#include "engines/pyxa/Pyxa.h"
#include "engines/qvmedia/QvMediaStartup.h"
#include "engines/tovel/Tovel.h"
#include "engines/zelk/BuiltInEffects.h"
#include "engines/zelk/PluginManager.h"
#include "engines/zelk/ScopeEffects.h"
#include "engines/zelk/View360Effect.h"
#include "exporter/ExportTaskManager.h"
#include "platform/Console.h"
#include "platform/SingleInstanceLock.h"
#include "platform/TerminationSignal.h"
#include "prerender/PreRenderManager.h"
#include "prerender/ProxyMediaManager.h"
#include "projectio/KespFileFilter.h"
#include "projectio/MediaHandler.h"
#include "qvtl/QvID.h"
#include "resources/Resources.h"
#include "shell/KespMainWindow.h"
#include "shell/MainAppWindow.h"
#include "shell/WindowSystemModel.h"
#include "viewer/FullScreenPreviewWidget.h"
#include "widgets/AccentColors.h"
#include "widgets/ThemeIcons.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QLocale>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QPalette>
#include <QPixmapCache>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QStyleHints>
#include <QTcpSocket>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

static void InitAppResources() { Q_INIT_RESOURCE(AppResources); }

namespace kesp::ui::common {
namespace {

constexpr KespProductEdition kEdition = kZavoraEdition;

int ShowBox(QMessageBox::Icon icon, const QString& text, QWidget* parent = nullptr)
{
    QMessageBox box(icon, QString(), text, QMessageBox::Ok, parent);
    return StartupReport::Exec(box);
}

QString AppName() { return QCoreApplication::applicationName(); }

/// The effect runtime's plug-in list changed: the effect menu is built anew and the panels are
/// told. Nothing once the document has gone. The first time loading has finished, the plug-ins
/// that loading skipped are named in one warning (`warned` keeps it to once); those that a file
/// read since uses and that are not installed are the reader's to report.
void OnPluginListChanged(const std::weak_ptr<KespDocument>& weakDocument, bool hasFinishedLoadingDazezov, bool& warned,
                         QWidget* window)
{
    const std::shared_ptr<KespDocument> document = weakDocument.lock();
    if (!document)
        return;
    PluginHost::UICallbacks::RefreshDocumentEffectLists(document, hasFinishedLoadingDazezov);
    const auto runtime = std::dynamic_pointer_cast<zelk::PluginManager>(document->PluginManager());
    if (!hasFinishedLoadingDazezov || warned || !runtime)
        return;
    warned = true;
    QStringList lines;
    for (const std::wstring& name : runtime->UnloadedBundles())
        lines.append(
            QObject::tr("The plug-in \"%1\" could not be loaded and was skipped.").arg(QString::fromStdWString(name)));
    if (!lines.isEmpty())
        ShowBox(QMessageBox::Warning, lines.join(QLatin1Char('\n')), window);
}

/// Marks the first exposure of the main window among the recorded start-up steps, and every
/// new native window it gets (an OpenGL view added to a shown window makes a new one).
class WindowMarker : public QObject {
public:
    explicit WindowMarker(QWidget* window)
        : QObject(window)
    {
        window->installEventFilter(this);
        if (window->windowHandle())
            window->windowHandle()->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && !m_exposed && static_cast<QWindow*>(watched)->isExposed()) {
            m_exposed = true;
            StartupReport::Step(QStringLiteral("main window exposed"));
        } else if (event->type() == QEvent::WinIdChange && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->internalWinId())
                StartupReport::Step(QStringLiteral("main window %1").arg(quint64(widget->internalWinId())));
            if (widget->windowHandle())
                widget->windowHandle()->installEventFilter(this);
        }
        return false;
    }

private:
    bool m_exposed = false;
};

/// Everything the start-up sequence owns for the whole run, released by `Teardown` in the
/// order written there.
class EditorSession {
public:
    EditorSession(int& argc, char** argv)
        : m_argc(argc)
        , m_argv(argv)
    {
    }
    ~EditorSession() { Teardown(); }

    /// Steps 1 to 48; false after an early exit.
    bool SetUp();
    int Exec();
    void Teardown();

private:
    bool SetUpApplication();
    bool SetUpDocument();
    bool StartEngines();
    void CreateMainWindow();
    void ShowSplash(const QString& language);
    void CheckScreenSize();

    int& m_argc;
    char** m_argv;
    bool m_consoleOk = false;
    bool m_glDebug = false;
    std::optional<ScopedComInit> m_com;
    std::unique_ptr<KespUserPref> m_preferences;
    std::unique_ptr<KespApplication> m_application;
    std::unique_ptr<platform::TerminationSignal> m_termination;
    bool m_terminationRequested = false;
    std::unique_ptr<QTranslator> m_qtTranslator;
    std::unique_ptr<QTranslator> m_appTranslator;
    QPointer<kivo::SplashScreen> m_splash;
    tso::media::QvMediaStartupOptions m_mediaOptions;
    std::unique_ptr<KespEventFilter> m_applicationFilter;
    KespStyle* m_style = nullptr;
    std::shared_ptr<KespRenderContext> m_renderContext;
    QUrl m_supportPage;
    std::shared_ptr<KespDocument> m_document;
    std::shared_ptr<ColorLabelManager> m_colorLabels;
    std::shared_ptr<tovel::Tovel> m_tovel;
    std::shared_ptr<WindowSystemModel> m_windowSystem;
    std::unique_ptr<MainAppWindow> m_window;
    std::unique_ptr<EventFilter> m_fileDialogFilter;
    std::unique_ptr<PluginHost::UICallbacks> m_pluginCallbacks;
    int m_pluginLoadMode = 3;
    DeferredStartContext m_deferred;
    /// The batch export of the command line, and whether one of its tasks uses an effect that
    /// only the OpenFX sandbox describes.
    BatchRequest m_batch;
    bool m_batchNeedsSandbox = false;
    bool m_tornDown = false;
};

bool EditorSession::SetUp()
{
    // 1. Single instance: the outcome is consulted once the document exists.
    SingleInstanceSegment().SetKey(QString::fromLatin1(kSingleInstanceKey));
    CheckSingleInstance();

    // 2. Diagnostics console: only the exact first argument "console".
    if (m_argc >= 2 && std::strcmp(m_argv[1], "console") == 0)
        m_consoleOk = platform::Console::Attach();

    // 3. Component-object apartment.
    m_com.emplace();
    if (!m_com->Succeeded())
        throw std::runtime_error("COM not initialized");

    return SetUpApplication() && SetUpDocument() && StartEngines();
}

bool EditorSession::SetUpApplication()
{
    // 4. Plug-in folders of Qt: the program's own folder first. Qt's own plug-in folder stays
    // behind it (the platform plug-ins live there on this system); the working folder is
    // never searched.
    const QString programFolder = QFileInfo(QString::fromLocal8Bit(m_argv[0])).absolutePath();
    QStringList libraryPaths = QCoreApplication::libraryPaths();
    libraryPaths.removeAll(programFolder);
    libraryPaths.prepend(programFolder);
    QCoreApplication::setLibraryPaths(libraryPaths);

    // 5, 6. Names, locale and image cache.
    QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QPixmapCache::setCacheLimit(102400);

    // 7, 8. Shared contexts, desktop OpenGL and the default surface format.
    m_glDebug = EnableGLDebug();
    ApplyOpenGLApplicationSettings(m_glDebug);

    // 9. A free port for the web views' remote debugging, only on developer machines. The
    // port is looked for on the loopback interface, which is also the only one it should serve.
    if (ConfigFileExists()) {
        QTcpSocket socket;
        if (socket.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress))
            qputenv("QTWEBENGINE_REMOTE_DEBUGGING", QByteArray("127.0.0.1:") + QByteArray::number(socket.localPort()));
    }

    // 10, 11. Preferences, then the attributes they decide.
    m_preferences = std::make_unique<KespUserPref>();
    const bool highDpi = KespUserPref::EnableHighDpiScaling();
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, highDpi);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, highDpi);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar, true);
    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, false);

    // 12. The application object.
    m_application = std::make_unique<KespApplication>(m_argc, m_argv);
    QApplication::setStartDragDistance(5);
    // The end of the desktop session is a quit that asks nothing, not a crash: the window
    // closes as it does on a quit and the services go in their order.
    m_termination = std::make_unique<platform::TerminationSignal>();
    QObject::connect(m_termination.get(), &platform::TerminationSignal::TerminationRequested, [this] {
        m_terminationRequested = true;
        if (m_window)
            m_window->CloseForSessionEnd();
        QCoreApplication::exit(0);
    });
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);

    // 13. Compiled-in resources.
    InitResources();
    InitAppResources();

    // 14. Links in the accent colour.
    QPalette palette = QApplication::palette();
    const QColor accent = styling::AccentColors().accent;
    palette.setColor(QPalette::All, QPalette::Link, accent);
    palette.setColor(QPalette::All, QPalette::LinkVisited, accent);
    QApplication::setPalette(palette);

    // 15. Translations.
    m_qtTranslator = std::make_unique<QTranslator>();
    m_appTranslator = std::make_unique<QTranslator>();
    const QString language = LoadTranslations(*m_qtTranslator, *m_appTranslator);

    // 16. Splash screen.
    ShowSplash(language);

    // 17 to 20. Style sheet, application filter, style and icon.
    m_application->setStyleSheet(KespApplication::StyleSheet(language, true));
    m_applicationFilter = std::make_unique<KespEventFilter>();
    m_application->installEventFilter(m_applicationFilter.get());
    m_style = new KespStyle;
    QApplication::setStyle(m_style);
    // The editor's style is dark: the icon theme's dark variant goes with it.
    ThemeIcons::UseTheme(true);
    QGuiApplication::styleHints()->setShowShortcutsInContextMenus(true);
    for (Qt::UIEffect effect : {Qt::UI_General, Qt::UI_AnimateMenu, Qt::UI_FadeMenu, Qt::UI_AnimateCombo,
                                Qt::UI_AnimateTooltip, Qt::UI_FadeTooltip, Qt::UI_AnimateToolBox})
        QApplication::setEffectEnabled(effect, false);
    QApplication::setWindowIcon(KespApplication::LoadPixmap(QStringLiteral(":/images/images/logo.png"), 1.0));

    // 21. Version: throws "invalid product edition" for an unknown edition.
    QCoreApplication::setApplicationVersion(EditionConstants::ProductIdentifier(kEdition));

    // 22. The media library. It needs no movie helper here, so it never answers 43.
    const int media = tso::media::QvMediaStartup(&m_mediaOptions);
    if (media != tso::media::QvMediaStartup_Ok && media != tso::media::QvMediaStartup_AlreadyStarted)
        ShowBox(
            QMessageBox::Warning,
            QObject::tr("There was a problem starting the QuickTime helper process.\n\nError code: %1\n\nAs a result "
                        "you will not be able to import QuickTime movie files.\n\nPlease re-install the "
                        "application to fix this problem.")
                .arg(media));

    // 23. GPU preference and DisplayLink checks; a relaunch ends this start.
    if (!RunDisplayLinkChecks(kEdition))
        return false;

    // 24, 25. Shared render context and the graphics checks.
    m_renderContext = KespRenderContext::Create(false);
    m_supportPage = KespApplication::WebPageUrl(kEdition, QStringLiteral("support"));
    return RunStartupGraphicsChecks(m_renderContext, m_supportPage, m_glDebug, m_consoleOk);
}

void EditorSession::ShowSplash(const QString& language)
{
    if (KespUserPref::OpenOnboardingProject(kEdition))
        return;
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QString image = QStringLiteral(":/images/images/splash.png");
    if (!language.isEmpty()) {
        const QString translated = QDir(TranslationFolder(KespUserPref::OverrideLanguage()))
                                       .filePath(QStringLiteral("splash_%1.png").arg(language));
        if (QFileInfo::exists(translated))
            image = translated;
    }
    auto* splash = new kivo::SplashScreen(nullptr, KespApplication::LoadPixmap(image, screen->devicePixelRatio()),
                                          Qt::SplashScreen);
    const QRect area = screen->availableGeometry();
    const QRect own = splash->frameGeometry();
    const QPoint centre((area.left() + area.right()) / 2, (area.top() + area.bottom()) / 2);
    const QPoint ownCentre((own.left() + own.right()) / 2, (own.top() + own.bottom()) / 2);
    splash->move(splash->pos() + centre - ownCentre);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    m_splash = splash;
}

bool EditorSession::SetUpDocument()
{
    // 26. The document and its services.
    m_document = std::make_shared<KespDocument>();
    m_document->SetRenderContext(m_renderContext);
    m_document->SetSignalSlotController(std::make_shared<SignalSlotController>());
    m_document->SetShortcutsController(ShortcutsController::Create(kEdition, false));
    m_document->SetModelManager(std::make_shared<ModelManager>(m_document, &composition::CompositionModel::Create));
    m_document->SetPreRenderManager(std::make_shared<prerender::PreRenderManager>(m_document, nullptr));
    m_document->SetProxyMediaManager(
        std::make_shared<proxy::ProxyMediaManager>(m_document, m_mediaOptions.mediaSwitches));
    m_colorLabels = std::make_shared<ColorLabelManager>();
    m_colorLabels->LoadLabels();
    m_document->SetColorLabelManager(m_colorLabels);
    m_document->SetExportTaskManager(std::make_shared<exporter::ExportTaskManager>(kEdition, nullptr));

    // 27. The application's weak reference and the restart request.
    m_application->SetDocument(m_document);
    ConnectRestartRequest(m_document);

    // 28. Multiple instances.
    QSettings organisation(QCoreApplication::organizationName(), QString());
    organisation.beginGroup(QString::fromLatin1(kMultipleInstancesGroup));
    const bool allowMultiple = organisation.value(QStringLiteral("AllowMultipleInstances"), false).toBool();
    organisation.endGroup();
    if (allowMultiple) {
        SingleInstanceSegment().SetKey(QString());
    } else if (!IsFirstInstance()) {
        ShowBox(QMessageBox::Critical,
                QObject::tr("Another instance of %1 is already running.\n\nOnly one instance is allowed at a time.")
                    .arg(AppName()));
        return false;
    }

    // A batch export knows its queue now, and this is the one instance that runs: the render
    // client starts while the editor goes on starting, unless a task uses an OpenFX effect,
    // whose description the client may only read once the sandbox has written it (the queue
    // then waits for the effect runtime's loading).
    m_batch = BatchRequestOf(QCoreApplication::arguments());
    if (m_batch.Runs()) {
        std::vector<qvtl::QvID> own;
        for (const auto& effect : zelk::BuiltInEffects::Create())
            own.push_back(effect->ID());
        for (const auto& scope : zelk::ScopeEffects::Create())
            own.push_back(scope->ID());
        own.push_back(zelk::View360Effect::Create()->ID());
        m_batchNeedsSandbox = BatchUsesOtherPlugins(m_batch.queuePath, own);
        if (!m_batchNeedsSandbox)
            m_document->ExportTaskManager()->StartClient();
    }

    // The document's graphics and the shared shader programs, built while the shared context is
    // current; a batch export's render client is starting meanwhile.
    m_document->InitializeGraphics();
    try {
        m_document->CreateShaderProgramTable();
    } catch (const std::exception&) {
        // Views build the table again before they draw.
    }

    // 29. Errors left by the checks would be blamed on the first OpenGL user.
    for (int i = 0; i < 21 && glGetError() != GL_NO_ERROR; ++i) { }

    // 30. Screen size.
    CheckScreenSize();
    return true;
}

void EditorSession::CheckScreenSize()
{
    QList<QSize> sizes;
    for (QScreen* screen : QGuiApplication::screens())
        sizes << screen->availableGeometry().size();
    const std::optional<QSize> tallest = ScreenTooSmall(sizes);
    if (!tallest)
        return;
    ShowBox(QMessageBox::Warning,
            QObject::tr("Your available screen resolution is smaller than the minimum requirements for this "
                        "application.\n\nPlease ensure that your display scaling setting is set to 125% or below and "
                        "that your available screen space is at least %1 x %2.\nYour current available screen space "
                        "is: %3 x %4.\n\nNote: Turning on auto-hide the taskbar will increase the available screen "
                        "resolution as well.\n\nUsing %5 with this resolution might not work as intended.")
                .arg(1024)
                .arg(728)
                .arg(tallest->width())
                .arg(tallest->height())
                .arg(AppName()));
}

bool EditorSession::StartEngines()
{
    // 31, 32. Playback library and the audio output.
    const bool debugOptions =
        KespUserPref::Value(QStringLiteral("Options"), QStringLiteral("EnableDebugOptions"), false).toBool();
    std::string error;
    m_tovel = CreatePlaybackLibrary(KespUserPref::MediaCacheDB(), KespUserPref::MediaCacheFiles(), &error,
                                    debugOptions ? 0 : 1);
    if (!m_tovel) {
        ShowBox(QMessageBox::Critical,
                QObject::tr("The audio mixing and playback engine could not be initialized.\n\n%1")
                    .arg(QString::fromStdString(error)),
                m_application->MainWindow());
        return false;
    }
    m_document->SetTovel(m_tovel);
    const int playback = InitializePlaybackEngine();
    if (playback == 1) {
        ShowBox(QMessageBox::Critical,
                QObject::tr("There is no Audio Output device available so the application cannot start.\n\nPlease "
                            "check that you have an audio device and that its driver is correctly installed."),
                m_application->MainWindow());
        return false;
    }
    if (playback != 0) {
        ShowBox(QMessageBox::Critical,
                QObject::tr("The audio playback engine could not be initialized.\n\nError Code: %1\n\nPlease run "
                            "Setup to repair the installation.")
                    .arg(playback),
                m_application->MainWindow());
        return false;
    }

    // 33. Media cache upkeep.
    m_tovel->SetDaysToKeepMediaCacheFiles(KespUserPref::DaysToKeepMediaCacheFiles());

    // 34. Timeline cache.
    error.clear();
    const std::shared_ptr<ledra::CacheDBManager> timelineCache = ledra::CacheDBManager::Create(
        ledra::CacheDBManager::kTimelineDatabase, KespUserPref::TimelineCacheDB().toStdWString(),
        KespUserPref::TimelineCacheFiles().toStdWString(), &error, 1);
    if (!timelineCache) {
        ShowBox(QMessageBox::Critical,
                QObject::tr("The timeline cache could not be initialized.\n\n%1").arg(QString::fromStdString(error)));
        return false;
    }
    m_document->SetTimelineCache(timelineCache);
    timelineCache->SetDaysToKeepCacheFiles(KespUserPref::DaysToKeepTimelineCacheFiles());

    // 35. Media handler (the document follows the application's state for it).
    m_document->SetMediaHandler(MediaHandler::Create());

    // 36. Plug-in folders.
    if (KespApplication::DataFolder(5, true).isEmpty())
        ShowBox(QMessageBox::Warning,
                QObject::tr("No plugins were loaded because they were not found at the expected "
                            "location.\n\nPlease run Setup to repair the installation."));
    KespApplication::DataFolder(4, true);

    // 37. The plug-in host callbacks and the load mode (Shift held: 1). Nothing here draws from
    // Qt's deprecated pseudo-random generator, so it is not seeded.
    m_pluginCallbacks = std::make_unique<PluginHost::UICallbacks>();
    m_pluginLoadMode = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier) ? 1 : 3;
    // A batch export whose tasks use no OpenFX effect has nothing for the sandbox to describe:
    // the cached descriptions are used as they are.
    if (m_batch.Runs() && !m_batchNeedsSandbox)
        m_pluginLoadMode = 1;

    // 38 to 40. Window-system model and the main window.
    CreateMainWindow();

    // 41. Effect runtime, handed the host callbacks and the load mode, with its own effects. On
    // its loading thread it runs the OpenFX sandbox (load mode 3; with Shift held, 1, the cached
    // descriptions are used as they are) and offers the OpenFX effects described unharmed; it
    // reports the end of loading through the host callbacks.
    const std::shared_ptr<zelk::PluginManager> plugins = zelk::PluginManager::Create(
        {}, {}, {}, {}, AppName().toStdWString(), EditionConstants::HostEdition(kEdition), m_pluginCallbacks.get(),
        m_pluginLoadMode, zelk::PluginManager::LogMode::Quiet, true, true, nullptr);
    for (const auto& effect : zelk::BuiltInEffects::Create())
        plugins->AddPlugin(effect);
    for (const auto& scope : zelk::ScopeEffects::Create())
        plugins->AddViewerPlugin(scope);
    plugins->AddViewerPlugin(zelk::View360Effect::Create());
    m_document->SetPluginManager(plugins);
    m_pluginCallbacks->UpdateDazezovDisplays(plugins->HasFinishedLoading());
    if (m_consoleOk) {
        std::fprintf(stdout, "Plugin log:\n");
        std::fflush(stdout);
    }

    // 42. Textures.
    if (KespApplication::DataFolder(7, true).isEmpty())
        ShowBox(QMessageBox::Critical,
                QObject::tr("No textures were loaded because they were not found at the expected location.\n\nPlease "
                            "run Setup to repair the installation."),
                m_window.get());

    // 43. Particle engine with the textures installed beside it.
    std::vector<std::wstring> imagePatterns;
    for (const QString& pattern : KespFileFilter::ImageExtensions().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        imagePatterns.push_back(pattern.toStdWString());
    m_document->SetParticleEngine(
        pyxa::Pyxa::Create(imagePatterns, KespApplication::DataFolder(7, false).toStdWString()));

    // 44 to 46. File-dialog filter, full-screen preview, colour picker, combo-box wheel.
    m_fileDialogFilter = std::make_unique<EventFilter>(m_document);
    m_application->installEventFilter(m_fileDialogFilter.get());
    m_document->SetFullScreenPreview(new FullScreenPreviewWidget(m_document, m_window.get()));
    kivo::ColorBlockWidget::SetUseNativeColorPicker(KespUserPref::UseNativeColorPicker());
    KespUserPref::SetNativeColorPickerApplier(&kivo::ColorBlockWidget::SetUseNativeColorPicker);
    m_style->SetComboBoxWheelScrolling(KespUserPref::EnableComboBoxScroll());
    KespUserPref::SetComboBoxScrollApplier([style = m_style](bool on) { style->SetComboBoxWheelScrolling(on); });

    // 47, 48. Show the window; the splash goes.
    StartupReport::Step(QStringLiteral("main window %1").arg(quint64(m_window->winId())));
    if (StartupReport::Recording())
        new WindowMarker(m_window.get());
    KespMainWindow::RestoreGeometryAndShow(*m_window);
    if (m_splash)
        m_splash->Complete();
    // A batch export waits for nothing once the window is shown: it goes on as soon as the
    // application's event loop runs (a message box shown before has its own loop, which must not
    // run the batch), and its render client, started with the document, gets on meanwhile.
    if (m_batch.Runs()) {
        const DeferredStartContext* context = &m_deferred;
        QTimer::singleShot(0, m_window.get(), [context] { DeferredStart(*context); });
    }
    return true;
}

void EditorSession::CreateMainWindow()
{
    m_windowSystem = WindowSystemModel::Create(m_document, kEdition);
    m_window = std::make_unique<MainAppWindow>();
    m_window->SetModel(m_windowSystem);
    std::weak_ptr<KespDocument> weakDocument = m_document;
    auto warned = std::make_shared<bool>(false);
    QWidget* window = m_window.get();
    m_pluginCallbacks->SetUpdateDazezovDisplaysCallback([weakDocument, warned, window](bool hasFinishedLoadingDazezov) {
        OnPluginListChanged(weakDocument, hasFinishedLoadingDazezov, *warned, window);
    });
    m_deferred.document = &m_document;
    m_deferred.preferences = m_preferences.get();
    m_deferred.application = m_application.get();
    m_deferred.mainWindow = m_window.get();
    // The interactive start gives the window half a second before it opens a project; a batch
    // export goes on once the window is shown (see the end of `StartEngines`).
    if (!m_batch.Runs()) {
        const DeferredStartContext* context = &m_deferred;
        QTimer::singleShot(500, Qt::PreciseTimer, m_window.get(), [context] { DeferredStart(*context); });
    }
    m_application->SetMainWindow(m_window.get());
    m_document->SetMainWindow(m_window.get());
    m_renderContext->MakeCurrent();
    (void)m_window->winId();
}

int EditorSession::Exec()
{
    int exitCode = 0;
    if (m_terminationRequested)
        return exitCode;
    try {
        exitCode = QApplication::exec();
    } catch (const std::bad_alloc&) {
        KespMainWindow::ShowOutOfMemoryMessage(m_window.get(),
                                               QObject::tr("There is not enough memory available for the application "
                                                           "to continue running.\n\nPlease close some other "
                                                           "applications and try again."),
                                               QString());
        exitCode = 0;
    }
    return exitCode;
}

void EditorSession::Teardown()
{
    if (m_tornDown)
        return;
    m_tornDown = true;
    auto step = [](const char* name) { StartupReport::Step(QStringLiteral("teardown ") + QLatin1String(name)); };
    if (QOpenGLContext* current = QOpenGLContext::currentContext(); current && current->isValid()) {
        glFlush();
        glFinish();
    }
    if (m_fileDialogFilter) {
        step("file-dialog filter");
        m_fileDialogFilter.reset();
    }
    if (m_window) {
        step("main window");
        m_window.reset();
    }
    if (m_windowSystem) {
        step("window-system model");
        m_windowSystem.reset();
    }
    if (m_pluginCallbacks) {
        step("plug-in host callbacks");
        // The runtime's loading thread reports through the callbacks: it ends first (a sandbox
        // still running is ended with it).
        if (m_document) {
            if (const auto runtime = std::dynamic_pointer_cast<zelk::PluginManager>(m_document->PluginManager())) {
                runtime->CancelLoading();
                runtime->WaitForLoading();
            }
        }
        m_pluginCallbacks->SetUpdateDazezovDisplaysCallback({});
        m_pluginCallbacks.reset();
    }
    if (m_tovel) {
        step("playback library");
        m_tovel.reset();
    }
    if (m_document) {
        step("document");
        // The document's OpenGL objects go with the shared context current.
        if (m_renderContext) {
            try {
                m_renderContext->MakeCurrent();
            } catch (const std::exception&) {
            }
        }
        m_colorLabels.reset();
        m_document.reset();
    }
    if (m_renderContext) {
        step("render context");
        m_renderContext.reset();
    }
    if (m_application) {
        step("application");
        m_applicationFilter.reset();
        m_appTranslator.reset();
        m_qtTranslator.reset();
        m_termination.reset();
        if (m_splash)
            delete m_splash.data();
        m_application.reset();
    }
    m_preferences.reset();
    if (m_com) {
        step("com");
        m_com.reset();
    }
}

} // namespace

std::optional<QSize> ScreenTooSmall(const QList<QSize>& availableSizes)
{
    const int minWidth = 1024, minHeight = 728;
    QSize tallest(-1, -1);
    for (const QSize& size : availableSizes) {
        if (size.width() >= minWidth && size.height() >= minHeight)
            return std::nullopt;
        if (size.height() > tallest.height())
            tallest = size;
    }
    return tallest;
}

int EditorMain(int argc, char** argv)
{
    EditorSession session(argc, argv);
    if (!session.SetUp()) {
        session.Teardown();
        return 0;
    }
    const int exitCode = session.Exec();
    session.Teardown();
    return exitCode;
}

int EditorEntry(int argc, char** argv)
{
    SetUpCrashReporting();
    const int result = EditorMain(argc, argv);
    tso::media::QvMediaShutdown();
    StartupReport::Step(QStringLiteral("media library shut down"));
    return result;
}

} // namespace kesp::ui::common
