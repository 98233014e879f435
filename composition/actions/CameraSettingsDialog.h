#pragma once

#include "common/AssetInfo.h"
#include "widgets/KespDialog.h"

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
}

namespace kesp::ui::composition {

/// "Camera Properties": a camera layer's name and its near and far clip distances. OK is enabled
/// only while the near distance is below the far one; on OK the three values come back through
/// `SignalFinished` (also when nothing changed), before `exec` returns. Cancel and Escape give
/// nothing. The dialog changes nothing itself.
class CameraSettingsDialog : public common::KespDialog {
    Q_OBJECT

public:
    /// `cameraLayer` may be null: the form then shows "New Camera", 0.1 and 100000.
    CameraSettingsDialog(const std::shared_ptr<ledra::AbstractLayer>& cameraLayer, QWidget* parent);
    ~CameraSettingsDialog() override;

    void done(int result) override;

signals:
    void SignalFinished(kesp::ui::common::CameraLayerInfo cameraInfo);

private:
    void UpdateClipState();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::composition
