#include "dialogs/LibraryWebView.h"

#include "common/application/WebPages.h"
#include "dialogs/KespWebHelper.h"
#include "platform/KnownFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QWebChannel>
#include <QWebEngineDownloadItem>
#include <QWebEnginePage>

namespace kesp::ui::common {
namespace {

QPointer<LibraryWebView>& SharedView()
{
    static QPointer<LibraryWebView> view;
    return view;
}

/// `name` in `folder`, or the first of "base (1).ext", "base (2).ext", ... that is free.
QString FreeName(const QDir& folder, const QString& name)
{
    if (!QFileInfo::exists(folder.filePath(name)))
        return name;
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix();
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(suffix);
        if (!QFileInfo::exists(folder.filePath(candidate)))
            return candidate;
    }
}

} // namespace

LibraryWebView::LibraryWebView(const std::shared_ptr<KespDocument>& document, QWidget* parent)
    : KespWebView(QStringLiteral("library"), parent)
{
    SetShowLoadingLabel(true);
    LoadingLabel()->setText(tr("Loading Library..."));
    Channel()->registerObject(QStringLiteral("qvApplicationApi"), new KespWebHelper(document, this));
    connect(this, &KespWebView::DownloadRequested, this, &LibraryWebView::AcceptLibraryDownload);
    LoadPageWhenShown(LibraryPageUrl());
}

LibraryWebView::~LibraryWebView() = default;

LibraryWebView* LibraryWebView::Shared() { return SharedView().data(); }

void LibraryWebView::SetShared(LibraryWebView* view) { SharedView() = view; }

bool LibraryWebView::AcceptLibraryDownload(QWebEngineDownloadItem* download)
{
    if (!download || download->state() != QWebEngineDownloadItem::DownloadRequested)
        return false;
    const QWebEnginePage* page = download->page();
    const QString name = QFileInfo(download->downloadFileName()).fileName();
    const QDir folder(platform::KnownFolders::Path(platform::KnownFolder::Downloads));
    if (!page || !MayUseBridge(page->url()) || !name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1Char('.')) || !QDir().mkpath(folder.path())) {
        download->cancel();
        return false;
    }
    download->setDownloadDirectory(folder.path());
    download->setDownloadFileName(FreeName(folder, name));
    download->accept();
    return true;
}

} // namespace kesp::ui::common
