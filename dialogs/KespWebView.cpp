#include "dialogs/KespWebView.h"

#include "common/application/KespApplication.h"
#include "common/application/WebPages.h"
#include "dialogs/KespWebViewPrivate.h"
#include "platform/ProcessUser.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <vector>

namespace kesp::ui::common {

// Must run before the engine starts, because the engine reads these variables from the
// environment. Running it again changes nothing: "host:9222" becomes "9222", which has no colon
// left to cut.
void PrepareWebEngine()
{
    // Chromium refuses to run as root with its sandbox on. A value already present in the
    // environment is kept.
    if (platform::IsSuperUser() && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // "address:port" would open the server to that address; only the port is kept, on which the
    // engine listens at the loopback address.
    const QByteArray debugging = qgetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    const int colon = debugging.lastIndexOf(':');
    if (colon >= 0)
        qputenv("QTWEBENGINE_REMOTE_DEBUGGING", debugging.mid(colon + 1));
}

QvWebPage::QvWebPage(QWebEngineProfile* profile, QObject* parent,
                     std::function<void(QWebEnginePage*, const QUrl&)> beforeNavigation)
    : QWebEnginePage(profile, parent)
    , m_beforeNavigation(std::move(beforeNavigation))
{
}

bool QvWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // Frames inside the page load freely and do not affect the channel decision.
    if (!isMainFrame)
        return true;
    // A clicked link goes to OpenWebPage and is refused here, so the widget stays on its page.
    // Loads started by code, scripts or redirects go on below.
    if (type == NavigationTypeLinkClicked) {
        OpenWebPage(url);
        return false;
    }
    // Called before the navigation is accepted, so the channel is already right for the address
    // the page is moving to.
    if (m_beforeNavigation)
        m_beforeNavigation(this, url);
    return true;
}

OfflineWidget::OfflineWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("OfflineWidget"));
    resize(400, 626);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(11, 11, 11, 11);
    // The expanding spacers at the top and bottom share the spare height and hold the block near
    // the middle; the spacers between the items are fixed.
    layout->addItem(new QSpacerItem(20, 107, QSizePolicy::Minimum, QSizePolicy::Expanding));

    const QString iconPath = QStringLiteral(":/images/images/internet-offline.png");
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("labelOfflineIcon"));
    icon->setPixmap(QPixmap(iconPath));
    icon->setProperty("pixmap-path", iconPath);
    icon->setAlignment(Qt::AlignCenter);
    icon->setMargin(0);
    icon->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(icon);
    layout->addItem(new QSpacerItem(20, 25, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto* heading = new QLabel(QCoreApplication::translate("OfflineWidget", "You\u2019re currently offline"), this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setWordWrap(true);
    heading->setProperty("special-style", QStringLiteral("internet-offline-heading"));
    layout->addWidget(heading);
    layout->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto* subheading =
        new QLabel(QCoreApplication::translate(
                       "OfflineWidget", "Go online to explore amazing tutorials and unlock your creative potential"),
                   this);
    subheading->setObjectName(QStringLiteral("subheading"));
    subheading->setAlignment(Qt::AlignCenter);
    subheading->setWordWrap(true);
    subheading->setProperty("special-style", QStringLiteral("internet-offline-subheading"));
    layout->addWidget(subheading);
    layout->addItem(new QSpacerItem(20, 80, QSizePolicy::Minimum, QSizePolicy::Fixed));
    layout->addItem(new QSpacerItem(20, 106, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// The guarded pointers are for objects that Qt parents own and may delete first. Every page made
// is kept in the list until the destructor, since each load adds a new one, while "page" is just
// the latest. The inspector view has no parent, as it is a window of its own, and is therefore
// owned here.
struct KespWebView::Private {
    QPointer<QWebEngineView> view;
    QPointer<QWebChannel> channel;
    QPointer<QWebEngineProfile> profile;
    QPointer<QvWebPage> page;
    std::vector<QPointer<QvWebPage>> pages;
    int inspectorPort = 0;
    std::unique_ptr<QWebEngineView> inspectorView;
    QColor defaultColor = Qt::black;
    bool developerMode = false;
    QPointer<OfflineWidget> offlineWidget;
    QPointer<QLabel> loadingLabel;
    bool showLoadingLabel = false;
    QPointer<QTimer> revealTimer;
    QString storageName;
    QUrl pendingUrl;
    QVBoxLayout* layout = nullptr;

    /// The bridge goes with the maker's https pages only, and leaves with them.
    void UpdateBridge(QWebEnginePage* target, const QUrl& url) const
    {
        if (!target)
            return;
        QWebChannel* wanted = MayUseBridge(url) ? channel.data() : nullptr;
        // Touched only on a real change, so moving between two pages that both qualify keeps the
        // channel in place.
        if (target->webChannel() != wanted)
            target->setWebChannel(wanted);
    }
};

KespWebView::KespWebView(const QString& storageName, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->storageName = storageName;
    // Also needed before the port is read below: with an address still in front, the text would
    // not convert to a number and the port would be 0.
    PrepareWebEngine();
    d->developerMode = KespApplication::DeveloperConfigPresent();
    d->channel = new QWebChannel(this);
    d->offlineWidget = new OfflineWidget(this);
    d->loadingLabel = new QLabel(tr("Loading..."), this);
    d->loadingLabel->setAlignment(Qt::AlignCenter);
    d->loadingLabel->setProperty("special-style", QStringLiteral("webview-loading-label"));
    d->offlineWidget->hide();
    d->loadingLabel->hide();

    if (d->developerMode) {
        if (qEnvironmentVariableIsSet("QTWEBENGINE_REMOTE_DEBUGGING")) {
            bool ok = false;
            const int port = QString::fromUtf8(qgetenv("QTWEBENGINE_REMOTE_DEBUGGING")).toInt(&ok, 10);
            d->inspectorPort = ok ? port : 0;
        } else {
            // The system's own wording, missing space included.
            QMessageBox box(QMessageBox::Warning, tr("Web inspector"),
                            tr("The web inspector is unable to access theQTWEBENGINE_REMOTE_DEBUGGING environment "
                               "variable."),
                            QMessageBox::Ok);
            box.exec();
        }
    }

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &KespWebView::ShowContextMenu);

    d->layout = new QVBoxLayout(this);
    d->layout->setContentsMargins(0, 0, 0, 0);
    d->layout->addWidget(d->offlineWidget);
    d->layout->addWidget(d->loadingLabel);

    d->revealTimer = new QTimer(this);
    d->revealTimer->setSingleShot(true);
    d->revealTimer->setInterval(500);
    connect(d->revealTimer, &QTimer::timeout, this, &KespWebView::Reveal);
}

// Safe to call repeatedly, since only the first call creates the view and the profile. Whatever
// uses either of them has to call this first.
void KespWebView::StartEngine()
{
    if (d->view)
        return;
    // The web engine starts with the first view that needs it, so that a window holding a view
    // that is never shown starts no browser.
    PrepareWebEngine();
    d->view = new QWebEngineView(this);
    d->profile = new QWebEngineProfile(d->storageName, this);
    d->view->hide();
    d->view->setAcceptDrops(false);
    // With this policy the view leaves context menu requests to its parent, so they reach the
    // custom menu of this widget.
    d->view->setContextMenuPolicy(Qt::NoContextMenu);
    d->layout->insertWidget(0, d->view);
    if (QWebEnginePage* initial = d->view->page())
        initial->profile()->clearAllVisitedLinks();
    connect(d->view, &QWebEngineView::loadFinished, this, &KespWebView::OnLoadFinished);
    // Connected on the profile, so downloads from every page made on it arrive here.
    connect(d->profile, &QWebEngineProfile::downloadRequested, this, &KespWebView::DownloadRequested);
}

// Left to Qt, the children would be deleted in the order they were created, which puts the profile
// before its pages. Deleting a pointer that is already null does nothing.
KespWebView::~KespWebView()
{
    // No page may outlive the profile it was made on, nor the view hold a page that is gone.
    delete d->view;
    for (const auto& page : d->pages)
        delete page.data();
    delete d->profile;
}

void KespWebView::LoadPage(const QUrl& url)
{
    // An address still waiting for the widget to be shown is dropped, so that it cannot replace
    // this page later.
    d->pendingUrl.clear();
    StartEngine();
    d->view->hide();
    if (d->showLoadingLabel)
        d->loadingLabel->show();
    auto* page = new QvWebPage(d->profile, this,
                               [this](QWebEnginePage* target, const QUrl& next) { d->UpdateBridge(target, next); });
    d->page = page;
    d->pages.emplace_back(page);
    page->setBackgroundColor(d->defaultColor);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    // The engine's own error page is switched off because OnLoadFinished shows the offline notice
    // instead.
    page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // Redirects and script navigations re-decide too, once the page has moved.
    connect(page, &QWebEnginePage::urlChanged, this, [this, page](const QUrl& now) { d->UpdateBridge(page, now); });
    // Decided before loading starts, so a page that may use the channel has it from the beginning.
    d->UpdateBridge(page, url);
    page->load(url);
    d->view->setPage(page);
}

void KespWebView::LoadPageWhenShown(const QUrl& url)
{
    if (isVisible()) {
        LoadPage(url);
        return;
    }
    // Only the latest address is kept: two calls while hidden load the second one alone when the
    // widget appears.
    d->pendingUrl = url;
}

void KespWebView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (d->pendingUrl.isEmpty())
        return;
    // A copy is needed, because LoadPage takes a reference and clears the pending address before
    // it uses its argument.
    const QUrl url = d->pendingUrl;
    d->pendingUrl.clear();
    LoadPage(url);
}

QColor KespWebView::DefaultColor() const { return d->defaultColor; }

void KespWebView::SetDefaultColor(const QColor& color)
{
    d->defaultColor = color;
    // Changes the current page at once; pages made later take the stored colour in LoadPage.
    if (d->page)
        d->page->setBackgroundColor(color);
}

QWebChannel* KespWebView::Channel() const { return d->channel; }

// Null until the engine has started, as is the profile.
QWebEngineView* KespWebView::View() const { return d->view; }

QWebEngineProfile* KespWebView::Profile() const { return d->profile; }

bool KespWebView::EngineStarted() const { return d->view != nullptr; }

QWebEnginePage* KespWebView::Page() const { return d->page; }

QLabel* KespWebView::LoadingLabel() const { return d->loadingLabel; }

int KespWebView::InspectorPort() const { return d->inspectorPort; }

void KespWebView::SetShowLoadingLabel(bool show) { d->showLoadingLabel = show; }

void KespWebView::OnLoadFinished(bool ok)
{
    if (ok) {
        // Starting a running timer begins its 500 ms again, so several loads finishing close
        // together reveal the view once.
        d->revealTimer->start();
        return;
    }
    // Cancels a reveal still due from an earlier success, which would otherwise hide the offline
    // notice again.
    d->revealTimer->stop();
    d->loadingLabel->hide();
    d->view->hide();
    d->offlineWidget->show();
}

void KespWebView::Reveal()
{
    d->loadingLabel->hide();
    d->view->show();
    d->offlineWidget->hide();
}

std::unique_ptr<QMenu> KespWebView::BuildContextMenu()
{
    // The reload action belongs to the view's page, so asking for the menu starts the engine even
    // if nothing has been loaded.
    StartEngine();
    auto menu = std::make_unique<QMenu>();
    QAction* reload = d->view->pageAction(QWebEnginePage::ReloadAndBypassCache);
    reload->setText(tr("Reload"));
    reload->setEnabled(true);
    // Adding an existing action does not hand it over, so it outlives the menu.
    menu->addAction(reload);
    if (d->developerMode)
        menu->addAction(tr("Show inspector"), this, &KespWebView::ShowInspector);
    return menu;
}

void KespWebView::ShowContextMenu(const QPoint& point)
{
    const std::unique_ptr<QMenu> menu = BuildContextMenu();
    // The view is sure to exist here only because the menu was built first.
    const QPoint global = d->view->mapToGlobal(point);
    menu->exec(global);
}

void KespWebView::ShowInspector()
{
    // The window is created once and reused, but the address is loaded anew on each call.
    if (!d->inspectorView)
        d->inspectorView = std::make_unique<QWebEngineView>();
    d->inspectorView->load(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(d->inspectorPort)));
    d->inspectorView->show();
    d->inspectorView->raise();
    d->inspectorView->activateWindow();
}

} // namespace kesp::ui::common
