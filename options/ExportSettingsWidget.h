#pragma once

#include "options/OptionsSettingsWidget.h"

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// The "Export" page: the default export and snapshot folders, the removal of known extensions
/// from export names, the time format of the export panel (stored and announced as soon as it is
/// picked) and the completion beep.
class ExportSettingsWidget : public OptionsSettingsWidget {
    Q_OBJECT

public:
    ExportSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent);
    ~ExportSettingsWidget() override;

    void Commit() override;
    void RestoreDefaults() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
