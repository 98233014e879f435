/*
 * Shows one 3D model in a small OpenGL preview that can be turned, moved and zoomed with the
 * mouse. A private project with a one-frame composition (camera, light, model layer) is built
 * once, and `SetAsset` puts the previewed model into it. Mouse input changes only the model's
 * position and orientation; `ApplyView` writes both to the layer and `update()` asks for a
 * repaint. `paintGL` has the document's render manager draw the composition into `view`, then
 * `DrawFrame` copies that canvas into the widget. `SetDocument` has to come first for a picture:
 * without a document the preview stays black. It also holds back the main viewers' rendering while
 * the preview lives.
 */
#include <GL/glew.h>

#include "media/model3d/Model3DViewer.h"

#include "common/WheelEventSteps.h"
#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "common/graphics/GlewLoader.h"
#include "engines/glarn/view/GlarnView.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/core/Orientation3D.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/LightLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"
#include "qvtl/gl/GLDrawing.h"
#include "qvtl/gl/GLInfo.h"
#include "qvtl/gl/QvContextTurns.h"
#include "qvtl/gl/QvShaderProgramTable.h"
#include "qvtl/gl/QvTexture.h"
#include "qvtl/gl/QvVertexArrayObject.h"
#include "qvtl/gl/QvVertexBufferObject.h"
#include "qvtl/matl/QvMatrix.h"
#include "render/GlarnJob.h"
#include "render/GlarnThread.h"
#include "render/RenderManager.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <array>
#include <cmath>

namespace kesp::ui::common {

namespace {

using Point3 = qvtl::matl::QvPoint3_32f;

float Length(const Point3& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

Point3 Cross(const Point3& a, const Point3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

/// Keeps the main viewers' rendering off while it lives, when it was on at the start; at the
/// end switches it on again and makes the request that came in meanwhile.
struct RenderSuspension {
    std::weak_ptr<viewer::RenderManager> manager;
    bool wasEnabled = false;

    explicit RenderSuspension(const std::shared_ptr<viewer::RenderManager>& renderManager)
        : manager(renderManager)
    {
        // Only a manager found switched on is switched off and remembered. If something else had
        // already turned rendering off, `wasEnabled` stays false and the destructor leaves it off.
        if (renderManager && renderManager->IsRenderingEnabled()) {
            renderManager->SetRenderingEnabled(false);
            wasEnabled = true;
        }
    }
    ~RenderSuspension()
    {
        const auto renderManager = manager.lock();
        if (!wasEnabled || !renderManager)
            return;
        // Rendering has to be on before the pending request is made, as the request is meant to be
        // carried out now.
        renderManager->SetRenderingEnabled(true);
        renderManager->RequestRenderIfPending();
    }
    RenderSuspension(const RenderSuspension&) = delete;
    RenderSuspension& operator=(const RenderSuspension&) = delete;
};

} // namespace

struct Model3DViewer::Private {
    // In widget coordinates for a press on the preview itself, in global ones for a press on the
    // Dolly or Pan button. During such a drag it is the reference point for the next motion and
    // may shift.
    QPoint pressPos;
    // The global point of the press. It stays put during a Dolly or Pan drag, so that the release
    // can return the pointer there even when `pressPos` has shifted.
    QPoint pressGlobalPos;
    // The drag under way: 0 none, 1 turning the model, 2 Dolly, 3 Pan. The wheel works only at 0.
    int mode = 0;
    std::weak_ptr<KespDocument> document;
    // The position last worked out by `FitView`, to which `Reset` returns.
    Point3 homePosition;
    Point3 position;
    struct Scene {
        std::shared_ptr<ledra::CameraLayer> camera;
        std::shared_ptr<ledra::LightLayer> light;
        std::shared_ptr<ledra::Model3DAsset> asset;
        // Entries 0 to 2 serve as the layer's anchor point, entries 3 to 5 as the box's size along
        // x, y and z. All are zero without an asset.
        std::array<float, 6> bounds{};
        std::shared_ptr<ledra::Model3DLayer> modelLayer;
        std::shared_ptr<ledra::CompositionAsset> composition;
        std::shared_ptr<ledra::Project> previewProject;
    } scene;
    // Euler angles in radians, derived from `orientation`; `ApplyView` turns them into the layer's
    // degrees.
    Point3 rotation;
    Point3 arcStart;
    Point3 arcCurrent;
    // The orientation when the drag began. Each move is applied to this one, not to the result of
    // the move before.
    qvtl::matl::QvQuaternion startOrientation;
    qvtl::matl::QvQuaternion orientation;
    // Factors that map pixels to the range -1 to 1 in `ArcballPoint`. `UpdateArcScale` must follow
    // each change of the widget's size, or the drag no longer matches the pointer.
    float arcScaleX = 1.0f;
    float arcScaleY = 1.0f;
    QPointer<QToolButton> resetButton;
    QPointer<QToolButton> dollyButton;
    QPointer<QToolButton> panButton;
    QPointer<QLabel> statusLabel;
    int wheelSteps = 0;

    std::shared_ptr<glarn::GlarnView> view;
    std::shared_ptr<qvtl::gl::QvVertexArrayObject> vertexArray;
    std::shared_ptr<qvtl::gl::QvVertexBufferObject> vertexBuffer;
    QTimer* resizeTimer = nullptr;
    // Set by the first `resizeGL`, which only reports the size that `initializeGL` has already
    // used.
    bool resizeSeen = false;
    std::shared_ptr<RenderSuspension> renderSuspension;
};

Model3DViewer::Model3DViewer(QWidget* parent)
    : QOpenGLWidget(parent)
    , d(std::make_unique<Private>())
{
    // The scene needs no GL context, so the accessors and `SetAsset` work before the widget is
    // first shown. The sizes of the composition and the model layer follow in `SetSceneSize`.
    BuildScene();

    auto* reset = new QToolButton(this);
    reset->setText(QCoreApplication::translate("Model3DViewer", "Reset"));
    reset->setToolButtonStyle(Qt::ToolButtonTextOnly);
    reset->setProperty("special-style", "hud-button");
    reset->setFocusPolicy(Qt::NoFocus);
    reset->hide();
    connect(reset, &QToolButton::clicked, this, [this] { Reset(); });
    d->resetButton = reset;

    auto* dolly = new QToolButton(this);
    dolly->setToolTip(QCoreApplication::translate("Model3DViewer", "Dolly"));
    dolly->setToolButtonStyle(Qt::ToolButtonIconOnly);
    dolly->setArrowType(Qt::LeftArrow);
    dolly->setProperty("special-style", "hud-button");
    dolly->setProperty("icon-only", true);
    dolly->setProperty("icon-image", "camera-dolly");
    dolly->setFocusPolicy(Qt::NoFocus);
    dolly->hide();
    // Dolly and Pan act on a held drag, not on a click, so their mouse events are taken in
    // `eventFilter`; Reset needs only its `clicked` signal.
    dolly->installEventFilter(this);
    d->dollyButton = dolly;

    auto* pan = new QToolButton(this);
    pan->setToolTip(QCoreApplication::translate("Model3DViewer", "Pan"));
    pan->setPopupMode(QToolButton::InstantPopup);
    pan->setArrowType(Qt::LeftArrow);
    pan->setProperty("special-style", "hud-button");
    pan->setProperty("icon-only", true);
    pan->setProperty("icon-image", "camera-move");
    pan->setFocusPolicy(Qt::NoFocus);
    pan->hide();
    pan->installEventFilter(this);
    d->panButton = pan;

    auto* status = new QLabel(QCoreApplication::translate("Model3DViewer", "Loading Model..."), this);
    status->setProperty("special-style", "hud-label");
    d->statusLabel = status;

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(reset, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(dolly);
    buttons->addWidget(pan);
    grid->addLayout(buttons, 0, 1, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(status, 2, 0, Qt::AlignLeft | Qt::AlignBottom);

    d->resizeTimer = new QTimer(this);
    d->resizeTimer->setObjectName(QStringLiteral("resizeTimer"));
    // Single shot, and started anew by each `resizeGL`: the timeout comes 250 ms after the last
    // change of size, not after the first.
    d->resizeTimer->setSingleShot(true);
    d->resizeTimer->setInterval(250);
    connect(d->resizeTimer, &QTimer::timeout, this, [this] { ResizeStep(); });
}

Model3DViewer::~Model3DViewer()
{
    // The GL objects have to be released while this widget's context is current. If none were
    // created, because the preview was never shown or GL did not load, the context is left alone.
    if (d->vertexBuffer || d->vertexArray || d->view) {
        qvtl::gl::QvContextTurns::Turn turn;
        makeCurrent();
        d->vertexBuffer.reset();
        d->vertexArray.reset();
        d->view.reset();
        glFlush();
        glFinish();
        doneCurrent();
    }
    // A Dolly or Pan drag may be under way.
    kivo::CursorUtilities::ShowCursor();
    // Comes after the GL clean-up, so the main viewers start to render again only when the
    // preview's objects are gone.
    d->renderSuspension.reset();
}

void Model3DViewer::BuildScene()
{
    auto& scene = d->scene;
    scene.composition = ledra::CompositionAsset::Create(L"CompAsset", ledra::AudioVideoSettings());
    scene.composition->Settings().SetFrameCount(1);
    const ledra::FrameNumber end = 1;
    // Adds a layer to the composition and ties it to it by ID. The layer ends at frame 1, matching
    // the composition's single frame.
    const auto add = [&](const ledra::LayerPtr& layer) {
        scene.composition->Layers().PushBack(layer);
        layer->SetParentCompositionID(scene.composition->ID());
        layer->SetEndFrame(end);
    };

    scene.camera = ledra::CameraLayer::Create(L"Camera", 17.7f, 1295.6864f, 1295.6864f, 100.0f);
    // The camera stays at the origin. Navigation moves and turns the model in front of it, so a
    // model further away has a more negative z.
    scene.camera->Properties()->SetStaticValue("position", ledra::PropertyValue(Point3{0, 0, 0}));
    add(scene.camera);

    scene.light = ledra::LightLayer::Create(L"defaultLight", 3);
    auto& light = *scene.light->Properties();
    light.SetStaticValue("spotlightAngle", ledra::PropertyValue(90.0f));
    light.SetStaticValue("spotlightFeather", ledra::PropertyValue(50.0f));
    light.SetStaticValue("color", ledra::PropertyValue(ledra::KespColor(1, 1, 1, 1, false)));
    light.SetStaticValue("intensity", ledra::PropertyValue(100.0f));
    scene.light->SetVisible(true);
    light.SetStaticValue("position", ledra::PropertyValue(Point3{0, 200, 1500}));
    for (const char* key : {"rotationX", "rotationY", "rotationZ"})
        light.SetStaticValue(key, ledra::PropertyValue(0.0f));
    light.SetStaticValue("orientation", ledra::PropertyValue(ledra::Orientation3D(0, 0, 0)));
    add(scene.light);

    // Created with size 0 by 0; `SetSceneSize` gives the layer the widget's size in device pixels
    // before the first paint.
    scene.modelLayer = ledra::Model3DLayer::Create(L"Model", 0, 0);
    auto& model = *scene.modelLayer->Properties();
    model.SetStaticValue("illuminated", ledra::PropertyValue(true));
    model.SetStaticValue("receiveShadows", ledra::PropertyValue(false));
    model.SetStaticValue("castShadows", ledra::PropertyValue(false));
    model.SetStaticValue("environmentMapType", ledra::PropertyValue(1000));
    model.SetStaticValue("castAmbientOcclusion", ledra::PropertyValue(false));
    model.SetStaticValue("receiveAmbientOcclusion", ledra::PropertyValue(false));
    scene.modelLayer->SetDimension(ledra::LayerDimensions_3DPlane);
    add(scene.modelLayer);
    // The engine's own default map, named by a layer identifier that names no layer.
    model.SetStaticValue("environmentMapType", ledra::PropertyValue(1003));
    model.SetStaticValue("environmentMapLayerID", ledra::PropertyValue(qvtl::QvID::Generate()));

    scene.previewProject = ledra::Project::Create(ledra::AudioVideoSettings());
    scene.previewProject->Assets().All().PushBack(scene.composition);
}

void Model3DViewer::SetDocument(const std::shared_ptr<KespDocument>& document)
{
    d->document = document;
    // The old suspension must end before the new one starts. Were the new one built first, it
    // would find the same manager already switched off and remember nothing to restore, and the
    // old one's end would then switch the viewers back on while the preview lives.
    d->renderSuspension.reset();
    d->renderSuspension = std::make_shared<RenderSuspension>(document ? document->RenderManager() : nullptr);
}

void Model3DViewer::SetAsset(const std::shared_ptr<ledra::Model3DAsset>& asset)
{
    auto& scene = d->scene;
    // The engine finds an instance's model among the project's assets: the previewed one is
    // the only model there.
    auto& assets = scene.previewProject->Assets().All();
    // Setting the same asset again keeps it in the project and only rebuilds the instance and the
    // bounds. A different asset replaces the old one.
    if (scene.asset && scene.asset != asset)
        assets.Remove(scene.asset);
    scene.asset = asset;
    if (asset && !assets.GetByID(asset->ID()))
        assets.PushBack(asset);
    auto& instances = scene.modelLayer->Model3DAssetInstances();
    // Cleared each time, so the layer holds one instance at most, and none when `asset` is null.
    instances.Clear();
    if (asset) {
        auto instance = ledra::Model3DAssetInstance::Create(*asset);
        instance->SetParentCompositionID(scene.composition->ID());
        instance->SetParentLayerID(scene.modelLayer->ID());
        instances.PushBack(instance);
    }
    scene.bounds = asset ? asset->BoundingBox() : std::array<float, 6>{};
    // `FitView` returns early without an asset, so the layer is brought up to date here in any
    // case. With an asset, `FitView` applies the view a second time with the new position. The
    // rotation is kept from the model before.
    ApplyView();
    FitView();
    d->resetButton->show();
    d->dollyButton->show();
    d->panButton->show();
    d->statusLabel->hide();
    update();
}

const std::shared_ptr<ledra::Model3DLayer>& Model3DViewer::ModelLayer() const { return d->scene.modelLayer; }
const std::shared_ptr<ledra::CameraLayer>& Model3DViewer::Camera() const { return d->scene.camera; }
const std::shared_ptr<ledra::LightLayer>& Model3DViewer::Light() const { return d->scene.light; }
const std::shared_ptr<ledra::CompositionAsset>& Model3DViewer::Composition() const { return d->scene.composition; }
const std::shared_ptr<ledra::Project>& Model3DViewer::PreviewProject() const { return d->scene.previewProject; }
qvtl::matl::QvPoint3_32f Model3DViewer::ModelPosition() const { return d->position; }
qvtl::matl::QvPoint3_32f Model3DViewer::HomePosition() const { return d->homePosition; }
qvtl::matl::QvPoint3_32f Model3DViewer::Rotation() const { return d->rotation; }
qvtl::matl::QvQuaternion Model3DViewer::Orientation() const { return d->orientation; }
int Model3DViewer::NavigationMode() const { return d->mode; }

QSize Model3DViewer::sizeHint() const { return {500, 500}; }
QSize Model3DViewer::minimumSizeHint() const { return {200, 200}; }

// Writes the navigation state to the model layer. Every change of `position` or `rotation` has to
// be followed by this call, because the render reads the layer and not these fields.
void Model3DViewer::ApplyView()
{
    auto& scene = d->scene;
    auto& model = *scene.modelLayer->Properties();
    // Without an asset the bounds are zero and say nothing, so the anchor point is left as it was.
    if (scene.asset) {
        model.SetStaticValue("anchorPoint",
                             ledra::PropertyValue(Point3{scene.bounds[0], scene.bounds[1], scene.bounds[2]}));
    }
    model.SetStaticValue("position", ledra::PropertyValue(d->position));
    // Degrees per radian as a single-precision constant.
    const float degrees = 57.295776f;
    // The angles are negated on the way to the layer: a `rotation.x` of 0.5236 radians is written
    // as about -30 degrees.
    model.SetStaticValue("orientation",
                         ledra::PropertyValue(ledra::Orientation3D(-d->rotation.x * degrees, -d->rotation.y * degrees,
                                                                   -d->rotation.z * degrees)));
    scene.light->Properties()->SetStaticValue("position", ledra::PropertyValue(Point3{0, 200, 1500}));
}

// Moves the model back until a sphere around its bounding box fits the height of the view. The
// radius is half the box's diagonal, and the distance is radius / tan(half the vertical field of
// view). A box of 200 x 200 x 100 has a diagonal of 300 and a radius of 150; with a tangent of
// 0.25 the model goes to z = -600. The result also becomes the home position for `Reset`.
void Model3DViewer::FitView()
{
    const auto& scene = d->scene;
    if (!scene.asset)
        return;
    const double h = height() * devicePixelRatioF();
    const double vfov = ledra::CameraLayer::CalculateVerticalFOV(*scene.camera, 0, h);
    const Point3 size{scene.bounds[3], scene.bounds[4], scene.bounds[5]};
    // A box of no size still gets a sphere around it, or the model would sit in the camera.
    float r = Length(size) * 0.5f;
    // Also catches a radius that is infinite or not a number, which would otherwise spread into
    // the layer's position.
    if (!std::isfinite(r) || r < 1.0f)
        r = 1.0f;
    const double tangent = std::tan(vfov / 2.0);
    const float distance = tangent > 0.0 ? float(r / tangent) : r;
    d->homePosition = d->position = Point3{-0.0f, -0.0f, -distance};
    ApplyView();
}

// Maps a widget pixel to a point on a unit sphere facing the user, with y pointing up. In a widget
// 401 pixels wide `arcScaleX` is 1/200, so x = 0 gives -1, x = 200 gives 0 and x = 400 gives 1.
// Inside the circle z is chosen so that the length is 1; outside it the point is drawn back to the
// rim with z = 0, so a corner (1, 1) becomes about (0.707, 0.707, 0).
Point3 Model3DViewer::ArcballPoint(const QPoint& position) const
{
    const float x = position.x() * d->arcScaleX - 1.0f;
    const float y = 1.0f - position.y() * d->arcScaleY;
    const float square = x * x + y * y;
    if (square > 1.0f) {
        const float s = std::sqrt(square);
        return {x / s, y / s, 0.0f};
    }
    return {x, y, std::sqrt(1.0f - square)};
}

void Model3DViewer::mousePressEvent(QMouseEvent* event)
{
    QOpenGLWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    d->mode = 1;
    d->pressPos = event->pos();
    d->pressGlobalPos = event->globalPos();
    d->arcStart = ArcballPoint(event->pos());
    d->startOrientation = d->orientation;
}

void Model3DViewer::mouseMoveEvent(QMouseEvent* event)
{
    QOpenGLWidget::mouseMoveEvent(event);
    if (d->mode != 1)
        return;
    d->arcCurrent = ArcballPoint(event->pos());
    const Point3 c = Cross(d->arcStart, d->arcCurrent);
    // Two nearly equal points give no usable axis, so the drag counts as no turn and the angles
    // come from the orientation at the press.
    if (Length(c) > 0.00001f) {
        qvtl::matl::QvQuaternion q;
        // Dot and cross product of two unit vectors form a quaternion that turns by twice the
        // angle between them. Dragging from the centre (0, 0, 1) to the right rim (1, 0, 0) gives
        // w = 0 and the axis (0, 1, 0): a half turn about y.
        q.w = Dot(d->arcStart, d->arcCurrent);
        q.x = c.x;
        q.y = c.y;
        q.z = c.z;
        // The result is left in `q`. Starting from the press orientation each time keeps rounding
        // errors from adding up over a long drag.
        qvtl::matl::QuaternionMultiply(q, d->startOrientation);
        d->orientation = q;
        d->rotation = qvtl::matl::QuaternionToEulerAngles(d->orientation);
    } else {
        d->rotation = qvtl::matl::QuaternionToEulerAngles(d->startOrientation);
    }
    ApplyView();
    update();
}

void Model3DViewer::mouseReleaseEvent(QMouseEvent* event)
{
    QOpenGLWidget::mouseReleaseEvent(event);
    d->mode = 0;
}

void Model3DViewer::wheelEvent(QWheelEvent* event)
{
    QOpenGLWidget::wheelEvent(event);
    // The wheel is ignored while a button is held or a drag is under way, so that it does not
    // change the distance in the middle of another movement.
    if (QApplication::mouseButtons() != Qt::NoButton || event->buttons() != Qt::NoButton || d->mode != 0)
        return;
    const int steps = WheelEventSteps(d->wheelSteps, *event);
    if (steps == 0)
        return;
    Dolly(20.0f * float(steps));
    update();
}

// Moves the model along z by `amount` times 1% of its distance from the camera, so that the speed
// suits small and large models alike. At a distance of 1000 the factor is 10, and one wheel step
// of 20 moves it by 200. From a distance of 10 downwards the factor stays at 0.1, so the model
// never gets stuck near the camera. A positive amount raises z, which brings a model in front of
// the camera closer. The caller asks for the repaint.
void Model3DViewer::Dolly(float amount)
{
    const float s = std::max(0.1f, Length(d->position) * 1000.0f / 100000.0f);
    d->position.z += amount * s;
    ApplyView();
}

// Handles drags on the Dolly and Pan buttons. The cursor is hidden and put back to the press point
// after each move, so a drag is not stopped by the edge of the screen. The events still go on to
// the base class and the button afterwards.
bool Model3DViewer::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        d->pressPos = d->pressGlobalPos = mouse->globalPos();
        if (watched == d->dollyButton || watched == d->panButton) {
            kivo::CursorUtilities::HideCursor();
            d->mode = watched == d->dollyButton ? 2 : 3;
            kivo::CursorUtilities::SetPosition(d->pressPos);
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        kivo::CursorUtilities::SetPosition(d->pressGlobalPos);
        kivo::CursorUtilities::ShowCursor();
        d->mode = 0;
        break;
    case QEvent::MouseMove: {
        const QPoint cursor = kivo::CursorUtilities::Position();
        const int dx = cursor.x() - d->pressPos.x();
        // Screen y grows downwards, so the difference is reversed: upward motion counts as
        // positive, which dollies closer or pans the model up.
        const int dy = d->pressPos.y() - cursor.y();
        // Back to the press point: each move tells the motion since the last one. Where the
        // platform refuses to move the pointer, the next move counts from where it is now.
        kivo::CursorUtilities::SetPosition(d->pressPos);
        if (kivo::CursorUtilities::Position() != d->pressPos)
            d->pressPos = cursor;
        if (watched == d->dollyButton) {
            Dolly(float(dy));
        } else if (watched == d->panButton) {
            // Panning uses 0.1% of the distance per pixel, a tenth of the dolly's factor: at 1000
            // one pixel moves the model by 1. The lower limit of 0.1 applies from a distance of
            // 100 downwards.
            const float s = std::max(0.1f, Length(d->position) * 100.0f / 100000.0f);
            d->position.x += float(dx) * s;
            d->position.y += float(dy) * s;
            ApplyView();
        }
        update();
        break;
    }
    default: break;
    }
    return QOpenGLWidget::eventFilter(watched, event);
}

// Returns to the position of the last `FitView` and to no rotation. Quaternion and Euler angles
// are both cleared, since the next drag starts from `orientation` while `ApplyView` uses
// `rotation`.
void Model3DViewer::Reset()
{
    d->arcStart = d->arcCurrent = Point3{0, 0, 0};
    d->startOrientation = d->orientation = qvtl::matl::QvQuaternion();
    d->position = d->homePosition;
    d->rotation = Point3{0, 0, 0};
    ApplyView();
    update();
}

void Model3DViewer::UpdateArcScale()
{
    d->arcScaleX = 1.0f / ((float(width()) - 1.0f) * 0.5f);
    d->arcScaleY = 1.0f / ((float(height()) - 1.0f) * 0.5f);
}

// Builds the vertex objects and the view at the widget's present size, replacing earlier ones.
// `initializeGL` calls it first, and `ResizeStep` again after a change of size.
void Model3DViewer::CreateResources()
{
    // `ResizeStep` comes here from a timer, where no context is sure to be current. The old
    // objects are also released by the assignments below, which need the context as well.
    makeCurrent();
    if (!glGenFramebuffers)
        return; // no GL entry points: nothing is drawn
    const qreal ratio = devicePixelRatioF();
    // Sizes are in device pixels: a width of 500 at a ratio of 1.5 gives 750. A widget without
    // extent still gets 1 x 1.
    const int W = std::max(1, int(std::lround(width() * ratio)));
    const int H = std::max(1, int(std::lround(height() * ratio)));
    d->vertexArray = qvtl::gl::QvVertexArrayObject::Create();
    // 64 bytes hold the quad of `DrawFrame`: four vertices of four floats each. The contents are
    // written anew for each frame.
    d->vertexBuffer = std::make_shared<qvtl::gl::QvVertexBufferObject>(GL_ARRAY_BUFFER, 64, nullptr, GL_DYNAMIC_DRAW);
    // "Antialiased" of the viewers' resolutions (the view's downsample option, 3), 8-bit canvas.
    // The engine's model-dialog render draws at full size whatever the downsample. Whatever the
    // viewers' quality profile, the preview lights the model and shows its environment map.
    d->view = glarn::GlarnView::Create(W, H, 3, 1000);
    if (d->view) {
        d->view->Options().lights = true;
        d->view->Options().reflections = true;
    }
    // Waits until the new objects are complete, because the render thread draws into the view from
    // a context of its own.
    glFlush();
    glFinish();
    qvtl::gl::CheckGLError();
}

// Uses the same rounding as `CreateResources`, so that the composition, the model layer and the
// view agree in size. The two are called together for that reason.
void Model3DViewer::SetSceneSize()
{
    const qreal ratio = devicePixelRatioF();
    const int W = std::max(1, int(std::lround(width() * ratio)));
    const int H = std::max(1, int(std::lround(height() * ratio)));
    auto& settings = d->scene.composition->Settings();
    settings.SetWidth(W);
    settings.SetHeight(H);
    d->scene.modelLayer->SetWidth(W);
    d->scene.modelLayer->SetHeight(H);
}

void Model3DViewer::initializeGL()
{
    // The editor loads the GL entry points at start-up; a preview shown before that loads them.
    if (!glGenFramebuffers && !InitializeGlew())
        return;
    CreateResources();
    UpdateArcScale();
    SetSceneSize();
    // An asset may have been set before the widget had its final size, so the distance is worked
    // out again here.
    FitView();
    // Queued before the first `paintGL`, so the render thread has the job before it is asked for a
    // preview.
    SetEnvironmentMap();
    update();
}

void Model3DViewer::resizeGL(int width, int height)
{
    QOpenGLWidget::resizeGL(width, height);
    // Qt calls `resizeGL` once right after `initializeGL`. Treating that call as a change would
    // show "Resizing..." and build everything a second time.
    if (!d->resizeSeen) {
        d->resizeSeen = true;
        return;
    }
    d->statusLabel->setText(QCoreApplication::translate("Model3DViewer", "Resizing..."));
    d->statusLabel->show();
    d->resizeTimer->start();
}

// Does the costly part of a resize once the size has settled. While a mouse button is down it
// looks again every 250 ms. The model's position is left alone, so the user's view survives the
// resize.
void Model3DViewer::ResizeStep()
{
    if (QApplication::mouseButtons() != Qt::NoButton) {
        // The user is still dragging an edge.
        d->resizeTimer->start();
        return;
    }
    CreateResources();
    UpdateArcScale();
    SetSceneSize();
    d->statusLabel->hide();
    update();
}

void Model3DViewer::SetEnvironmentMap()
{
    const auto document = d->document.lock();
    const auto manager = document ? document->RenderManager() : nullptr;
    const auto thread = manager ? manager->Thread() : nullptr;
    if (!thread)
        return;
    const QString path = QDir::cleanPath(KespApplication::DataFolder(2, true) + QStringLiteral("/Container Blur.jpg"));
    thread->Cancel();
    thread->AddJob(std::make_shared<viewer::SetDefaultEnvironmentMapJob>(path.toStdWString()));
    if (thread->Wait()) {
        // The main viewers' frames were made with the earlier map, so a new one is marked as
        // wanted. While the suspension holds rendering off, the request waits for its destructor,
        // which asks again.
        manager->SetRenderRequestPending(true);
        manager->RequestRenderIfPending();
    }
}

void Model3DViewer::RenderPreview()
{
    const auto document = d->document.lock();
    const auto manager = document ? document->RenderManager() : nullptr;
    if (!manager || !d->view)
        return;
    // Cancels a viewer render, renders and waits; a viewer frame lost to it is asked for again
    // (held back while the preview lives).
    manager->RenderModelViewer(d->scene.previewProject, d->scene.composition, d->scene.modelLayer, d->view);
}

// Clears the target to opaque black and draws the view's canvas over it as one textured quad.
// Needs this widget's context to be current.
void Model3DViewer::DrawFrame(unsigned int targetFrameBuffer)
{
    const qreal ratio = devicePixelRatioF();
    const int W = std::max(1, int(std::lround(width() * ratio)));
    const int H = std::max(1, int(std::lround(height() * ratio)));
    glBindFramebuffer(GL_FRAMEBUFFER, targetFrameBuffer);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(0, 0, W, H);
    qvtl::gl::CheckGLError();

    const auto document = d->document.lock();
    const auto canvas = d->view ? d->view->Canvas() : nullptr;
    if (document)
        document->CreateShaderProgramTable();
    const auto shaders = document ? document->ShaderProgramTable() : nullptr;
    // Without the document or a frame there is nothing to show: black.
    if (!canvas || !canvas->Texture() || !shaders)
        return;
    // The texture parameters below apply to whichever texture is bound, so the canvas has to be
    // bound first.
    canvas->Bind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The frame over black; the window's alpha stays opaque.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // The corners are transformed here on the CPU, from pixels to clip space: (0, 0) becomes (-1,
    // -1) and (W, H) becomes (1, 1). The shader therefore gets an identity matrix.
    qvtl::matl::QvMatrix<4, 4, float> ortho;
    ortho.Ortho(0, float(W), 0, float(H), 0, 1);
    const Point3 c0 = ortho.TransformPoint(Point3{0, 0, 0});
    const Point3 c1 = ortho.TransformPoint(Point3{float(W), 0, 0});
    const Point3 c2 = ortho.TransformPoint(Point3{0, float(H), 0});
    const Point3 c3 = ortho.TransformPoint(Point3{float(W), float(H), 0});
    // The canvas's texture may be larger than the frame it holds.
    const float u = float(canvas->ContentWidth()) / float(canvas->Texture()->Width());
    const float v = float(canvas->ContentHeight()) / float(canvas->Texture()->Height());
    // Four vertices of x, y, u, v, in the order bottom left, bottom right, top left, top right.
    const float quad[16] = {c0.x, c0.y, 0, 0, c1.x, c1.y, u, 0, c2.x, c2.y, 0, v, c3.x, c3.y, u, v};
    const int program = qvtl::gl::QvShaderProgramTable::TextureRGBA;
    const qvtl::matl::QvMatrix<4, 4, float> identity;
    glUseProgram(shaders->ProgramName(program));
    glUniformMatrix4fv(shaders->Locations(program).clipEyeMatrix, 1, GL_FALSE, identity.Data());
    if (shaders->Locations(program).textureMap >= 0)
        glUniform1i(shaders->Locations(program).textureMap, 0);
    glBindVertexArray(d->vertexArray->Name());
    glBindBuffer(GL_ARRAY_BUFFER, d->vertexBuffer->Name());
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
    qvtl::gl::CheckGLError();
    qvtl::gl::DrawTexturedQuad();
    qvtl::gl::CheckGLError();
    // The bindings, the program and blending are put back, so that nothing of this drawing carries
    // over into later GL work on this context.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_BLEND);
    canvas->UnBind();
    qvtl::gl::CheckGLError();
}

void Model3DViewer::paintGL()
{
    // While a resize is pending the view still has the old size, so nothing is rendered until
    // `ResizeStep` has rebuilt it. Without a vertex array the GL set-up has not succeeded.
    if (d->resizeTimer->isActive() || !d->vertexArray)
        return;
    // A `QOpenGLWidget` draws into a framebuffer object of its own, not into framebuffer 0. Its
    // name is read before the render and handed to `DrawFrame`, which binds it again.
    GLint own = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &own);
    RenderPreview();
    // The render ran on the render thread's context: this one is made current again.
    makeCurrent();
    DrawFrame(static_cast<unsigned int>(own));
}

} // namespace kesp::ui::common
