/*
 * Builds a docking screen from a saved or default layout and then rearranges it as panels are
 * opened, closed, dragged, docked and undocked. Requests arrive as signals from the document's hub
 * or from the four edge overlays, and handlers turn them into changes on the root layout, the
 * container manager and the panel manager. Activation is a posted message, and OnMessage records
 * the active panel's type in the project metadata. That metadata also holds the current timeline
 * as a kind and an id, which count only when both are present. A panel must leave its container
 * before that container is removed, because panels are released through the panel manager.
 */
#include "shell/DazezovScreen.h"

#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "shell/AbstractPanel.h"
#include "shell/CompositionTimelinePanel.h"
#include "shell/DazezovPanelManager.h"
#include "shell/Workspaces.h"
#include "shell/docking/Container.h"
#include "shell/docking/ContainerGroup.h"
#include "shell/docking/ContainerLayout.h"
#include "shell/docking/ContainerManager.h"
#include "shell/docking/DazezovLayoutMarshall.h"
#include "shell/docking/ScreenDropEdgeOverlay.h"
#include "shell/docking/ScreenLayoutXml.h"
#include "shell/docking/ScreenXmlException.h"
#include "shell/docking/TabBar.h"
#include "shell/docking/TabLayout.h"
#include "timeline/AudioMetersWidget.h"

#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QXmlStreamWriter>

namespace kesp::ui {
namespace {

// Panel type that can have several live panels at once. They are told apart by id, so they are
// closed by id, while the other panels are closed by type.
constexpr int kCompositionPanel = 64;
// Metadata keys for the current timeline. Readers that take over a stored timeline test for both
// entries first, so a kind without an id is treated as no timeline.
constexpr int kTimelineKind = 11000;
constexpr int kTimelineId = 11001;
// Metadata key for the type, not the id, of the panel activated last.
constexpr int kActivePanelType = 11002;
constexpr int kScreenShown = 5202;

// Whether a side runs along a layout of the orientation (see the class comment).
bool RunsAlong(int orientation, int side)
{
    // Orientation 2 stacks items from top to bottom, and other values are treated as side by side.
    // For example, south runs along orientation 2 but cuts across orientation 1, where placing
    // something south needs a nested group.
    return orientation == 2 ? (side == DropNorth || side == DropSouth) : (side == DropEast || side == DropWest);
}

// North and west mean a lower index than the neighbour. South and east, and values outside the
// four sides, mean a higher one.
bool PutsFirst(int side) { return side == DropNorth || side == DropWest; }

// Shows the wait cursor for the lifetime of a scope, including early returns and exceptions. Qt
// keeps override cursors on a stack, so each push needs exactly one pop. Copying is disabled
// because a copy would pop a cursor it had not pushed.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

// Sets up the screen in a fixed order: the overlays must exist before Connect hooks up their
// signals, and the layout is built last. Arrangement::Empty stops after connecting, which leaves a
// root without items, so the first docked panel takes the empty-root path in DockPanelAtEdge.
DazezovScreen::DazezovScreen(const std::shared_ptr<WindowSystemModel>& model, QWidget* parent, Arrangement arrangement)
    : AbstractScreen(parent)
    , m_model(model)
    , m_containerManager(std::make_shared<ContainerManager>(model))
    , m_panelManager(std::make_shared<DazezovPanelManager>(this, model))
    , m_root(new ContainerLayout(this))
{
    setObjectName(QStringLiteral("DazezovScreen"));
    SetModel(model);
    // The side number doubles as the array index, so EdgeOverlay(side) can look an overlay up
    // directly for 0 to 3.
    for (int side = 0; side < 4; ++side)
        m_edges[size_t(side)] = new ScreenDropEdgeOverlay(side, this);
    Connect();
    if (arrangement == Arrangement::Empty)
        return;
    BuildFromMarshall(true, QString());

    const auto& project = model ? model->Project() : nullptr;
    // The first active panel found, in container order, is announced again. Both loops stop there,
    // so a layout that marks several panels as active still yields one activation and one stored
    // type.
    for (Container* container : m_containerManager->Containers()) {
        bool found = false;
        for (AbstractPanel* panel : container->Panels()) {
            if (!panel->IsActive())
                continue;
            ActivatePanel(panel);
            if (project)
                project->Metadata().SetIntegerValue(project->ID(), kActivePanelType, int(panel->Type()));
            found = true;
            break;
        }
        if (found)
            break;
    }
    // For this edition a project must end up with a full timeline pair. If either entry is
    // missing, both are rewritten to the project's sequence, so a leftover kind is not combined
    // with a newly written id. A project without a sequence gets the null id.
    if (model && model->ProductEdition() == common::kCorvelEdition && project) {
        auto& metadata = project->Metadata();
        if (!metadata.HasIntegerValue(project->ID(), kTimelineKind)
            || !metadata.HasQvIDValue(project->ID(), kTimelineId)) {
            metadata.SetIntegerValue(project->ID(), kTimelineKind, common::TypeSequence);
            metadata.SetQvIDValue(project->ID(), kTimelineId,
                                  project->Sequence() ? project->Sequence()->ID() : qvtl::QvID::Null());
            // Sent after both entries are written, so a receiver that reads the metadata on this
            // message finds a matching pair.
            PostTimelineEntries();
        }
    }
}

// Takes panels out of their containers, releases them through the panel manager, and only then
// removes the containers.
DazezovScreen::~DazezovScreen()
{
    Detach();
    // The panels go through their factory, not with their containers.
    for (Container* container : m_containerManager->Containers()) {
        for (AbstractPanel* panel : container->Panels()) {
            container->RemovePanel(panel);
            // Clears Qt's parent link. A QWidget deletes its children, so a panel still parented
            // under a container would be destroyed with it and not by the manager.
            panel->setParent(nullptr);
            try {
                if (int(panel->Type()) == kCompositionPanel)
                    m_panelManager->CloseCompositionPanel(panel->ID());
                else
                    m_panelManager->ClosePanel(panel->Type());
            } catch (const std::exception&) {
                // The document has gone before the screen: nothing is left to unregister.
                delete panel;
            }
        }
    }
    m_containerManager->RemoveAll();
    // An exception leaving a destructor ends the program through std::terminate, so failures while
    // closing the leftover panels stop here.
    try {
        m_panelManager->CloseUnplacedPanels();
    } catch (const std::exception&) {
    }
}

// Wires the overlays first and the hub second, because the overlays work without a document while
// the hub comes from it. Passing this as the context object makes Qt drop the connections when the
// screen is destroyed, so the lambdas can capture it as a raw pointer.
void DazezovScreen::Connect()
{
    for (const auto& edge : m_edges) {
        connect(edge, &ScreenDropEdgeOverlay::DroppedPanelOntoScreenEdge, this,
                [this](int32_t side, AbstractPanel* panel) { DockPanelAtEdge(side, panel); });
        connect(edge, &ScreenDropEdgeOverlay::DroppedContainerOntoScreenEdge, this,
                [this](int32_t side, qvtl::QvID id) { DockContainerAtEdge(side, id); });
        // Not handled here but sent on through the hub, whose SignalRemovePanel is connected below
        // to RemovePanelFromContainer. Other listeners on the hub thus hear of the removal as
        // well. The model is locked when the signal fires, so the connection does not keep it
        // alive.
        connect(edge, &ScreenDropEdgeOverlay::RemovePanel, this, [this](qvtl::QvID id, AbstractPanel* panel) {
            const auto model = m_model.lock();
            const auto document = model ? model->Document() : nullptr;
            if (document && document->SignalSlotController())
                emit document->SignalSlotController()->SignalRemovePanel(id, panel);
        });
    }
    const auto model = m_model.lock();
    const auto document = model ? model->Document() : nullptr;
    const auto hub = document ? document->SignalSlotController() : nullptr;
    // Without a model, document or hub, the screen still accepts drops on its edges but gets no
    // requests from elsewhere.
    if (!hub)
        return;
    using Hub = common::SignalSlotController;
    // The activation signal has three overloads, for a panel, an id and a type, so qOverload must
    // name the one meant. The form that takes a type acts on a live panel and does not create one.
    connect(hub.get(), qOverload<AbstractPanel*>(&Hub::SignalSetPanelActive), this,
            [this](AbstractPanel* panel) { ActivatePanel(panel); });
    connect(hub.get(), qOverload<qvtl::QvID>(&Hub::SignalSetPanelActive), this,
            [this](qvtl::QvID id) { ActivatePanel(id); });
    connect(hub.get(), qOverload<common::PanelType>(&Hub::SignalSetPanelActive), this,
            [this](common::PanelType type) { ActivatePanelOfType(type); });
    connect(hub.get(), &Hub::SignalSetCurrentPanel, this,
            [this](common::PanelType type) { SetCurrentPanelOfType(type); });
    connect(hub.get(), &Hub::SignalRemovePanel, this,
            [this](qvtl::QvID id, AbstractPanel* panel) { RemovePanelFromContainer(id, panel); });
    connect(hub.get(), &Hub::SignalInsertPanel, this,
            [this](int index, qvtl::QvID id, AbstractPanel* panel) { InsertPanelIntoContainer(index, id, panel); });
    connect(hub.get(), &Hub::SignalOpenComposition, this,
            [this](qvtl::QvID id, double subFrames) { OpenComposition(id, subFrames); });
    connect(hub.get(), &Hub::SignalOpenPanelFromType, this, [this](int32_t type) { OpenPanel(type); });
    // The target is the container to dock beside and the zone is the side of it. This signal
    // brings a single panel that needs a new container, while SignalMoveContainer brings the id of
    // a whole container.
    connect(
        hub.get(), &Hub::SignalCreateNewContainer, this,
        [this](qvtl::QvID target, int32_t zone, AbstractPanel* panel) { CreateContainerBeside(target, zone, panel); });
    connect(hub.get(), &Hub::SignalMoveContainer, this,
            [this](qvtl::QvID target, int32_t zone, qvtl::QvID moving) { MoveContainerBeside(target, zone, moving); });
    connect(hub.get(), &Hub::SignalClosePanel, this, [this](qvtl::QvID id) { ClosePanel(id); });
    connect(hub.get(), &Hub::SignalCloseCompositionPanel, this, [this](qvtl::QvID id) { CloseCompositionPanel(id); });
    connect(hub.get(), &Hub::SignalUndockPanel, this, [this](qvtl::QvID id) { UndockPanel(id); });
    connect(hub.get(), &Hub::SignalUndockContainer, this, [this](qvtl::QvID id) { UndockContainer(id); });
    connect(hub.get(), &Hub::SignalWindowDocked, this, [this](qvtl::QvID id) { DockWindow(id); });
    connect(hub.get(), &Hub::SignalWindowClosed, this, [this](qvtl::QvID id) { CloseWindow(id); });
    // The item id is dropped: the signal serves here only to bring the controls panel forward.
    connect(hub.get(), &Hub::SignalSetControlPanelActiveItem, this, [this](qvtl::QvID) { ShowControlsPanel(); });
}

// Fills the root layout, either from the model on first load or from the given text together with
// the composite shots that are open now. A failed build is cleared and replaced by the default
// arrangement. An exception from that second attempt goes on to the caller.
void DazezovScreen::BuildFromMarshall(bool firstLoad, const QString& layoutText)
{
    // Constructing a shared_ptr from an expired weak_ptr throws std::bad_weak_ptr, where lock()
    // would give null. The model must therefore be alive for the whole build.
    const auto model = std::shared_ptr<WindowSystemModel>(m_model);
    DazezovLayoutMarshall::OpenCompositeShots openShots;
    if (!firstLoad) {
        const auto& project = model->Project();
        // Both entries or neither: with one missing, openShots keeps its default timeline.
        if (project && project->Metadata().HasIntegerValue(project->ID(), kTimelineKind)
            && project->Metadata().HasQvIDValue(project->ID(), kTimelineId)) {
            openShots.timelineType = project->Metadata().IntegerValue(project->ID(), kTimelineKind);
            openShots.timelineId = project->Metadata().QvIDValue(project->ID(), kTimelineId);
        }
        for (AbstractPanel* panel : m_panelManager->CompositionPanels())
            openShots.compositionIds.append(panel->ID());
    }
    try {
        DazezovLayoutMarshall marshall(m_model, m_containerManager, m_panelManager);
        if (firstLoad)
            marshall.LoadFromModel();
        else
            marshall.Load(openShots, layoutText);
        marshall.Build(this);
    } catch (const common::ScreenXmlException&) {
        // A panel that cannot be made: the default arrangement instead, without such panels.
        TearDown();
        DazezovLayoutMarshall marshall(m_model, m_containerManager, m_panelManager);
        marshall.Load(DazezovLayoutMarshall::OpenCompositeShots(), model->DefaultScreenXml());
        marshall.Build(this, true);
    }
}

// Empties the screen but keeps the panels registered with the panel manager, so that a following
// build can place the same panels again. Panels are detached first because removing a container
// would otherwise delete the ones still parented under it.
void DazezovScreen::TearDown()
{
    for (Container* container : m_containerManager->Containers()) {
        for (AbstractPanel* panel : container->Panels()) {
            container->RemovePanel(panel);
            panel->setParent(nullptr);
        }
    }
    // Panels made but never placed (an Editor made for a renamed sequence) are detached too, so
    // the new layout either places them or they are released.
    for (AbstractPanel* panel : findChildren<AbstractPanel*>(QString(), Qt::FindDirectChildrenOnly))
        panel->setParent(nullptr);
    m_containerManager->RemoveAll();
    // Clears what the root still holds once the containers are gone, such as nested groups.
    m_root->DeleteAllItems();
}

DazezovPanelManager& DazezovScreen::PanelManager() const { return *m_panelManager; }
ContainerManager& DazezovScreen::Containers() const { return *m_containerManager; }
ContainerLayout* DazezovScreen::RootLayout() const { return m_root; }

ScreenDropEdgeOverlay* DazezovScreen::EdgeOverlay(int side) const
{
    // Sides outside 0 to 3 give null, so 4 or -1 does not index past the array.
    return side >= 0 && side < 4 ? m_edges[size_t(side)].data() : nullptr;
}

int DazezovScreen::TabPosition(const qvtl::QvID& containerId, const qvtl::QvID& panelId) const
{
    // The result is -1 for an unknown container, for one without a tab bar or tab layout, and,
    // through indexOf, for a panel that has no tab there.
    Container* container = m_containerManager ? m_containerManager->GetContainer(containerId) : nullptr;
    if (!container || !container->GetTabBar() || !container->GetTabBar()->Layout())
        return -1;
    return container->GetTabBar()->Layout()->TabIds().indexOf(panelId);
}

int DazezovScreen::HomePanelType() const
{
    // With the model gone, the answer is the home panel of the Zavora edition, so callers always
    // get a type.
    const auto model = m_model.lock();
    return DazezovLayoutMarshall::HomePanelType(model ? model->ProductEdition() : common::kZavoraEdition);
}

// ---- messages

void DazezovScreen::ActivatePanel(const qvtl::QvID& panelId)
{
    // Only posts the change. The stored panel type follows when OnMessage handles
    // FieldActivePanel, and with the model gone the request is dropped.
    if (const auto model = m_model.lock())
        model->PostPanelChange(panelId, WindowSystemModel::FieldActivePanel);
}

void DazezovScreen::ActivatePanel(AbstractPanel* panel)
{
    // Null is accepted, so results of lookups such as FirstPanel() can be passed in unchecked.
    if (panel)
        ActivatePanel(panel->ID());
}

AbstractPanel* DazezovScreen::LivePanel(common::PanelType type) const
{
    // Panel() makes a panel only for a type without an entry.
    return m_panelManager->Contains(type) ? m_panelManager->Panel(type) : nullptr;
}

void DazezovScreen::ActivatePanelOfType(common::PanelType type)
{
    if (AbstractPanel* panel = LivePanel(type))
        ActivatePanel(panel);
}

void DazezovScreen::SetCurrentPanelOfType(common::PanelType type)
{
    // When no panel of the type is live, this still posts, with the null id, whereas
    // ActivatePanelOfType stays silent. Receivers of FieldCurrentPanel must expect an id that
    // matches no panel.
    if (const auto model = m_model.lock())
        model->PostPanelChange(LivePanel(type) ? LivePanel(type)->ID() : qvtl::QvID::Null(),
                               WindowSystemModel::FieldCurrentPanel);
}

// One message stands for both timeline entries. It names the kind field and carries no value, so a
// receiver reads the kind and the id from the project's metadata itself.
void DazezovScreen::PostTimelineEntries()
{
    const auto model = m_model.lock();
    if (!model || !model->Project())
        return;
    common::FieldChangeMsg message;
    message.type = common::TypePanelState;
    message.id = model->Project()->ID();
    message.field = kTimelineKind;
    message.object = model->Project();
    model->Notify(message);
}

void DazezovScreen::OnMessage(const common::Message& message)
{
    if (message.Type() != 4)
        return;
    // The cast is not checked at run time. It is valid only because other message types have
    // returned above.
    const auto& change = static_cast<const common::FieldChangeMsg&>(message);
    switch (change.field) {
    case 1200:
        // Panel() creates an editor if there is no entry yet, and such an editor is in no
        // container, so the container lookup may find nothing. TearDown deals with editors made
        // this way.
        if (AbstractPanel* editor = m_panelManager->Panel(common::PanelTypeEditor)) {
            if (Container* container = m_containerManager->FindContainerOfPanel(editor->ID()))
                container->SetPanelTitle(editor->ID(), editor->Title());
        }
        break;
    case WindowSystemModel::FieldActivePanel:
        // An id that matches no panel, such as the null id, leaves the stored type as it was.
        if (AbstractPanel* panel = m_panelManager->PanelByID(change.id)) {
            const auto model = m_model.lock();
            if (model && model->Project())
                model->Project()->Metadata().SetIntegerValue(model->Project()->ID(), kActivePanelType,
                                                             int(panel->Type()));
        }
        break;
    case WindowSystemModel::FieldShowDropStrips:
    case WindowSystemModel::FieldHideDropStrips: {
        const bool show = change.field == WindowSystemModel::FieldShowDropStrips;
        for (const auto& edge : m_edges) {
            // Hidden strips also ignore the mouse, so clicks reach the containers below. Shown
            // strips have to take the mouse to receive a drop and are raised because containers
            // added later would cover them.
            edge->setAttribute(Qt::WA_TransparentForMouseEvents, !show);
            edge->setVisible(show);
            if (show)
                edge->raise();
        }
        break;
    }
    case 1502:
        for (AbstractPanel* panel : m_panelManager->CompositionPanels()) {
            // Several compositions can be open, so only the tab of the one named in the message
            // gets its title refreshed.
            if (panel->ID() != change.id)
                continue;
            if (Container* container = m_containerManager->FindContainerOfPanel(panel->ID()))
                container->SetPanelTitle(panel->ID(), panel->Title());
        }
        break;
    default: break;
    }
}

// ---- opening and closing

void DazezovScreen::SetMetering(AbstractPanel* panel, bool on)
{
    // Does nothing for null or for another type of panel, which lets OpenPanel and ReleasePanel
    // call it without checking the type.
    if (!panel || panel->Type() != common::PanelTypeAudioMeters)
        return;
    if (auto* meters = panel->findChild<common::AudioMetersWidget*>()) {
        if (on)
            meters->RegisterMeterObserver();
        else
            meters->UnregisterMeterObserver();
    }
}

// Reports to analytics when the document has a reporter and does nothing otherwise. It takes the
// type as a number because a closed panel can no longer be asked for it.
void DazezovScreen::ReportPanel(int panelType, bool opened) const
{
    const auto model = m_model.lock();
    const auto document = model ? model->Document() : nullptr;
    const auto& reporter = document ? document->AnalyticsReporter() : nullptr;
    if (!reporter)
        return;
    if (opened)
        reporter->ReportPanelOpened(panelType);
    else
        reporter->ReportPanelClosed(panelType);
}

// Opens a panel by type and picks its place: the layer panel joins the viewer's container, another
// new panel returns to the container it was last in, and failing that it docks at the east edge. A
// panel that already exists and has no target is neither moved nor activated here.
void DazezovScreen::OpenPanel(int panelType)
{
    const auto type = common::PanelType(panelType);
    // Must be read before Panel(), which creates the entry. Asked afterwards, the panel would
    // always seem to have existed, and neither the report nor the placing of a new panel would
    // happen.
    const bool existed = LivePanel(type) != nullptr;
    AbstractPanel* panel = m_panelManager->Panel(type);
    if (!panel)
        return;
    Container* target = nullptr;
    // Without a live viewer, or with one that is in no container, the target stays null and the
    // layer panel is placed like the others.
    if (type == common::PanelTypeLayer)
        target = LivePanel(common::PanelTypeViewer)
            ? m_containerManager->FindContainerOfPanel(LivePanel(common::PanelTypeViewer)->ID())
            : nullptr;
    SetMetering(panel, true);
    if (!existed)
        ReportPanel(panelType, true);
    if (target) {
        // A layer panel already beside the viewer is only activated. One found elsewhere is taken
        // out first, and its old container is removed if that was its last panel.
        if (!target->HoldsPanel(panel->ID())) {
            if (Container* old = m_containerManager->FindContainerOfPanel(panel->ID())) {
                old->RemovePanel(panel);
                RemoveIfEmpty(old);
            }
            target->AddPanel(-1, panel);
        }
        ActivatePanel(panel);
        return;
    }
    if (existed)
        return;
    // The remembered id may belong to a container that has since been removed. The lookup then
    // gives null and the panel docks at the east edge.
    const qvtl::QvID remembered = m_panelManager->LastContainer().value(panelType, qvtl::QvID::Null());
    if (Container* container = m_containerManager->GetContainer(remembered)) {
        panel->SetCurrent(true);
        panel->CurrentChanged(true);
        container->AddPanel(-1, panel);
        ActivatePanel(panel);
        return;
    }
    DockPanelAtEdge(DropEast, panel);
}

// Brings a composition to the front and creates its panel on first use. The preferred container
// takes a new panel, and the east edge is used when there is none.
void DazezovScreen::OpenComposition(const qvtl::QvID& compositionId, double ctiSubFrames)
{
    BusyCursor busy;
    // Looked up before CompositionPanel(), which makes a missing panel. Afterwards a new panel,
    // which still has to be placed, could not be told from an open one.
    AbstractPanel* existing = m_panelManager->PanelByID(compositionId);
    AbstractPanel* panel = nullptr;
    try {
        panel = m_panelManager->CompositionPanel(compositionId, ctiSubFrames);
    } catch (const std::out_of_range&) {
        return; // no composite shot of that id
    }
    if (!panel)
        return;
    if (!existing) {
        panel->SetCurrent(true);
        panel->CurrentChanged(true);
        panel->SetUndocked(false);
        if (Container* container = m_containerManager->PreferredContainer())
            container->AddPanel(-1, panel);
        else
            DockPanelAtEdge(DropEast, panel);
    }
    // Needed for new panels too: DockPanelAtEdge returns without activating when the root was
    // empty.
    ActivatePanel(panel);
}

void DazezovScreen::CloseCompositionPanel(const qvtl::QvID& compositionId)
{
    if (m_panelManager->PanelByID(compositionId))
        ClosePanel(compositionId);
}

void DazezovScreen::ShowControlsPanel()
{
    // Opening and activating are separate because OpenPanel leaves an existing panel alone. The
    // controls panel is activated in both cases.
    if (!LivePanel(common::PanelTypeControls))
        OpenPanel(common::PanelTypeControls);
    ActivatePanelOfType(common::PanelTypeControls);
}

// Hands a panel that has left its container back to the manager and tells whether it was the
// project's current timeline. The panel must be treated as gone afterwards, so callers read its
// type and active state beforehand.
bool DazezovScreen::ReleasePanel(AbstractPanel* panel)
{
    // The meters' observer is unregistered while the widget still exists.
    SetMetering(panel, false);
    if (int(panel->Type()) == kCompositionPanel) {
        bool current = false;
        const auto model = m_model.lock();
        if (model && model->Project()) {
            const auto& metadata = model->Project()->Metadata();
            const qvtl::QvID projectId = model->Project()->ID();
            // Kind and id must both match, and the test runs before the close because it needs the
            // panel's id. A project showing a sequence gives false even while this composition is
            // open.
            current = metadata.IntegerValue(projectId, kTimelineKind) == common::TypeCompositionAsset
                && metadata.QvIDValue(projectId, kTimelineId) == panel->ID();
        }
        m_panelManager->CloseCompositionPanel(panel->ID());
        return current;
    }
    m_panelManager->ClosePanel(panel->Type());
    return false;
}

// Closes one placed panel and does nothing if the id has no panel or no container. Focus is handed
// on only when the container has become empty and is removed. Losing the current timeline then
// takes precedence and leads to the home panel, which Panel() creates if needed. Otherwise an
// active panel is replaced by the first one.
void DazezovScreen::ClosePanel(const qvtl::QvID& panelId)
{
    Container* container = m_containerManager->FindContainerOfPanel(panelId);
    AbstractPanel* panel = m_panelManager->PanelByID(panelId);
    if (!container || !panel)
        return;
    // State and type are copied now because ReleasePanel ends the panel's life, yet the report at
    // the end still needs the type.
    const bool wasActive = panel->IsActive();
    const int type = int(panel->Type());
    container->RemovePanel(panel);
    const bool wasCurrentTimeline = ReleasePanel(panel);
    if (container->PanelCount() == 0) {
        m_containerManager->RemoveContainer(container->ID());
        if (wasCurrentTimeline)
            ActivatePanel(m_panelManager->Panel(common::PanelType(HomePanelType())));
        else if (wasActive)
            ActivatePanel(m_containerManager->FirstPanel());
    }
    ReportPanel(type, false);
}

// Closes every panel of a container and then the container itself. The two flags collect over the
// whole loop, so activation happens once, after the last panel is gone.
void DazezovScreen::CloseWindow(const qvtl::QvID& containerId)
{
    Container* container = m_containerManager->GetContainer(containerId);
    if (!container)
        return;
    bool wasCurrentTimeline = false;
    bool wasActive = false;
    for (AbstractPanel* panel : container->PanelsInTabOrder()) {
        ReportPanel(int(panel->Type()), false);
        wasActive = wasActive || panel->IsActive();
        container->RemovePanel(panel);
        // ReleasePanel stands on the left of the || on purpose of evaluation order: the other way
        // round, once one panel had set the flag, short-circuiting would skip the release of the
        // panels after it.
        wasCurrentTimeline = ReleasePanel(panel) || wasCurrentTimeline;
    }
    m_containerManager->RemoveContainer(containerId);
    if (wasCurrentTimeline)
        ActivatePanel(m_panelManager->Panel(common::PanelType(HomePanelType())));
    else if (wasActive)
        ActivatePanel(m_containerManager->FirstPanel());
}

// ---- layouts and workspaces

QString DazezovScreen::Serialize() const
{
    // No document start is written, so the text begins at the Screen element without an XML
    // declaration.
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("Screen"));
    writer.writeAttribute(QStringLiteral("Type"), QStringLiteral("Dazezov"));
    writer.writeAttribute(QStringLiteral("Version"), QStringLiteral("2"));
    writer.writeStartElement(QStringLiteral("ScreenLayout"));
    const auto margins = m_root->Margins();
    writer.writeAttribute(QStringLiteral("Orientation"), QString::number(m_root->Orientation()));
    writer.writeAttribute(QStringLiteral("Spacing"), QString::number(m_root->Spacing()));
    writer.writeAttribute(QStringLiteral("MarginsLeft"), QString::number(margins[0]));
    writer.writeAttribute(QStringLiteral("MarginsTop"), QString::number(margins[1]));
    writer.writeAttribute(QStringLiteral("MarginsRight"), QString::number(margins[2]));
    writer.writeAttribute(QStringLiteral("MarginsBottom"), QString::number(margins[3]));
    m_root->Serialize(writer);
    // Closes ScreenLayout, so the floating windows that follow become its siblings inside Screen
    // and not part of the docked tree.
    writer.writeEndElement();
    m_containerManager->SerializeFloatingWindows(writer);
    writer.writeEndElement();
    return text;
}

QString DazezovScreen::WriteOpenCompositeShots() const
{
    // These defaults, 1000 and the null id, are written unless the project has both timeline
    // entries.
    int timelineType = 1000;
    qvtl::QvID timelineId = qvtl::QvID::Null();
    const auto model = m_model.lock();
    if (model && model->Project()) {
        const auto& metadata = model->Project()->Metadata();
        const qvtl::QvID projectId = model->Project()->ID();
        if (metadata.HasIntegerValue(projectId, kTimelineKind) && metadata.HasQvIDValue(projectId, kTimelineId)) {
            timelineType = metadata.IntegerValue(projectId, kTimelineKind);
            timelineId = metadata.QvIDValue(projectId, kTimelineId);
        }
    }
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("OpenCompositeShots"));
    writer.writeAttribute(QStringLiteral("Version"), QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("TimelineType"), QString::number(timelineType));
    writer.writeAttribute(QStringLiteral("TimelineId"), QString::fromStdString(timelineId.ToStdString()));
    for (AbstractPanel* panel : m_panelManager->CompositionPanels()) {
        // Attributes written after writeEmptyElement still belong to that element until the next
        // one starts. The writer escapes the title, so characters such as < or & in a name are
        // allowed.
        writer.writeEmptyElement(QStringLiteral("CompositeShot"));
        writer.writeAttribute(QStringLiteral("Name"), panel->Title());
        writer.writeAttribute(QStringLiteral("CompositionId"), QString::fromStdString(panel->ID().ToStdString()));
    }
    writer.writeEndElement();
    return text;
}

// Replaces the whole arrangement with a workspace's layout, or with the default one when given
// null. Reading comes first, then the open shots are noted, the screen is torn down and rebuilt,
// and panels left without a place are closed at the end.
void DazezovScreen::ApplyLayout(const common::WorkspaceInfo* workspace)
{
    const auto model = std::shared_ptr<WindowSystemModel>(m_model);
    if (workspace) {
        // A workspace whose layout does not read leaves the arrangement as it is.
        try {
            // A trial read with a marshall that has no container or panel manager, so a failure
            // here has changed nothing on the screen. The default layout skips this check.
            DazezovLayoutMarshall check(model->ProductEdition());
            check.ReadScreen(workspace->layout);
            check.Validate();
        } catch (const std::exception&) {
            return;
        }
    }
    BusyCursor busy;
    // Guarded pointers turn null when their widget is deleted. A viewer that does not survive the
    // rebuild is then skipped in the AfterMove loop.
    QList<QPointer<AbstractPanel>> viewers;
    for (auto type : {common::PanelTypeLayer, common::PanelTypeViewer, common::PanelTypePreview360}) {
        if (AbstractPanel* panel = LivePanel(type)) {
            viewers.append(panel);
            panel->BeforeMove();
        }
    }
    const QString text = workspace ? workspace->layout : model->DefaultScreenXml();
    // The composite shots are noted before the containers go.
    DazezovLayoutMarshall::OpenCompositeShots openShots;
    const auto& project = model->Project();
    if (project && project->Metadata().HasIntegerValue(project->ID(), kTimelineKind)
        && project->Metadata().HasQvIDValue(project->ID(), kTimelineId)) {
        openShots.timelineType = project->Metadata().IntegerValue(project->ID(), kTimelineKind);
        openShots.timelineId = project->Metadata().QvIDValue(project->ID(), kTimelineId);
    }
    for (AbstractPanel* panel : m_panelManager->CompositionPanels())
        openShots.compositionIds.append(panel->ID());
    TearDown();
    try {
        DazezovLayoutMarshall marshall(m_model, m_containerManager, m_panelManager);
        marshall.Load(openShots, text);
        marshall.Build(this);
    } catch (const common::ScreenXmlException&) {
        TearDown();
        DazezovLayoutMarshall marshall(m_model, m_containerManager, m_panelManager);
        marshall.Load(DazezovLayoutMarshall::OpenCompositeShots(), model->DefaultScreenXml());
        marshall.Build(this, true);
    }
    for (int i = 0; i < m_root->count(); ++i) {
        // Qt does not show a widget by itself when it is added to a parent that is already
        // visible. Items that hold no widget give null and are skipped.
        if (QWidget* widget = m_root->itemAt(i)->widget())
            widget->show();
    }
    m_root->invalidate();
    for (const auto& panel : viewers) {
        if (panel)
            panel->AfterMove();
    }
    // Left until after the build, which can reuse panels detached by TearDown. Closing them
    // earlier would destroy panels that the new layout is about to place.
    m_panelManager->CloseUnplacedPanels();
    PostTimelineEntries();
}

// Stores the current arrangement as a workspace with a freshly generated id, so saving twice under
// one name gives two ids.
void DazezovScreen::SaveWorkspace(const QString& name)
{
    QString text = ScreenLayoutXml::StripPanels(Serialize(), kCompositionPanel, 0);
    // Pruning sits between the two strips: it sees containers emptied by the removal of
    // composition panels, but not the effect of the second strip, which concerns the home panel.
    text = ScreenLayoutXml::PruneEmptyContainers(text);
    text = ScreenLayoutXml::StripPanels(text, HomePanelType(), 1);
    common::Workspaces::Write(common::WorkspaceInfo{qvtl::QvID::Generate(), false, name, text});
}

// ---- events

bool DazezovScreen::event(QEvent* event)
{
    // The base class handles the event first, so the root is normalized afterwards. Containers
    // created since the last request lie above older siblings, so the overlays are raised again.
    const bool result = AbstractScreen::event(event);
    if (event->type() == QEvent::LayoutRequest && m_root) {
        m_root->Normalize();
        for (const auto& edge : m_edges)
            edge->raise();
    }
    return result;
}

void DazezovScreen::showEvent(QShowEvent* event)
{
    // Floating containers have no parent widget, so Qt does not show or hide them with the screen.
    // This handler and hideEvent do it explicitly.
    m_containerManager->SetFloatingWindowsVisible(true);
    const auto model = m_model.lock();
    if (model && model->Document() && model->Project())
        model->Project()->Metadata().SetBooleanValue(model->Project()->ID(), kScreenShown, true);
    AbstractScreen::showEvent(event);
}

void DazezovScreen::hideEvent(QHideEvent* event)
{
    m_containerManager->SetFloatingWindowsVisible(false);
    AbstractScreen::hideEvent(event);
}

void DazezovScreen::resizeEvent(QResizeEvent* event)
{
    if (event->size().width() >= 0 && event->size().height() >= 0) {
        // The overlays are not items of the root layout, so they are sized by hand. Each covers
        // the whole screen, not just a strip at its side.
        for (const auto& edge : m_edges)
            edge->resize(event->size());
    }
    AbstractScreen::resizeEvent(event);
}

// ---- docking moves

Container* DazezovScreen::NewContainer(bool hasFocus, bool floating, QWidget* parent)
{
    // Throws std::bad_weak_ptr when the model is gone. The new container is not yet registered or
    // laid out: the caller must place it and pass it to AddContainer. A floating one gets no
    // parent, whatever was passed in.
    const auto model = std::shared_ptr<WindowSystemModel>(m_model);
    auto* container = new Container(model, m_panelManager, hasFocus, floating, floating ? nullptr : parent);
    return container;
}

void DazezovScreen::RemoveIfEmpty(Container* container)
{
    // Accepts null and skips containers the manager no longer knows, so it can be called after any
    // removal of a panel.
    if (container && container->PanelCount() == 0 && m_containerManager->GetContainer(container->ID()))
        m_containerManager->RemoveContainer(container->ID());
}

// Puts a container along one side of the whole screen. The root must already hold an item, so
// callers handle the empty root themselves. Example: the root has orientation 1 with A and B, and
// the side is south. A and B move into a group of orientation 1, the root turns to 2, and the new
// container follows the group, below both.
void DazezovScreen::PlaceAtEdge(int side, Container* placed)
{
    if (RunsAlong(m_root->Orientation(), side)) {
        if (PutsFirst(side))
            m_root->InsertBefore(0, placed, 1.0);
        else
            m_root->InsertAfter(m_root->count() - 1, placed, 1.0);
        m_containerManager->AddContainer(placed);
        placed->show();
        m_root->ShowSplitters();
        m_root->MarkDirty();
        return;
    }
    auto* group = new ContainerGroup(this);
    ContainerLayout* inner = group->Layout();
    // The group copies the root's orientation before the root is flipped further down. In the
    // other order the old items would change direction and the arrangement inside the group would
    // be lost.
    inner->SetLayoutOrientation(m_root->Orientation());
    inner->SetMargins(0, 0, 0, 0);
    inner->SetSpacing(0);
    inner->TakeAllFrom(m_root, group);
    m_root->SetLayoutOrientation(m_root->Orientation() == 2 ? 1 : 2);
    if (PutsFirst(side)) {
        m_root->AddWidget(placed, this, 1.0);
        m_root->AddWidget(group, this, 1.0);
    } else {
        m_root->AddWidget(group, this, 1.0);
        m_root->AddWidget(placed, this, 1.0);
    }
    m_containerManager->AddContainer(placed);
    placed->show();
    group->show();
    m_root->ShowSplitters();
    inner->ShowSplitters();
    // The group's sizes are known only now that it holds the old items: the root measures
    // them again before it shares out its room.
    inner->MarkDirty();
    group->updateGeometry();
    m_root->MarkDirty();
}

void DazezovScreen::HideDropStrips()
{
    // The tab or bar that started the drag may have gone with its container and cannot say
    // that the drag ended.
    const auto model = m_model.lock();
    // One strip is enough to test, because OnMessage shows and hides all four together.
    if (model && m_edges[0] && m_edges[0]->isVisible())
        model->PostPanelChange(model->ID(), WindowSystemModel::FieldHideDropStrips);
}

// Wraps a panel in a new docked container at one side of the screen. BeforeMove and AfterMove must
// enclose the whole change of parent, on both paths through the method.
void DazezovScreen::DockPanelAtEdge(int side, AbstractPanel* panel)
{
    if (!panel)
        return;
    panel->SetCurrent(true);
    panel->CurrentChanged(true);
    panel->BeforeMove();
    Container* container = NewContainer(panel->IsActive(), false, this);
    container->AddPanel(-1, panel);
    // With nothing to dock against, the side has no meaning and the container becomes the only
    // item. This path returns without activating the panel or hiding the strips.
    if (m_root->count() == 0) {
        m_root->AddWidget(container, this, 1.0);
        m_containerManager->AddContainer(container);
        m_root->ShowSplitters();
        container->show();
        panel->AfterMove();
        return;
    }
    PlaceAtEdge(side, container);
    panel->AfterMove();
    if (const auto model = m_model.lock())
        model->PostPanelChange(panel->ID(), WindowSystemModel::FieldResetSpacers);
    ActivatePanel(panel);
    HideDropStrips();
}

// Docks a whole container, floating or already docked, by moving its panels into a new one and
// removing the old. The panel list is taken first because the source is empty after
// TakePanelsFrom, while AfterMove still has to reach the same panels.
void DazezovScreen::DockContainerAtEdge(int side, const qvtl::QvID& containerId)
{
    Container* source = m_containerManager->GetContainer(containerId);
    if (!source)
        return;
    const QList<AbstractPanel*> panels = source->PanelsInTabOrder();
    for (AbstractPanel* panel : panels)
        panel->BeforeMove();
    Container* container = NewContainer(source->HasFocus(), false, this);
    container->TakePanelsFrom(source);
    m_containerManager->RemoveContainer(containerId);
    if (m_root->count() == 0) {
        m_root->AddWidget(container, this, 1.0);
        m_containerManager->AddContainer(container);
        m_root->ShowSplitters();
        container->show();
    } else {
        PlaceAtEdge(side, container);
    }
    for (AbstractPanel* panel : panels)
        panel->AfterMove();
    ActivateCurrentPanelOf(container);
    HideDropStrips();
}

// Activates the first panel in tab order that is marked current, and nothing if none is.
void DazezovScreen::ActivateCurrentPanelOf(Container* container)
{
    for (AbstractPanel* panel : container->PanelsInTabOrder()) {
        if (panel->IsCurrent()) {
            ActivatePanel(panel);
            return;
        }
    }
}

void DazezovScreen::InsertPanelIntoContainer(int index, const qvtl::QvID& containerId, AbstractPanel* panel)
{
    Container* container = m_containerManager->GetContainer(containerId);
    if (!container || !panel)
        return;
    panel->SetCurrent(true);
    panel->CurrentChanged(true);
    panel->BeforeMove();
    container->AddPanel(index, panel);
    panel->AfterMove();
    // Index -1 appends and is counted as opening a panel. A drop at a given tab position, such as
    // 2, is treated as a move and not reported.
    if (index == -1)
        ReportPanel(int(panel->Type()), true);
    ActivatePanel(panel);
}

// Takes the panel out without releasing it, so it stays registered and can be inserted elsewhere.
// The container goes if this was its last panel.
void DazezovScreen::RemovePanelFromContainer(const qvtl::QvID& containerId, AbstractPanel* panel)
{
    Container* container = m_containerManager->GetContainer(containerId);
    if (!container || !panel)
        return;
    container->RemovePanel(panel);
    RemoveIfEmpty(container);
}

// Places a container next to another inside the target's own layout. Example: a layout of
// orientation 1 holds X, T and Y, and T is the target. Zone east gives X, T, new, Y. Zone south
// puts a group of orientation 2 in T's slot, with T above the new container, and leaves X and Y
// where they are.
void DazezovScreen::PlaceBeside(Container* target, int zone, Container* placed)
{
    QWidget* parent = target->parentWidget();
    auto* layout = parent ? qobject_cast<ContainerLayout*>(parent->layout()) : nullptr;
    if (!layout)
        return;
    // Read before TakeItem, since the target cannot be found in the layout afterwards. The group
    // then goes into the same slot.
    const int index = layout->IndexOf(target->ID());
    if (RunsAlong(layout->Orientation(), zone)) {
        if (PutsFirst(zone))
            layout->InsertBefore(index, placed, 1.0);
        else
            layout->InsertAfter(index, placed, 1.0);
        m_containerManager->AddContainer(placed);
        layout->ShowSplitters();
        placed->show();
        return;
    }
    const BaseLayout::Item targetItem = layout->TakeItem(target->ID());
    auto* group = new ContainerGroup(parent);
    ContainerLayout* inner = group->Layout();
    inner->SetLayoutOrientation(layout->Orientation() == 2 ? 1 : 2);
    inner->SetMargins(0, 0, 0, 0);
    inner->SetSpacing(0);
    layout->InsertWidget(index, group, 1.0);
    // The new container was created under the target's old parent, so it has to move into the
    // group that now lays it out.
    placed->setParent(group);
    if (PutsFirst(zone)) {
        inner->AddWidget(placed, group, 1.0);
        inner->AppendItem(targetItem, group);
    } else {
        inner->AppendItem(targetItem, group);
        inner->AddWidget(placed, group, 1.0);
    }
    m_containerManager->AddContainer(placed);
    inner->ShowSplitters();
    placed->show();
    group->show();
}

void DazezovScreen::CreateContainerBeside(const qvtl::QvID& targetId, int zone, AbstractPanel* panel)
{
    Container* target = m_containerManager->GetContainer(targetId);
    // A floating container has no parent widget and hence no layout to split, so it is refused as
    // a target.
    if (!target || !panel || !target->parentWidget())
        return;
    panel->SetCurrent(true);
    panel->CurrentChanged(true);
    panel->BeforeMove();
    Container* container = NewContainer(panel->IsActive(), false, target->parentWidget());
    container->AddPanel(-1, panel);
    PlaceBeside(target, zone, container);
    panel->AfterMove();
    ActivatePanel(panel);
    HideDropStrips();
}

void DazezovScreen::MoveContainerBeside(const qvtl::QvID& targetId, int zone, const qvtl::QvID& movingId)
{
    Container* target = m_containerManager->GetContainer(targetId);
    Container* moving = m_containerManager->GetContainer(movingId);
    // A container cannot be placed beside itself: it would be emptied and removed while serving as
    // the target.
    if (!target || !moving || target == moving || !target->parentWidget())
        return;
    const QList<AbstractPanel*> panels = moving->PanelsInTabOrder();
    for (AbstractPanel* panel : panels)
        panel->BeforeMove();
    Container* container = NewContainer(moving->HasFocus(), false, target->parentWidget());
    container->TakePanelsFrom(moving);
    PlaceBeside(target, zone, container);
    // Removed only after PlaceBeside has used the target's parent and index, which removing a
    // neighbour could change.
    m_containerManager->RemoveContainer(movingId);
    for (AbstractPanel* panel : panels)
        panel->AfterMove();
    ActivateCurrentPanelOf(container);
    HideDropStrips();
}

// Moves one panel into a window of its own. The source container may disappear on the way, so what
// is needed from it is read first.
void DazezovScreen::UndockPanel(const qvtl::QvID& panelId)
{
    Container* source = m_containerManager->FindContainerOfPanel(panelId);
    AbstractPanel* panel = m_panelManager->PanelByID(panelId);
    if (!source || !panel)
        return;
    // Taken before the removal, so despite the name the list includes the panel that leaves. It
    // too gets BeforeUndock and AfterUndock, and the second loop does not depend on the source
    // container.
    const QList<AbstractPanel*> others = source->PanelsInTabOrder();
    for (AbstractPanel* each : others)
        each->BeforeUndock();
    const QSize size = panel->size();
    source->RemovePanel(panel);
    RemoveIfEmpty(source);
    panel->SetCurrent(true);
    panel->CurrentChanged(true);
    Container* floating = NewContainer(panel->IsActive(), true, nullptr);
    floating->AddPanel(-1, panel);
    m_containerManager->AddContainer(floating);
    // The panel's size from before the removal plus a fixed allowance: a panel of 400 by 300 gives
    // a window of 406 by 366.
    const QSize windowSize(size.width() + 6, size.height() + 66);
    floating->resize(windowSize);
    CenterOnMainWindow(floating, windowSize);
    floating->show();
    floating->activateWindow();
    for (AbstractPanel* each : others)
        each->AfterUndock();
    ActivatePanel(panel);
}

void DazezovScreen::UndockContainer(const qvtl::QvID& containerId)
{
    Container* source = m_containerManager->GetContainer(containerId);
    if (!source)
        return;
    // Measured while the source still holds its panels. Here the allowance is added to the
    // container's size, not a panel's: 400 by 300 gives 406 by 336.
    const QSize windowSize(source->width() + 6, source->height() + 36);
    const QList<AbstractPanel*> panels = source->PanelsInTabOrder();
    for (AbstractPanel* panel : panels)
        panel->BeforeUndock();
    Container* floating = NewContainer(source->HasFocus(), true, nullptr);
    floating->TakePanelsFrom(source);
    m_containerManager->RemoveContainer(containerId);
    m_containerManager->AddContainer(floating);
    floating->resize(windowSize);
    CenterOnMainWindow(floating, windowSize);
    floating->show();
    floating->activateWindow();
    for (AbstractPanel* panel : panels)
        panel->AfterUndock();
    ActivateCurrentPanelOf(floating);
}

// Returns a floating container to the east edge. DockContainerAtEdge replaces the container, so
// the window pointer must not be used after that call, and the panels are reached through the list
// taken before. That method sends its own BeforeMove and AfterMove, so each panel sees two nested
// pairs.
void DazezovScreen::DockWindow(const qvtl::QvID& containerId)
{
    Container* window = m_containerManager->GetContainer(containerId);
    if (!window)
        return;
    const QList<AbstractPanel*> panels = window->PanelsInTabOrder();
    for (AbstractPanel* panel : panels)
        panel->BeforeMove();
    DockContainerAtEdge(DropEast, containerId);
    for (AbstractPanel* panel : panels)
        panel->AfterMove();
}

} // namespace kesp::ui
