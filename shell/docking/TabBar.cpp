/*
 * Keeps one container's row of tabs and passes on what the user asks of it. AddTab and RemoveTab
 * change the id-to-tab map and the viewport's layout together, so both must describe the same
 * tabs. Activation leaves as a field change posted to the model, while closing, floating and
 * inserting leave as controller signals; OnMessage then sets the checked and active look. Model
 * and controller may be absent, and a request then goes nowhere.
 */
#include "shell/docking/TabBar.h"

#include "common/FieldChangeMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "shell/AbstractPanel.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/docking/DockingDrag.h"
#include "shell/docking/Tab.h"
#include "shell/docking/TabBarHost.h"
#include "shell/docking/TabBarOverlay.h"
#include "shell/docking/TabLayout.h"
#include "shell/docking/TabSpacer.h"
#include "shell/docking/TabViewport.h"
#include "widgets/Drag.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>

namespace qvtl {

// The tab map is keyed by panel id.
inline uint qHash(const QvID& id, uint seed = 0) noexcept { return uint(QvID::Hash()(id)) ^ seed; }

} // namespace qvtl

namespace kesp::ui {

// The document is held weakly, so a tab bar does not keep it alive. The screen stays null until a
// panel supplies it, and without it the menu offers no panels to add.
struct TabBar::Private {
    qvtl::QvID containerId;
    bool active = false;
    bool pressed = false;
    QPoint pressPosition;
    QHash<qvtl::QvID, Tab*> tabs;
    QPointer<DazezovScreen> screen; // reaches the panel manager
    std::weak_ptr<common::KespDocument> document;
    QPointer<TabViewport> viewport;
    QPointer<QToolButton> scrollLeft;
    QPointer<QToolButton> scrollRight;
    QPointer<QToolButton> menuButton;
    QPointer<TabBarOverlay> overlay;
    QPointer<QAction> floatAction;
    QPointer<QMenu> menu;
    QGraphicsOpacityEffect* fade = nullptr;
    QScrollArea* scrollArea = nullptr;
};

namespace {

// Auto-repeat sends clicks while the button is held, and SlotScrollTabs runs once for each. The
// bar filters the button's events so that a tab can be dropped on it.
QToolButton* MakeScrollButton(QWidget* bar, const char* image)
{
    auto* button = new QToolButton(bar);
    button->setProperty("special-style", "tab-bar-scroll-button");
    button->setProperty("icon-image", image);
    button->setArrowType(Qt::LeftArrow);
    button->setFocusPolicy(Qt::NoFocus);
    button->setEnabled(false);
    button->setAutoRepeat(true);
    button->setFixedSize(16, 25);
    button->setAcceptDrops(true);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    button->installEventFilter(bar);
    return button;
}

} // namespace

TabBar::TabBar(const qvtl::QvID& containerId, const std::shared_ptr<common::KespDocument>& document, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->containerId = containerId;
    d->document = document;
    d->viewport = new TabViewport(document, this);
    d->scrollLeft = MakeScrollButton(this, "caret-left");
    d->scrollRight = MakeScrollButton(this, "caret-right");
    d->menuButton = new QToolButton(this);
    d->overlay = new TabBarOverlay(this);
    d->menu = new QMenu(this);
    d->floatAction = new QAction(tr("Float Container"), d->menu);
    connect(d->floatAction, &QAction::triggered, this, &TabBar::SlotUndockContainer);
    // Attaching the action to the bar also keeps it alive: QMenu::clear() in BuildMenu deletes
    // actions the menu owns unless another widget holds them too.
    addAction(d->floatAction);
    QPalette transparent = d->viewport->palette();
    transparent.setColor(QPalette::Window, Qt::transparent);
    d->viewport->setPalette(transparent);

    d->menuButton->setArrowType(Qt::LeftArrow);
    d->menuButton->setFocusPolicy(Qt::NoFocus);
    d->menuButton->setProperty("icon-image", "menu");
    d->menuButton->setProperty("no-background", "true");
    d->menuButton->setMenu(d->menu);
    d->menuButton->setPopupMode(QToolButton::InstantPopup);
    d->fade = new QGraphicsOpacityEffect(d->menuButton);
    d->fade->setOpacity(0.25);
    d->menuButton->setGraphicsEffect(d->fade);
    d->menuButton->installEventFilter(this);
    d->viewport->installEventFilter(this);
    d->menu->installEventFilter(this);

    setFixedHeight(25);
    setObjectName(QStringLiteral("kesp::ui::TabBar"));
    d->scrollArea = new QScrollArea;
    d->scrollArea->setFixedHeight(25);
    // The viewport follows the area's size but not below its own minimum, and the excess becomes
    // the scroll bar's range. The scroll bar stays hidden, and the two buttons act in its place.
    d->scrollArea->setWidgetResizable(true);
    d->scrollArea->setFrameShape(QFrame::NoFrame);
    d->scrollArea->setFrameShadow(QFrame::Plain);
    d->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->scrollArea->setPalette(transparent);
    d->scrollArea->setFocusPolicy(Qt::NoFocus);
    d->scrollArea->setWidget(d->viewport);

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->scrollLeft);
    layout->addWidget(d->scrollArea);
    layout->addWidget(d->scrollRight);
    layout->addWidget(d->menuButton);

    connect(d->scrollLeft, &QToolButton::clicked, this, &TabBar::SlotScrollTabs);
    connect(d->scrollRight, &QToolButton::clicked, this, &TabBar::SlotScrollTabs);
    connect(d->scrollArea->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &TabBar::SlotScrollRangeChanged);
    connect(d->scrollArea->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TabBar::SlotScrollValueChanged);
    connect(d->menu, &QMenu::aboutToShow, this, &TabBar::BuildMenu);

    // The scroll area became a child of the bar after the overlay did, and later children lie on
    // top, so the overlay has to be raised.
    d->overlay->raise();
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

TabBar::~TabBar() = default;

const qvtl::QvID& TabBar::ContainerID() const { return d->containerId; }

bool TabBar::IsActive() const { return d->active; }

void TabBar::SetActive(bool active)
{
    if (d->active == active)
        return;
    d->active = active;
    style()->unpolish(this);
    style()->polish(this);
    update();
}

Tab* TabBar::TabOf(const qvtl::QvID& panelId) const { return d->tabs.value(panelId, nullptr); }

TabViewport* TabBar::Viewport() const { return d->viewport; }

TabLayout* TabBar::Layout() const { return d->viewport ? d->viewport->Layout() : nullptr; }

TabBarOverlay* TabBar::Overlay() const { return d->overlay; }

QScrollArea* TabBar::ScrollArea() const { return d->scrollArea; }

QToolButton* TabBar::ScrollLeftButton() const { return d->scrollLeft; }

QToolButton* TabBar::ScrollRightButton() const { return d->scrollRight; }

QToolButton* TabBar::MenuButton() const { return d->menuButton; }

QMenu* TabBar::Menu() const { return d->menu; }

QAction* TabBar::FloatAction() const { return d->floatAction; }

// Prefers the model's document and falls back to the one given to the constructor, so it can work
// without a model. The result is null when neither exists, which callers test before emitting.
std::shared_ptr<common::SignalSlotController> TabBar::Controller() const
{
    const auto model = Model();
    const auto document = model ? model->Document() : d->document.lock();
    return document ? document->SignalSlotController() : nullptr;
}

void TabBar::Post(const qvtl::QvID& objectId, int field)
{
    if (const auto model = Model())
        model->PostPanelChange(objectId, field);
}

void TabBar::AddTab(int index, AbstractPanel* panel)
{
    if (!panel || !Layout())
        return;
    const auto model = Model();
    const int edition = model ? model->ProductEdition() : common::kZavoraEdition;
    auto* tab = new Tab(panel, edition, d->viewport);
    connect(tab, &Tab::SignalTabClicked, this, &TabBar::SlotTabClicked);
    connect(tab, &Tab::SignalClosePanel, this, &TabBar::SlotClosePanel);
    connect(tab, &Tab::SignalUndockPanel, this, &TabBar::SlotUndockPanel);
    connect(tab, &Tab::SignalTabEnableGhost, this, &TabBar::SlotTabEnableGhost);
    connect(tab, &Tab::SignalShowGhostTab, this, &TabBar::SlotShowGhostTab);
    connect(tab, &Tab::SignalEnableScreenDropOverlay, this, &TabBar::SlotEnableScreenDropOverlay);
    tab->installEventFilter(d->viewport);
    Layout()->InsertTab(index, tab);
    // An active or current panel gets a checked tab, but only the active one is scrolled into
    // view, so adding a panel that is merely current does not move the strip.
    if (panel->IsActive() || panel->IsCurrent())
        tab->SetChecked(true);
    if (panel->IsActive())
        d->scrollArea->ensureWidgetVisible(tab, 1, 1);
    if (!d->screen)
        d->screen = panel->Screen();
    d->tabs.insert(panel->ID(), tab);
    UpdateMinimumWidth();
    d->overlay->raise();
}

void TabBar::RemoveTab(const qvtl::QvID& panelId)
{
    Tab* tab = d->tabs.value(panelId, nullptr);
    if (!tab)
        return;
    TabLayout* layout = Layout();
    // When the checked tab goes, its right neighbour is asked to take over, or the left one at the
    // end of the row: from A, B, C, removing B picks C and removing C picks B. A single tab has no
    // successor, and a neighbour whose panel is gone is not asked.
    if (tab->IsChecked() && layout && layout->TabIds().size() > 1) {
        const QList<qvtl::QvID> ids = layout->TabIds();
        const int at = ids.indexOf(panelId);
        qvtl::QvID neighbour = qvtl::QvID::Null();
        if (at >= 0 && at + 1 < ids.size())
            neighbour = ids.at(at + 1);
        else if (at > 0)
            neighbour = ids.at(at - 1);
        Tab* next = d->tabs.value(neighbour, nullptr);
        if (next && next->Panel())
            SlotTabClicked(neighbour);
    }
    if (layout) {
        // The tab's panel may be gone already; find it by the widget.
        int index = -1;
        for (int i = 0; i < layout->count(); ++i) {
            if (layout->itemAt(i)->widget() == tab)
                index = i;
        }
        if (index >= 0) {
            // The spacer behind the tab is taken out first, because taking the tab first would
            // shift the spacer down to the tab's index.
            QWidget* spacer = layout->SpacerAt(index + 1);
            if (spacer) {
                delete layout->takeAt(index + 1);
                spacer->removeEventFilter(d->viewport);
                spacer->deleteLater();
            }
            delete layout->takeAt(index);
        }
        layout->ResetSpacers();
        layout->invalidate();
    }
    // Removal can come from the tab's own signal, as with Float, so the tab is hidden now and
    // deleted only once control is back in the event loop. Tab::event postpones that further while
    // a drag runs.
    tab->removeEventFilter(d->viewport);
    tab->hide();
    tab->deleteLater();
    d->tabs.remove(panelId);
    UpdateMinimumWidth();
}

// Lets the scroll area shrink no further than its widest tab, so that tab can still be shown
// whole: widths 80, 140 and 95 give 140, and no tabs give 0.
void TabBar::UpdateMinimumWidth()
{
    int widest = 0;
    for (Tab* tab : qAsConst(d->tabs))
        widest = std::max(widest, tab->sizeHint().width());
    d->scrollArea->setMinimumWidth(widest);
}

QMimeData* TabBar::CreateMimeData() const
{
    auto* data = new QMimeData;
    data->setData(DockingDrag::ContainerMimeType(), DockingDrag::WriteContainerPayload(d->containerId));
    return data;
}

// With a range of 0 to 120, value 0 enables only the right button, 120 only the left and 50 both;
// an empty range disables both. A hidden bar leaves the buttons as they are.
void TabBar::SlotScrollRangeChanged(int min, int max)
{
    if (!isVisible())
        return;
    const int value = d->scrollArea->horizontalScrollBar()->value();
    d->scrollLeft->setEnabled(min != value);
    d->scrollRight->setEnabled(max != value);
}

void TabBar::SlotScrollValueChanged(int value)
{
    if (!isVisible())
        return;
    const QScrollBar* bar = d->scrollArea->horizontalScrollBar();
    d->scrollLeft->setEnabled(value != bar->minimum());
    d->scrollRight->setEnabled(value != bar->maximum());
}

void TabBar::SlotShowScrollButtons(bool enable)
{
    if (!isVisible())
        return;
    if (d->scrollRight->isVisible() != enable)
        d->scrollRight->setVisible(enable);
    if (d->scrollLeft->isVisible() != enable)
        d->scrollLeft->setVisible(enable);
}

void TabBar::SlotTabClicked(qvtl::QvID panelId) { Post(panelId, WindowSystemModel::FieldActivePanel); }

void TabBar::SlotClosePanel(qvtl::QvID panelId)
{
    if (const auto controller = Controller())
        emit controller->SignalClosePanel(panelId);
}

void TabBar::SlotUndockPanel(qvtl::QvID panelId)
{
    RemoveTab(panelId);
    if (const auto controller = Controller())
        emit controller->SignalUndockPanel(panelId);
}

void TabBar::SlotUndockContainer()
{
    if (const auto controller = Controller())
        emit controller->SignalUndockContainer(d->containerId);
}

// A panel without a tab in this layout is ignored. Switching the ghost off also asks for a spacer
// reset, which is how a drag that nothing accepted is cleared up.
void TabBar::SlotTabEnableGhost(qvtl::QvID panelId, QImage image, bool isEnabled)
{
    Q_UNUSED(image);
    Tab* tab = d->tabs.value(panelId, nullptr);
    if (!tab || !Layout() || Layout()->indexOf(tab) < 0)
        return;
    tab->SetGhost(isEnabled);
    if (!isEnabled)
        Post(panelId, WindowSystemModel::FieldResetSpacers);
}

void TabBar::SlotShowGhostTab(qvtl::QvID panelId, bool isEnabled)
{
    Q_UNUSED(isEnabled);
    if (d->tabs.contains(panelId))
        Post(panelId, WindowSystemModel::FieldResetSpacers);
}

void TabBar::SlotEnableScreenDropOverlay(bool enable)
{
    if (const auto model = Model())
        model->PostPanelChange(
            model->ID(), enable ? WindowSystemModel::FieldShowDropStrips : WindowSystemModel::FieldHideDropStrips);
}

void TabBar::SlotSetOverlayZone(int zone)
{
    d->overlay->SetZone(zone);
    d->overlay->update();
}

// Shows the first tab beyond the run of fully visible ones, on the button's side. With tabs A to E
// and only C and D wholly visible, right walks A, B, C, D and shows E, while left walks back over
// E, D, C and shows B. A partly visible tab counts as not visible.
void TabBar::SlotScrollTabs()
{
    TabLayout* layout = Layout();
    if (!layout)
        return;
    const bool left = sender() == d->scrollLeft;
    const QRect visible(d->scrollArea->horizontalScrollBar()->value(), 0, d->scrollArea->width(),
                        d->scrollArea->height());
    bool metVisible = false;
    const int n = layout->count();
    for (int k = 0; k < n; ++k) {
        const int i = left ? n - 1 - k : k;
        Tab* tab = layout->TabAt(i);
        if (!tab)
            continue;
        const bool inside = visible.contains(tab->geometry());
        if (inside) {
            metVisible = true;
        } else if (metVisible) {
            d->scrollArea->ensureWidgetVisible(tab, 1, 1);
            break;
        }
    }
}

void TabBar::UpdateScrollButtons()
{
    if (!isVisible() || !Layout())
        return;
    // The bar's own width decides, not the scroll area's, which shrinks once the buttons are shown
    // and would make the answer depend on itself. With a bar of 400 and a menu button of 20, tabs
    // needing 390 bring up the buttons and tabs needing 380 do not.
    const int minimum = Layout()->minimumSize().width();
    const int menuWidth = d->menuButton->isVisible() ? d->menuButton->width() : 0;
    SlotShowScrollButtons(width() - menuWidth < minimum);
    Layout()->invalidate();
    Layout()->update();
    for (Tab* tab : qAsConst(d->tabs)) {
        if (tab->IsChecked())
            d->scrollArea->ensureWidgetVisible(tab, 1, 1);
    }
}

// Rebuilt each time the menu is about to show, so titles, check marks and the panels on offer are
// those of the moment. clear() deletes the previous panel actions, which belong to the menu, and
// spares the float action.
void TabBar::BuildMenu()
{
    d->menu->clear();
    d->menu->addAction(d->floatAction);
    d->menu->addSeparator();
    if (const auto* host = dynamic_cast<const TabBarHost*>(parentWidget()))
        d->floatAction->setEnabled(!host->IsUndocked());
    if (Layout()) {
        for (const qvtl::QvID& id : Layout()->TabIds()) {
            Tab* tab = d->tabs.value(id, nullptr);
            AbstractPanel* panel = tab ? tab->Panel() : nullptr;
            if (!panel)
                continue;
            if (!d->screen)
                d->screen = panel->Screen();
            QAction* action = d->menu->addAction(panel->Title());
            action->setCheckable(true);
            action->setChecked(panel->IsCurrent());
            // The panel may be deleted while the menu exists, so the action keeps a guarded
            // pointer and does nothing once that is null.
            const QPointer<AbstractPanel> guarded(panel);
            connect(action, &QAction::triggered, this, [this, guarded] {
                if (const auto controller = Controller(); controller && guarded)
                    emit controller->SignalSetPanelActive(guarded.data());
            });
        }
    }
    if (!d->screen)
        return;
    d->menu->addSeparator();
    auto* add = new QMenu(tr("Add Panel..."), d->menu);
    const struct {
        const char* title;
        int type;
    } entries[] = {{QT_TR_NOOP("History"), 256},     {QT_TR_NOOP("Track"), 1024},       {QT_TR_NOOP("Lifetime"), 2048},
                   {QT_TR_NOOP("Controls"), 2},      {QT_TR_NOOP("Dazezov"), 4},        {QT_TR_NOOP("Trimmer"), 2050},
                   {QT_TR_NOOP("Meters"), 2051},     {QT_TR_NOOP("Audio Mixer"), 2052}, {QT_TR_NOOP("Scopes"), 2053},
                   {QT_TR_NOOP("360 Viewer"), 2054}, {QT_TR_NOOP("Layout"), 2055},      {QT_TR_NOOP("Layer"), 512},
                   {QT_TR_NOOP("Export"), 2057},     {QT_TR_NOOP("Library"), 2059}};
    for (const auto& entry : entries)
        AddPanelEntry(add, entry.type, tr(entry.title));
    // The order depends on the translated titles, so the entries are sorted after they are made.
    // removeAction does not delete an action, so the same objects go back in sorted order.
    QList<QAction*> actions = add->actions();
    std::sort(actions.begin(), actions.end(),
              [](const QAction* a, const QAction* b) { return QString::localeAwareCompare(a->text(), b->text()) < 0; });
    for (QAction* action : actions)
        add->removeAction(action);
    add->addActions(actions);
    d->menu->addMenu(add);
}

// Needs d->screen to be set, which BuildMenu ensures. A panel already open in this container gets
// no entry, one open in another container a disabled entry, and one not open an entry that is
// enabled if the host accepts its type.
void TabBar::AddPanelEntry(QMenu* menu, int type, const QString& title)
{
    DazezovPanelManager& manager = d->screen->PanelManager();
    const auto panelType = static_cast<common::PanelType>(type);
    const qvtl::QvID openId = manager.PanelID(panelType);
    AbstractPanel* open = openId.IsNull() ? nullptr : manager.PanelByID(openId);
    if (open) {
        if (open->ContainerID() == d->containerId)
            return;
        auto* action = new QAction(title, menu);
        action->setEnabled(false);
        menu->addAction(action);
        return;
    }
    auto* action = new QAction(title, menu);
    const auto* host = dynamic_cast<const TabBarHost*>(parentWidget());
    action->setEnabled(host && host->AcceptsPanelType(type));
    const QPointer<DazezovScreen> screen = d->screen;
    // The panel is asked for only when the entry is chosen. If the screen, the panel or the
    // controller is missing by then, nothing is inserted.
    connect(action, &QAction::triggered, this, [this, screen, panelType] {
        if (!screen)
            return;
        AbstractPanel* panel = screen->PanelManager().Panel(panelType);
        const auto controller = Controller();
        if (panel && controller)
            emit controller->SignalInsertPanel(-1, d->containerId, panel);
    });
    menu->addAction(action);
}

// Drags the whole container, pictured as an outline of its size. The hot spot treats the bar as
// the container's bottom strip: with a container 300 high and a bar 25 high, y 10 becomes 285.
void TabBar::StartContainerDrag(const QPoint& position)
{
    QWidget* container = parentWidget() ? parentWidget() : this;
    QPointer<TabBar> self(this);
    auto* drag = new common::Drag(this);
    drag->setMimeData(CreateMimeData());
    drag->setHotSpot(QPoint(position.x(), position.y() + container->height() - height()));
    QImage picture(container->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setPen(QColor(56, 139, 255, 255));
        painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    }
    drag->setPixmap(QPixmap::fromImage(picture));
    // exec returns only after the drag has ended, so the drop strips are requested before it and
    // withdrawn after it. The bar may be deleted in between, hence the test of self.
    SlotEnableScreenDropOverlay(true);
    const Qt::DropAction result = drag->exec(Qt::MoveAction);
    // The drag deletes itself once the window system is done with it (at the latest with its source).
    if (!self)
        return;
    // This position means that no drag may start, so moves after a refused drag do nothing until
    // the next press stores a real one.
    if (result == Qt::IgnoreAction)
        d->pressPosition = QPoint(-1, -1);
    SlotEnableScreenDropOverlay(false);
}

bool TabBar::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return QWidget::event(event);
        // A left press that reaches the bar itself activates the container's checked panel and
        // arms a container drag. With no tab checked the null id is posted.
        qvtl::QvID checked = qvtl::QvID::Null();
        for (auto it = d->tabs.cbegin(); it != d->tabs.cend(); ++it) {
            if (it.value()->IsChecked()) {
                checked = it.key();
                break;
            }
        }
        Post(checked, WindowSystemModel::FieldActivePanel);
        d->pressPosition = mouse->pos();
        d->pressed = true;
        event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease:
        d->pressed = false;
        event->accept();
        return true;
    case QEvent::MouseMove: {
        if (!d->pressed)
            return QWidget::event(event);
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (d->pressPosition != QPoint(-1, -1)
            && (mouse->pos() - d->pressPosition).manhattanLength() > QApplication::startDragDistance())
            StartContainerDrag(mouse->pos());
        event->accept();
        return true;
    }
    // The context menu with the float action appears only for a docked container; in a floating
    // one, or without a host, the event is accepted and ends here.
    case QEvent::ContextMenu: {
        const auto* host = dynamic_cast<const TabBarHost*>(parentWidget());
        if (host && !host->IsUndocked())
            return QWidget::event(event);
        event->accept();
        return true;
    }
    default: return QWidget::event(event);
    }
}

// Serves the bar's child widgets, which lets one place handle tabs dropped on the scroll buttons,
// the menu's position and viewport resizes. Events not answered with an early return go on to the
// child as usual.
bool TabBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->scrollLeft || watched == d->scrollRight) {
        const bool atStart = watched == d->scrollLeft;
        switch (event->type()) {
        case QEvent::DragEnter: {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            const DockingDrag::TabPayload payload = DockingDrag::ReadTabPayload(drag->mimeData());
            const auto* host = dynamic_cast<const TabBarHost*>(parentWidget());
            // A drag without a valid tab payload, or with a panel type the host refuses, is
            // ignored.
            if (payload.valid && host && host->AcceptsPanelType(payload.panelType)) {
                drag->acceptProposedAction();
                return true;
            }
            drag->ignore();
            return false;
        }
        case QEvent::DragMove:
            if (rect().contains(mapFromGlobal(QCursor::pos())) && d->viewport)
                d->viewport->AutoScroll();
            static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
            return true;
        case QEvent::DragLeave: event->accept(); return true;
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // source() is null for a drag from another application, so only a Tab of this one is
            // taken. The button it was dropped on decides at which end it goes in.
            auto* source = qobject_cast<Tab*>(drop->source());
            const DockingDrag::TabPayload payload = DockingDrag::ReadTabPayload(drop->mimeData());
            if (!source || !payload.valid || !d->viewport)
                return false;
            d->viewport->DropAtEnd(source, payload.containerId, atStart);
            drop->acceptProposedAction();
            return true;
        }
        default: break;
        }
    } else if (watched == d->menuButton) {
        if (event->type() == QEvent::Enter)
            d->fade->setOpacity(1.0);
        else if (event->type() == QEvent::Leave)
            d->fade->setOpacity(0.25);
    } else if (watched == d->menu && event->type() == QEvent::Show) {
        const int top = d->menuButton->mapToGlobal(QPoint(0, 0)).y();
        d->menu->move(d->menu->x(), top - d->menu->sizeHint().height());
    } else if (watched == d->viewport && event->type() == QEvent::Resize) {
        UpdateScrollButtons();
    }
    return QObject::eventFilter(watched, event);
}

void TabBar::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void TabBar::resizeEvent(QResizeEvent* event)
{
    // The overlay is a child outside the layout, so it has to be given the bar's size by hand.
    d->overlay->resize(size());
    UpdateScrollButtons();
    QWidget::resizeEvent(event);
}

void TabBar::OnMessage(const common::Message& message)
{
    // The type test must stay ahead of the cast, because static_cast does not check that the
    // message is a FieldChangeMsg.
    if (message.Type() != 4)
        return;
    const auto& change = static_cast<const common::FieldChangeMsg&>(message);
    // Not tied to a panel: a bar that gets this message resets its spacers whichever id it
    // carries.
    if (change.field == WindowSystemModel::FieldResetSpacers) {
        if (Layout())
            Layout()->ResetSpacers();
        return;
    }
    if (change.field != WindowSystemModel::FieldActivePanel && change.field != WindowSystemModel::FieldCurrentPanel)
        return;
    const bool here = d->tabs.contains(change.id);
    // The panel is not in this bar. The tabs lose their active state but keep checked, so the
    // container still marks its current panel; the bar itself goes inactive only for
    // FieldActivePanel.
    if (!here) {
        if (change.field == WindowSystemModel::FieldActivePanel)
            SetActive(false);
        for (Tab* tab : qAsConst(d->tabs))
            tab->SetActive(false);
        return;
    }
    // A change of the current panel leaves the bar's own state alone, yet the loop below runs for
    // both fields and leaves just the named tab checked and active.
    if (change.field == WindowSystemModel::FieldActivePanel)
        SetActive(true);
    for (auto it = d->tabs.cbegin(); it != d->tabs.cend(); ++it) {
        const bool mine = it.key() == change.id;
        it.value()->SetChecked(mine);
        it.value()->SetActive(mine);
    }
}

} // namespace kesp::ui
