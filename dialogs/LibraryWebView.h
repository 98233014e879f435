#pragma once

#include "dialogs/KespWebView.h"

#include <memory>

class QWebEngineDownloadItem;

namespace kesp::ui::common {

class KespDocument;

/// The view of the content library's page, with the program's helper published to it as
/// "qvApplicationApi". The program has one, created by the main window and reachable through
/// Shared(); the library panel shows it while it exists. The page loads when the view is first
/// shown.
class LibraryWebView : public KespWebView {
    Q_OBJECT

public:
    explicit LibraryWebView(const std::shared_ptr<KespDocument>& document, QWidget* parent = nullptr);
    ~LibraryWebView() override;

    /// The program's view; null before the main window made it and after it was destroyed.
    static LibraryWebView* Shared();
    static void SetShared(LibraryWebView* view);

    /// Accepts a download only when the maker's page started it and it is a ".zip": it is saved
    /// in the user's downloads folder under the suggested name reduced to its last component,
    /// numbered like "pack (1).zip" instead of replacing a file. Anything else is cancelled.
    /// Returns whether it was accepted.
    static bool AcceptLibraryDownload(QWebEngineDownloadItem* download);
};

} // namespace kesp::ui::common
