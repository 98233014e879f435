#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/TimelineModel.h"
#include "qvtl/QvID.h"

#include <QObject>

#include <memory>
#include <vector>

class QAction;
class QWidget;

namespace kesp::ledra {
class AbstractLayer;
}

namespace kesp::ui::common {
class KespDocument;
class ShortcutsController;
} // namespace kesp::ui::common

namespace kesp::ui::viewer {

class TimelineProxy;

/// Every action and menu of one viewer panel: the tool actions, the playback and playhead
/// actions, the layout menu, the options menu with its sub-menus, Export Frame and the zoom
/// actions. Registers their keys with the document's shortcuts controller under the panel's
/// context, keeps checks, visibility and enabled states in step with the bound proxy's view state,
/// the project settings and the model's messages, and carries out what the actions mean. The tool
/// bar and the playback bar put these actions on their buttons. GUI thread only.
class ViewerActions : public QObject, public common::ModelObserverAdaptor<common::TimelineModel> {
    Q_OBJECT

public:
    struct Private;

    /// Builds every action; `document` may be null (no shortcuts, no preview, no cache clearing).
    /// `ownerWidget` (the panel) parents the menus and view-option actions and must not be null.
    static std::shared_ptr<ViewerActions> Create(const std::shared_ptr<common::KespDocument>& document,
                                                 QWidget* ownerWidget, const qvtl::QvID& context);
    ViewerActions(const std::shared_ptr<common::KespDocument>& document, QWidget* ownerWidget,
                  const qvtl::QvID& context);
    ~ViewerActions() override;

    /// Binds the viewer's proxy and refreshes everything; must not be given an empty pointer.
    void SetTimelineProxy(const std::shared_ptr<TimelineProxy>& proxy);
    /// The layer shown by the layer viewer (may be empty).
    void SetLayer(const std::shared_ptr<ledra::AbstractLayer>& layer);
    /// Checks the tool action of a tool-mode code (1001-1012); other codes change nothing.
    void CheckTool(int code);
    /// The same as CheckTool, for the views' tool-mode signal.
    void CheckToolAction(int code);
    /// The actions whose shortcut scope the dock panels switch; the transport actions are left
    /// out when `withoutTransport` is true. A destroyed action is a null entry.
    std::vector<QAction*> ShortcutActions(bool withoutTransport) const;

    /// Gives every action of a shortcut-set command its keys from `shortcuts` (once; actions
    /// made with the document's shortcuts have them already).
    void RegisterShortcuts(common::ShortcutsController* shortcuts);

    /// The records of every action, group and menu, read by the tool bar, the playback bar and
    /// the panels.
    const Private& Members() const { return *d; }

    void ModelChanged(const std::shared_ptr<common::TimelineModel>& oldModel,
                      const std::shared_ptr<common::TimelineModel>& newModel) override;
    void OnMessage(const common::Message& message) override;

    // The handlers of the menus and actions.
    void OnOptionsTriggered(QAction* action);
    void OnColorChannelTriggered(QAction* action);
    void OnControlsAlignmentTriggered(QAction* action);
    void OnLayoutTriggered(QAction* action);
    void OnColorBitDepthTriggered(QAction* action);
    void OnFullScreenPreviewTriggered(bool checked);
    void OnSetInPoint();
    void OnSetOutPoint();
    void OnPlayheadToStart();
    void OnPlayheadToEnd();
    void OnPlayheadToInPoint();
    void OnPlayheadToOutPoint();
    void OnNextEditPoint();
    void OnPreviousEditPoint();
    void OnNextFrame();
    void OnJumpForward10();
    void OnPreviousFrame();
    void OnJumpBackward10();

private:
    void RegisterCommand(common::ShortcutsController* shortcuts, quint32 commandId, QAction* action);
    void RefreshAll();
    void RefreshLayoutActions();
    void RefreshToolActions();
    void RefreshPlaybackActions();
    void RefreshViewOptions();
    void RefreshControlsAlignment();
    void OnRefreshViewerTools();
    void ClearTimelineRenderCache(const std::shared_ptr<common::TimelineModel>& model) const;
    void PostTimelineField(int field) const;
    void ApplyBitDepth(int bpc, bool override);
    void RefreshBitDepthFromProject();
    void RefreshBitDepthChecks(int bpc);

    Private* d;
};

} // namespace kesp::ui::viewer
