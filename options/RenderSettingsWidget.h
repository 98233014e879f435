#pragma once

#include "options/OptionsSettingsWidget.h"

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// The "Render" page: the default colour bit depth, antialiasing and map sizes, and the video
/// decoding and encoding switches, which reach the open project and the views at `Commit`.
class RenderSettingsWidget : public OptionsSettingsWidget {
    Q_OBJECT

public:
    RenderSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent);
    ~RenderSettingsWidget() override;

    void Commit() override;
    void RestoreDefaults() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
