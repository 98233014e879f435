/*
 * Builds the cell widget from a checkable icon button and a label, side by side without margins.
 * It holds no task data: its owner sets both children through the accessors and listens for
 * ExportAreaWasChanged to learn of a click.
 */
#include "exportpanel/ExportTaskDurationEditorWidget.h"

#include "engines/kivo/ElidedLabel.h"
#include "widgets/ElidedToolButton.h"

#include <QHBoxLayout>
#include <QVariant>

namespace kesp::ui::exporter {

ExportTaskDurationEditorWidget::ExportTaskDurationEditorWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ExportTaskDurationEditorWidget"));
    resize(400, 23);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* area = new common::ElidedToolButton(this);
    area->setObjectName(QStringLiteral("toolButtonExportArea"));
    area->setFocusPolicy(Qt::NoFocus);
    area->setCheckable(true);
    area->setChecked(false);
    area->setToolButtonStyle(Qt::ToolButtonIconOnly);
    area->setProperty("no-background", true);
    area->setProperty("icon-only-no-padding", true);
    area->setProperty("special-style", QStringLiteral("export-area"));
    area->setToolTip(tr("Toggle between Content and In/Out area"));
    m_area = area;
    layout->addWidget(area);

    // Placeholder until the owner sets the real duration.
    auto* duration = new kivo::ElidedLabel(QStringLiteral("<timecode>"), this);
    duration->setObjectName(QStringLiteral("labelDuration"));
    m_duration = duration;
    layout->addWidget(duration);

    // clicked, unlike toggled, stays silent on setChecked, so an owner that refreshes the button
    // does not hear its own change as a user's.
    connect(area, &QToolButton::clicked, this,
            [this](bool checked) { emit ExportAreaWasChanged(checked ? InOut : Content); });
}

ExportTaskDurationEditorWidget::~ExportTaskDurationEditorWidget() = default;

} // namespace kesp::ui::exporter
