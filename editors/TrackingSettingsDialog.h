#pragma once

#include "engines/ledra/tracking/TrackingOptions.h"
#include "widgets/KespDialog.h"

#include <QMetaType>

namespace kesp::ui::composition {

/// "Track & Stabilize Options": the error tolerance (as a percentage), the optical-flow
/// iterations and the template match's channels and comparison method. Stores nothing: an
/// accepted dialog hands the edited options back through `SetTrackingOptions`, once.
class TrackingSettingsDialog : public common::KespDialog {
    Q_OBJECT

public:
    TrackingSettingsDialog(const ledra::TrackingOptions& options, QWidget* parent);
    ~TrackingSettingsDialog() override;

signals:
    void SetTrackingOptions(ledra::TrackingOptions trackingOptions);

private:
    void OnAccepted();
    void ResetToDefaults();
    void Show(const ledra::TrackingOptions& options);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::composition

Q_DECLARE_METATYPE(kesp::ledra::TrackingOptions)
