/*
 * Builds a tab's label, button and menu and turns mouse, drag and menu input into signals for the
 * tab bar. A left press on the tab of a draggable panel arms a drag, a move past the start
 * distance runs StartDrag, and that call blocks until the drag has ended. Slots behind the signals
 * may remove the tab, so StartDrag, Float and Close keep a QPointer to the tab and look at it
 * before touching members again. The panel is held weakly and can turn null at any time.
 */
#include "shell/docking/Tab.h"
#include "widgets/ThemeIcons.h"

#include "common/application/KespApplication.h"
#include "common/application/WebPages.h"
#include "engines/kivo/ElidedLabel.h"
#include "shell/AbstractPanel.h"
#include "shell/docking/DockingDrag.h"
#include "shell/docking/TabBarHost.h"
#include "widgets/Drag.h"

#include <QActionGroup>
#include <QApplication>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolButton>

namespace kesp::ui {

namespace {

constexpr int kCompositionPanelType = 64;
constexpr int kEditorPanelType = 16;
const QColor kOutline(56, 139, 255);

} // namespace

// Widgets and actions belong to Qt's parent tree, so the pointers here own nothing; the QPointer
// ones turn null when their object is deleted. hoverTimer is a plain member and ends with the tab.
struct Tab::Private {
    qvtl::QvID id;
    QPointer<AbstractPanel> panel;
    int productEdition = 0;
    bool checked = false;
    bool active = false;
    bool ghost = false;
    bool pressed = false;
    bool dragging = false;
    QPoint pressPosition;
    QPixmap tabImage;
    QPointer<kivo::ElidedLabel> label;
    QPointer<QToolButton> button;
    QPointer<QAction> closeAction;
    QPointer<QAction> floatAction;
    QPointer<QAction> helpAction;
    QPointer<QMenu> menu;
    QTimer hoverTimer;
    QGraphicsOpacityEffect* buttonOpacity = nullptr;
};

Tab::Tab(AbstractPanel* panel, int productEdition, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->panel = panel;
    d->productEdition = productEdition;
    d->hoverTimer.setSingleShot(true);
    d->hoverTimer.setInterval(500);

    const bool closable = panel && panel->IsClosable();
    const bool isComposition = panel && int(panel->Type()) == kCompositionPanelType;

    // The non-exclusive group is the common parent of the actions and hands them to the menu in
    // the order they were created.
    auto* group = new QActionGroup(this);
    group->setExclusive(false);
    d->floatAction = new QAction(tr("Float Panel"), group);
    d->closeAction = new QAction(tr("Close Panel"), group);
    d->closeAction->setEnabled(closable);
    auto* separator = new QAction(group);
    separator->setSeparator(true);
    d->helpAction = new QAction(tr("Open Help"), group);

    d->label = new kivo::ElidedLabel(panel ? panel->Title() : QString(), this);
    d->label->setMaximumWidth(200);
    d->label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    d->button = new QToolButton(this);
    d->button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    d->button->setArrowType(Qt::LeftArrow);
    d->button->setProperty("no-background", true);
    d->button->setProperty("icon-only", true);
    d->button->setFocusPolicy(Qt::NoFocus);
    d->buttonOpacity = new QGraphicsOpacityEffect(d->button);
    d->buttonOpacity->setOpacity(0.25);
    d->button->setGraphicsEffect(d->buttonOpacity);
    common::ThemeIcons::SetIconImage(d->button, QString::fromLatin1(isComposition ? "close" : "menu"));
    // A composition tab needs the button's click for closing, so floating is offered there by a
    // right click; on other tabs a click opens the whole menu.
    if (isComposition) {
        d->button->setToolTip(tr("Close"));
        d->button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(d->button, &QWidget::customContextMenuRequested, this, &Tab::ShowButtonContextMenu);
    } else {
        d->menu = new QMenu(this);
        d->menu->addActions(group->actions());
        d->menu->installEventFilter(this);
        d->button->setMenu(d->menu);
        d->button->setPopupMode(QToolButton::InstantPopup);
        connect(d->menu, &QMenu::aboutToShow, this, &Tab::UpdateFloatAction);
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 6, 0);
    layout->setSpacing(4);
    layout->addWidget(d->label);
    layout->addWidget(d->button, 0, Qt::AlignHCenter | Qt::AlignVCenter);

    setFixedHeight(25);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("kesp::ui::Tab"));
    setAttribute(Qt::WA_Hover);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(d->floatAction, &QAction::triggered, this, &Tab::Float);
    connect(d->helpAction, &QAction::triggered, this, &Tab::OpenHelp);
    if (closable) {
        connect(d->closeAction, &QAction::triggered, this, &Tab::Close);
        if (isComposition)
            connect(d->button, &QToolButton::clicked, this, &Tab::Close);
    }
    connect(&d->hoverTimer, &QTimer::timeout, this, &Tab::HoverSwitch);
}

Tab::~Tab() = default;

AbstractPanel* Tab::Panel() const { return d->panel; }

qvtl::QvID Tab::PanelID() const { return d->panel ? d->panel->ID() : qvtl::QvID::Null(); }

bool Tab::IsChecked() const { return d->checked; }

void Tab::SetChecked(bool checked)
{
    if (d->checked == checked)
        return;
    d->checked = checked;
    Repolish();
}

bool Tab::IsActive() const { return d->active; }

void Tab::SetActive(bool active)
{
    if (d->active == active)
        return;
    d->active = active;
    Repolish();
}

bool Tab::IsGhost() const { return d->ghost; }

void Tab::SetGhost(bool ghost)
{
    d->ghost = ghost;
    update();
}

bool Tab::IsDragging() const { return d->dragging; }

QString Tab::Title() const { return d->label ? d->label->text() : QString(); }

void Tab::SetTitle(const QString& title)
{
    if (d->label)
        d->label->setText(title);
}

QToolButton* Tab::Button() const { return d->button; }

QAction* Tab::FloatAction() const { return d->floatAction; }

QAction* Tab::CloseAction() const { return d->closeAction; }

QAction* Tab::HelpAction() const { return d->helpAction; }

// Style sheet rules that test the checked or active property are not applied again when its value
// changes; unpolish followed by polish forces that. The label is treated as well, so rules that
// depend on the tab's state reach it.
void Tab::Repolish()
{
    style()->unpolish(this);
    style()->polish(this);
    if (d->label) {
        style()->unpolish(d->label);
        style()->polish(d->label);
    }
    update();
}

QSize Tab::sizeHint() const { return layout() ? layout()->sizeHint() : QWidget::sizeHint(); }

QSize Tab::minimumSizeHint() const { return sizeHint(); }

QMimeData* Tab::CreateMimeData() const
{
    auto* data = new QMimeData;
    const qvtl::QvID containerId = d->panel ? d->panel->ContainerID() : qvtl::QvID::Null();
    const int type = d->panel ? int(d->panel->Type()) : 0;
    data->setData(DockingDrag::TabMimeType(), DockingDrag::WriteTabPayload(containerId, width(), type));
    QImage outline(size(), QImage::Format_ARGB32);
    outline.fill(Qt::transparent);
    {
        QPainter painter(&outline);
        painter.setPen(kOutline);
        painter.drawRect(outline.rect().adjusted(0, 0, -1, -1));
    }
    data->setImageData(outline);
    return data;
}

QImage Tab::DragPicture() const
{
    const int w = std::max(1, d->panel ? d->panel->width() : width());
    const int h = (d->panel ? d->panel->height() : 0) + 25;
    const int tabWidth = width();
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(kOutline);
    // For a panel of 300 by 200 and a tab 80 wide the picture is 300 by 225 and the outline runs
    // (0,224), (80,224), (80,200), (299,200), (299,0), (0,0).
    const QPoint points[] = {{0, h - 1}, {tabWidth, h - 1}, {tabWidth, h - 25}, {w - 1, h - 25}, {w - 1, 0}, {0, 0}};
    painter.drawPolygon(points, 6);
    return picture;
}

// Runs a whole drag in one call: the ghost and the screen's drop strips are requested, exec spins
// its own event loop, then the strips are withdrawn. The ghost is switched off here only when
// nothing took the drop.
void Tab::StartDrag(const QPoint& position)
{
    QMimeData* data = CreateMimeData();
    d->tabImage = grab();
    // While this is set, event() postpones a deferred delete, so a tab removed during the drag is
    // not deleted while exec still runs.
    d->dragging = true;
    QPointer<Tab> self(this);
    auto* drag = new common::Drag(this);
    drag->setMimeData(data);
    const int panelHeight = d->panel ? d->panel->height() : 0;
    // The grabbed point lies in the tab part below the panel, so the panel's height is added: with
    // a panel 200 high, y 10 becomes 209.
    drag->setHotSpot(QPoint(position.x(), position.y() + panelHeight - 1));
    drag->setPixmap(QPixmap::fromImage(DragPicture()));
    const qvtl::QvID panelId = PanelID();
    if (d->panel)
        emit SignalTabEnableGhost(panelId, d->tabImage.toImage(), true);
    // Passes true while the current target would refuse the tab and false once one accepts it.
    connect(drag, &QDrag::actionChanged, this, [this](Qt::DropAction action) {
        if (d->panel)
            emit SignalShowGhostTab(PanelID(), action == Qt::IgnoreAction);
    });
    emit SignalEnableScreenDropOverlay(true);
    const Qt::DropAction result = drag->exec(Qt::MoveAction);
    // The drag deletes itself once the window system is done with it (at the latest with its source).
    if (!self)
        return;
    if (result == Qt::IgnoreAction) {
        if (d->panel)
            emit SignalTabEnableGhost(panelId, QImage(), false);
        // A null press position keeps further moves from starting another drag until the next
        // press.
        d->pressPosition = QPoint();
    }
    emit SignalEnableScreenDropOverlay(false);
    d->dragging = false;
}

bool Tab::event(QEvent* event)
{
    switch (event->type()) {
    // Any button asks to activate the panel, but only the left one arms a drag, and only for a
    // draggable panel. Accepting that press keeps it from the parents, where TabBar would arm a
    // container drag.
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (d->panel)
            emit SignalTabClicked(d->panel->ID());
        if (d->panel && d->panel->IsDraggable() && mouse->button() == Qt::LeftButton) {
            d->pressPosition = mouse->pos();
            d->pressed = true;
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }
    case QEvent::MouseButtonRelease:
        d->pressed = false;
        event->accept();
        return true;
    case QEvent::MouseMove: {
        if (!d->pressed)
            return QWidget::event(event);
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!d->pressPosition.isNull()
            && (mouse->pos() - d->pressPosition).manhattanLength() > QApplication::startDragDistance())
            StartDrag(mouse->pos());
        event->accept();
        return true;
    }
    case QEvent::DeferredDelete:
        // A deletion that arrives during the drag is refused and requested again after 50 ms, as
        // often as needed until the drag is over, because the drag has this tab as its source.
        if (d->dragging) {
            event->ignore();
            QTimer::singleShot(50, this, &QObject::deleteLater);
            return true;
        }
        return QWidget::event(event);
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        const int type = d->panel ? int(d->panel->Type()) : 0;
        if (drag->mimeData() && drag->mimeData()->hasFormat(DockingDrag::MediaMimeType())
            && (type == kCompositionPanelType || type == kEditorPanelType)) {
            // Accepting the enter is what makes Qt go on sending moves to this tab, and those
            // moves start the hover timer.
            drag->acceptProposedAction();
            return true;
        }
        return QWidget::event(event);
    }
    case QEvent::DragMove:
        // The timer is started only when idle, so the half second counts from the first move over
        // the tab; restarting it on each move would put the switch off until the pointer rests.
        if (!d->hoverTimer.isActive())
            d->hoverTimer.start();
        event->accept();
        return true;
    case QEvent::DragLeave:
        d->hoverTimer.stop();
        event->accept();
        return true;
    case QEvent::Drop: d->hoverTimer.stop(); return QWidget::event(event);
    // Returning false passes the request on to the parent widgets, so it can reach TabBar::event.
    case QEvent::ContextMenu: return false;
    default: return QWidget::event(event);
    }
}

bool Tab::eventFilter(QObject* watched, QEvent* event)
{
    // Qt has already placed the menu when Show arrives. Its x is kept and its y is set so that it
    // ends at the button's top: a button at y 700 and a menu 180 high give 520.
    if (watched == d->menu && event->type() == QEvent::Show && d->button) {
        const int top = d->button->mapToGlobal(QPoint(0, 0)).y();
        d->menu->move(d->menu->x(), top - d->menu->sizeHint().height());
    }
    return QObject::eventFilter(watched, event);
}

void Tab::enterEvent(QEvent* event)
{
    d->buttonOpacity->setOpacity(1.0);
    if (d->label) {
        style()->unpolish(d->label);
        style()->polish(d->label);
    }
    QWidget::enterEvent(event);
}

void Tab::leaveEvent(QEvent* event)
{
    d->buttonOpacity->setOpacity(0.25);
    if (d->label) {
        style()->unpolish(d->label);
        style()->polish(d->label);
    }
    QWidget::leaveEvent(event);
}

void Tab::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    if (d->ghost)
        painter.setOpacity(0.5);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void Tab::Float()
{
    if (!d->panel)
        return;
    QPointer<Tab> self(this);
    emit SignalUndockPanel(d->panel->ID());
    // TabBar::SlotUndockPanel removes the tab with deleteLater, so the tab can still exist here.
    // Letting go of the panel makes a second request from it do nothing.
    if (self)
        d->panel = nullptr;
}

void Tab::Close()
{
    if (!d->panel)
        return;
    QPointer<Tab> self(this);
    emit SignalClosePanel(d->panel->ID());
    if (self)
        d->panel = nullptr;
}

void Tab::OpenHelp()
{
    if (d->panel)
        common::ShowWebPage(common::KespApplication::WebPageUrl(d->productEdition, d->panel->HelpPage()), window());
}

void Tab::HoverSwitch()
{
    if (d->panel && !d->checked)
        emit SignalTabClicked(d->panel->ID());
}

// Floating is disabled only for a panel that is alone in a floating window, since it would just
// move to another such window; with two panels there the action stays enabled. The nearest
// TabBarHost among the parents supplies the count.
void Tab::UpdateFloatAction()
{
    bool onlyPanelOfFloatingWindow = false;
    if (d->panel && d->panel->IsUndocked()) {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (const auto* host = dynamic_cast<const TabBarHost*>(w)) {
                onlyPanelOfFloatingWindow = host->PanelCount() == 1;
                break;
            }
        }
    }
    d->floatAction->setEnabled(!onlyPanelOfFloatingWindow);
}

// The local menu only borrows the float action, which stays with the tab when the menu goes. An
// undocked panel gets no menu here.
void Tab::ShowButtonContextMenu(const QPoint& position)
{
    if (!d->panel || d->panel->IsUndocked() || !d->button)
        return;
    QMenu menu;
    menu.addAction(d->floatAction);
    menu.exec(d->button->mapToGlobal(position));
}

} // namespace kesp::ui
