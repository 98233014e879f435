#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/PanelType.h"
#include "qvtl/QvID.h"

#include <QGraphicsView>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;

namespace kesp::ledra {
class AbstractAsset;
class AbstractPlugin;
class MediaAsset;
} // namespace kesp::ledra

namespace kesp::ui::composition {

class CompositionModel;

/// The content of a composite-shot panel: the shot's property tree and, to its right, the time
/// bar over the layer timeline or the value graph of the same rows, with the timeline tools, the
/// current time, the new-layer and make-composite-shot buttons, the search field, the zoom
/// control, and a tool bar of key-frame, graph, cache and export buttons. The buttons take their
/// behaviour from the shot's action collection, which the panel creates and hands to the model
/// for its own lifetime. The splitter position and the zoom are restored from the shot on the
/// first show and stored back in it as the user changes them.
class CompositionPanelWidget : public QWidget, public common::ModelObserverAdaptor<CompositionModel> {
public:
    struct Private;

    CompositionPanelWidget(const std::shared_ptr<CompositionModel>& model, QWidget* parent);
    ~CompositionPanelWidget() override;

    /// Follows the shot's timeline tool (field 5013): cursors, drag modes and scroll options of
    /// the editing views. boost::bad_any_cast when the change's object is not a composite shot.
    void OnMessage(const common::Message& message) override;
    /// A view's own hand drag: the drag tool while it lasts, the previous tool after it.
    void OnDragModeChanged(QGraphicsView::DragMode mode);
    /// The shot's shortcuts work everywhere while one of the panels whose work they serve is
    /// active (2, 32, 64, 128, 256, 512, 1024, 2048, 2051, 2053, 2054, 2055), else inside the panel.
    void UpdateShortcutContext(common::PanelType activePanelType);
    /// Tells the time bars which frames of the shot are cached, while it is the viewer's
    /// timeline and the cache can be used.
    void RefreshCacheFrames();

    /// The panel has become the active one: refreshes the cached frames.
    void Activated();
    int ActivationCount() const;
    /// The time bar, the layer timeline and the value graph.
    std::vector<QGraphicsView*> TimelineViews() const;
    /// The actions whose shortcut scope follows the active panel.
    std::vector<QAction*> Actions() const;

    // The handlers of the editor's requests and of the views' context menus.
    void OnInsertEffectOnTimeline(const std::shared_ptr<ledra::AbstractPlugin>& plugin,
                                  const qvtl::QvID& targetModelID);
    void OnInsertTrimmerAsset(const std::shared_ptr<ledra::AbstractAsset>& asset);
    void OnOverlayAudioRecording(const std::shared_ptr<ledra::MediaAsset>& mediaAsset, int startFrame);
    void ShowValueGraphMenu(const QPoint& pos);
    void ShowTimelineMenu(const QPoint& pos);
    void ShowTreeMenu(const QPoint& pos);

protected:
    void showEvent(QShowEvent* event) override;
    /// The layer pane's width for a shot that has none stored: what its time bar and its shown
    /// rows want, whole.
    int DefaultLayerPaneWidth() const;

private:
    void setupUi(QWidget* panel);
    void retranslateUi();
    void ConnectZoomControls();
    void ConnectActions();
    void ConnectOthers();
    void ClearTimelineCache();
    void SetPanelActive();
    void UpdatePlayheadSnap();

    Private* d;
    int m_activations = 0;
};

} // namespace kesp::ui::composition
