#pragma once

#include <QWidget>

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// The view of the content library's page. The program has one, created by the main window
/// and reachable through Shared(); the library panel shows it while it exists.
class LibraryWebView : public QWidget {
    Q_OBJECT

public:
    explicit LibraryWebView(const std::shared_ptr<KespDocument>& document, QWidget* parent = nullptr);
    ~LibraryWebView() override;

    /// The program's view; null before the main window made it and after it was destroyed.
    static LibraryWebView* Shared();
    static void SetShared(LibraryWebView* view);

private:
    std::weak_ptr<KespDocument> m_document;
};

} // namespace kesp::ui::common
