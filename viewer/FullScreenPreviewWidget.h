#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// The full-screen preview of the viewer. Owned by the document; created hidden and without a
/// parent. Showing frames is not available yet.
class FullScreenPreviewWidget : public QWidget {
    Q_OBJECT

public:
    FullScreenPreviewWidget(const std::shared_ptr<KespDocument>& document, QWidget* mainWindow);
    ~FullScreenPreviewWidget() override;

    QWidget* MainWindow() const { return m_mainWindow; }

private:
    std::weak_ptr<KespDocument> m_document;
    QPointer<QWidget> m_mainWindow;
};

} // namespace kesp::ui::common
