#pragma once

#include "options/OptionsSettingsWidget.h"

#include <memory>

namespace kesp::ui::common {

class KespDocument;
struct AVData;

/// The "General" page: undo depth, default lengths, the new-project format (a composition
/// template, kept in group "Editor"), waveform drawing and project and media behaviours.
class GeneralSettingsWidget : public OptionsSettingsWidget {
    Q_OBJECT

public:
    GeneralSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent);
    ~GeneralSettingsWidget() override;

    /// The stored new-project format over the built-in one (1920 x 1080, square pixels, 30 fps,
    /// 48000 Hz), each key of group "Editor" only when present and sound: sizes kept within 1 and
    /// the smaller of the largest texture and 8192, a rate near 24, 30 or 60 snapped to it or to
    /// its fractional rate, a pixel aspect code of 0 to 7, a sample rate of the usual ones.
    static AVData StoredNewProjectFormat();

public slots:
    void Commit() override;
    void RestoreDefaults() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
