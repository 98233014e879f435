#pragma once

#include "options/OptionsSettingsWidget.h"

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// An options page whose options are still to come: it shows nothing and writes nothing.
class ProxyAndPreRenderSettingsWidget : public OptionsSettingsWidget {
    Q_OBJECT

public:
    ProxyAndPreRenderSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent);
    ~ProxyAndPreRenderSettingsWidget() override;

private:
    std::weak_ptr<KespDocument> m_document;
};

} // namespace kesp::ui::common
