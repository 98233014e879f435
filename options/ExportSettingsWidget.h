#pragma once

#include "options/OptionsSettingsWidget.h"

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// An options page whose options are still to come: it shows nothing and writes nothing.
class ExportSettingsWidget : public OptionsSettingsWidget {
    Q_OBJECT

public:
    ExportSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent);
    ~ExportSettingsWidget() override;

private:
    std::weak_ptr<KespDocument> m_document;
};

} // namespace kesp::ui::common
