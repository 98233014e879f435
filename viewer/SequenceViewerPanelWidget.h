#pragma once

#include "viewer/ViewerPanelWidget.h"

class QGridLayout;

namespace kesp::ui::viewer {

class PlaybackWidget;
class SequenceProxy;
class ViewerToolBar;

/// The viewer of the project's editing sequence: one OpenGL view, the tool bar and the playback
/// bar. In display mode 1001 it shows the editing view (the frames the edit in progress asks
/// for) instead of the sequence frame. GUI thread only.
class SequenceViewerPanelWidget : public ViewerPanelWidget {
    Q_OBJECT

public:
    SequenceViewerPanelWidget(const std::shared_ptr<common::SignalSlotController>& signalHub, QWidget* parent);
    ~SequenceViewerPanelWidget() override;

    /// Renders the view, while rendering is on, the sequence is the current timeline and the
    /// viewer (not the layer viewer) was activated last.
    void RenderViews() override;
    void OnMessage(const common::Message& message) override;
    void ModelChanged(const std::shared_ptr<common::CommonModel>& oldModel,
                      const std::shared_ptr<common::CommonModel>& newModel) override;

    ViewerToolBar* ToolBar() const;
    PlaybackWidget* Playback() const;
    /// The view's OpenGL view; null without one.
    QWidget* CentralWidget() const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void OnRenderingEnabled() override;

private:
    std::shared_ptr<SequenceProxy> FirstProxy() const;
    void CacheFrames(int mode);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::viewer
