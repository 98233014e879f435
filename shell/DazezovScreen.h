#pragma once

#include "common/ModelObserverAdaptor.h"
#include "common/PanelType.h"
#include "qvtl/QvID.h"
#include "shell/AbstractScreen.h"
#include "shell/WindowSystemModel.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>

namespace kesp::ui::common {
struct WorkspaceInfo;
}

namespace kesp::ui {

class AbstractPanel;
class Container;
class ContainerLayout;
class ContainerManager;
class DazezovPanelManager;
class ScreenDropEdgeOverlay;

/// The effects screen: every docked container, the floating windows, the four screen-edge drop
/// strips and the two managers that own containers and panels. It builds its arrangement from
/// the screen-layout text and carries out every change of the arrangement that the editor asks
/// for through the document's `SignalSlotController`: opening, closing and moving panels and
/// containers, docking and undocking, applying and saving workspaces. Every container that a
/// change empties is removed. GUI thread only.
///
/// Screen sides and drop zones: 0 north, 1 east, 2 south, 3 west.
class DazezovScreen : public AbstractScreen, public common::ModelObserverAdaptor<WindowSystemModel> {
    Q_OBJECT

public:
    /// Whether the constructor builds the arrangement from the model's layout text, or leaves
    /// the screen empty (a screen used as the panels' home only, until `ApplyLayout`).
    enum class Arrangement { FromModel, Empty };

    DazezovScreen(const std::shared_ptr<WindowSystemModel>& model, QWidget* parent,
                  Arrangement arrangement = Arrangement::FromModel);
    ~DazezovScreen() override;

    int ScreenType() const override { return 2; }
    QString Serialize() const override;
    /// The open-composite-shots text of the open composite-shot panels.
    QString WriteOpenCompositeShots() const;
    void OpenPanel(int panelType);
    void ClosePanel(const qvtl::QvID& panelId);
    /// Rebuilds the arrangement from the workspace's layout; null means the default layout.
    void ApplyLayout(const common::WorkspaceInfo* workspace);
    /// Saves the arrangement, without composite-shot panels or empty containers and with the
    /// home panel active, as a new user workspace.
    void SaveWorkspace(const QString& name);

    DazezovPanelManager& PanelManager() const;
    ContainerManager& Containers() const;
    ContainerLayout* RootLayout() const;
    ScreenDropEdgeOverlay* EdgeOverlay(int side) const;
    /// The position of a panel among the tabs of a container; -1 when the container does not
    /// hold it (or does not exist).
    int TabPosition(const qvtl::QvID& containerId, const qvtl::QvID& panelId) const;

    void OnMessage(const common::Message& message) override;

    // The moves. Each does nothing for an id it does not know.
    void DockPanelAtEdge(int side, AbstractPanel* panel);
    void DockContainerAtEdge(int side, const qvtl::QvID& containerId);
    void InsertPanelIntoContainer(int index, const qvtl::QvID& containerId, AbstractPanel* panel);
    void RemovePanelFromContainer(const qvtl::QvID& containerId, AbstractPanel* panel);
    void CreateContainerBeside(const qvtl::QvID& targetId, int zone, AbstractPanel* panel);
    void MoveContainerBeside(const qvtl::QvID& targetId, int zone, const qvtl::QvID& movingId);
    void UndockPanel(const qvtl::QvID& panelId);
    void UndockContainer(const qvtl::QvID& containerId);
    void DockWindow(const qvtl::QvID& containerId);
    void CloseWindow(const qvtl::QvID& containerId);
    void OpenComposition(const qvtl::QvID& compositionId, double ctiSubFrames);
    void CloseCompositionPanel(const qvtl::QvID& compositionId);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Connect();
    void BuildFromMarshall(bool firstLoad, const QString& layoutText);
    void TearDown();
    void ActivatePanel(const qvtl::QvID& panelId);
    void ActivatePanel(AbstractPanel* panel);
    /// Activates the container's panel whose current flag is set, if any.
    void ActivateCurrentPanelOf(Container* container);
    void ActivatePanelOfType(common::PanelType type);
    void SetCurrentPanelOfType(common::PanelType type);
    void ShowControlsPanel();
    void PostTimelineEntries();
    void HideDropStrips();
    Container* NewContainer(bool hasFocus, bool floating, QWidget* parent);
    void RemoveIfEmpty(Container* container);
    /// Puts `widget` beside `target` on the side of `zone` in the target's layout.
    void PlaceBeside(Container* target, int zone, Container* placed);
    void PlaceAtEdge(int side, Container* placed);
    /// Releases a panel that left its container for good; true when it was the current
    /// timeline's composite-shot panel.
    bool ReleasePanel(AbstractPanel* panel);
    void SetMetering(AbstractPanel* panel, bool on);
    /// Queues the "panel opened" or "panel closed" usage event when the document has a reporter.
    void ReportPanel(int panelType, bool opened) const;
    int HomePanelType() const;
    /// The live panel of a type; never makes one.
    AbstractPanel* LivePanel(common::PanelType type) const;

    std::weak_ptr<WindowSystemModel> m_model;
    std::shared_ptr<ContainerManager> m_containerManager;
    std::shared_ptr<DazezovPanelManager> m_panelManager;
    QPointer<ContainerLayout> m_root;
    std::array<QPointer<ScreenDropEdgeOverlay>, 4> m_edges;
};

} // namespace kesp::ui
