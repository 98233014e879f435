#include "viewer/view/RenderViewOverlayWidget.h"

#include "viewer/OpenGLView.h"
#include "viewer/TimelineProxy.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/tools/ToolMode.h"

#include <QHBoxLayout>
#include <QPainter>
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
    m_cameraButton->move(4, 4);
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

RenderViewOverlayWidget::~RenderViewOverlayWidget() { delete m_cameraButton.data(); }

void RenderViewOverlayWidget::UpdateButtons()
{
    if (!m_view || !m_cameraButton)
        return;
    const auto proxy = m_view->Proxy();
    if (!proxy || proxy->ProxyType() != 1) {
        m_cameraButton->hide();
        return;
    }
    m_cameraButton->SetViewType(proxy->ActiveViewStateConst().viewType);
    m_cameraButton->adjustSize();
    m_cameraButton->show();
    m_cameraButton->raise();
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
}

} // namespace kesp::ui::viewer
