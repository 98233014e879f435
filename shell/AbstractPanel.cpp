/*
 * Keeps a dockable panel's identity, docking flags and screen in a private struct and draws its
 * styled background. The setters only store a value: they do not repaint, notify or call the
 * virtual hooks, so whoever changes a state also has to deliver ActiveChanged or CurrentChanged.
 * The hooks are empty here, and an override need not call them.
 */
#include "shell/AbstractPanel.h"

#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"

#include <QPainter>
#include <QPointer>
#include <QStyleOption>

namespace kesp::ui {

struct AbstractPanel::Private {
    common::PanelType type = common::PanelTypeNone;
    qvtl::QvID id = qvtl::QvID::Null();
    qvtl::QvID containerId = qvtl::QvID::Null();
    bool active = false;
    bool activationRequested = false;
    bool current = false;
    bool draggable = false;
    bool closable = false;
    bool undocked = false;
    // Becomes null by itself when the screen is destroyed, so Screen() never returns a dangling
    // pointer.
    QPointer<DazezovScreen> screen;
};

AbstractPanel::AbstractPanel(common::PanelType type, const qvtl::QvID& id, QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->type = type;
    d->id = id;
    // Null for a missing parent or one of another class. It is read only once, so giving the panel
    // a new parent later does not change its screen.
    d->screen = qobject_cast<DazezovScreen*>(parent);
    setFocusPolicy(Qt::ClickFocus);
}

// Defined where Private is complete, because unique_ptr needs the full type to delete it.
AbstractPanel::~AbstractPanel() = default;

const qvtl::QvID& AbstractPanel::ID() const { return d->id; }

common::PanelType AbstractPanel::Type() const { return d->type; }

// Goes by the virtual Type(), so an override also changes which type the manager is told to close.
// Nothing may use the panel after this call.
void AbstractPanel::Close(DazezovPanelManager& manager) { manager.ClosePanel(Type()); }

void AbstractPanel::AfterMove() { }

void AbstractPanel::BeforeMove() { }

void AbstractPanel::AfterUndock() { }

void AbstractPanel::BeforeUndock() { }

void AbstractPanel::ActiveChanged(bool, AbstractPanel*) { }

void AbstractPanel::CurrentChanged(bool) { }

DazezovScreen* AbstractPanel::Screen() const { return d->screen.data(); }

// The reference points into the panel: it shows later changes and ends with the panel, so copy it
// to keep it.
const qvtl::QvID& AbstractPanel::ContainerID() const { return d->containerId; }

void AbstractPanel::SetContainerID(const qvtl::QvID& id) { d->containerId = id; }

bool AbstractPanel::IsActive() const { return d->active; }

void AbstractPanel::SetActive(bool active) { d->active = active; }

bool AbstractPanel::IsActivationRequested() const { return d->activationRequested; }

void AbstractPanel::SetActivationRequested(bool requested) { d->activationRequested = requested; }

bool AbstractPanel::IsCurrent() const { return d->current; }

void AbstractPanel::SetCurrent(bool current) { d->current = current; }

bool AbstractPanel::IsDraggable() const { return d->draggable; }

void AbstractPanel::SetDraggable(bool draggable) { d->draggable = draggable; }

bool AbstractPanel::IsClosable() const { return d->closable; }

void AbstractPanel::SetClosable(bool closable) { d->closable = closable; }

bool AbstractPanel::IsUndocked() const { return d->undocked; }

void AbstractPanel::SetUndocked(bool undocked) { d->undocked = undocked; }

void AbstractPanel::paintEvent(QPaintEvent*)
{
    // A plain QWidget subclass does not draw a style sheet's background by itself; PE_Widget has
    // the style draw it.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace kesp::ui
