#include "viewer/FullScreenPreviewWidget.h"

namespace kesp::ui::common {

FullScreenPreviewWidget::FullScreenPreviewWidget(const std::shared_ptr<KespDocument>& document, QWidget* mainWindow)
    : QWidget(nullptr)
    , m_document(document)
    , m_mainWindow(mainWindow)
{
}

FullScreenPreviewWidget::~FullScreenPreviewWidget() = default;

} // namespace kesp::ui::common
