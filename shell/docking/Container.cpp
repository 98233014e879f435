/*
 * Builds a dockable stack of panels, keeps its panel table in step with the tab bar and page
 * stack, and turns drags, drops and window buttons into controller signals. AddPanel and
 * RemovePanel update table, stack and tabs together and end in UpdateCloseButton, whose result
 * closeEvent later consults. A drag runs from dragEnterEvent through dragMoveEvent to
 * dragLeaveEvent or dropEvent, and the drop acts on the zone stored by the last move. Model
 * changes arrive in OnMessage, which marks panels and switches the visible page.
 */
#include "shell/docking/Container.h"

#include "common/FieldChangeMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "shell/AbstractPanel.h"
#include "shell/DazezovPanelManager.h"
#include "shell/docking/ContainerLayout.h"
#include "shell/docking/DockingDrag.h"
#include "shell/docking/PanelOverlay.h"
#include "shell/docking/Tab.h"
#include "shell/docking/TabBar.h"
#include "shell/docking/TabBarOverlay.h"
#include "shell/docking/TabLayout.h"
#include "widgets/FramelessWindowResizer.h"
#include "widgets/KespDialogTitleBar.h"
#include "widgets/StackedWidget.h"
#include "widgets/WindowBorder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <QXmlStreamWriter>

#include <array>
#include <unordered_map>

namespace kesp::ui {
namespace {

// Panel types that keep a floating container open: Media, Editor, Viewer, Text and Start.
bool KeepsContainerOpen(int type) { return type == 1 || type == 16 || type == 32 || type == 128 || type == 2056; }

// Strips margins and spacing so nested layouts add no gaps between borders, title bar and content.
// The layout is returned so the call can wrap its construction.
QBoxLayout* Box(QBoxLayout* layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

// The weak pointers keep a container from prolonging the life of the model or panel manager, so
// both must be locked before use. The QPointer members turn null when Qt deletes the widget behind
// them, which is why many methods test them first.
struct Container::Private {
    std::weak_ptr<WindowSystemModel> model;
    std::weak_ptr<DazezovPanelManager> panelManager;
    // Generated once and never changed: it names this container to its panels, its tab bar, the
    // parent layout and the controller's receivers.
    qvtl::QvID id = qvtl::QvID::Generate();
    // Set by the constructor only; activating a panel later does not change it.
    bool hasFocus = false;
    bool undocked = false;
    QPointer<TabBar> tabBar;
    QPointer<common::StackedWidget> panelStack;
    std::array<QPointer<common::WindowBorder>, 4> borders; // top, right, bottom, left
    QPointer<common::KespDialogTitleBar> titleBar;
    QPointer<PanelOverlay> overlay;
    // Last zone passed to SetZone. It outlives the move event so that dropEvent can read it.
    int zone = DropNone;
    // Geometry to return to when maximizing is undone; ToggleMaximized refreshes it each time it
    // maximizes.
    QRect normalGeometry;
    bool maximized = false;
    // Derived by UpdateCloseButton from the held panel types and the undocked state; closeEvent
    // refuses to close while it is false.
    bool closable = true;
    // Keyed by panel ID. An entry whose panel was destroyed elsewhere stays with a null pointer,
    // so readers must skip nulls instead of trusting the map's size.
    std::unordered_map<qvtl::QvID, QPointer<AbstractPanel>> panels;
    QPointer<common::FramelessWindowResizer> resizer;
};

// Creates the same widget tree for docked and floating containers; a docked one merely hides its
// borders and title bar. Window flags, resizer and title bar connections exist only when undocked,
// and drop acceptance only when docked.
Container::Container(const std::shared_ptr<WindowSystemModel>& model,
                     const std::shared_ptr<DazezovPanelManager>& panels, bool hasFocus, bool undocked, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("Container"));
    d->model = model;
    d->panelManager = panels;
    d->hasFocus = hasFocus;
    d->undocked = undocked;

    const common::BorderPosition positions[4] = {common::BorderTop, common::BorderRight, common::BorderBottom,
                                                 common::BorderLeft};
    // Even indices are top and bottom, which get a fixed height, and odd ones are right and left,
    // which get a fixed width. The layout and the resizer below rely on the same order.
    for (size_t i = 0; i < 4; ++i) {
        auto* border = new common::WindowBorder(positions[i], this);
        if (i % 2 == 0)
            border->setFixedHeight(3);
        else
            border->setFixedWidth(3);
        border->setMouseTracking(true);
        border->setAttribute(Qt::WA_Hover, true);
        border->setVisible(undocked);
        d->borders[i] = border;
    }
    d->titleBar = new common::KespDialogTitleBar(QString(), 5, this, common::TitleStyle::ContainerTitle);
    d->titleBar->setVisible(undocked);

    d->tabBar = new TabBar(d->id, model ? model->Document() : nullptr, this);
    d->panelStack = new common::StackedWidget;
    auto* scrollArea = new QScrollArea;
    scrollArea->setWidget(d->panelStack);
    scrollArea->setWidgetResizable(true);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setProperty("special-style", "panel-scrollarea");
    scrollArea->setProperty("fill-background", "panel");
    d->overlay = new PanelOverlay(scrollArea);
    auto* contentStack = new common::StackedWidget;
    contentStack->addWidget(scrollArea);
    contentStack->addWidget(d->overlay);
    contentStack->setCurrentWidget(scrollArea);
    // The overlay lies over the whole container, not in a page of its own.
    d->overlay->setParent(this);
    d->overlay->hide();

    auto* content = Box(new QVBoxLayout);
    content->addWidget(contentStack);
    content->addWidget(d->tabBar);
    // The tab bar is added below the content, so its overlay is told that the bar sits on the
    // south edge.
    d->tabBar->Overlay()->SetTabBarEdge(DropSouth);
    // Top border, title bar, content and bottom border form a column; the left and right borders
    // then flank that column over its full height.
    auto* frame = Box(new QVBoxLayout);
    frame->addWidget(d->borders[0]);
    frame->addWidget(d->titleBar);
    frame->addLayout(content);
    frame->addWidget(d->borders[2]);
    auto* outer = Box(new QHBoxLayout(this));
    outer->addWidget(d->borders[3]);
    outer->addLayout(frame);
    outer->addWidget(d->borders[1]);

    // An unset "active" property reads as false, so SetActive is skipped for a new bar without
    // focus unless the bar itself set the property.
    if (d->tabBar->property("active").toBool() != hasFocus)
        d->tabBar->SetActive(hasFocus);
    d->tabBar->SetModel(model);

    if (undocked) {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        // An accepted close event deletes the container, while an ignored one leaves it alive, so
        // closeEvent decides its lifetime.
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_MacAlwaysShowToolWindow);
        d->normalGeometry = geometry();
        d->resizer =
            new common::FramelessWindowResizer(d->borders[0], d->borders[1], d->borders[2], d->borders[3], this);
        connect(d->titleBar, &common::KespDialogTitleBar::SignalMaximizeWindow, this, &Container::ToggleMaximized);
        // The controller is looked up when the button is pressed, not captured here, because the
        // model may have gone by then.
        connect(d->titleBar, &common::KespDialogTitleBar::SignalDockWindow, this, [this] {
            if (const auto controller = Controller())
                emit controller->SignalWindowDocked(d->id);
        });
        connect(d->titleBar, &common::KespDialogTitleBar::SignalCloseWindow, this, [this] {
            if (const auto controller = Controller())
                emit controller->SignalWindowClosed(d->id);
        });
    } else {
        setAcceptDrops(true);
    }
    UpdateCloseButton();
}

Container::~Container() = default;

const qvtl::QvID& Container::ID() const { return d->id; }
bool Container::HasFocus() const { return d->hasFocus; }
bool Container::IsUndocked() const { return d->undocked; }
TabBar* Container::GetTabBar() const { return d->tabBar; }
common::StackedWidget* Container::PanelStack() const { return d->panelStack; }
PanelOverlay* Container::Overlay() const { return d->overlay; }
common::KespDialogTitleBar* Container::TitleBar() const { return d->titleBar; }
int Container::Zone() const { return d->zone; }
bool Container::IsClosable() const { return d->closable; }
bool Container::IsMaximized() const { return d->maximized; }

// Walks from the weak model to its document and controller. The result is null as soon as one link
// is missing, so callers test it before emitting.
std::shared_ptr<common::SignalSlotController> Container::Controller() const
{
    const auto model = d->model.lock();
    const auto document = model ? model->Document() : nullptr;
    return document ? document->SignalSlotController() : nullptr;
}

// Takes the panel over: parent, container ID and undocked flag are set before the tab is created,
// so the tab bar receives a panel that already belongs here. A null panel is ignored.
void Container::AddPanel(int index, AbstractPanel* panel)
{
    if (!panel)
        return;
    panel->setParent(this);
    panel->SetContainerID(d->id);
    panel->SetUndocked(d->undocked);
    d->panelStack->addWidget(panel);
    // A panel with an ID already in the table replaces that entry.
    d->panels[panel->ID()] = panel;
    if (d->tabBar)
        d->tabBar->AddTab(index, panel);
    // Other panels join the stack without being brought to the front, so adding a background panel
    // leaves the visible page to the stack.
    if (panel->IsCurrent())
        d->panelStack->setCurrentWidget(panel);
    // This runs for each added panel; without the unique connection the tab bar's slot would fire
    // once per panel ever added on every zone change.
    connect(this, &Container::SignalSetOverlayZone, d->tabBar.data(), &TabBar::SlotSetOverlayZone,
            Qt::UniqueConnection);
    UpdateCloseButton();
}

void Container::RemovePanel(AbstractPanel* panel)
{
    if (!panel)
        return;
    panel->SetUndocked(false);
    if (d->tabBar) {
        // Cuts every connection from the panel to this tab bar, so a panel that lives on in
        // another container no longer drives the old bar.
        disconnect(panel, nullptr, d->tabBar.data(), nullptr);
        d->tabBar->RemoveTab(panel->ID());
    }
    d->panelStack->removeWidget(panel);
    d->panels.erase(panel->ID());
    // The panel just removed may have been the one that kept a floating container from closing.
    UpdateCloseButton();
}

// Iterates over a list built before the first transfer, so AddPanel cannot disturb the loop.
// Passing null or this container does nothing.
void Container::TakePanelsFrom(Container* other)
{
    if (!other || other == this)
        return;
    for (AbstractPanel* panel : other->PanelsInTabOrder())
        AddPanel(-1, panel);
}

// The set is ordered by pointer value, not by tab position; use PanelsInTabOrder where order
// matters. Destroyed panels are left out.
std::set<AbstractPanel*> Container::Panels() const
{
    std::set<AbstractPanel*> panels;
    for (const auto& entry : d->panels) {
        if (entry.second)
            panels.insert(entry.second.data());
    }
    return panels;
}

// The tab layout supplies the order and the table supplies the panels. A tab ID without a live
// panel is skipped, and without a tab bar or tab layout the list is empty even if panels are held.
QList<AbstractPanel*> Container::PanelsInTabOrder() const
{
    QList<AbstractPanel*> panels;
    if (!d->tabBar || !d->tabBar->Layout())
        return panels;
    for (const qvtl::QvID& id : d->tabBar->Layout()->TabIds()) {
        const auto it = d->panels.find(id);
        if (it != d->panels.end() && it->second)
            panels.append(it->second.data());
    }
    return panels;
}

bool Container::HoldsPanel(const qvtl::QvID& panelId) const
{
    const auto it = d->panels.find(panelId);
    return it != d->panels.end() && it->second;
}

int Container::PanelCount() const { return int(Panels().size()); }

void Container::SetPanelTitle(const qvtl::QvID& panelId, const QString& title)
{
    Tab* tab = d->tabBar ? d->tabBar->TabOf(panelId) : nullptr;
    if (!tab)
        return;
    tab->SetTitle(title);
    // A new title can change the tab's width, so the bar's minimum width and the spacers are
    // refreshed after the title is set, not before.
    d->tabBar->UpdateMinimumWidth();
    if (d->tabBar->Layout())
        d->tabBar->Layout()->ResetSpacers();
}

bool Container::AcceptsPanelType(int panelType) const
{
    QList<int> held;
    for (AbstractPanel* panel : Panels())
        held.append(int(panel->Type()));
    return PanelTypeFits(panelType, held);
}

void Container::SerializePanels(QXmlStreamWriter& writer) const
{
    for (AbstractPanel* panel : PanelsInTabOrder()) {
        // Attributes must follow directly after the empty element is opened; the next element
        // written closes it.
        writer.writeEmptyElement(QStringLiteral("Panel"));
        writer.writeAttribute(QStringLiteral("Type"), QString::number(int(panel->Type())));
        writer.writeAttribute(QStringLiteral("Name"), panel->Title());
        writer.writeAttribute(QStringLiteral("IsActive"), panel->IsActive() ? "1" : "0");
        writer.writeAttribute(QStringLiteral("IsCurrentPanel"), panel->IsCurrent() ? "1" : "0");
        writer.writeAttribute(QStringLiteral("IsUndocked"), panel->IsUndocked() ? "1" : "0");
        if (int(panel->Type()) == 64)
            writer.writeAttribute(QStringLiteral("CompositionId"), QString::fromStdWString(panel->ID().ToWString()));
    }
}

// Hiding takes effect at once, whereas deleteLater waits for the event loop. The splitter must go
// while this container is still in the parent layout, because the layout finds it by this
// container's ID.
void Container::Dispose()
{
    if (!d->undocked) {
        if (d->tabBar)
            d->tabBar->hide();
        d->panelStack->hide();
        if (parentWidget()) {
            if (auto* layout = qobject_cast<ContainerLayout*>(parentWidget()->layout()))
                layout->RemoveSplitterBeside(d->id);
        }
    }
    deleteLater();
}

// One panel of a type listed in KeepsContainerOpen is enough to block closing. A floating
// container holding a type 16 panel is not closable and hides its button; once that panel is
// removed and no other such type remains, both flip. A docked container is never closable.
void Container::UpdateCloseButton()
{
    bool keepsOpen = false;
    for (AbstractPanel* panel : Panels())
        keepsOpen = keepsOpen || KeepsContainerOpen(int(panel->Type()));
    d->closable = keepsOpen ? false : d->undocked;
    if (d->titleBar && d->titleBar->CloseButton())
        d->titleBar->CloseButton()->setVisible(!keepsOpen && d->undocked);
}

void Container::ToggleMaximized()
{
    if (d->maximized) {
        setGeometry(d->normalGeometry);
        d->maximized = false;
        for (const auto& border : d->borders)
            border->setVisible(d->undocked);
        d->titleBar->SetMaximized(false);
        return;
    }
    // Must be read before setGeometry below, or restoring would return to the maximized size.
    d->normalGeometry = geometry();
    d->maximized = true;
    for (const auto& border : d->borders)
        border->hide();
    d->titleBar->SetMaximized(true);
    setAttribute(Qt::WA_MacAlwaysShowToolWindow);
    // The window handle is null until the native window exists; the primary screen stands in for
    // it then.
    QScreen* screen = window()->windowHandle() ? window()->windowHandle()->screen() : QGuiApplication::primaryScreen();
    // The available geometry leaves out areas such as a task bar: a 1920x1080 screen with a 40
    // pixel bar at the bottom yields 1920x1040.
    if (screen)
        setGeometry(screen->availableGeometry());
}

void Container::OnMessage(const common::Message& message)
{
    if (message.Type() != 4)
        return;
    // The cast is valid only because message type 4 was checked above; a static_cast does no check
    // of its own.
    const auto& change = static_cast<const common::FieldChangeMsg&>(message);
    if (change.field == WindowSystemModel::FieldActivePanel) {
        const auto manager = d->panelManager.lock();
        AbstractPanel* active = manager ? manager->PanelByID(change.id) : nullptr;
        // Every container updates the active flags, but only the one holding the panel changes its
        // current page. If A holds panels 1 and 2 and B holds 3, activating 3 clears the active
        // flag on 1 and 2 while A goes on showing the page it had.
        const bool mine = HoldsPanel(change.id);
        for (const auto& entry : d->panels) {
            AbstractPanel* panel = entry.second.data();
            if (!panel)
                continue;
            const bool match = panel->ID() == change.id;
            if (match && !panel->hasFocus()) {
                // Focus moves from panel to panel only, never from outside every panel.
                AbstractPanel* focused = nullptr;
                // Climbs from the focused widget through its parents to the nearest panel, since
                // focus usually sits on a child inside the panel.
                for (QWidget* w = QApplication::focusWidget(); w && !focused; w = w->parentWidget())
                    focused = qobject_cast<AbstractPanel*>(w);
                if (focused && focused != panel)
                    panel->setFocus(Qt::OtherFocusReason);
            }
            panel->SetActive(match);
            // The second argument is null when the panel manager is gone or finds no panel for the
            // ID.
            panel->ActiveChanged(match, active);
            if (mine) {
                if (match)
                    d->panelStack->setCurrentWidget(panel);
                panel->SetCurrent(match);
                panel->CurrentChanged(match);
            }
        }
    } else if (change.field == WindowSystemModel::FieldCurrentPanel && HoldsPanel(change.id)) {
        for (const auto& entry : d->panels) {
            AbstractPanel* panel = entry.second.data();
            if (!panel)
                continue;
            const bool match = panel->ID() == change.id;
            panel->SetCurrent(match);
            if (match)
                d->panelStack->setCurrentWidget(panel);
            panel->CurrentChanged(match);
        }
    }
}

bool Container::event(QEvent* event)
{
    // A drop shadow is the window manager's business here.
    return QWidget::event(event);
}

// A plain QWidget subclass does not draw style sheet backgrounds or borders by itself; drawing
// PE_Widget through the style makes them appear.
void Container::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void Container::resizeEvent(QResizeEvent* event)
{
    // The overlay is a direct child outside every layout, so nothing else keeps it as large as the
    // container.
    if (d->overlay)
        d->overlay->resize(event->size());
    QWidget::resizeEvent(event);
}

void Container::closeEvent(QCloseEvent* event)
{
    if (!d->closable) {
        event->ignore();
        return;
    }
    // Sent before the event is accepted, while the container and its ID still exist; accepting
    // leads to deletion through WA_DeleteOnClose.
    if (const auto controller = Controller())
        emit controller->SignalWindowClosed(d->id);
    event->accept();
}

// Stores the zone and passes it to both the panel overlay and, through the signal, the tab bar, so
// that all three agree.
void Container::SetZone(int zone)
{
    d->zone = zone;
    d->overlay->SetZone(zone);
    d->overlay->update();
    emit SignalSetOverlayZone(zone);
}

void Container::ShowOverlay(bool show)
{
    if (show) {
        d->overlay->raise();
        // While shown, the overlay takes mouse events; once hidden it is transparent to them
        // again.
        d->overlay->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        d->overlay->show();
    } else {
        d->overlay->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        d->overlay->hide();
    }
    d->overlay->SetShown(show);
    d->overlay->update();
}

void Container::dragEnterEvent(QDragEnterEvent* event)
{
    SetZone(DropNone);
    if (d->undocked) {
        event->ignore();
        return;
    }
    const QMimeData* data = event->mimeData();
    bool accept = false;
    if (data->hasFormat(DockingDrag::TabMimeType())) {
        const DockingDrag::TabPayload payload = DockingDrag::ReadTabPayload(data);
        // A tab from another container is welcome, but one of this container's own needs a second
        // panel to stay behind: with one page it is refused, with two it is accepted.
        accept = payload.valid && (payload.containerId != d->id || d->panelStack->count() > 1);
    } else if (data->hasFormat(DockingDrag::ContainerMimeType())) {
        const qvtl::QvID source = DockingDrag::ReadContainerPayload(data);
        // A container cannot be docked beside itself, and a null ID names no source.
        accept = !source.IsNull() && source != d->id;
    }
    if (!accept) {
        event->ignore();
        return;
    }
    ShowOverlay(true);
    event->acceptProposedAction();
}

void Container::dragMoveEvent(QDragMoveEvent* event)
{
    const QMimeData* data = event->mimeData();
    const bool counts = (event->source() != this && data->hasFormat(DockingDrag::TabMimeType()))
        || data->hasFormat(DockingDrag::ContainerMimeType());
    // Recomputed on every move, so leaving an arrow resets the zone to DropNone and the drop is
    // refused at that spot.
    const int zone = counts ? d->overlay->ZoneAt(event->answerRect()) : DropNone;
    SetZone(zone);
    if (zone == DropNone) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void Container::dragLeaveEvent(QDragLeaveEvent* event)
{
    SetZone(DropNone);
    ShowOverlay(false);
    event->accept();
}

void Container::dropEvent(QDropEvent* event)
{
    ShowOverlay(false);
    const QMimeData* data = event->mimeData();
    // Copied first because SetZone(DropNone) below clears the stored value before the signals need
    // it.
    const int zone = d->zone;
    const auto controller = Controller();
    if (data->hasFormat(DockingDrag::TabMimeType())) {
        // The source is null for a drag started in another application, so the cast fails and
        // nothing is moved.
        auto* tab = qobject_cast<Tab*>(event->source());
        const DockingDrag::TabPayload payload = DockingDrag::ReadTabPayload(data);
        if (!tab || !payload.valid)
            return;
        SetZone(DropNone);
        AbstractPanel* panel = tab->Panel();
        if (controller && panel && zone != DropNone) {
            // The panel is released from its old container before a new one is requested for it,
            // so the second signal concerns a panel that is on its way out of the first.
            emit controller->SignalRemovePanel(payload.containerId, panel);
            emit controller->SignalCreateNewContainer(d->id, zone, panel);
        }
        event->accept();
    } else if (data->hasFormat(DockingDrag::ContainerMimeType())) {
        const qvtl::QvID source = DockingDrag::ReadContainerPayload(data);
        SetZone(DropNone);
        if (controller && !source.IsNull() && zone != DropNone)
            emit controller->SignalMoveContainer(d->id, zone, source);
        event->accept();
    } else {
        event->ignore();
    }
}

// Finds the main window by class name among the top-level widgets and uses the first match. With a
// main window at (100, 50) sized 1200x800 and a size of 400x300, the widget lands at x = 100 + 800
// / 2 = 500 and y = 50 + 500 / 2 = 300. A size larger than the window gives a negative offset, so
// the widget overhangs evenly.
void CenterOnMainWindow(QWidget* widget, QSize size)
{
    if (!widget)
        return;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->inherits("kesp::ui::MainAppWindow"))
            continue;
        const QRect frame = top->geometry();
        if (!frame.isValid())
            return;
        widget->setGeometry(frame.left() + (frame.width() - size.width()) / 2,
                            frame.top() + (frame.height() - size.height()) / 2, size.width(), size.height());
        return;
    }
}

} // namespace kesp::ui
