#pragma once

#include "options/OptionsSettingsWidget.h"

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// The "Cache" page: where the media and timeline caches keep their databases and files, how
/// long unused files stay, how much room each folder takes, the timeline's background caching,
/// and three deletions (media, timeline, OpenFX plug-ins) that act at once after a prompt.
class CacheSettingsWidget : public OptionsSettingsWidget {
    Q_OBJECT

public:
    CacheSettingsWidget(const std::shared_ptr<KespDocument>& document, QWidget* parent);
    ~CacheSettingsWidget() override;

    void Commit() override;
    void RestoreDefaults() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
