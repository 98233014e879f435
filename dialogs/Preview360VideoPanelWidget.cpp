/*
 * Draws the active viewer's last frame through a 360 view effect and lets the user turn it by
 * preset, dragging or wheel. The angles and field of view live as static values on one effect
 * instance; input handlers write them and schedule a repaint, which renders the effect into a
 * texture and blits it onto the widget. The orientation is worked out from the three angles and
 * kept in step with the panel's combo box through a signal. SetModel() should come before
 * SetDocument(), which creates the instance and reports it to the model. Without an instance only
 * the background is painted.
 */
#include "dialogs/Preview360VideoPanelWidget.h"

#include "dialogs/PropertiesToolButton.h"

#include "common/DataType.h"
#include "common/DelayedFunc.h"
#include "common/InsertMsg.h"
#include "common/KeepCurrentContext.h"
#include "common/KespSignals.h"
#include "common/WheelEventSteps.h"
#include "common/application/KespDocument.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/zelk/EffectPluginObject.h"
#include "engines/zelk/View360Effect.h"
#include "inspector/EffectInstanceSettingsDialog.h"
#include "qvtl/gl/QvContextTurns.h"
#include "qvtl/gl/QvTexture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QScreen>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <boost/any.hpp>
#include <boost/variant/get.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace kesp::ui::common {

namespace {

// One row ties a PreviewOrientation value to the three rotation angles, in degrees, that stand for
// it.
struct Preset {
    int value;
    float x;
    float y;
    float z;
};

// Custom (0) has no row: it is the answer when no row matches, and choosing it leaves the angles
// as they are. The values must stay equal to the PreviewOrientation enumerators, since they are
// cast to that type.
constexpr Preset kPresets[6] = {{1, 0, 0, 0},   {2, 0, 180, 0}, {3, 0, 90, 0},
                                {4, 0, -90, 0}, {5, 90, 0, 0},  {6, -90, 0, 0}};

// Reads a number that the property may hold as float or double. Any other held type yields 0,
// which callers then use as the angle or field of view.
float FloatValue(const ledra::PropertyManager& properties, const char* key)
{
    const ledra::PropertyValue& value = properties.StaticValue(key);
    if (const float* f = boost::get<float>(&value))
        return *f;
    if (const double* v = boost::get<double>(&value))
        return static_cast<float>(*v);
    return 0.0f;
}

// Range limits may be held as float or int; for any other type the caller's fallback is returned.
float NumberOf(const ledra::PropertyValue& value, float otherwise)
{
    if (const float* f = boost::get<float>(&value))
        return *f;
    if (const int* i = boost::get<int>(&value))
        return static_cast<float>(*i);
    return otherwise;
}

/// Qt's relative comparison: exact against 0.
bool SameAngle(float a, float b)
{
    // The tolerance is a hundred-thousandth of the smaller magnitude: 90 and 90.0005 match (50 <=
    // 90), while 0.001 and 0 do not (100 <= 0 fails). A preset angle of 0 is therefore matched
    // only by exactly 0.
    return std::fabs(a - b) * 100000.f <= std::min(std::fabs(a), std::fabs(b)) || a == b;
}

/// The range of "fov", read once from the first instance that needs it.
std::optional<std::pair<float, float>>& FovRange()
{
    // Shared by all preview widgets in the process and filled by the first wheel event, so a range
    // that changes later is not picked up.
    static std::optional<std::pair<float, float>> range;
    return range;
}

} // namespace

// Document, model and view are held weakly, so the preview never keeps them alive and has to lock
// them at each use. The effect instance is the one object it shares ownership of.
struct Preview360VideoWidget::Private {
    std::weak_ptr<KespDocument> document;
    std::weak_ptr<TimelineModel> model;
    std::weak_ptr<glarn::GlarnView> view;
    std::shared_ptr<ledra::EffectInstance> instance;
    unsigned int texture = 0;
    // The allocated size of the texture, which may be larger than the area the last paint used.
    QSize textureSize;
    // Property changes call Schedule() on this instead of painting at once; its function ends in
    // update().
    DelayedFunc repaint;
    // The cursor position that the next move is measured from. It is reset on each press and after
    // the cursor has been moved by code.
    QPoint lastPosition{0, 0};
    // Handed to WheelEventSteps() with each wheel event, so it must persist between events.
    int wheelRemainder = 0;
    PreviewOrientation orientation = Front;
    QColor backgroundColor = Qt::white;
    // Created on the first render and 0 whenever there is none, which is what tells RenderEffect()
    // to make a new one.
    unsigned int frameBuffer = 0;
    bool painting = true;
};

Preview360VideoWidget::Preview360VideoWidget(QWidget* parent)
    : QOpenGLWidget(parent)
    , d(std::make_unique<Private>())
{
    // Registers the enum with Qt's meta-type system so that OrientationChanged can also be
    // delivered through queued connections.
    qRegisterMetaType<PreviewOrientation>();
    setCursor(Qt::OpenHandCursor);
    d->repaint.function = [this] { update(); };
}

Preview360VideoWidget::~Preview360VideoWidget()
{
    // GL names can be deleted only with their context current, and the context belongs to the base
    // class, so this has to happen here, before the base destructor runs. A widget that was never
    // initialized has no context and nothing to free.
    const KeepCurrentContext keep;
    if (context()) {
        qvtl::gl::QvContextTurns::Turn turn;
        makeCurrent();
        if (d->texture)
            context()->functions()->glDeleteTextures(1, &d->texture);
        d->texture = 0;
        doneCurrent();
    }
    // Called after the block above has closed, because it takes its own turn and makes the context
    // current itself.
    ReleaseGLResources();
}

const std::shared_ptr<ledra::EffectInstance>& Preview360VideoWidget::EffectInstance() const { return d->instance; }

Preview360VideoWidget::PreviewOrientation Preview360VideoWidget::Orientation() const { return d->orientation; }

QSize Preview360VideoWidget::OutputTextureSize() const { return d->textureSize; }

QColor Preview360VideoWidget::BackgroundColor() const { return d->backgroundColor; }

void Preview360VideoWidget::SetBackgroundColor(const QColor& color)
{
    d->backgroundColor = color;
    update();
}

void Preview360VideoWidget::SetPaintingEnabled(bool enabled) { d->painting = enabled; }

// Frees the framebuffer but keeps the texture. Calling it twice is harmless because the name is
// zeroed, and the next render creates a fresh framebuffer.
void Preview360VideoWidget::ReleaseGLResources()
{
    if (!context() || !d->frameBuffer)
        return;
    const KeepCurrentContext keep;
    qvtl::gl::QvContextTurns::Turn turn;
    makeCurrent();
    context()->extraFunctions()->glDeleteFramebuffers(1, &d->frameBuffer);
    d->frameBuffer = 0;
    doneCurrent();
}

void Preview360VideoWidget::SetModel(const std::shared_ptr<TimelineModel>& model)
{
    d->model = model;
    if (d->instance) {
        // The instance belongs to no layer, hence the null ids. Only the location differs: 1 when
        // the model edits a sequence, 0 for any other model and for none.
        const int location = model && model->ModelKind() == CommonModel::ModelEditingSequence ? 1 : 0;
        d->instance->SetParent(qvtl::QvID::Null(), qvtl::QvID::Null(), location);
    }
}

void Preview360VideoWidget::SetDocument(const std::shared_ptr<KespDocument>& document)
{
    d->document = document;
    const auto& manager = document ? document->PluginManager() : nullptr;
    const auto plugin = manager ? manager->FindPlugin(zelk::View360Effect::ID) : nullptr;
    // If the plug-in is not found, the instance stays null; the mouse, wheel and preset handlers
    // check for that and do nothing.
    if (plugin) {
        d->instance = ledra::EffectInstance::Create(manager, plugin);
        if (const auto model = d->model.lock()) {
            InsertMsg insert(TypeScopeEffect, boost::any(d->instance), qvtl::QvID::Null(), 0);
            model->Notify(insert);
        }
        // The panel sets the model before an instance exists, so the parent location could not be
        // applied then. Running SetModel() again applies it to the new instance.
        SetModel(d->model.lock());
        const auto& properties = d->instance->Properties();
        properties->SetStaticValue("useCameraFOV", ledra::PropertyValue(false));
        properties->SetStaticValue("envWrapX", ledra::PropertyValue(0));
        properties->SetStaticValue("envWrapY", ledra::PropertyValue(0));
    }
    if (document && document->Signals())
        connect(document->Signals().get(), &KespSignals::ActiveViewChanged, this,
                [this](const std::shared_ptr<glarn::GlarnView>& view) { OnActiveViewChanged(view); });
}

void Preview360VideoWidget::OnActiveViewChanged(const std::shared_ptr<glarn::GlarnView>& view)
{
    d->view = view;
    // With no view left, the old picture is wiped at once rather than at the next paint. The clear
    // goes to defaultFramebufferObject() because a QOpenGLWidget draws into its own framebuffer,
    // not into framebuffer 0.
    if (!view && context()) {
        const KeepCurrentContext keep;
        qvtl::gl::QvContextTurns::Turn turn;
        makeCurrent();
        QOpenGLFunctions* gl = context()->functions();
        gl->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        gl->glClearColor(d->backgroundColor.redF(), d->backgroundColor.greenF(), d->backgroundColor.blueF(), 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        gl->glFlush();
        gl->glFinish();
        doneCurrent();
    }
    show();
    d->repaint.Schedule();
}

// The first row whose three angles all match wins. For example (0, 180, 0) gives Back, while (0,
// 360, 0) gives Custom although it looks the same as Front, because angles are not reduced to one
// turn.
Preview360VideoWidget::PreviewOrientation Preview360VideoWidget::ClassifyOrientation(float x, float y, float z)
{
    for (const Preset& preset : kPresets)
        if (SameAngle(x, preset.x) && SameAngle(y, preset.y) && SameAngle(z, preset.z))
            return static_cast<PreviewOrientation>(preset.value);
    return Custom;
}

// Recomputes the orientation after the angles changed by some way other than a preset, and emits
// only on a real change. The caller must have checked that there is an instance.
void Preview360VideoWidget::UpdateOrientation()
{
    const auto& properties = *d->instance->Properties();
    const PreviewOrientation now =
        ClassifyOrientation(FloatValue(properties, "envTrasnformXRot"), FloatValue(properties, "envTrasnformYRot"),
                            FloatValue(properties, "envTrasnformZRot"));
    if (now != d->orientation) {
        d->orientation = now;
        emit OrientationChanged(now);
    }
}

// Writes the preset's angles and announces the change. The three properties are written before the
// signal, so a receiver that reads the instance sees the new angles.
void Preview360VideoWidget::SetOrientation(int preset)
{
    if (!d->instance)
        return;
    const auto& properties = d->instance->Properties();
    for (const Preset& row : kPresets) {
        if (row.value != preset)
            continue;
        properties->SetStaticValue("envTrasnformXRot", ledra::PropertyValue(row.x));
        properties->SetStaticValue("envTrasnformYRot", ledra::PropertyValue(row.y));
        properties->SetStaticValue("envTrasnformZRot", ledra::PropertyValue(row.z));
    }
    // The panel answers this signal by selecting the matching entry with the box's signals
    // blocked, so the call does not come back here.
    if (preset != d->orientation) {
        d->orientation = static_cast<PreviewOrientation>(preset);
        emit OrientationChanged(d->orientation);
    }
    d->repaint.Schedule();
}

void Preview360VideoWidget::ShowProperties()
{
    if (!d->instance)
        return;
    EffectInstanceSettingsDialog dialog(d->model.lock(), window());
    dialog.SetEffectInstance(d->instance, true);
    // The dialog is modal and edits the live instance, so the angles may differ once it returns;
    // the orientation is therefore worked out again before the repaint.
    dialog.exec();
    UpdateOrientation();
    update();
}

void Preview360VideoWidget::mousePressEvent(QMouseEvent* event)
{
    QOpenGLWidget::mousePressEvent(event);
    if (!d->instance)
        return;
    setCursor(Qt::ClosedHandCursor);
    // Without this the first move of a drag would be measured from where the previous drag ended,
    // and the view would jump.
    d->lastPosition = kivo::CursorUtilities::Position();
}

void Preview360VideoWidget::mouseMoveEvent(QMouseEvent* event)
{
    QOpenGLWidget::mouseMoveEvent(event);
    if (!d->instance)
        return;
    const QPoint position = kivo::CursorUtilities::Position();
    // Travel is scaled by the widget's height on both axes, so equal distances turn equally. With
    // a field of view of 90 and a height of 400 pixels, moving 100 pixels turns the view by 90 *
    // 100 / 400 = 22.5 degrees.
    const double heightPixels = height() * devicePixelRatioF();
    // A widget of no height has no scale to turn by.
    if (heightPixels > 0) {
        const auto& properties = d->instance->Properties();
        const double fov = FloatValue(*properties, "fov");
        const double x =
            FloatValue(*properties, "envTrasnformXRot") + fov * (position.y() - d->lastPosition.y()) / heightPixels;
        const double y =
            FloatValue(*properties, "envTrasnformYRot") + fov * (position.x() - d->lastPosition.x()) / heightPixels;
        properties->SetStaticValue("envTrasnformXRot", ledra::PropertyValue(static_cast<float>(x)));
        properties->SetStaticValue("envTrasnformYRot", ledra::PropertyValue(static_cast<float>(y)));
        UpdateOrientation();
        d->repaint.Schedule();
    }
    d->lastPosition = position;

    // Lets a drag go on without end: a cursor that reaches an edge of the available screen area is
    // moved to the opposite edge.
    QScreen* screen = window()->windowHandle() ? window()->windowHandle()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The landing point lies one pixel inside the far edge, so that it does not trigger the
    // reverse jump. With rows 0 to 1079, a cursor at 0 goes to 1078, which is below the bottom
    // test of 1079. Only one axis is wrapped per event, the vertical one first.
    QPoint moved = position;
    if (position.y() <= area.top())
        moved = QPoint(position.x(), area.bottom() - 1);
    else if (position.y() >= area.bottom())
        moved = QPoint(position.x(), area.top() + 1);
    else if (position.x() <= area.left())
        moved = QPoint(area.right() - 1, position.y());
    else if (position.x() >= area.right())
        moved = QPoint(area.left() + 1, position.y());
    if (moved != position) {
        kivo::CursorUtilities::SetPosition(moved);
        // The jump itself must not count as travel, otherwise the next move would turn the view by
        // nearly a whole screen height or width.
        d->lastPosition = moved;
    }
}

void Preview360VideoWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QOpenGLWidget::mouseReleaseEvent(event);
    if (d->instance)
        setCursor(Qt::OpenHandCursor);
}

void Preview360VideoWidget::wheelEvent(QWheelEvent* event)
{
    if (!d->instance)
        return;
    const int step = WheelEventSteps(d->wheelRemainder, *event);
    const auto& properties = d->instance->Properties();
    if (!FovRange()) {
        const ledra::PropertyValueRange range = properties->Range("fov");
        FovRange() = std::make_pair(NumberOf(range.minimum, 1.0f), NumberOf(range.maximum, 179.0f));
    }
    // Each step changes the field of view by two degrees, and a positive step narrows it: from 90,
    // one step gives 88. The result is clamped to the property's own range.
    const float fov = std::clamp(FloatValue(*properties, "fov") - 2.0f * step, FovRange()->first, FovRange()->second);
    properties->SetStaticValue("fov", ledra::PropertyValue(fov));
    event->accept();
    d->repaint.Schedule();
}

void Preview360VideoWidget::initializeGL() { }

void Preview360VideoWidget::paintGL()
{
    if (!d->painting)
        return;
    QOpenGLExtraFunctions* gl = context()->extraFunctions();
    gl->glClearColor(d->backgroundColor.redF(), d->backgroundColor.greenF(), d->backgroundColor.blueF(), 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    const auto view = d->view.lock();
    if (!view || !d->instance)
        return;
    // GL sizes are in device pixels: a logical width of 397 at a ratio of 1.5 gives 595 after
    // truncation.
    const int width = static_cast<int>(this->width() * devicePixelRatioF());
    const int height = static_cast<int>(this->height() * devicePixelRatioF());
    if (width <= 0 || height <= 0 || !d->document.lock())
        return;
    // The texture is replaced only when it is too small in either direction. Shrinking the widget
    // from 800 x 600 to 400 x 300 keeps the large texture and uses its corner, so resizing does
    // not reallocate each time.
    if (!d->texture || d->textureSize.width() < width || d->textureSize.height() < height) {
        if (d->texture)
            gl->glDeleteTextures(1, &d->texture);
        gl->glGenTextures(1, &d->texture);
        gl->glBindTexture(GL_TEXTURE_2D, d->texture);
        // The null pointer allocates storage without uploading anything.
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps, and this texture has just one level, so
        // without this it would be incomplete and could not be sampled.
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        d->textureSize = QSize(width, height);
    }
    RenderEffect(width, height);

    // The output's W x H corner goes onto the widget.
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, d->frameBuffer);
    gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d->texture, 0);
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebufferObject());
    gl->glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    // Binding GL_FRAMEBUFFER resets the read and draw targets together, both of which were changed
    // above.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
}

// Describes the viewer's texture and the preview's own texture as image records and lets the
// effect draw from one to the other. It relies on paintGL() for a current context, a non-null
// instance and a texture of at least width x height.
void Preview360VideoWidget::RenderEffect(int width, int height)
{
    const auto view = d->view.lock();
    const auto& canvas = view ? view->Canvas() : nullptr;
    const auto& source = canvas ? canvas->Texture() : nullptr;
    if (!source || !d->instance->Enabled())
        return;
    const auto object = std::dynamic_pointer_cast<zelk::EffectPluginObject>(d->instance->PluginObject());
    if (!object)
        return;
    QOpenGLExtraFunctions* gl = context()->extraFunctions();
    zelk::ImageRecord input;
    input.texture = source->Name();
    input.pixelType = static_cast<int>(source->Type());
    input.internalFormat = source->InternalFormat();
    input.width = input.usedWidth = source->Width();
    input.height = input.usedHeight = source->Height();
    zelk::ImageRecord output;
    output.texture = d->texture;
    output.pixelType = GL_UNSIGNED_BYTE;
    output.internalFormat = GL_RGBA;
    output.width = d->textureSize.width();
    output.height = d->textureSize.height();
    output.usedWidth = width;
    output.usedHeight = height;
    // Tells the effect how much of the texture is in use: 400 of 800 pixels gives 0.5. The cast
    // matters, as integer division would give 0.
    output.usedWidthFraction = static_cast<float>(width) / output.width;
    output.usedHeightFraction = static_cast<float>(height) / output.height;

    qvtl::matl::QvMatrix<4, 4, float> projection = qvtl::matl::QvMatrix<4, 4, float>::Identity();
    // Maps pixel coordinates from 0 to width and from 0 to height onto the viewport, so the effect
    // can place its geometry in pixels.
    projection.Ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f);
    gl->glViewport(0, 0, width, height);
    GLint previous = 0;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    if (!d->frameBuffer)
        gl->glGenFramebuffers(1, &d->frameBuffer);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, d->frameBuffer);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d->texture, 0);
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    object->Render(d->instance, d->frameBuffer, input, output, width, height, projection);
    // The effect may have left another framebuffer bound, so ours is bound again before the
    // texture is detached from it; then the caller's binding is put back.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, d->frameBuffer);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

// ---------------------------------------------------------------------------------------------

Preview360VideoPanelWidget::Preview360VideoPanelWidget(const std::shared_ptr<KespDocument>& document,
                                                       const std::shared_ptr<TimelineModel>& model, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Preview360VideoPanelWidget"));
    resize(397, 397);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 5, 0, 0);
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("widget"));
    frame->setProperty("special-style", QStringLiteral("360-viewer"));
    outer->addWidget(frame);
    auto* inner = new QVBoxLayout(frame);
    inner->setObjectName(QStringLiteral("verticalLayout"));
    inner->setSpacing(0);
    inner->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    m_comboBox = new QComboBox(frame);
    m_comboBox->setObjectName(QStringLiteral("comboBoxCurrentView"));
    m_comboBox->setToolTip(QCoreApplication::translate("Preview360VideoPanelWidget", "Change 360 view used below"));
    m_comboBox->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_comboBox);
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_propertiesButton = CreatePropertiesToolButton(
        frame, QCoreApplication::translate("Preview360VideoPanelWidget", "Properties"),
        QCoreApplication::translate("Preview360VideoPanelWidget", "Display properties for this view"));
    row->addWidget(m_propertiesButton);
    inner->addLayout(row);
    m_preview = new Preview360VideoWidget(frame);
    m_preview->setObjectName(QStringLiteral("glWidget"));
    m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_preview->setProperty("stop-playback", false);
    inner->addWidget(m_preview);

    {
        // Adding the first entry to an empty combo box makes it current and would emit
        // currentIndexChanged. That entry is Front, which agrees with the preview's initial
        // orientation.
        const QSignalBlocker blocker(m_comboBox);
        // List order differs from the enum, with Custom (0) last, so the value travels as item
        // data: index 0 carries 1 and index 6 carries 0. Code must convert through itemData() and
        // findData(), never use the index itself.
        static const std::pair<const char*, int> items[] = {
            {QT_TRANSLATE_NOOP("QObject", "Front"), 1}, {QT_TRANSLATE_NOOP("QObject", "Back"), 2},
            {QT_TRANSLATE_NOOP("QObject", "Left"), 3},  {QT_TRANSLATE_NOOP("QObject", "Right"), 4},
            {QT_TRANSLATE_NOOP("QObject", "Top"), 5},   {QT_TRANSLATE_NOOP("QObject", "Bottom"), 6},
            {QT_TRANSLATE_NOOP("QObject", "Custom"), 0}};
        for (const auto& [text, value] : items)
            m_comboBox->addItem(QCoreApplication::translate("QObject", text), value);
    }
    // The order matters: SetDocument() sends the insert message for the new effect instance to the
    // model set here.
    m_preview->SetModel(model);
    m_preview->SetDocument(document);
    connect(m_propertiesButton, &QToolButton::clicked, m_preview, &Preview360VideoWidget::ShowProperties);
    connect(m_comboBox, qOverload<int>(&QComboBox::currentIndexChanged), m_preview,
            [this](int index) { m_preview->SetOrientation(m_comboBox->itemData(index).toInt()); });
    connect(m_preview, &Preview360VideoWidget::OrientationChanged, m_comboBox,
            [this](Preview360VideoWidget::PreviewOrientation orientation) {
                const int index = m_comboBox->findData(static_cast<int>(orientation));
                if (index < 0)
                    return;
                // Blocking the box keeps this update from calling SetOrientation(), which would
                // write preset angles over the ones just reached by dragging.
                const QSignalBlocker blocker(m_comboBox);
                m_comboBox->setCurrentIndex(index);
            });
}

Preview360VideoPanelWidget::~Preview360VideoPanelWidget() = default;

} // namespace kesp::ui::common
