/*
 * Supplies the addresses of the program's web pages and service, decides which addresses may be
 * opened or given the bridge object, and opens them. Values from the configuration file come
 * before the built-in ones. The service address is also the yardstick for the bridge check, so
 * configuring another service moves that permission with it.
 */
#include "common/application/WebPages.h"

#include "common/application/KespApplication.h"
#include "common/settings/ConfigFile.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>

#include <utility>

namespace kesp::ui::common {
namespace {

QUrl ConfiguredOrBuilt(const QString& key, const QString& page)
{
    if (ConfigFileExists()) {
        const QString configured = ConfigValue(key);
        if (!configured.isEmpty())
            return QUrl(configured);
    }
    return KespApplication::WebPageUrl(6000, page);
}

std::function<bool(const QUrl&)>& Opener()
{
    // One function object shared by the setter and `OpenWebPage`, created on first use; empty
    // means the desktop opens the page.
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

} // namespace

QUrl LoginPageUrl() { return ConfiguredOrBuilt(QStringLiteral("login/url"), QStringLiteral("login")); }

QUrl HomePageUrl() { return ConfiguredOrBuilt(QStringLiteral("homescreen/url"), QStringLiteral("home")); }

QUrl LibraryPageUrl() { return ConfiguredOrBuilt(QStringLiteral("library/url"), QStringLiteral("library")); }

QUrl WebServiceBaseUrl()
{
    const QUrl configured(ConfigValue(QStringLiteral("webservice/url")));
    // An address with another scheme or without a host falls back to the built-in one, so callers
    // get an https address with a host.
    if (configured.isValid() && configured.scheme() == QLatin1String("https") && !configured.host().isEmpty())
        return configured;
    return QUrl(QStringLiteral("https://programdata.tessaro.example"));
}

bool IsBrowsableUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool MayUseBridge(const QUrl& page)
{
    const QUrl maker = WebServiceBaseUrl();
    // Hosts are compared whole, so a subdomain does not match. `port(443)` fills in a missing
    // port, which makes an address without one equal to an address that names 443.
    return page.isValid() && page.scheme() == QLatin1String("https") && !page.host().isEmpty()
        && page.userInfo().isEmpty() && page.host().compare(maker.host(), Qt::CaseInsensitive) == 0
        && page.port(443) == maker.port(443);
}

bool OpenWebPage(const QUrl& url)
{
    // Checked before the opener is consulted, so a replaced opener receives only browsable
    // addresses too.
    if (!IsBrowsableUrl(url))
        return false;
    if (Opener())
        return Opener()(url);
    return QDesktopServices::openUrl(url);
}

void SetWebPageOpener(std::function<bool(const QUrl&)> opener) { Opener() = std::move(opener); }

bool ShowWebPage(const QUrl& url, QWidget* parent)
{
    // Goes straight to the desktop; an opener set for `OpenWebPage` has no effect here.
    if (QDesktopServices::openUrl(url))
        return true;
    QMessageBox::warning(
        parent, QCoreApplication::applicationName(),
        QCoreApplication::translate("kesp::ui::common::WebPages", "No web browser could be started to show %1.")
            .arg(url.toDisplayString()));
    return false;
}

} // namespace kesp::ui::common
