#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace kesp::ui::common {

/// The embedded pages: "config.ini" may name each; otherwise the edition-6000 redirect page.
QUrl LoginPageUrl();
QUrl HomePageUrl();
QUrl LibraryPageUrl();

/// The base address of the maker's program-data web service: "webservice/url" of
/// "config.ini" when it is an https address, otherwise the built-in one.
QUrl WebServiceBaseUrl();

/// Opens an address in the user's browser; only http and https addresses are opened.
bool OpenWebPage(const QUrl& url);
/// Opens an address with the desktop's handler (the browser for web pages); when none can be
/// started, says so in a box on `parent` and returns false.
bool ShowWebPage(const QUrl& url, QWidget* parent);
/// Whether `OpenWebPage` would open the address.
bool IsBrowsableUrl(const QUrl& url);
/// Whether a page may be given the program's bridge object: only the maker's own pages, over
/// https (the host of the maker's web service, on its port, without user information).
bool MayUseBridge(const QUrl& page);

/// Test hook: while set, `OpenWebPage` hands browsable addresses to `opener` instead of the
/// desktop (an empty function restores the desktop).
void SetWebPageOpener(std::function<bool(const QUrl&)> opener);

} // namespace kesp::ui::common
