#include "viewer/tools/EditingToolModes.h"

#include "commands/InsertMaskCmd.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/SelectionChangedMsg.h"
#include "common/TimelineModel.h"
#include "engines/kivo/IntegerEditorWidget.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "viewer/TimelineObject.h"
#include "viewer/TimelineProxy.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/masks/MaskShapeWidget.h"

#include <QMenu>

#include <algorithm>
#include <cmath>

namespace kesp::ui::viewer {

namespace {

constexpr int kSequenceProxy = 0;
constexpr int kCompositionProxy = 1;
constexpr int kLayerProxy = 2;

/// The one layer that owns the selection of a composite shot's model; null for none or several.
std::shared_ptr<ledra::AbstractLayer> SingleSelectedLayer(const std::shared_ptr<TimelineProxy>& proxy)
{
    const auto model = std::dynamic_pointer_cast<common::TimelineModel>(proxy ? proxy->Model() : nullptr);
    if (!model || proxy->ProxyType() != kCompositionProxy)
        return nullptr;
    const auto layers = common::DataUtilities::SelectionOwningLayers(model, qvtl::QvID::Null());
    return layers.size() == 1 ? *layers.begin() : nullptr;
}

/// The layer's plane from its picture's corner, in its pixels, into world space.
MaskMatrix CornerPlaneToWorld(const AbstractObjectAnimation& animation, int width, int height)
{
    MaskMatrix m = animation.worldTransform();
    MaskMatrix aspect;
    aspect(0, 0) = static_cast<float>(animation.pixelAspectRatio());
    m *= aspect;
    MaskMatrix corner;
    corner(0, 3) = -static_cast<float>(width) * 0.5f;
    corner(1, 3) = -static_cast<float>(height) * 0.5f;
    m *= corner;
    return m;
}

} // namespace

std::map<int, int> MaskToolControlTypes(int proxyKind)
{
    switch (proxyKind) {
    case kCompositionProxy: return {{1500, 1028}, {1501, 1028}, {1504, 1028}, {1506, 1028}, {1507, 1028}};
    case kLayerProxy: return {{1500, 1028}};
    case kSequenceProxy: return {{1203, 1029}};
    default: return {};
    }
}

MaskShapeToolMode::MaskShapeToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                                     const std::shared_ptr<QObject>& delegate)
    : ToolMode(proxy, mode, QCursor(Qt::ArrowCursor), QCursor(Qt::ArrowCursor))
    , m_delegate(delegate)
{
}

MaskShapeToolMode::~MaskShapeToolMode()
{
    if (m_widget)
        m_widget->close();
}

std::map<int, int> MaskShapeToolMode::DefaultControlTypes()
{
    return MaskToolControlTypes(TimelineProxy()->ProxyType());
}

bool MaskShapeToolMode::MouseWheel(MouseState&, int) { return false; }
bool MaskShapeToolMode::ToolButtonDoubleClicked() { return false; }

MaskShapeDrag MaskShapeToolMode::BuildDrag(const MouseState& state)
{
    MaskShapeDrag drag;
    drag.inObjectSpace = 0;
    drag.pressPoint = {static_cast<float>(state.pressX), static_cast<float>(state.pressY)};
    drag.currentPoint = {static_cast<float>(state.x), static_cast<float>(state.y)};
    drag.modifiers = state.modifiers;
    float w = static_cast<float>(state.x - state.pressX + 1);
    float h = static_cast<float>(state.y - state.pressY + 1);
    if (state.modifiers & Qt::ShiftModifier) {
        const float d = std::min(std::fabs(w), std::fabs(h));
        w = w > 0.0f ? d : -d;
        h = h > 0.0f ? d : -d;
    }
    float x = static_cast<float>(state.pressX), y = static_cast<float>(state.pressY);
    if (state.modifiers & Qt::AltModifier) {
        x -= w;
        y -= h;
        w *= 2.0f;
        h *= 2.0f;
    }
    MaskPoint2* c = drag.corners;
    c[0] = {x, y};
    c[1] = {x + w, y};
    c[2] = {x + w, y + h};
    c[3] = {x, y + h};
    if (c[0].x > c[1].x) {
        std::swap(c[0], c[1]);
        std::swap(c[3], c[2]);
    }
    if (c[1].y > c[2].y) {
        std::swap(c[1], c[2]);
        std::swap(c[0], c[3]);
    }
    return drag;
}

std::shared_ptr<MaskShapeGenerator> MaskShapeToolMode::MakeGenerator() const
{
    const std::weak_ptr<viewer::TimelineProxy> proxy = TimelineProxy();
    switch (Mode()) {
    case 1004: return std::make_shared<MaskRectangleShapeGenerator>(proxy);
    case 1005: return std::make_shared<MaskEllipseShapeGenerator>(proxy);
    case 1006: return std::make_shared<MaskPolygonShapeGenerator>(proxy);
    case 1007: return std::make_shared<MaskRoundedRectShapeGenerator>(proxy);
    case 1008: return std::make_shared<MaskStarShapeGenerator>(proxy);
    default: return nullptr;
    }
}

void MaskShapeToolMode::ShowPanel(int targetWidth, int targetHeight)
{
    const int mode = Mode();
    if (mode < 1006 || mode > 1008 || !m_generator)
        return;
    const auto proxy = TimelineProxy();
    const bool matches = m_widget
        && ((mode == 1006 && qobject_cast<MaskPolygonShapeWidget*>(m_widget.data()))
            || (mode == 1007 && qobject_cast<MaskRoundedRectShapeWidget*>(m_widget.data()))
            || (mode == 1008 && qobject_cast<MaskStarShapeWidget*>(m_widget.data())));
    if (m_widget && !matches)
        m_widget->close();
    if (!matches) {
        QWidget* parent = proxy->Widget();
        if (mode == 1006)
            m_widget = new MaskPolygonShapeWidget(parent);
        else if (mode == 1007)
            m_widget = new MaskRoundedRectShapeWidget(parent);
        else
            m_widget = new MaskStarShapeWidget(parent);
    }
    if (mode == 1007)
        if (auto* radius = m_widget->Editor(QStringLiteral("widgetRadius")))
            radius->SetRange(0, 10000, 0, std::min(targetWidth, targetHeight) / 2);
    m_widget->SetGenerator(m_generator);
    m_widget->SetModel(std::dynamic_pointer_cast<common::TimelineModel>(proxy->Model()));
    m_widget->show();
}

bool MaskShapeToolMode::BeginShape()
{
    const auto proxy = TimelineProxy();
    const auto layer = SingleSelectedLayer(proxy);
    const auto model = proxy->Model();
    if (!layer || !model)
        return false;
    const auto object = std::make_shared<TimelineObject>(TimelineObject::Object(layer));
    const auto animation = CreateObjectAnimation(object, proxy);
    if (!animation)
        return false;
    auto generator = MakeGenerator();
    if (!generator)
        return false;
    auto mask = ledra::Mask::Create(layer->ID(), L"Mask");
    common::CommonModel::Push(model, new common::AppendMaskCmd(model, mask, layer));
    generator->SetMask(mask);
    const int width = animation->sourceWidth(), height = animation->sourceHeight();
    if (!generator->Initialize(animation->is3D(), CornerPlaneToWorld(*animation, width, height), width, height))
        return false;
    m_generator = generator;
    ShowPanel(width, height);
    return true;
}

bool MaskShapeToolMode::MousePress(MouseState& state)
{
    m_gesture = false;
    m_shaping = false;
    m_controlDrag = Manager()->MousePress(state, qvtl::QvID::Null());
    if (m_controlDrag) {
        emit RefreshView();
        return true;
    }
    if (state.pressButton != Qt::LeftButton || !SingleSelectedLayer(TimelineProxy()))
        return false;
    m_gesture = true;
    return true;
}

bool MaskShapeToolMode::MouseMove(MouseState& state)
{
    if (m_controlDrag) {
        if (Manager()->MouseMove(state))
            emit RefreshView();
        return true;
    }
    if (!m_gesture || !state.leftDown)
        return false;
    if (!m_shaping) {
        m_shaping = BeginShape();
        if (!m_shaping) {
            m_gesture = false;
            return false;
        }
    }
    m_generator->Drag() = BuildDrag(state);
    m_generator->Generate();
    emit RefreshView();
    return true;
}

bool MaskShapeToolMode::MouseRelease(MouseState& state)
{
    if (m_controlDrag) {
        m_controlDrag = false;
        Manager()->MouseRelease(state);
        emit RefreshView();
        return true;
    }
    const bool shaped = m_shaping && m_generator && m_generator->Mask();
    m_gesture = m_shaping = false;
    if (!shaped)
        return false;
    // The drawn shape becomes the points' default, as a reset of a point brings back.
    for (const auto& point : m_generator->Mask()->Path()->Points()) {
        auto& properties = *point->Properties();
        for (const char* key : {"position", "leftHandle", "rightHandle"})
            properties.SetDefaultValue(key, properties.StaticValue(key));
    }
    m_generator->CenterOrigin();
    emit RefreshView();
    return true;
}

bool MaskShapeToolMode::CreateFittedShape()
{
    const auto proxy = TimelineProxy();
    const auto layer = SingleSelectedLayer(proxy);
    const auto model = proxy->Model();
    if (!layer || !model)
        return false;
    const auto object = std::make_shared<TimelineObject>(TimelineObject::Object(layer));
    const auto animation = CreateObjectAnimation(object, proxy);
    auto generator = MakeGenerator();
    if (!animation || !generator)
        return false;
    auto mask = ledra::Mask::Create(layer->ID(), L"Mask");
    generator->SetMask(mask);
    const int width = animation->sourceWidth(), height = animation->sourceHeight();
    if (!generator->Initialize(animation->is3D(), CornerPlaneToWorld(*animation, width, height), width, height))
        return false;
    float w = static_cast<float>(width), h = static_cast<float>(height);
    if (Mode() == 1006 || Mode() == 1008)
        w = h = std::min(w, h);
    // The mask's space is centred on the layer.
    const float cx = 0.0f, cy = 0.0f;
    MaskShapeDrag drag;
    drag.inObjectSpace = 1;
    drag.pressPoint = {cx, cy};
    drag.currentPoint = {cx, cy + h / 2.0f};
    drag.corners[0] = {cx - w / 2.0f, cy - h / 2.0f};
    drag.corners[1] = {cx + w / 2.0f, cy - h / 2.0f};
    drag.corners[2] = {cx + w / 2.0f, cy + h / 2.0f};
    drag.corners[3] = {cx - w / 2.0f, cy + h / 2.0f};
    generator->Drag() = drag;
    if (!generator->Generate())
        return false;
    m_generator = generator;
    ShowPanel(width, height);
    common::CommonModel::Push(model, new common::AppendMaskCmd(model, mask, layer));
    return true;
}

MaskToolMode::MaskToolMode(const std::shared_ptr<viewer::TimelineProxy>& proxy, int mode,
                           const std::shared_ptr<QObject>& delegate)
    : ToolMode(proxy, mode, QCursor(Qt::ArrowCursor), QCursor(Qt::ArrowCursor))
    , m_delegate(delegate)
{
}

std::map<int, int> MaskToolMode::DefaultControlTypes() { return MaskToolControlTypes(TimelineProxy()->ProxyType()); }

bool MaskToolMode::MousePress(MouseState& state)
{
    if (Manager()->MousePress(state, qvtl::QvID::Null()))
        emit RefreshView();
    return true;
}

bool MaskToolMode::MouseMove(MouseState& state)
{
    const bool handled = Manager()->MouseMove(state);
    if (handled)
        emit RefreshView();
    if (handled || !state.bandActive)
        return handled;
    // The marquee adds the point controls it covers to the path-point selection.
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!model)
        return false;
    QList<qvtl::QvID> ids;
    for (const auto& control : Manager()->ControlsOfType(1032, ControlManager::FilterActive))
        if (control->MarqueeSelectable() && control->intersectsRect(state.bandRect))
            ids << control->ObjectId();
    QHash<int, QList<qvtl::QvID>> selection = model->Selection();
    auto& points = selection[1602];
    bool changed = false;
    for (const auto& id : ids)
        if (!points.contains(id)) {
            points << id;
            changed = true;
        }
    if (changed) {
        common::SelectionChangedMsg message(selection, 1602, ids.front(), 0, 0);
        model->Notify(message);
    }
    return changed;
}

bool MaskToolMode::MouseRelease(MouseState& state)
{
    if (Manager()->MouseRelease(state)) {
        emit RefreshView();
        return true;
    }
    if (!state.bandActive && state.releaseButton == Qt::RightButton) {
        auto control = Manager()->ControlAt(state.x, state.y, ControlManager::FilterActive);
        if (QMenu* menu = control ? control->contextMenu() : nullptr) {
            menu->exec(QCursor::pos());
            return true;
        }
    }
    return false;
}

bool MaskToolMode::MouseDoubleClick(MouseState& state)
{
    if (!Manager()->MouseDoubleClick(state))
        return false;
    emit RefreshView();
    return true;
}

bool MaskToolMode::MouseWheel(MouseState&, int) { return false; }
bool MaskToolMode::AcceptsRubberBand() { return true; }

} // namespace kesp::ui::viewer
