#pragma once

#include <QWidget>

namespace kesp::ui::common {

/// The base of every page of the options dialog. `Commit` writes the page's edited values to
/// the settings (and may mark the preferences as needing a restart); `RestoreDefaults` puts the
/// edited values back to their defaults, as a rule without writing them.
class OptionsSettingsWidget : public QWidget {
    Q_OBJECT

public:
    explicit OptionsSettingsWidget(QWidget* parent);
    ~OptionsSettingsWidget() override;

public slots:
    virtual void Commit();
    virtual void RestoreDefaults();
};

/// For every label under `page` whose buddy is a check box: a click on the label toggles the box
/// (the application's event filter follows the label's "link-label-to-checkbox" property), and
/// the label shows the box's tool tip. Every page calls it right after building its form.
void LinkLabelsToCheckBoxes(QWidget* page);

} // namespace kesp::ui::common
