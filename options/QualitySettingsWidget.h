#pragma once

#include "options/OptionsSettingsWidget.h"

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// The "Quality Profiles" page: the six render switches of each of the four quality profiles, in
/// a property tree of one group per profile.
class QualitySettingsWidget : public OptionsSettingsWidget {
    Q_OBJECT

public:
    QualitySettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent);
    ~QualitySettingsWidget() override;

    void Commit() override;
    /// Removes the four profiles' stored switches at once, so that the built-ins apply even
    /// when the dialog is then cancelled, and shows them.
    void RestoreDefaults() override;

private:
    void Reload();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
