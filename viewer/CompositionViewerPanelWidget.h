#pragma once

#include "viewer/ViewerPanelWidget.h"

#include <QPointer>

class QGridLayout;
class QLabel;
class QSplitter;

namespace kesp::ledra {
class AbstractAsset;
class MediaPath;
} // namespace kesp::ledra

namespace kesp::ui::composition {
class CompositionModel;
} // namespace kesp::ui::composition

namespace kesp::ui::viewer {

class CompositionProxy;
class PlaybackWidget;
class ViewerToolBar;

/// The viewer of a composite shot: one to four OpenGL views in the layout the shot's panel render
/// state records (layouts 0 to 4; 5 and anything else show no view), the tool bar on the left and
/// the playback bar under the views. It keeps the layout, the active view and the splitter
/// positions in the panel render state, passes the model's messages to its view responder and asks
/// the render manager for frames of its views. GUI thread only.
class CompositionViewerPanelWidget : public ViewerPanelWidget {
    Q_OBJECT

public:
    CompositionViewerPanelWidget(const std::shared_ptr<common::SignalSlotController>& signalHub, QWidget* parent);
    ~CompositionViewerPanelWidget() override;

    /// Renders every view at the shot's playhead, while rendering is on, the shot is the current
    /// timeline and the viewer (not the layer viewer) was activated last.
    void RenderViews() override;
    /// Builds the views of the stored layout anew; the first view becomes the active one.
    void BuildViews();

    void OnMessage(const common::Message& message) override;
    void ModelChanged(const std::shared_ptr<common::CommonModel>& oldModel,
                      const std::shared_ptr<common::CommonModel>& newModel) override;

    ViewerToolBar* ToolBar() const;
    PlaybackWidget* Playback() const;
    /// The single view or the outermost splitter; null without views.
    QWidget* CentralWidget() const;
    /// The first view whose state shows the shot through its camera (view type 0 or 1).
    std::shared_ptr<CompositionProxy> FirstCameraView() const;

    void setVisible(bool visible) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void OnRenderingEnabled() override;

private:
    std::shared_ptr<composition::CompositionModel> ShotModel() const;
    QSplitter* CreateSplitter(int index, Qt::Orientation orientation);
    void StoreSplitterPosition(int index);
    void RestoreSplitterPosition(QSplitter* splitter, int layout, int index);
    void ActivateFirstView();
    void OnPlaybackError(const QString& text);
    void OnPlaybackSuccess();
    void CacheFrames(int mode);
    void ConnectPlaybackEngine();

    struct Private;
    std::unique_ptr<Private> d;
};

/// Binding a viewer makes the shared render context current; when none was current before, none
/// is afterwards (start-up checks read the current context to learn about the card).
struct NoContextLeftCurrent {
    NoContextLeftCurrent();
    ~NoContextLeftCurrent();
    NoContextLeftCurrent(const NoContextLeftCurrent&) = delete;
    NoContextLeftCurrent& operator=(const NoContextLeftCurrent&) = delete;
    bool noneBefore;
};

/// What the render thread keeps pixels of for a media or image asset; empty for other assets.
ledra::MediaPath MediaPathOfAsset(const std::shared_ptr<ledra::AbstractAsset>& asset);

/// The form the composite-shot and sequence viewers share: a grid with the tool bar left of the
/// view area, which holds a stand-in label until views come, and the playback bar under it.
struct ViewerForm {
    QGridLayout* gridLayout = nullptr;
    ViewerToolBar* widgetToolbar = nullptr;
    QLabel* dummyWidget = nullptr;
    PlaybackWidget* widgetPlayback = nullptr;
};

/// Lays that form out on `panel` (named `name` unless it has a name already).
ViewerForm BuildViewerForm(QWidget& panel, const QString& name);

/// Empties a viewer's view area in `grid`: the stand-in label goes for good and the widget shown
/// there is deleted.
void ClearViewArea(QGridLayout& grid, QLabel*& dummyWidget, QPointer<QWidget>& central);

/// The tool bar works on the panel's first view: a chosen tool becomes its tool, and a double
/// click on the button of its current tool goes to that tool.
void ConnectToolBarToFirstView(ViewerToolBar& toolBar, ViewerPanelWidget& panel);

/// The actions check the tool action of each tool `view` switches to, while they live.
void CheckToolActionsOf(OpenGLView& view, const std::shared_ptr<ViewerActions>& actions);

/// Tells the model's observers that `proxy` is now the viewer's active view (a broadcast change of
/// field 1710 of kind 2204, marker 1); nothing without a model or a proxy.
void PostActiveProxy(const std::shared_ptr<common::CommonModel>& model, const std::shared_ptr<TimelineProxy>& proxy);

/// The input-method answer of a viewer panel: enabled while a text box is edited and the edit is
/// not paused, the panel's font while editing, otherwise the widget's own answer.
QVariant AnswerInputMethodQuery(const IMEContextWidget& panel, Qt::InputMethodQuery query, const QWidget* offsetWidget,
                                const QVariant& widgetAnswer);

/// The OpenGL view a viewer panel hands keys and input-method geometry to: the first of its
/// OpenGL view children (searched recursively) that is active in its layout, else the first.
OpenGLView* KeyTargetView(const QWidget& panel);

} // namespace kesp::ui::viewer
