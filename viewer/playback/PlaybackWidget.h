#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"

#include <QWidget>

#include <memory>

namespace kesp::ledra {
class AbstractLayer;
} // namespace kesp::ledra

namespace kesp::ui::common {
class PlaybackEngine;
} // namespace kesp::ui::common

namespace kesp::ui::viewer {

class OpenGLView;
class ViewerActions;

/// The strip along the bottom of a viewer: the render-progress line, the playhead counter, the
/// scrub slider with the in and out marks, the duration counter and the transport buttons. It
/// owns (or shares with the other viewers of the same composite shot) the playback engine of its
/// timeline, drives it from the viewer's actions and moves the model's playhead with the frames
/// it plays. It publishes the playback state in the timeline's playback data (kind 2900, field
/// 5560). GUI thread.
class PlaybackWidget : public QWidget, public common::ModelObserverAdaptor<common::TimelineModel> {
    Q_OBJECT

public:
    explicit PlaybackWidget(QWidget* parent = nullptr);
    ~PlaybackWidget() override;

    /// Keeps the actions weakly, shows them on the buttons and connects the transport actions.
    /// Needs the engine that binding a model made.
    void SetActions(const std::shared_ptr<ViewerActions>& actions);
    /// Keeps the viewer panel (guarded).
    void SetPanel(QWidget* panel);
    /// Layer viewers only: shows the layer's own time range (empty: nothing).
    void SetLayer(const std::shared_ptr<ledra::AbstractLayer>& layer);
    /// The engine of the bound timeline; empty before a model is bound.
    std::shared_ptr<common::PlaybackEngine> Engine() const;

    /// Starts playback from the model's playhead (direction 0 forward, 1 backward; speed 1-4),
    /// looping over the in-out range while "Loop Playback" is on.
    void Play(int direction, int speed);
    /// "Play/Pause".
    void TogglePlayback();
    /// "Shuttle Left" (1) and "Shuttle Right" (0): faster in the same direction up to 4x, slower
    /// against it and then the other way at 1x.
    void Shuttle(int direction);

    void OnMessage(const common::Message& message) override;
    void ModelChanged(const std::shared_ptr<common::TimelineModel>& oldModel,
                      const std::shared_ptr<common::TimelineModel>& newModel) override;

private:
    void OnFrameChanged(int frame);
    void ScrubAudio(int frame);
    void SetFrameCount(int count);
    void SetCurrentFrame(int frame);
    void SetInOutPoints(int in, int out);
    void PostPlaybackData();
    /// Zoom In (+1) and Zoom Out (-1) of the active view, through its camera controller.
    void ZoomStep(int steps);
    /// Puts the render manager into playback mode for the bound timeline.
    void OnPlaybackStarting();
    void OnPlaybackStarted();
    void OnPlaybackStopped();
    void SetPlayIcon(const QString& icon);
    /// Copies the quality profile and downsample of `profileType` (0 playback, 1 paused) into
    /// every view state of the panel's layout and shows the views' "2d-effects off" label.
    void ApplyRenderProfile(int profileType);
    void OnRenderProfileChanged(int profileType);
    void BuildForm();
    /// The panel's active OpenGL view; null without a live panel or view.
    OpenGLView* ActiveOpenGLView() const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::viewer
