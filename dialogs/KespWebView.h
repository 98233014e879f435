#pragma once

#include <QColor>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <memory>

class QLabel;
class QMenu;
class QWebChannel;
class QWebEngineDownloadItem;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace kesp::ui::common {

/// Sets up the web engine's environment before its first use: the sandbox of its helper
/// processes is switched off only when the program runs as the super user (which the sandbox
/// refuses, as in containers), and the remote-debugging server, when asked for, listens on the
/// loopback address only.
void PrepareWebEngine();

/// The frame in which the editor shows the maker's web pages: a web profile of its own, a web
/// channel for the page's scripts (given only to the maker's https pages), a loading label, an
/// offline message when a page cannot be loaded, clicked links in the system's browser, a
/// context menu with "Reload" and, in developer mode, a web inspector.
class KespWebView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor defaultColor READ DefaultColor WRITE SetDefaultColor)

public:
    KespWebView(const QString& storageName, QWidget* parent);
    ~KespWebView() override;

    /// Shows the page at `url` in a new page of the view's profile.
    void LoadPage(const QUrl& url);
    /// `LoadPage` now when the view is visible, else when it is first shown: a view that is never
    /// shown starts no web engine.
    void LoadPageWhenShown(const QUrl& url);

    QColor DefaultColor() const;
    /// Also recolours the current page at once.
    void SetDefaultColor(const QColor& color);

    QWebChannel* Channel() const;
    /// The web-engine view and the view's own profile; null until the first `LoadPage` (or
    /// context menu) started the engine.
    QWebEngineView* View() const;
    QWebEngineProfile* Profile() const;
    bool EngineStarted() const;
    /// The page of the last `LoadPage`; null before.
    QWebEnginePage* Page() const;
    QLabel* LoadingLabel() const;
    /// The context menu as it is shown at a right click: "Reload", and "Show inspector" in
    /// developer mode.
    std::unique_ptr<QMenu> BuildContextMenu();
    /// The port of the remote-debugging server the inspector shows; 0 when unknown.
    int InspectorPort() const;

signals:
    /// Every download the view's profile is asked for; the receiver accepts or cancels it.
    void DownloadRequested(QWebEngineDownloadItem* download);

protected:
    void SetShowLoadingLabel(bool show);
    void showEvent(QShowEvent* event) override;

private:
    void StartEngine();
    void OnLoadFinished(bool ok);
    void Reveal();
    void ShowContextMenu(const QPoint& point);
    void ShowInspector();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
