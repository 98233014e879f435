#pragma once

#include "options/OptionsSettingsWidget.h"

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// The "Display" page: how new projects' media panel and tracks start out and what the viewer
/// draws. The six mode rows are stored as codes from 1000 up and shown as combo-box indices.
class DisplaySettingsWidget : public OptionsSettingsWidget {
    Q_OBJECT

public:
    DisplaySettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent);
    ~DisplaySettingsWidget() override;

public slots:
    void Commit() override;
    void RestoreDefaults() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
