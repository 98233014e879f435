#pragma once

#include "options/OptionsSettingsWidget.h"

#include <memory>

namespace kesp::ui::common {

class ColorLabelManager;

/// The colour-label page: the sixteen labels (name and colour) and the default label of each
/// object kind, each cell with an open editor. The manager's tables are edited in place, so
/// labelled views follow every edit; committing stores them, restoring the defaults resets and
/// stores them, and a page that goes without committing reads the stored tables back (the
/// built-in ones when nothing is stored), so edits of a cancelled dialog do not stay.
class ColorLabelSettingsWidget : public OptionsSettingsWidget {
    Q_OBJECT

public:
    ColorLabelSettingsWidget(const std::shared_ptr<ColorLabelManager>& manager, QWidget* parent);
    ~ColorLabelSettingsWidget() override;

public slots:
    void Commit() override;
    void RestoreDefaults() override;

private:
    void Populate();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
