#pragma once

#include <QWidget>

namespace kesp::ui::common {

/// The base of every page of the options dialog. `Commit` writes the page's edited values to
/// the settings (and may mark the preferences as needing a restart); `RestoreDefaults` puts the
/// edited values back to their defaults without writing them.
class OptionsSettingsWidget : public QWidget {
    Q_OBJECT

public:
    explicit OptionsSettingsWidget(QWidget* parent);
    ~OptionsSettingsWidget() override;

public slots:
    virtual void Commit();
    virtual void RestoreDefaults();
};

} // namespace kesp::ui::common
