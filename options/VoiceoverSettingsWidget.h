#pragma once

#include "options/OptionsSettingsWidget.h"

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// The "Voiceover" page: the folder the voice-over recorder saves its recordings into
/// ("VoiceoverPath"), shown and stored with native separators.
class VoiceoverSettingsWidget : public OptionsSettingsWidget {
    Q_OBJECT

public:
    VoiceoverSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent);
    ~VoiceoverSettingsWidget() override;

    void Commit() override;
    void RestoreDefaults() override;

private:
    void ChooseFolder();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
