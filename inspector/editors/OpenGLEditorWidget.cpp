/*
 * Passes GL set-up, painting and input from Qt to a plug-in's custom control. Each handler locks
 * the weak instance, asks it for the control with the address of Private, and makes no control
 * call if either is gone. That same address and the key go into every control call, so Private has
 * to stay at one address for the widget's life. Create has to run before the first Draw:
 * initializeGL does it, or paintGL when the instance came later. Cached renders lead to a delayed
 * repaint, and Destroy runs in the destructor.
 */
#include "inspector/editors/OpenGLEditorWidget.h"

#include "common/KespSignals.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/AbstractCustomControl.h"
#include "inspector/editors/OfxKeySymbols.h"
#include "qvtl/gl/QvContextTurns.h"
#include "qvtl/matl/QvMatrix.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <string>

namespace kesp::ui::common {

struct OpenGLEditorWidget::Private {
    QSize minimumSize{-1, -1};
    QSize preferredSize{-1, -1};
    std::weak_ptr<ledra::EffectInstance> object;
    std::weak_ptr<TimelineModel> model;
    std::string key;
    // Set once Create has run; it keeps paintGL from creating again and lets the destructor skip
    // Destroy when nothing was created.
    bool glInitialized = false;
    int timeMode = 0;
    QColor backgroundColor = Qt::white;
    QTimer repaintTimer;
    bool lastFrameCached = false;
    bool modelBound = false;
};

OpenGLEditorWidget::OpenGLEditorWidget(const QSize& minimumSize, const QSize& preferredSize, QWidget* parent)
    : QOpenGLWidget(parent)
    , d(std::make_unique<Private>())
{
    d->minimumSize = minimumSize;
    d->preferredSize = preferredSize;
    setMinimumSize(minimumSize);
    setAttribute(Qt::WA_MouseTracking);
    d->repaintTimer.setSingleShot(true);
    // Each cached frame restarts the running timer, so a burst of them ends in a single repaint
    // 100 ms after the last one.
    d->repaintTimer.setInterval(100);
    connect(&d->repaintTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

OpenGLEditorWidget::OpenGLEditorWidget(QWidget* parent)
    : QOpenGLWidget(parent)
    , d(std::make_unique<Private>())
{
    d->timeMode = 1;
    d->repaintTimer.setSingleShot(true);
    d->repaintTimer.setInterval(100);
    connect(&d->repaintTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

OpenGLEditorWidget::~OpenGLEditorWidget()
{
    if (d->glInitialized) {
        const auto object = d->object.lock();
        if (const auto control = object ? object->CustomControl(d.get()) : nullptr) {
            qvtl::gl::QvContextTurns::Turn turn;
            // Qt makes the context current for initializeGL and paintGL but not here, so it is
            // done by hand around Destroy. The members, d among them, still exist at this point,
            // since they go after the destructor's body.
            makeCurrent();
            control->Destroy(object, d->key, d.get());
            doneCurrent();
        }
    }
}

void OpenGLEditorWidget::SetLarge(bool large)
{
    setFixedHeight(std::min(large ? d->preferredSize.height() : d->minimumSize.height(), 400));
}

void OpenGLEditorWidget::Attach(const std::shared_ptr<TimelineModel>& model,
                                const std::shared_ptr<ledra::EffectInstance>& object, const char* key)
{
    // The flag is set only when a document was found, so a later call can still connect. Once
    // connected, further calls swap the instance and key without adding a second connection, which
    // would handle each render twice.
    if (model && !d->modelBound) {
        if (const auto document = model->Document()) {
            connect(document->Signals().get(), &KespSignals::RenderCompleted, this,
                    [this](qvtl::QvID, bool isCachedFrame) { OnRenderCompleted(isCachedFrame); });
            d->modelBound = true;
        }
    }
    d->model = model;
    d->object = object;
    d->key = key ? key : "";
    update();
}

QColor OpenGLEditorWidget::BackgroundColor() const { return d->backgroundColor; }

void OpenGLEditorWidget::SetBackgroundColor(const QColor& color)
{
    d->backgroundColor = color;
    update();
}

int OpenGLEditorWidget::ControlTime() const
{
    if (d->timeMode == 1)
        return 0;
    const auto model = d->model.lock();
    const auto object = d->object.lock();
    if (!model || !object)
        return 0;
    return model->ObjectPlayheadTime(object->ID());
}

void OpenGLEditorWidget::OnRenderCompleted(bool isCachedFrame)
{
    d->lastFrameCached = isCachedFrame;
    if (isCachedFrame)
        d->repaintTimer.start();
}

void OpenGLEditorWidget::initializeGL()
{
    const auto object = d->object.lock();
    if (const auto control = object ? object->CustomControl(d.get()) : nullptr) {
        control->Create(object, d->key, d.get());
        d->glInitialized = true;
    }
}

void OpenGLEditorWidget::paintGL()
{
    const auto object = d->object.lock();
    if (const auto control = object ? object->CustomControl(d.get()) : nullptr) {
        if (!d->glInitialized) {
            // Attached after the context was made: the control's resources come first.
            control->Create(object, d->key, d.get());
            d->glInitialized = true;
        }
        // The projection works in logical units while the two sizes passed to Draw are device
        // pixels: at a ratio of 1.5, a width of 101 is still 0 to 101 here but arrives as 152
        // (151.5 rounded).
        qvtl::matl::QvMatrix<4, 4, float> projection = qvtl::matl::QvMatrix<4, 4, float>::Identity();
        projection.Ortho(0.0f, static_cast<float>(width()), 0.0f, static_cast<float>(height()), 0.0f, 1.0f);
        const double ratio = devicePixelRatioF();
        const QColor& background = d->backgroundColor;
        control->Draw(object, d->key, d.get(), ControlTime(), projection,
                      static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio)),
                      ratio, ratio, ratio, background.redF(), background.greenF(), background.blueF(),
                      d->lastFrameCached);
        // Leaves unit 0 active with no 2D texture, so that one bound there by the control does not
        // carry over into the painting below.
        QOpenGLFunctions* gl = context()->functions();
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Outside the control's branch, so a widget that can take focus keeps its style frame even
    // without an instance.
    if (focusPolicy() != Qt::NoFocus) {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }
}

void OpenGLEditorWidget::SendPen(int action, const QPointF& position, double pressure)
{
    const auto object = d->object.lock();
    const auto control = object ? object->CustomControl(d.get()) : nullptr;
    if (!control)
        return;
    const double ratio = devicePixelRatioF();
    // The control receives the current cursor shape and may overwrite it. Only a changed number
    // within Qt's standard shapes is applied; a negative or larger one leaves the cursor alone.
    const int before = static_cast<int>(cursor().shape());
    int shape = before;
    control->Pen(object, d->key, d.get(), ControlTime(), action, width(), height(), ratio, ratio, ratio, position.x(),
                 position.y(), pressure, position.x(), position.y(), width(), height(), 0, shape);
    if (shape != before && shape >= 0 && shape <= Qt::LastCursor)
        setCursor(static_cast<Qt::CursorShape>(shape));
}

void OpenGLEditorWidget::mousePressEvent(QMouseEvent* event)
{
    QOpenGLWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        SendPen(ledra::AbstractCustomControl::PenDown, event->localPos(), 1.0);
}

void OpenGLEditorWidget::mouseMoveEvent(QMouseEvent* event)
{
    QOpenGLWidget::mouseMoveEvent(event);
    // The test is for the left button alone: a drag with left and right held together reports
    // pressure 0, like a move with no button.
    SendPen(ledra::AbstractCustomControl::PenMove, event->localPos(), event->buttons() == Qt::LeftButton ? 1.0 : 0.0);
    update();
}

void OpenGLEditorWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QOpenGLWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        SendPen(ledra::AbstractCustomControl::PenUp, event->localPos(), 0.0);
}

void OpenGLEditorWidget::keyPressEvent(QKeyEvent* event)
{
    QOpenGLWidget::keyPressEvent(event);
    const auto object = d->object.lock();
    if (const auto control = object ? object->CustomControl(d.get()) : nullptr)
        control->Key(object, d->key, d.get(), ControlTime(), ledra::AbstractCustomControl::KeyDown,
                     OfxKeySymbol(event->key()), event->text().toStdString());
}

void OpenGLEditorWidget::keyReleaseEvent(QKeyEvent* event)
{
    QOpenGLWidget::keyReleaseEvent(event);
    const auto object = d->object.lock();
    // Qt reports a held key as repeated release and press pairs. The auto-repeat releases go out
    // as KeyRepeat, so KeyUp means that the key was really let go.
    if (const auto control = object ? object->CustomControl(d.get()) : nullptr)
        control->Key(object, d->key, d.get(), ControlTime(),
                     event->isAutoRepeat() ? ledra::AbstractCustomControl::KeyRepeat
                                           : ledra::AbstractCustomControl::KeyUp,
                     OfxKeySymbol(event->key()), event->text().toStdString());
}

namespace {

bool ForwardsFocus(Qt::FocusReason reason)
{
    // Focus that moves for other reasons, such as a window switch, a popup menu or a plain
    // setFocus(), is not reported to the control.
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
}

} // namespace

void OpenGLEditorWidget::focusInEvent(QFocusEvent* event)
{
    QOpenGLWidget::focusInEvent(event);
    if (!ForwardsFocus(event->reason()))
        return;
    const auto object = d->object.lock();
    if (const auto control = object ? object->CustomControl(d.get()) : nullptr)
        control->GainFocus(object, d->key, d.get(), ControlTime());
}

void OpenGLEditorWidget::focusOutEvent(QFocusEvent* event)
{
    QOpenGLWidget::focusOutEvent(event);
    if (!ForwardsFocus(event->reason()))
        return;
    const auto object = d->object.lock();
    if (const auto control = object ? object->CustomControl(d.get()) : nullptr)
        control->LoseFocus(object, d->key, d.get(), ControlTime());
}

} // namespace kesp::ui::common
