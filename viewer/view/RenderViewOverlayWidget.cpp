/*
 * Lays buttons, read-outs and a frame over a view, and turns a drag on a camera button into input
 * for that button's tool. The constructor builds the widgets and filters the drag buttons' events;
 * UpdateButtons then shows and enables them from the proxy's view state. A press hides the pointer
 * and starts a temporary tool, moves feed that tool through the m_mouse record, and the release
 * gives back the earlier tool and pointer. While m_dragging is set, enter and leave events are
 * ignored, and the destructor knows it has to show the pointer again.
 */
#include "viewer/view/RenderViewOverlayWidget.h"

#include "common/application/KespDocument.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "render/RenderManager.h"
#include "render/TimelineProxy.h"
#include "viewer/OpenGLView.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/tools/ToolMode.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace kesp::ui::viewer {

RenderViewOverlayWidget::RenderViewOverlayWidget(OpenGLView* view)
    : QWidget(view)
    , m_view(view)
{
    // Zeroed, with an empty press rectangle (right and bottom edge -1) until the first press.
    m_mouse = std::make_unique<MouseState>();
    // Keeps keyboard focus from moving to the overlay when it is clicked.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_MouseTracking);
    // The view's picture shows through wherever no HUD widget is.
    setAttribute(Qt::WA_NoSystemBackground);

    m_cameraButton = new ViewCameraButton(this);
    m_cameraButton->setToolTip(tr("Camera"));
    struct DragButton {
        int mode;
        const char* icon;
        const char* tip;
    };
    // The order is shared with the arrays in UpdateButtons and with UpdateZoomIcon, which takes
    // index 2 as Zoom. QT_TR_NOOP only marks the tips for translation; tr() in the loop looks them
    // up.
    static const DragButton kButtons[] = {{ToolModeDollyCamera, "camera-dolly", QT_TR_NOOP("Dolly")},
                                          {ToolModePanCamera, "camera-move", QT_TR_NOOP("Pan")},
                                          {ToolModeZoomCamera, "camera-fov", QT_TR_NOOP("Zoom")},
                                          {ToolModeRotateCamera, "camera-rotate", QT_TR_NOOP("Rotate")}};
    for (std::size_t i = 0; i < m_dragButtons.size(); ++i) {
        auto* button = new QToolButton(this);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setArrowType(Qt::LeftArrow);
        button->setFixedSize(24, 24);
        button->setProperty("special-style", QStringLiteral("hud-button"));
        button->setProperty("icon-only", true);
        // eventFilter recognises a drag button by this property and reads the tool to start from
        // it.
        button->setProperty("tool-mode", QVariant::fromValue(static_cast<ViewerToolMode>(kButtons[i].mode)));
        button->setProperty("icon-image", QString::fromLatin1(kButtons[i].icon));
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(tr(kButtons[i].tip));
        button->installEventFilter(this);
        button->hide();
        // Buttons start hidden and disabled, and stay so until UpdateButtons has a proxy to read
        // the view type from.
        button->setEnabled(false);
        m_dragButtons[i] = button;
    }

    m_coordinates = new ViewCoordinateLabel(this);
    m_coordinates->hide();

    m_message = new kivo::ElidedLabel(this);
    m_cacheError = new kivo::ElidedLabel(this);
    m_disabled = new kivo::ElidedLabel(tr("Dazezov disabled by quality profile."), this);
    for (kivo::ElidedLabel* label : {m_message, m_cacheError, m_disabled}) {
        label->setProperty("special-style", QStringLiteral("hud-label"));
        label->hide();
    }
    // The note shows when the view state has twoDEffects off. This class reads that option only
    // here, so a later change to it does not move the label by itself.
    if (view && view->parentWidget()) {
        if (const auto proxy = view->Proxy())
            m_disabled->setVisible(!proxy->ActiveViewStateConst().renderOptions.twoDEffects);
    }

    // The read-outs never hold a small pane open: what does not fit is clipped.
    setMinimumSize(1, 1);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(0);
    // Each box is created without a parent; addLayout below hands it to the grid, which then owns
    // it.
    const auto column = [] {
        auto* box = new QVBoxLayout;
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        return box;
    };
    auto* buttons = column();
    for (const auto& button : m_dragButtons)
        buttons->addWidget(button);
    auto* coordinates = column();
    coordinates->addWidget(m_coordinates, 0, Qt::AlignRight | Qt::AlignVCenter);
    auto* labels = column();
    for (kivo::ElidedLabel* label : {m_message, m_cacheError, m_disabled})
        labels->addWidget(label, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(m_cameraButton, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addLayout(buttons, 0, 1, Qt::AlignRight | Qt::AlignTop);
    grid->addLayout(coordinates, 2, 1, Qt::AlignRight | Qt::AlignBottom);
    grid->addLayout(labels, 2, 0, Qt::AlignLeft | Qt::AlignBottom);

    // No mouse event on a HUD widget goes on to the view; the overlay's empty area passes them.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_NoMousePropagation);

    // Both signals refresh only the zoom picture; which buttons are visible is left to
    // UpdateButtons.
    connect(m_cameraButton, &ViewCameraButton::ViewTypeChanged, this,
            [this](ledra::PanelRenderState::ViewType type) { UpdateZoomIcon(type); });
    connect(m_cameraButton, &ViewCameraButton::ResetView, this,
            [this](ledra::PanelRenderState::ViewType type) { UpdateZoomIcon(type); });
    ConnectCacheErrors();
}

// Destruction in the middle of a drag would otherwise leave the pointer hidden, as the release
// that shows it never arrives. The buttons are child widgets, deleted only after this body, so the
// filter is taken off while they still exist. MouseState must be a complete type here for m_mouse
// to be deleted.
RenderViewOverlayWidget::~RenderViewOverlayWidget()
{
    if (m_dragging)
        kivo::CursorUtilities::ShowCursor();
    for (const auto& button : m_dragButtons) {
        if (button)
            button->removeEventFilter(this);
    }
}

// Walks from the view to the render manager and gives up quietly at the first missing link, which
// leaves the label hidden. Passing this as the context ends the connection when the overlay is
// destroyed.
void RenderViewOverlayWidget::ConnectCacheErrors()
{
    const auto proxy = m_view ? m_view->Proxy() : nullptr;
    const auto document = proxy ? proxy->Document() : nullptr;
    const auto manager = document ? document->RenderManager() : nullptr;
    if (!manager)
        return;
    connect(manager.get(), &RenderManager::CacheError, this, [this](const QString& message) {
        m_cacheError->setText(message);
        // An empty message clears the error and hides its label.
        m_cacheError->setVisible(!message.isEmpty());
    });
}

void RenderViewOverlayWidget::UpdateButtons()
{
    if (!m_view || !m_cameraButton)
        return;
    const auto proxy = m_view->Proxy();
    if (!proxy)
        return;
    const bool threeD = proxy->ProxyType() == 1 && proxy->Is3D();
    const int viewType = proxy->ActiveViewStateConst().viewType;
    m_cameraButton->SetViewType(viewType);
    m_cameraButton->setVisible(threeD);
    // Dolly, Pan, Zoom, Rotate: shown, enabled.
    std::array<bool, 4> shown{};
    std::array<bool, 4> enabled{};
    // The flat view keeps both arrays all false, so the loop below hides and disables the four
    // buttons.
    if (viewType == ledra::PanelRenderState::ViewType_NoCamera) {
    } else if (viewType == ledra::PanelRenderState::ViewType_ActiveCamera) {
        const auto camera = proxy->ActiveCameraLayer();
        // A missing or locked camera leaves the buttons visible in a 3D shot but disabled, and
        // eventFilter ignores disabled buttons.
        const bool unlocked = camera && !camera->IsLocked();
        shown.fill(threeD);
        enabled.fill(unlocked);
    } else if (viewType == ledra::PanelRenderState::ViewType_Perspective) {
        // Perspective does not use a camera layer, so there is no lock to check.
        shown.fill(threeD);
        enabled.fill(true);
    } else if (viewType >= ledra::PanelRenderState::ViewType_Front
               && viewType <= ledra::PanelRenderState::ViewType_Bottom) {
        // Only Pan and Zoom are set here. The range test above relies on the orthographic view
        // types lying together in the enum, from Front to Bottom.
        shown = {false, true, true, false};
        enabled = shown;
    } else {
        // Other view types leave the drag buttons as they were and refresh only the zoom picture.
        UpdateZoomIcon(m_cameraButton->ViewType());
        return;
    }
    for (std::size_t i = 0; i < m_dragButtons.size(); ++i) {
        m_dragButtons[i]->setVisible(shown[i]);
        m_dragButtons[i]->setEnabled(enabled[i]);
    }
    UpdateZoomIcon(m_cameraButton->ViewType());
}

void RenderViewOverlayWidget::UpdateZoomIcon(int viewType)
{
    QToolButton* zoom = m_dragButtons[2];
    if (!zoom)
        return;
    const bool fieldOfView = viewType == ledra::PanelRenderState::ViewType_ActiveCamera
        || viewType == ledra::PanelRenderState::ViewType_Perspective;
    zoom->setProperty("icon-image", fieldOfView ? QStringLiteral("camera-fov") : QStringLiteral("camera-zoom"));
    // Qt does not restyle a widget when a dynamic property changes; unpolishing and polishing
    // makes the style read icon-image again.
    zoom->style()->unpolish(zoom);
    zoom->style()->polish(zoom);
}

// QRect's right and bottom are inclusive, so a width of 100 gives (0 + 99) / 2 = 49. Press and
// move must use this same point, as a move's delta is measured from it.
QPoint RenderViewOverlayWidget::GlobalCentre() const
{
    const QRect r = rect();
    return mapToGlobal(QPoint((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2));
}

// Acts on mouse events of enabled widgets that carry a tool-mode property. Handled events still go
// to the base class, whose false result lets the button process them too and show its pressed
// state.
bool RenderViewOverlayWidget::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    const QVariant mode = watched ? watched->property("tool-mode") : QVariant();
    if (!widget || !widget->isEnabled() || !mode.isValid() || !m_view)
        return QWidget::eventFilter(watched, event);
    auto* mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
            || event->type() == QEvent::MouseButtonRelease
        ? static_cast<QMouseEvent*>(event)
        : nullptr;
    if (!mouse)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress && mouse->buttons() != Qt::NoButton) {
        // The position must be saved before the pointer is moved to the centre, since the release
        // puts it back there.
        m_savedCursor = kivo::CursorUtilities::Position();
        kivo::CursorUtilities::HideCursor();
        kivo::CursorUtilities::SetPosition(GlobalCentre());
        m_dragging = true;
        m_mouse->Press(mouse->pos().x(), mouse->pos().y(), mouse->button(), static_cast<int>(mouse->modifiers()));
        const int code = mode.canConvert<ViewerToolMode>() ? static_cast<int>(mode.value<ViewerToolMode>()) : 0;
        // The temporary tool has to be in place before the press is sent, because CurrentToolMode
        // is what receives it.
        if (m_view->BeginTemporaryToolMode(code) && m_view->CurrentToolMode())
            m_view->CurrentToolMode()->MousePress(*m_mouse);
    } else if (event->type() == QEvent::MouseMove && mouse->buttons() != Qt::NoButton && m_dragging) {
        const QPoint centre = GlobalCentre();
        // Measures how far the pointer has left the centre, then puts it back, so a drag is not
        // stopped by the screen edge. With the centre at (500, 400) and the pointer at (507, 398)
        // the delta is (7, -2), and a state.x of 12 becomes 19. A move caused by the recentring
        // itself has a zero delta and is skipped.
        const QPoint delta = kivo::CursorUtilities::Position() - centre;
        kivo::CursorUtilities::SetPosition(centre);
        if (!delta.isNull() && m_view->CurrentToolMode()) {
            MouseState& state = *m_mouse;
            state.modifiers = static_cast<int>(mouse->modifiers());
            const int x = state.x + delta.x();
            const int y = state.y + delta.y();
            if (mouse->buttons() & Qt::LeftButton) {
                // QRect's right edge is inclusive: with left at 10 and x at 30 the edge is 29 and
                // the width 20.
                state.bandRect.setRight(x - 1);
                state.bandRect.setBottom(y - 1);
                state.bandActive = true;
            }
            state.previousX = state.x;
            state.previousY = state.y;
            state.x = x;
            state.y = y;
            // Without an earlier position, previous is set equal to the new one, so a tool that
            // takes their difference sees no jump.
            if (!state.hasPrevious) {
                state.previousX = x;
                state.previousY = y;
                state.hasPrevious = true;
            }
            m_view->CurrentToolMode()->MouseMove(state);
        }
    } else if (event->type() == QEvent::MouseButtonRelease && m_view->SavedToolMode()) {
        m_mouse->Release(mouse->pos().x(), mouse->pos().y(), mouse->button(), static_cast<int>(mouse->modifiers()));
        // The release must reach the temporary tool before RestoreToolMode swaps it out.
        if (m_view->CurrentToolMode())
            m_view->CurrentToolMode()->MouseRelease(*m_mouse);
        m_view->RestoreToolMode();
        // The pointer goes back to where the press found it before it is shown, so it does not
        // flash at the centre.
        kivo::CursorUtilities::SetPosition(m_savedCursor);
        kivo::CursorUtilities::ShowCursor();
        m_dragging = false;
    }
    return QWidget::eventFilter(watched, event);
}

// The frame is drawn on each paint, even during a pending resize or playback; only the tool's
// controls are held back in those cases.
void RenderViewOverlayWidget::paintEvent(QPaintEvent*)
{
    if (!m_view)
        return;
    QPainter painter(this);
    painter.setPen(m_view->IsActiveInLayout() ? m_view->ActiveBorderColor() : m_view->BorderColor());
    painter.setBrush(Qt::NoBrush);
    // On a screen of ratio 1 a rectangle's outline covers one pixel more than its size.
    const int d = devicePixelRatioF() > 1.0 ? 0 : -1;
    // At ratio 1 a widget 100 pixels wide gets a rectangle of width 99, whose outline covers
    // columns 0 to 99; the full width would put the right edge at column 100, outside the widget.
    painter.drawRect(rect().adjusted(0, 0, d, d));
    if (m_view->IsResizePending())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_view->IsPlaying() && !common::KespUserPref::ShowControlDuringPlayback())
        return;
    const auto tool = m_view->CurrentToolMode();
    if (tool && tool->Manager())
        tool->Manager()->PaintOverlay(painter);
}

void RenderViewOverlayWidget::enterEvent(QEvent* event)
{
    // Recentring the pointer during a drag can itself cause enter and leave events; ignoring them
    // in both handlers keeps the coordinate read-out from flickering.
    if (m_dragging)
        return;
    if (common::KespUserPref::ShowMouseCoordinates())
        m_coordinates->show();
    QWidget::enterEvent(event);
}

void RenderViewOverlayWidget::leaveEvent(QEvent* event)
{
    if (m_dragging)
        return;
    if (common::KespUserPref::ShowMouseCoordinates())
        m_coordinates->hide();
    QWidget::leaveEvent(event);
}

} // namespace kesp::ui::viewer
