#pragma once

#include "common/AsyncTaskQueue.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace kesp::ui::common {
class KespDocument;
}

namespace kesp::ui::exporter {

class ExportPresetActions;
class ExportPresetComboBox;
class ExportPresetTreeView;
class ExportPreviewWidget;
class ExportTaskActions;
class ExportTaskTreeView;

/// The content of the export panel. The "Queue" tab holds the default-preset box, the options menu, the start/suspend
/// button, the queue list, the queue's error row and the running task's preview; the "Presets" tab the preset search,
/// the new-preset and delete buttons, the preset list and the preset manager's error row. The widget mirrors the
/// queue's state on the start/suspend action and button and shows the managers' last errors; everything else is the
/// queue list's.
class ExportPanelWidget : public QWidget {
    Q_OBJECT

public:
    ExportPanelWidget(const std::shared_ptr<common::KespDocument>& document, QWidget* parent);
    ~ExportPanelWidget() override;

    const std::shared_ptr<ExportTaskActions>& TaskActions() const { return m_taskActions; }
    const std::shared_ptr<ExportPresetActions>& PresetActions() const { return m_presetActions; }

private:
    void BuildForm();
    void OnQueueStateChanged(common::AsyncTaskQueue::State state);

    std::weak_ptr<common::KespDocument> m_document;
    std::shared_ptr<ExportTaskActions> m_taskActions;
    std::shared_ptr<ExportPresetActions> m_presetActions;
    QTabWidget* m_tabs = nullptr;
    ExportPresetComboBox* m_defaultPreset = nullptr;
    QToolButton* m_options = nullptr;
    QToolButton* m_startSuspend = nullptr;
    ExportTaskTreeView* m_tasks = nullptr;
    QWidget* m_exportError = nullptr;
    QLabel* m_exportErrorText = nullptr;
    QLineEdit* m_presetSearch = nullptr;
    QToolButton* m_addPreset = nullptr;
    QToolButton* m_deletePreset = nullptr;
    ExportPresetTreeView* m_presets = nullptr;
    QWidget* m_presetError = nullptr;
    QLabel* m_presetErrorText = nullptr;
    ExportPreviewWidget* m_preview = nullptr;
};

} // namespace kesp::ui::exporter
