/*
 * Carries out drops onto the viewer, for a composite shot through the base class and for the
 * sequence directly. On both delegates PrepareEffectInstances picks what lies under the cursor and
 * lets FitDazezovToDropPoint walk the UI tree of each effect, where FitNode writes the drop point
 * or a screen colour into the parameters that ask for it. The sequence delegate fits its effects
 * before it inserts them. After an insertion it broadcasts the new selection and then the request
 * to expand the same items.
 */
#include "viewer/drop/ViewerDropDelegates.h"

#include "commands/NewLayers.h"
#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/ExpandMsg.h"
#include "common/MimeFormat.h"
#include "common/PanelType.h"
#include "common/SelectionChangedMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "qvtl/matl/QvPoint.h"
#include "render/TimelineProxy.h"
#include "sequence/DropInsertTools.h"
#include "sequence/SequenceModel.h"
#include "sequence/SequenceTools.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/drop/ViewerDropValidator.h"
#include "viewer/geometry/ViewGeometry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <boost/any.hpp>

#include <stdexcept>

namespace kesp::ui::viewer {

namespace {

using common::DropManager;

// Option bits of a node in a plug-in's UI tree. FitNode reads the other two only when this one is
// set. They combine: a point node with all three gets its current value minus the dropped point.
constexpr int kTakesDropPoint = 0x800;
constexpr int kNegate = 0x1000;
constexpr int kAddCurrent = 0x2000;

/// Sets the model's viewer-edit flag for the life of the guard, back to false however it ends.
class ViewerEditGuard {
public:
    // The guard shares ownership of the model, so the model still exists when the destructor
    // resets the flag. A null model makes the guard do nothing.
    explicit ViewerEditGuard(std::shared_ptr<composition::CompositionModel> model)
        : m_model(std::move(model))
    {
        if (m_model)
            m_model->SetViewerEdit(true);
    }
    ~ViewerEditGuard()
    {
        if (m_model)
            m_model->SetViewerEdit(false);
    }
    ViewerEditGuard(const ViewerEditGuard&) = delete;
    ViewerEditGuard& operator=(const ViewerEditGuard&) = delete;

private:
    std::shared_ptr<composition::CompositionModel> m_model;
};

/// The colour of the screen pixel at a global point, alpha 1; black when no screen shows it.
ledra::KespColor ScreenColorAt(QWidget* view, const QPoint& globalPos)
{
    // The screen of the view's own window is preferred. The search by position is for a view that
    // is missing or has no native window yet.
    QScreen* screen = nullptr;
    if (view && view->window() && view->window()->windowHandle())
        screen = view->window()->windowHandle()->screen();
    if (!screen)
        screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        return ledra::KespColor(0.0f, 0.0f, 0.0f, 1.0f, false);
    const QRect geometry = screen->geometry();
    // Grabbing window 0 takes coordinates relative to the screen, hence the subtraction: on a
    // screen that starts at x 1920, global x 2000 becomes 80.
    const QImage pixel =
        screen->grabWindow(0, globalPos.x() - geometry.x(), globalPos.y() - geometry.y(), 1, 1).toImage();
    if (pixel.isNull())
        return ledra::KespColor(0.0f, 0.0f, 0.0f, 1.0f, false);
    // On a scaled display the grab of one logical pixel can hold several device pixels; the top
    // left one decides.
    const QColor color = pixel.pixelColor(0, 0);
    return ledra::KespColor(static_cast<float>(color.redF()), static_cast<float>(color.greenF()),
                            static_cast<float>(color.blueF()), 1.0f, false);
}

// Sets at most one parameter, and only when the node asks for the drop point and the effect has a
// parameter of the node's name. Node types other than point and colour picker are left alone.
void FitNode(const ledra::AbstractPluginUITreeNode& node, ledra::EffectInstance& effect, const float point[2],
             QWidget* view, const QPoint& globalPos)
{
    const int options = node.Options();
    if (!(options & kTakesDropPoint))
        return;
    const auto& properties = effect.Properties();
    if (!properties)
        return;
    const std::string name = node.PropertyManagerName();
    // A tree that names a parameter the effect does not have changes nothing there.
    if (!properties->HasProperty(name))
        return;
    if (node.Type() == ledra::AbstractPluginUITreeNode::TypePoint) {
        qvtl::matl::QvPoint<2, float> value;
        value.x = point[0];
        value.y = point[1];
        // The sign is turned before the current value is added, so the order matters: a drop at
        // (320, -180) onto a current (100, 50) gives (-220, 230) with both bits set.
        if (options & kNegate) {
            value.x = -value.x;
            value.y = -value.y;
        }
        if (options & kAddCurrent) {
            // The pointer form of boost::get gives null when the parameter holds another type; the
            // dropped value then stands without an addition.
            if (const auto* current = boost::get<qvtl::matl::QvPoint<2, float>>(&properties->StaticValue(name))) {
                value.x += current->x;
                value.y += current->y;
            }
        }
        properties->SetStaticValue(name, value);
        // The effect is told after the write, so that whatever it does in response finds the new
        // value.
        effect.PropertyChanged(name, 0);
    } else if (node.Type() == ledra::AbstractPluginUITreeNode::TypeColorPicker) {
        // The colour is what the screen shows at the global position, not a pixel of the clip's
        // source, so it includes anything drawn over the picture there.
        ledra::KespColor color = ScreenColorAt(view, globalPos);
        float r = color.R(false);
        float g = color.G(false);
        float b = color.B(false);
        // Inversion works per component on the 0 to 1 range: 0.25 becomes 0.75. The alpha written
        // below is 1 in each case.
        if (options & kNegate) {
            r = 1.0f - r;
            g = 1.0f - g;
            b = 1.0f - b;
        }
        if (options & kAddCurrent) {
            if (const auto* current = boost::get<ledra::KespColor>(&properties->StaticValue(name))) {
                r += current->R(false);
                g += current->G(false);
                b += current->B(false);
            }
        }
        properties->SetStaticValue(name, ledra::KespColor(r, g, b, 1.0f, false));
        effect.PropertyChanged(name, 0);
    }
}

// Null when there is no proxy or when its model is not a composition model, so callers need only
// one check.
std::shared_ptr<composition::CompositionModel> CompositionModelOf(const std::shared_ptr<TimelineProxy>& proxy)
{
    return proxy ? std::dynamic_pointer_cast<composition::CompositionModel>(proxy->Model()) : nullptr;
}

std::vector<std::shared_ptr<ledra::EffectInstance>> EffectsOf(const DropManager::ObjectTable& objects)
{
    std::vector<std::shared_ptr<ledra::EffectInstance>> effects;
    const auto it = objects.constFind(common::TypeAnyEffect);
    if (it == objects.cend())
        return effects;
    // An element that holds another type raises boost::bad_any_cast and ends the drop there. A
    // table without effects gives an empty list.
    for (const boost::any& element : it.value())
        effects.push_back(boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(element));
    return effects;
}

} // namespace

// Takes the drop point from global screen coordinates to device pixels of the view, then to the
// target's own pixels, and last to a space 1280 wide and 720 high with its origin in the target's
// middle. That last form is what the point parameters receive. Without a view widget no effect is
// changed.
void FitDazezovToDropPoint(const std::vector<std::shared_ptr<ledra::EffectInstance>>& effects,
                           const qvtl::QvID& targetID, const QPoint& globalPos,
                           const std::shared_ptr<TimelineProxy>& proxy, bool canvasPlane, int uiMode)
{
    (void)uiMode; // One plug-in tree serves both timelines.
    QWidget* view = proxy ? proxy->Widget() : nullptr;
    if (!view)
        return;
    const QPoint p = view->mapFromGlobal(globalPos);
    // Qt reports widget positions in logical pixels, while the view geometry is handled in device
    // pixels: with a ratio of 2, (400, 300) becomes (800, 600).
    const double ratio = proxy->DevicePixelRatio();
    float point[2] = {static_cast<float>(p.x() * ratio), static_cast<float>(p.y() * ratio)};

    std::shared_ptr<Control> control;
    if (const auto manager = ViewerDropValidator::ViewControlManager(proxy)) {
        for (const auto& candidate : manager->SortedControls(0)) {
            // The first control in the sorted list that stands for the target is used, even if
            // others share its ID.
            if (candidate->ObjectId() == targetID) {
                control = candidate;
                break;
            }
        }
    }
    if (control) {
        const auto controlProxy = control->TimelineProxy() ? control->TimelineProxy() : proxy;
        const int x = static_cast<int>(point[0]);
        const int y = static_cast<int>(point[1]);
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        float width = 0.0f;
        float height = 0.0f;
        bool is3D = false;
        const auto& adapter = control->Animation();
        // Measures against the whole canvas when the caller asks for it or the control has no
        // animation. The matrix then only shifts by half the size, -960 and -540 for a 1920 by
        // 1080 canvas, which puts the canvas middle at the origin.
        if (canvasPlane || !adapter) {
            width = static_cast<float>(controlProxy->Width());
            height = static_cast<float>(controlProxy->Height());
            matrix[12] = -width / 2.0f;
            matrix[13] = -height / 2.0f;
        } else {
            // Here the target's own placement counts, so a moved or rotated clip gets the point in
            // its source's pixels rather than the canvas's.
            const auto transform = adapter->worldTransform();
            for (int i = 0; i < 16; ++i)
                matrix[i] = transform[i];
            is3D = adapter->is3D();
            width = static_cast<float>(adapter->sourceWidth());
            height = static_cast<float>(adapter->sourceHeight());
        }
        float local[2] = {0.0f, 0.0f};
        ViewToTimelineObject(controlProxy, matrix, x, y, is3D, local);
        // The size check keeps the division from meeting zero, as for a clip without a source
        // size. In a 1920 by 1080 source, local (1440, 270) becomes (320, -180): 480 right of the
        // middle times 1280/1920, and 270 above it times 720/1080.
        if (width > 0.0f && height > 0.0f) {
            point[0] = (local[0] - width / 2.0f) * 1280.0f / width;
            point[1] = (local[1] - height / 2.0f) * 720.0f / height;
        }
    }

    for (const auto& effect : effects) {
        // Null effects and effects without a UI tree are passed over; the rest still get their
        // values.
        const auto root = effect ? effect->UI() : nullptr;
        if (!root)
            continue;
        // Depth first, each node before its children, without recursing on the tree's depth.
        std::vector<const ledra::AbstractPluginUITreeNode*> pending{root.get()};
        while (!pending.empty()) {
            const ledra::AbstractPluginUITreeNode* node = pending.back();
            pending.pop_back();
            FitNode(*node, *effect, point, view, globalPos);
            const auto& children = node->ChildNodes();
            // The children are pushed last to first because the stack gives back the newest entry.
            // For children A and B, A is popped first, and its whole subtree is done before B.
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                if (*it)
                    pending.push_back(it->get());
            }
        }
    }
}

ViewerCompositionDropDelegate::ViewerCompositionDropDelegate(std::shared_ptr<TimelineProxy> proxy)
    : m_proxy(std::move(proxy))
{
}

ViewerCompositionDropDelegate::~ViewerCompositionDropDelegate() = default;

std::shared_ptr<composition::CompositionModel> ViewerCompositionDropDelegate::Model() const
{
    return CompositionModelOf(m_proxy);
}

void ViewerCompositionDropDelegate::DropExternal(const DropManager::ObjectTable& objects, DropManager::DropData& data)
{
    // Must stay alive across the base class call below: the viewer-edit flag is on only while this
    // guard exists, and it goes off even if the drop throws.
    const ViewerEditGuard keepLayout(Model());
    CompositionDropDelegate::DropExternal(objects, data);
}

std::shared_ptr<ledra::AbstractLayer> ViewerCompositionDropDelegate::ItemAt(const QPoint& globalPos) const
{
    return ViewerDropValidator::TargetLayer(m_proxy, ViewerDropValidator::PickAt(m_proxy, globalPos));
}

void ViewerCompositionDropDelegate::PrepareEffectInstances(std::vector<std::shared_ptr<ledra::EffectInstance>>& effects,
                                                           const QPoint& globalPos)
{
    const qvtl::QvID id = ViewerDropValidator::PickAt(m_proxy, globalPos);
    // A pick that hits nothing, or an ID that is not a layer of this shot, leaves the effects with
    // the values they came with.
    const auto model = Model();
    const auto shot = model ? model->Composition() : nullptr;
    const auto layer = shot && !id.IsNull() ? shot->FindLayerByID(id) : nullptr;
    if (!layer)
        return;
    const int type = layer->Type();
    // For these layer types the drop point is measured on the canvas; for the others, on the
    // layer's own source through its world transform.
    const bool canvasPlane = type == ledra::LayerType_Text || type == ledra::LayerType_Grade
        || type == ledra::LayerType_Model3D || type == ledra::LayerType_Effect3D;
    FitDazezovToDropPoint(effects, id, globalPos, m_proxy, canvasPlane, 0);
}

ViewerSequenceDropDelegate::ViewerSequenceDropDelegate(std::shared_ptr<TimelineProxy> proxy)
    : m_proxy(std::move(proxy))
{
}

ViewerSequenceDropDelegate::~ViewerSequenceDropDelegate() = default;

// Does for clips what the composition delegate does for layers: no clip under the cursor leaves
// the effects as they are, and text and grade clips are measured on the canvas.
void ViewerSequenceDropDelegate::PrepareEffectInstances(std::vector<std::shared_ptr<ledra::EffectInstance>>& effects,
                                                        const QPoint& globalPos)
{
    const qvtl::QvID id = ViewerDropValidator::PickAt(m_proxy, globalPos);
    const auto clip = ViewerDropValidator::TargetClip(m_proxy, id, false);
    if (!clip)
        return;
    const int kind = clip->SourceKind();
    const bool canvasPlane =
        kind == ledra::AbstractSequenceObject::Content_Text || kind == ledra::AbstractSequenceObject::Content_Grade;
    FitDazezovToDropPoint(effects, id, globalPos, m_proxy, canvasPlane, 1);
}

void ViewerSequenceDropDelegate::DropExternal(const DropManager::ObjectTable& objects, DropManager::DropData& data)
{
    using common::MimeFormat::EffectsResource;
    const bool visual = data.formats.contains(EffectsResource("visualeffect"))
        || data.formats.contains(EffectsResource("visualpreset"));
    const bool audio =
        data.formats.contains(EffectsResource("audioeffect")) || data.formats.contains(EffectsResource("audiopreset"));
    // Effect and preset formats win: if a drop carries one of them, its media items are not looked
    // at.
    if (visual || audio)
        DropEffects(objects, data);
    else
        DropMedia(data);
}

void ViewerSequenceDropDelegate::DropEffects(const DropManager::ObjectTable& objects, DropManager::DropData& data)
{
    const auto model = m_proxy ? std::dynamic_pointer_cast<sequence::SequenceModel>(m_proxy->Model()) : nullptr;
    if (!model)
        return;
    // A drop that carries both visual and audio formats counts as visual. The target clip is
    // therefore looked up with the last argument true only for a purely audio drop.
    const bool visual = data.formats.contains(common::MimeFormat::EffectsResource("visualeffect"))
        || data.formats.contains(common::MimeFormat::EffectsResource("visualpreset"));
    const auto clip =
        ViewerDropValidator::TargetClip(m_proxy, ViewerDropValidator::PickAt(m_proxy, data.globalPos), !visual);
    auto effects = EffectsOf(objects);
    // The fitting has to happen before the insertion, so that the effects enter the sequence with
    // the drop point already in their parameters.
    PrepareEffectInstances(effects, data.globalPos);
    QHash<int, QList<qvtl::QvID>> selection;
    sequence::DropInsertTools::InsertDazezov(model, effects, clip, selection);
    // The items are selected with no current object, and the same table serves the expand request
    // that follows.
    common::SelectionChangedMsg select(selection, common::TypeNone, qvtl::QvID::Null(), 0, 0);
    select.broadcast = true;
    model->Notify(select);
    common::ExpandMsg expand;
    expand.items = selection;
    expand.broadcast = true;
    model->Notify(expand);
    const auto document = model->Document();
    const auto controller = document ? document->SignalSlotController() : nullptr;
    // The controls panel is opened first and then brought to the front, and only when the
    // insertion left something selected to show in it.
    if (controller && !selection.isEmpty()) {
        emit controller->SignalOpenPanelFromType(static_cast<int32_t>(common::PanelTypeControls));
        emit controller->SignalSetPanelActive(common::PanelTypeControls);
    }
}

void ViewerSequenceDropDelegate::DropMedia(DropManager::DropData& data)
{
    const auto model = m_proxy ? std::dynamic_pointer_cast<sequence::SequenceModel>(m_proxy->Model()) : nullptr;
    if (!model || !model->Sequence())
        return;
    // Lives until the method returns, so the composite shots made, the settings matched and the
    // clips inserted below all fall within one named step.
    const common::CommandTransaction step(
        model, QCoreApplication::translate("ViewerSequenceDropDelegate", "Insert Sequence Clip(s)"));
    QHash<int, QList<qvtl::QvID>> selection;
    bool video = false;
    bool audio = false;
    for (const auto& item : data.mediaItems) {
        if (!item || !item->asset)
            continue;
        const auto type = item->asset->Type();
        // A 3D model counts as video without being asked, since it is wrapped in a composite shot
        // further down. A 3D model animation counts as neither, so a drop of nothing else ends at
        // the check after this loop.
        if (type == ledra::AssetType_Model3D || (type != ledra::AssetType_Model3DAnimation && item->asset->HasVideo()))
            video = true;
        else if (type != ledra::AssetType_Model3DAnimation && item->asset->HasAudio())
            audio = true;
    }
    if (!video && !audio)
        return;
    // One item with video is enough to make this a video drop; only a drop of sound alone starts
    // on the audio tracks.
    const bool toAudio = !video;
    QList<common::MediaDropItem> items;
    // Filled in step with the items, so both lists have the same length and order. The assets are
    // what the settings are compared with.
    QList<std::shared_ptr<ledra::AbstractAsset>> assets;
    for (const auto& item : data.mediaItems) {
        if (!item || !item->asset || item->asset->Type() == ledra::AssetType_Model3DAnimation)
            continue;
        if (item->asset->Type() != ledra::AssetType_Model3D) {
            items.append(*item);
            assets.append(item->asset);
            continue;
        }
        // A 3D model goes in as a clip of a new composite shot holding a layer of it.
        const auto modelAsset = std::dynamic_pointer_cast<ledra::Model3DAsset>(item->asset);
        const auto layer =
            modelAsset ? common::NewLayers::NewModel3DLayer(modelAsset, model->Settings(), nullptr) : nullptr;
        // A model that yields no layer or no shot is left out, and the other items still go in.
        if (!layer)
            continue;
        // The layer gets its length before the shot is built around it, as the shot is made with
        // the same length.
        layer->SetEndFrame(item->length);
        const auto shot = sequence::SequenceTools::CompositeShotFromLayer(model, layer, item->length);
        if (!shot)
            continue;
        common::MediaDropItem made;
        made.asset = shot;
        // The clip takes its length from the finished shot rather than from the dropped item, so
        // the two agree even if the shot's frame count came out differently.
        made.length = static_cast<int>(shot->Settings().FrameCount());
        made.useVideo = true;
        made.useAudio = true;
        items.append(made);
        assets.append(shot);
    }
    // Still possible after the earlier check: a drop that holds only 3D models, none of which
    // could be wrapped, arrives here with nothing to insert.
    if (items.isEmpty())
        return;
    const bool differ = sequence::SequenceTools::SettingsDifferFromSequence(*model->Sequence(), assets);
    int frame = data.dropFrame;
    if (differ) {
        const bool fromTrimmer = data.formats.contains(common::MimeFormat::MediaTrimmer());
        sequence::ClipSource source{items.front().asset, items.front().length, items.front().startOffset,
                                    items.front().useVideo, items.front().useAudio};
        int length = items.front().length;
        // Length, frame and source are passed as local copies and read back afterwards, since a
        // change of the sequence's settings can change what they should be. Only the first item
        // takes the new length and start; the frame goes on to the insertion.
        sequence::SequenceTools::MatchSequenceSettings(model, assets, source, length, frame, fromTrimmer);
        items.front().length = length;
        items.front().startOffset = source.inPoint;
    }
    QList<sequence::ClipSource> sources;
    for (const common::MediaDropItem& item : items)
        sources.append({item.asset, item.length, item.startOffset, item.useVideo, item.useAudio});
    // The validator's index names the track under the cursor of the kind dropped first.
    const std::size_t startTrack = data.dropIndex > 0 ? std::size_t(data.dropIndex) : 0;
    // A negative drop index was raised to 0 above, as a conversion to the unsigned type would make
    // it a huge track number. The call fills the selection, which the rest of the method works
    // from.
    sequence::DropInsertTools::InsertDroppedClips(model, sources, startTrack, toAudio ? 1 : 0, frame, data.dropLength,
                                                  -1, data.modifiers, selection);
    if (selection.isEmpty())
        return;
    int currentKind = common::TypeNone;
    qvtl::QvID currentID = qvtl::QvID::Null();
    int currentKey = 0;
    // A current object is named only when the choice is clear. A single visual clip comes first,
    // so a video dropped with its sound makes the visual clip current; two visual and two audio
    // clips leave none.
    if (selection.value(common::TypeVisualClip).size() == 1)
        currentKey = common::TypeVisualClip;
    else if (selection.value(common::TypeAudioClip).size() == 1)
        currentKey = common::TypeAudioClip;
    if (currentKey) {
        const auto current =
            model->ObjectAs<ledra::AbstractSequenceObject>(selection.value(currentKey).front(), common::TypeNone);
        // The kind is taken from the object found, not from the key it was looked up by. An object
        // that is neither visual nor audio raises std::invalid_argument; one that is not found
        // leaves no current object.
        if (current) {
            if (current->ObjectKind() == ledra::AbstractSequenceObject::Visual)
                currentKind = common::TypeVisualClip;
            else if (current->ObjectKind() == ledra::AbstractSequenceObject::Audio)
                currentKind = common::TypeAudioClip;
            else
                throw std::invalid_argument("Unknown object type");
            currentID = current->ID();
        }
    }
    common::SelectionChangedMsg select(selection, currentKind, currentID, 0, 0);
    select.broadcast = true;
    model->Notify(select);
    common::ExpandMsg expand;
    expand.items = selection;
    expand.broadcast = true;
    model->Notify(expand);
}

} // namespace kesp::ui::viewer
