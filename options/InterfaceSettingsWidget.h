#pragma once

#include "options/OptionsSettingsWidget.h"

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// The "Interface" page: language, theme, high-DPI scaling and the interface switches. Every row
/// is written through its preference setter; the quick-actions switch is stored as soon as the
/// user changes it, and `RestoreDefaults` stores the defaults at once.
class InterfaceSettingsWidget : public OptionsSettingsWidget {
    Q_OBJECT

public:
    InterfaceSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent);
    ~InterfaceSettingsWidget() override;

public slots:
    void Commit() override;
    void RestoreDefaults() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
