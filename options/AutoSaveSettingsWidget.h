#pragma once

#include "options/OptionsSettingsWidget.h"

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// The "Auto Save" page: whether open projects are saved automatically, how often, and the folder
/// that receives the files; committing another folder deletes the files of the previous one.
class AutoSaveSettingsWidget : public OptionsSettingsWidget {
    Q_OBJECT

public:
    AutoSaveSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent);
    ~AutoSaveSettingsWidget() override;

    void Commit() override;
    void RestoreDefaults() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
