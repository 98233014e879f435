#pragma once

#include "options/OptionsSettingsWidget.h"

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// The "Proxies & Pre-Renders" page: the proxy and pre-render folders, the proxy quality of new
/// media and the integrated-GPU switch, and four clean-ups that delete proxies and pre-renders at
/// once, after a confirmation.
class ProxyAndPreRenderSettingsWidget : public OptionsSettingsWidget {
    Q_OBJECT

public:
    ProxyAndPreRenderSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent);
    ~ProxyAndPreRenderSettingsWidget() override;

    void Commit() override;
    void RestoreDefaults() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
