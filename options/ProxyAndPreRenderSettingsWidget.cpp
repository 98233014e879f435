#include "options/ProxyAndPreRenderSettingsWidget.h"

namespace kesp::ui::common {

ProxyAndPreRenderSettingsWidget::ProxyAndPreRenderSettingsWidget(const std::shared_ptr<KespDocument>& document,
                                                                 QWidget* parent)
    : OptionsSettingsWidget(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("ProxyAndPreRenderSettingsWidget"));
}

ProxyAndPreRenderSettingsWidget::~ProxyAndPreRenderSettingsWidget() = default;

} // namespace kesp::ui::common
