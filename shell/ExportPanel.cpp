/*
 * Wraps the export widget in a closable, draggable panel whose identity comes from the panel type
 * table, so PanelTypeExport needs an entry there. The widget fills the panel without margins.
 */
#include "shell/ExportPanel.h"

#include "exportpanel/ExportPanelWidget.h"
#include "shell/PanelTypes.h"

#include <QHBoxLayout>

namespace kesp::ui {

ExportPanel::ExportPanel(const std::shared_ptr<common::KespDocument>& document, QWidget* parent)
    : AbstractPanel(common::PanelTypeExport, qvtl::QvID(FindPanelType(common::PanelTypeExport)->id), parent)
{
    SetClosable(true);
    SetDraggable(true);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_content = new exporter::ExportPanelWidget(document, this);
    box->addWidget(m_content);
    // Focus given to the panel passes on to the widget inside it.
    setFocusProxy(m_content);
}

ExportPanel::~ExportPanel() = default;

QString ExportPanel::Title() const { return tr("Export"); }

QString ExportPanel::HelpPage() const { return QStringLiteral("export-panel"); }

exporter::ExportPanelWidget* ExportPanel::Content() const { return m_content; }

} // namespace kesp::ui
