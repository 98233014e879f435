#include "viewer/view/RenderViewOverlayWidget.h"

#include "engines/kivo/CursorUtilities.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "viewer/OpenGLView.h"
#include "viewer/TimelineProxy.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/tools/ToolMode.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace kesp::ui::viewer {

RenderViewOverlayWidget::RenderViewOverlayWidget(OpenGLView* view)
    : QWidget(view)
    , m_view(view)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    m_cameraButton = new ViewCameraButton(view);
    m_cameraButton->setToolTip(tr("Camera"));
    m_cameraButton->move(4, 4);
    m_mouse = std::make_unique<MouseState>();
    struct DragButton {
        int mode;
        const char* icon;
        const char* tip;
    };
    static const DragButton kButtons[] = {{ToolModeDollyCamera, "camera-dolly", QT_TR_NOOP("Dolly")},
                                          {ToolModePanCamera, "camera-move", QT_TR_NOOP("Pan")},
                                          {ToolModeZoomCamera, "camera-fov", QT_TR_NOOP("Zoom")},
                                          {ToolModeRotateCamera, "camera-rotate", QT_TR_NOOP("Rotate")}};
    for (std::size_t i = 0; i < m_dragButtons.size(); ++i) {
        auto* button = new QToolButton(view);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setArrowType(Qt::LeftArrow);
        button->setFixedSize(24, 24);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAttribute(Qt::WA_NoMousePropagation);
        button->setProperty("special-style", QStringLiteral("hud-button"));
        button->setProperty("icon-only", true);
        button->setProperty("tool-mode", QVariant::fromValue(static_cast<ViewerToolMode>(kButtons[i].mode)));
        button->setProperty("icon-image", QString::fromLatin1(kButtons[i].icon));
        button->setToolTip(tr(kButtons[i].tip));
        button->installEventFilter(this);
        button->hide();
        button->setEnabled(false);
        m_dragButtons[i] = button;
    }
    connect(m_cameraButton, &ViewCameraButton::ViewTypeChanged, this,
            [this](ledra::PanelRenderState::ViewType type) { UpdateZoomIcon(type); });
    connect(m_cameraButton, &ViewCameraButton::ResetView, this,
            [this](ledra::PanelRenderState::ViewType type) { UpdateZoomIcon(type); });
    m_coordinates = new ViewCoordinateLabel(this);
    // The read-outs never hold a small pane open: what does not fit is clipped.
    setMinimumSize(1, 1);
    m_message = new QLabel(this);
    m_message->hide();
    m_disabled = new QLabel(tr("Dazezov disabled by quality profile."), this);
    m_disabled->setProperty("special-style", QStringLiteral("hud-label"));
    m_disabled->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addStretch(1);
    layout->addWidget(m_message);
    layout->addWidget(m_disabled);
    auto* coordinates = new QHBoxLayout;
    coordinates->addStretch(1);
    coordinates->addWidget(m_coordinates);
    layout->addLayout(coordinates);
}

RenderViewOverlayWidget::~RenderViewOverlayWidget()
{
    if (m_dragging)
        kivo::CursorUtilities::ShowCursor();
    delete m_cameraButton.data();
    // The buttons are the view's children, and the view may be half destroyed already: they stop
    // reporting to this filter before they go.
    for (const auto& button : m_dragButtons) {
        if (button)
            button->removeEventFilter(this);
        delete button.data();
    }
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
    if (threeD) {
        m_cameraButton->adjustSize();
        m_cameraButton->show();
        m_cameraButton->raise();
    } else {
        m_cameraButton->hide();
    }
    // Dolly, Pan, Zoom, Rotate: shown, enabled.
    std::array<bool, 4> shown{};
    std::array<bool, 4> enabled{};
    if (viewType == ledra::PanelRenderState::ViewType_NoCamera) {
    } else if (viewType == ledra::PanelRenderState::ViewType_ActiveCamera) {
        const auto camera = proxy->ActiveCameraLayer();
        const bool unlocked = camera && !camera->IsLocked();
        shown.fill(threeD);
        enabled.fill(unlocked);
    } else if (viewType == ledra::PanelRenderState::ViewType_Perspective) {
        shown.fill(threeD);
        enabled.fill(true);
    } else if (viewType >= ledra::PanelRenderState::ViewType_Front
               && viewType <= ledra::PanelRenderState::ViewType_Bottom) {
        shown = {false, true, true, false};
        enabled = shown;
    } else {
        UpdateZoomIcon(m_cameraButton->ViewType());
        return;
    }
    for (std::size_t i = 0; i < m_dragButtons.size(); ++i) {
        m_dragButtons[i]->setVisible(shown[i]);
        m_dragButtons[i]->setEnabled(enabled[i]);
        if (shown[i])
            m_dragButtons[i]->raise();
    }
    PlaceButtons();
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
    zoom->style()->unpolish(zoom);
    zoom->style()->polish(zoom);
}

void RenderViewOverlayWidget::PlaceButtons()
{
    // A column at the top right, inside the one-pixel frame; hidden buttons leave no gap.
    int y = 1;
    for (const auto& button : m_dragButtons) {
        if (!button || button->isHidden())
            continue;
        button->move(width() - 1 - button->width(), y);
        y += button->height();
    }
}

QPoint RenderViewOverlayWidget::GlobalCentre() const
{
    const QRect r = rect();
    return mapToGlobal(QPoint((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2));
}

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
        m_savedCursor = kivo::CursorUtilities::Position();
        kivo::CursorUtilities::HideCursor();
        kivo::CursorUtilities::SetPosition(GlobalCentre());
        m_dragging = true;
        *m_mouse = MouseState();
        m_mouse->Press(mouse->pos().x(), mouse->pos().y(), mouse->button(), static_cast<int>(mouse->modifiers()));
        const int code = mode.canConvert<ViewerToolMode>() ? static_cast<int>(mode.value<ViewerToolMode>()) : 0;
        if (m_view->BeginTemporaryToolMode(code) && m_view->CurrentToolMode())
            m_view->CurrentToolMode()->MousePress(*m_mouse);
    } else if (event->type() == QEvent::MouseMove && mouse->buttons() != Qt::NoButton && m_dragging) {
        const QPoint centre = GlobalCentre();
        const QPoint delta = kivo::CursorUtilities::Position() - centre;
        kivo::CursorUtilities::SetPosition(centre);
        if (!delta.isNull() && m_view->CurrentToolMode()) {
            m_mouse->modifiers = static_cast<int>(mouse->modifiers());
            m_mouse->previousX = m_mouse->x;
            m_mouse->previousY = m_mouse->y;
            m_mouse->x += delta.x();
            m_mouse->y += delta.y();
            m_view->CurrentToolMode()->MouseMove(*m_mouse);
        }
    } else if (event->type() == QEvent::MouseButtonRelease && m_view->SavedToolMode()) {
        m_mouse->Release(mouse->pos().x(), mouse->pos().y(), mouse->button(), static_cast<int>(mouse->modifiers()));
        if (m_view->CurrentToolMode())
            m_view->CurrentToolMode()->MouseRelease(*m_mouse);
        m_view->RestoreToolMode();
        kivo::CursorUtilities::SetPosition(m_savedCursor);
        kivo::CursorUtilities::ShowCursor();
        m_dragging = false;
    }
    return QWidget::eventFilter(watched, event);
}

void RenderViewOverlayWidget::paintEvent(QPaintEvent*)
{
    if (!m_view)
        return;
    const auto tool = m_view->CurrentToolMode();
    if (!tool || !tool->Manager())
        return;
    QPainter painter(this);
    tool->Manager()->PaintOverlay(painter);
}

void RenderViewOverlayWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_cameraButton)
        m_cameraButton->raise();
    PlaceButtons();
}

} // namespace kesp::ui::viewer
