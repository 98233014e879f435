#pragma once

#include <QWebEnginePage>
#include <QWidget>

#include <functional>

namespace kesp::ui::common {

/// A page whose clicked main-frame links open in the system's browser; every navigation of the
/// main frame that stays is first shown to `beforeNavigation` (the view gives or takes the
/// bridge there).
class QvWebPage : public QWebEnginePage {
    Q_OBJECT

public:
    QvWebPage(QWebEngineProfile* profile, QObject* parent,
              std::function<void(QWebEnginePage*, const QUrl&)> beforeNavigation);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    std::function<void(QWebEnginePage*, const QUrl&)> m_beforeNavigation;
};

/// The form shown instead of a page that could not be loaded.
class OfflineWidget : public QWidget {
    Q_OBJECT

public:
    explicit OfflineWidget(QWidget* parent);
};

} // namespace kesp::ui::common
