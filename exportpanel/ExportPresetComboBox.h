#pragma once

#include "exporter/presets/ExportPreset.h"

#include <QComboBox>

#include <memory>

Q_DECLARE_METATYPE(kesp::ui::exporter::ExportPresetWeakPtr)

namespace kesp::ui::exporter {

class ExportPresetManager;
class ExportPresetModel;

/// The drop-down list of the preset manager's presets (shipped ones, then the user's in
/// italics). It follows the manager's changes keeping the chosen preset, and tells its owner
/// only when the user picks one (`PresetWasChanged`); without presets, or without a chosen
/// one, it shows a placeholder.
class ExportPresetComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit ExportPresetComboBox(QWidget* parent = nullptr);
    ~ExportPresetComboBox() override;

    void SetPresetManager(const std::shared_ptr<ExportPresetManager>& manager);
    /// The chosen preset; null when none is chosen or it is gone.
    ExportPresetPtr CurrentPreset() const;
    /// Chooses `preset` (null chooses none) without emitting `PresetWasChanged`.
    void SetCurrentPreset(const ExportPresetPtr& preset);
    /// What the box shows, before it is elided to the edit field.
    QString ShownText() const;

signals:
    void PresetWasChanged(kesp::ui::exporter::ExportPresetPtr preset);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Refresh();
    void OnIndexChanged(int index);

    std::unique_ptr<ExportPresetModel> m_model;
};

} // namespace kesp::ui::exporter
