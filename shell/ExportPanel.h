#pragma once

#include "shell/AbstractPanel.h"

#include <QPointer>

#include <memory>

namespace kesp::ui::common {
class KespDocument;
}

namespace kesp::ui::exporter {
class ExportPanelWidget;
}

namespace kesp::ui {

/// The export panel: the export queue and the export presets of the document.
class ExportPanel : public AbstractPanel {
    Q_OBJECT

public:
    ExportPanel(const std::shared_ptr<common::KespDocument>& document, QWidget* parent);
    ~ExportPanel() override;

    QString Title() const override;
    QString HelpPage() const override;

    exporter::ExportPanelWidget* Content() const;

private:
    QPointer<exporter::ExportPanelWidget> m_content;
};

} // namespace kesp::ui
