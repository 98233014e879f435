#pragma once

#include <QActionGroup>

#include <memory>
#include <set>
#include <vector>

namespace kesp::ledra {
class AbstractLayer;
class AssetLayer;
class Project;
} // namespace kesp::ledra

namespace kesp::ui::composition {

/// The "Options" part of the layer menu: the check actions "Visible", "Mute", "Motion Blur" and
/// "Show Waveform", shown where they make sense for the selected layers and checked when every
/// selected layer has the option on. It changes nothing itself: its signals carry the user's
/// choice to the layer edits. Not exclusive; built without a parent. GUI thread only.
class LayerOptionsActionGroup : public QActionGroup {
    Q_OBJECT

public:
    LayerOptionsActionGroup();
    ~LayerOptionsActionGroup() override;

    /// Shows, hides and checks the four actions for the layers and keeps their asset layers that
    /// can show a waveform as the target of the waveform toggle; true when any action is shown.
    bool SyncToLayers(const std::set<std::shared_ptr<ledra::AbstractLayer>>& layers,
                      const std::shared_ptr<ledra::Project>& project);

    QAction* VisibleAction() const;
    QAction* MuteAction() const;
    QAction* MotionBlurAction() const;
    QAction* ShowWaveformAction() const;

signals:
    void SignalSetVisible(bool visible);
    void SignalSetMuted(bool muted);
    void SignalSetMotionBlur(bool motionBlur);
    /// The asset layers of the last synchronisation that can show a waveform.
    void SetWaveformsVisible(const std::vector<std::shared_ptr<ledra::AssetLayer>>& selectedAudioAssetLayers,
                             bool waveformsVisible);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::composition
