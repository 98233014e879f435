/*
 * Carries on-canvas drags into property commands, and builds the geometry adapters, cameras and
 * matrices that controls work with. A drag starts with BeginEdit, which stores a start value and
 * time in the modifiers the manager returns; each following ApplyDelta reads the current value,
 * adds the step and pushes the sum through SetValue at the stored time. CreateObjectAnimation
 * picks an adapter from the object's kind, its clip window and the proxy's type. CameraForLayer
 * and ClipEyeMatrix supply the projection side, the second taking a camera or falling back to a
 * flat projection.
 */
#include "viewer/controls/PropertyModifier.h"

#include <stdexcept>

#include "commands/MergePropertyCmd.h"
#include "common/CommonModel.h"
#include "common/PropertyReference.h"
#include "common/application/KespDocument.h"
#include "engines/glarn/view/GlarnCamera.h"
#include "engines/glarn/view/GlarnCanvas.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/VisualObject.h"
#include "engines/pyxa/parts/DeflectorShape.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/ForceShape.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/LayerAnimations.h"
#include "viewer/controls/ModelAndShapeAnimations.h"
#include "viewer/controls/VisualObjectAnimation.h"

#include <boost/variant/get.hpp>

namespace kesp::ui::viewer {

struct PropertyModifier::Private {
    // Weak, so a modifier does not keep the project alive; ValueAtTime locks it for each read and
    // passes null once the project is gone.
    std::weak_ptr<ledra::Project> project;
    int kind = 0;
    // Empty when the object is unknown. SetValue and ValueAtTime both test for that before using
    // it.
    boost::any object;
    std::string name;
    QString label;
    ledra::PropertyValue startValue;
    // The time given to SetStart, 0 until then. SetValue writes at this time, not at one passed by
    // its caller.
    int frame = 0;
    std::shared_ptr<common::CommonModel> model;
};

PropertyModifier::PropertyModifier()
    : d(std::make_unique<Private>())
{
}

PropertyModifier::~PropertyModifier() = default;

std::shared_ptr<PropertyModifier> PropertyModifier::Create(const char* propertyName, const QString& label,
                                                           const boost::any& object, int kind,
                                                           const std::shared_ptr<common::CommonModel>& model)
{
    std::shared_ptr<PropertyModifier> modifier(new PropertyModifier);
    // The project is asked for only when the model has a document; otherwise the weak pointer
    // stays empty.
    modifier->d->project = model && model->Document() ? model->Project() : nullptr;
    modifier->d->kind = kind;
    modifier->d->object = object;
    // A std::string must not be built from a null pointer, so a null name becomes an empty one.
    modifier->d->name = propertyName ? propertyName : "";
    modifier->d->label = label;
    modifier->d->model = model;
    return modifier;
}

std::shared_ptr<PropertyModifier> PropertyModifier::CreateForObject(const char* propertyName, const QString& label,
                                                                    const qvtl::QvID& objectId, int kind,
                                                                    const std::shared_ptr<TimelineProxy>& proxy)
{
    const auto model = proxy ? proxy->Model() : nullptr;
    boost::any object;
    try {
        // With no model the lookup is skipped and the holder stays empty, the same result as for
        // an unknown identifier. Exceptions other than std::out_of_range pass through to the
        // caller.
        if (model)
            object = model->Object(objectId, kind);
    } catch (const std::out_of_range&) {
        // The model does not know the object (the composition model raises for an uncached
        // identifier): the modifier holds nothing and writes nothing.
    }
    return Create(propertyName, label, object, kind, model);
}

void PropertyModifier::SetValue(const ledra::PropertyValue& value)
{
    if (d->object.empty() || !d->model)
        return;
    // The time stays fixed between two SetStart calls, so the steps of one drag all write at the
    // same point in time and can merge into one command.
    common::CommonModel::Push(
        d->model, new common::MergePropertyCmd(d->model, d->kind, d->object, d->name, d->label, d->frame, value));
}

ledra::PropertyValue PropertyModifier::ValueAtTime(int frame) const
{
    if (d->object.empty())
        return ledra::PropertyValue();
    const common::PropertyReference reference(d->project.lock(), static_cast<common::DataType>(d->kind), d->object,
                                              d->name);
    return reference.ValueAtTime(frame);
}

void PropertyModifier::BeginEdit(const char* propertyName, int time, const std::shared_ptr<ControlManager>& manager)
{
    // Selector 0 takes modifiers of flat and 3D objects alike, where ApplyDelta asks for them
    // separately with 1 and 2. The manager must not be null.
    for (const auto& modifier : manager->PropertyModifiers(propertyName, 0))
        modifier->SetStart(modifier->ValueAtTime(time), time);
}

namespace {
using Point2 = qvtl::matl::QvPoint<2, float>;
using Point3 = qvtl::matl::QvPoint<3, float>;
} // namespace

void PropertyModifier::ApplyDelta(const char* propertyName, const qvtl::matl::QvVector<2, float>& delta2D,
                                  const qvtl::matl::QvVector<3, float>& delta3D, int time,
                                  const std::shared_ptr<ControlManager>& manager)
{
    // The step is added to the value as it stands now, not to the start value, so steps add up:
    // from x = 100, steps of 5 and 3 give 105 and then 108. This relies on the previous step
    // having been applied already. Reads use `time` and writes use the stored time, so callers
    // take both from the animation's current time.
    for (const auto& modifier : manager->PropertyModifiers(propertyName, 1)) {
        // The value's type is the property's, whatever the time.
        const ledra::PropertyValue probe = modifier->ValueAtTime(0);
        // The pointer form of boost::get gives null on another type instead of throwing, which
        // makes it usable as a type test. The reference forms below throw boost::bad_get.
        if (boost::get<Point2>(&probe)) {
            const auto p = boost::get<Point2>(modifier->ValueAtTime(time));
            modifier->SetValue(Point2{p.x + delta2D.x, p.y + delta2D.y});
        } else {
            const auto p = boost::get<Point3>(modifier->ValueAtTime(time));
            modifier->SetValue(Point3{p.x + delta2D.x, p.y + delta2D.y, p.z});
        }
    }
    for (const auto& modifier : manager->PropertyModifiers(propertyName, 2)) {
        // No type test here: a 3D object's property has to hold a three-component point, or
        // boost::bad_get is raised.
        const auto p = boost::get<Point3>(modifier->ValueAtTime(time));
        modifier->SetValue(Point3{p.x + delta3D.x, p.y + delta3D.y, p.z + delta3D.z});
    }
}

const std::string& PropertyModifier::PropertyName() const { return d->name; }
const QString& PropertyModifier::Label() const { return d->label; }
int PropertyModifier::Kind() const { return d->kind; }
const boost::any& PropertyModifier::ObjectHolder() const { return d->object; }
const ledra::PropertyValue& PropertyModifier::StartValue() const { return d->startValue; }
int PropertyModifier::Frame() const { return d->frame; }
const std::shared_ptr<common::CommonModel>& PropertyModifier::Model() const { return d->model; }

void PropertyModifier::SetStart(const ledra::PropertyValue& value, int frame)
{
    d->startValue = value;
    d->frame = frame;
}

namespace {

// The object of the variant's alternative; boost::bad_get when it holds another.
template <class T>
std::shared_ptr<T> Alternative(const TimelineObject& object)
{
    // get_if gives null when the variant holds another type. A null shared pointer is refused too,
    // so callers can dereference the result without a test.
    const auto* held = std::get_if<std::shared_ptr<T>>(&object.GetObject());
    if (!held || !*held)
        throw boost::bad_get();
    return *held;
}

template <class Shape>
std::shared_ptr<ledra::AbstractLayer> LayerNamedByShape(const Shape& shape, const common::CommonModel& model)
{
    // The shape's static "layerID" value names the layer, which is looked up under kind 1000. A
    // value that is not an identifier raises boost::bad_get.
    const auto& id = boost::get<qvtl::QvID>(shape.Properties()->StaticValue("layerID"));
    return boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(model.Object(id, 1000));
}

std::shared_ptr<ledra::AbstractLayer> TopLevelLayer(const TimelineObject& object, const common::CommonModel& model)
{
    // any_cast matches the exact type: the holder must contain a shared pointer to AbstractLayer
    // itself, and a pointer to a derived class raises boost::bad_any_cast.
    return boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(model.TopLevelObject(object.ID(), object.DataType()));
}

} // namespace

std::shared_ptr<AbstractObjectAnimation> CreateObjectAnimation(const std::shared_ptr<TimelineObject>& object,
                                                               const std::shared_ptr<TimelineProxy>& proxy)
{
    // Null here means that there is no adapter, as it does for an unlisted kind, so callers have
    // to test the result.
    if (!object || !proxy || !proxy->Model())
        return nullptr;
    const auto model = proxy->Model();
    const auto document = model->Document();
    const std::shared_ptr<ledra::Project> project = document ? model->Project() : nullptr;
    const int kind = object->DataType();
    const int proxyType = proxy->ProxyType();
    switch (kind) {
    case 1203: {
        // Two steps are needed: the variant stores the general sequence object, and only a
        // VisualObject among those has this adapter. Any other sequence object raises
        // boost::bad_get.
        const auto visual =
            std::dynamic_pointer_cast<ledra::VisualObject>(Alternative<ledra::AbstractSequenceObject>(*object));
        if (!visual)
            throw boost::bad_get();
        return std::make_shared<VisualObjectAnimation>(visual, project);
    }
    case 1500:
    case 1502:
    case 1503:
    case 1504:
    case 1505:
    case 1506: {
        const auto layer = Alternative<ledra::AbstractLayer>(*object);
        // These layer kinds share one rule: proxy type 2 gets the LayerNoAnimation adapter, any
        // other type the LayerAnimation one.
        const auto animation = proxyType == 2 ? std::make_shared<LayerNoAnimation>(layer, project)
                                              : std::make_shared<LayerAnimation>(layer, project);
        // Text data belongs to the document, so it is handed over only for kind 1506 and only when
        // a document exists.
        if (kind == 1506 && document)
            animation->SetTextData(document->TextData());
        return animation;
    }
    case 1501: {
        const auto layer = Alternative<ledra::AbstractLayer>(*object);
        // The clip window is tested before the proxy type, so an object with one gets this adapter
        // whatever the proxy. Swapping the tests would change the result for proxy type 1.
        if (object->ClipWindow())
            return std::make_shared<Effect3DLayerClipWindowTransformAnimation>(layer, project);
        if (proxyType == 1)
            return std::make_shared<Effect3DLayerWorldTransformAnimation>(layer, project);
        return std::make_shared<LayerNoAnimation>(layer, project);
    }
    case 1507: {
        const auto layer = Alternative<ledra::AbstractLayer>(*object);
        if (object->ClipWindow())
            return std::make_shared<Model3DClipWindowTransformAnimation>(layer, project);
        if (proxyType == 1)
            return std::make_shared<Model3DWorldTransformAnimation>(layer, project);
        return std::make_shared<LayerNoAnimation>(layer, project);
    }
    case 1701: {
        const auto shape = Alternative<pyxa::EmitterShape>(*object);
        // An emitter of type code 5 takes its geometry from the layer it names, so it is handled
        // as that layer. The others need both the shape and the top-level layer that contains it.
        if (shape->TypeCode() == 5)
            return std::make_shared<LayerAnimation>(LayerNamedByShape(*shape, *model), project);
        return std::make_shared<EmitterShapeAnimation>(TopLevelLayer(*object, *model), shape, project);
    }
    case 1800: {
        const auto shape = Alternative<pyxa::DeflectorShape>(*object);
        // The same split as for emitters, but the type code that refers to a layer is 1 here.
        if (shape->TypeCode() == 1)
            return std::make_shared<LayerAnimation>(LayerNamedByShape(*shape, *model), project);
        return std::make_shared<DeflectorShapeAnimation>(TopLevelLayer(*object, *model), shape, project);
    }
    case 1801: {
        const auto shape = Alternative<pyxa::ForceShape>(*object);
        return std::make_shared<ForceShapeAnimation>(TopLevelLayer(*object, *model), shape, project);
    }
    case 2700: {
        // Kinds 2700 and 2702 have an adapter only under proxy type 1. The test comes before
        // Alternative, so other proxies give null without looking at the object's type.
        if (proxyType != 1)
            return nullptr;
        const auto instance = Alternative<ledra::Model3DAssetInstance>(*object);
        return std::make_shared<Model3DAssetInstanceAnimation>(instance, TopLevelLayer(*object, *model), project);
    }
    case 2702: {
        if (proxyType != 1)
            return nullptr;
        const auto node = Alternative<ledra::Model3DTransformNode>(*object);
        return std::make_shared<Model3DTransformNodeAnimation>(node, TopLevelLayer(*object, *model), project);
    }
    default: return nullptr;
    }
}

std::shared_ptr<glarn::GlarnCamera> CameraForLayer(const std::shared_ptr<ledra::Project>& project,
                                                   const ledra::AudioVideoSettings& settings, int frame,
                                                   const std::shared_ptr<ledra::CameraLayer>& cameraLayer)
{
    const float pixelAspect = static_cast<float>(settings.PixelAspectRatioValue());
    if (!cameraLayer)
        return glarn::GlarnCamera::CreateDefaultCamera(settings.Width(), settings.Height(), pixelAspect);
    ledra::KespTime time(settings);
    // The camera layer is evaluated in its own time, counted from its start: timeline frame 100
    // with a layer starting at frame 30 gives frame 70. The settings given to KespTime govern the
    // conversion to milliseconds.
    time.SetFrame(frame - cameraLayer->StartFrame());
    return glarn::GlarnCamera::Create(settings.Width(), settings.Height(), pixelAspect, cameraLayer, project,
                                      time.Milliseconds());
}

qvtl::matl::QvMatrix4_32f ClipEyeMatrix(const ledra::AudioVideoSettings& settings,
                                        const ledra::PanelRenderState::State& viewState,
                                        const std::shared_ptr<glarn::GlarnCanvas>& canvas,
                                        const std::shared_ptr<glarn::GlarnCamera>& camera, const int viewSize[2],
                                        int timelineWidth, int timelineHeight, double timelinePixelAspect,
                                        double devicePixelRatio)
{
    using Matrix = qvtl::matl::QvMatrix4_32f;
    // Both helpers multiply on the right, so the operation written last is applied to a point
    // first. Read the chain below from the bottom up; reordering the calls changes the result.
    auto translate = [](Matrix& m, float x, float y, float z) {
        Matrix t;
        t[12] = x;
        t[13] = y;
        t[14] = z;
        m *= t;
    };
    auto scale = [](Matrix& m, float x, float y, float z) {
        Matrix s;
        s[0] = x;
        s[5] = y;
        s[10] = z;
        m *= s;
    };
    // A null canvas counts as 0 by 0, which makes the x and y scales of the canvas part zero, so
    // all points fall on one pixel position.
    const float canvasWidth = canvas ? static_cast<float>(canvas->AssetWidth()) : 0.0f;
    const float canvasHeight = canvas ? static_cast<float>(canvas->AssetHeight()) : 0.0f;
    const float zoom = static_cast<float>(viewState.zoom);
    Matrix m;
    // The device size is cut to whole pixels before it is halved: a width of 801 at a ratio of 1.5
    // gives 1201 and a centre of 600.5.
    translate(m, static_cast<int>(viewSize[0] * devicePixelRatio) * 0.5f,
              static_cast<int>(viewSize[1] * devicePixelRatio) * 0.5f, 0.0f);
    translate(m, static_cast<float>(viewState.panX), static_cast<float>(viewState.panY), 0.0f);
    scale(m, static_cast<float>(settings.PixelAspectRatioValue()) * zoom, zoom, 1.0f);
    // The anchor is measured from the canvas centre and removed before the zoom, so it stays at
    // the view centre plus the pan at any zoom. With no pan or anchor, aspect 1 and zoom 0.5, the
    // corner (1920, 1080) of a canvas that size becomes (960, 540), then (480, 270), and lands at
    // (980, 570) in a 1000 by 600 view.
    translate(m, -static_cast<float>(viewState.zoomAnchorX), -static_cast<float>(viewState.zoomAnchorY), 0.0f);
    translate(m, -canvasWidth * 0.5f, -canvasHeight * 0.5f, 0.0f);
    Matrix k;
    // Takes normalized coordinates from -1..1 to canvas pixels and depth 0..1. One is added first
    // and the sum is then scaled: on a 1920 wide canvas, x = -1, 0 and 1 become 0, 960 and 1920.
    scale(k, canvasWidth * 0.5f, canvasHeight * 0.5f, 0.5f);
    translate(k, 1.0f, 1.0f, 1.0f);
    m *= k;
    Matrix p;
    if (camera) {
        p = camera->ClipEyeMatrix();
    } else {
        // Without a camera, flat coordinates have their zero at the timeline's centre: (0, 0) is
        // moved by half the size and projects to the middle. x is divided by the timeline's pixel
        // aspect before that shift, so the centre does not move.
        p.Ortho(0.0f, static_cast<float>(timelineWidth), 0.0f, static_cast<float>(timelineHeight), 0.0f, 1.0f);
        translate(p, timelineWidth * 0.5f, timelineHeight * 0.5f, 0.0f);
        scale(p, static_cast<float>(1.0 / timelinePixelAspect), 1.0f, 1.0f);
    }
    // The projection is multiplied in last and therefore acts first on a point, ahead of the
    // canvas and view parts.
    m *= p;
    return m;
}

} // namespace kesp::ui::viewer
