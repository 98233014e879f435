/*
 * Judges drags over the layer timeline and carries out the drops it accepts. The formats a drag
 * offers split it two ways: insert kinds make new layers at a frame and an index, effect kinds go
 * onto the layer of the row under the cursor. For an insert, CanDrop rebuilds the row marks that
 * DropIndex then searches, so CanDrop has to run first; DropFrame needs no marks. DropIndex and
 * DropFrame return a position and also move the drag's indicator, in screen coordinates. The drop
 * delegate finds the model and the layer in the same way and leaves the drop itself to its base
 * class.
 */
#include "composition/layertimeline/TimelineDropDelegates.h"

#include "common/CommandTransaction.h"
#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/DropInsertTools.h"
#include "composition/dragdrop/TreeDragDelegate.h"
#include "composition/layertimeline/LayerTimelineGpxView.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "timeline/TreeItemTrackGraphicsItem.h"

#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QMimeData>

#include <array>
#include <exception>

namespace kesp::ui::composition {

namespace {

using common::DropManager;

// Insert marks kinds that make layers; the groups after it name what a layer must take. None is
// the answer for a drag without a known effect format, and TakesGroup refuses it.
enum class Group { Insert, Visual, Audio, Geometry, Behavior, TextBehavior, None };

struct Kind {
    const char* name;
    Group group;
};

// The order here is the order AcceptedFormats reports. An insert kind must also stand in the list
// of InsertFormat, because EffectGroup passes over Insert entries. The array size is written out:
// with fewer entries than 21 the rest would have a null name.
constexpr std::array<Kind, 21> kKinds{{
    {"media-tree", Group::Insert},
    {"media-trimmer", Group::Insert},
    {"effects-resource-visualeffect", Group::Visual},
    {"effects-resource-visualeffect-componly", Group::Visual},
    {"effects-resource-geometry", Group::Geometry},
    {"effects-resource-geometry-componly", Group::Geometry},
    {"effects-resource-behavior", Group::Behavior},
    {"effects-resource-behavior-componly", Group::Behavior},
    {"effects-resource-behavior-textonly", Group::TextBehavior},
    {"effects-resource-visualpreset", Group::Visual},
    {"effects-resource-visualpreset-componly", Group::Visual},
    {"effects-resource-audioeffect", Group::Audio},
    {"effects-resource-audioeffect-componly", Group::Audio},
    {"effects-resource-audiopreset", Group::Audio},
    {"effects-resource-audiopreset-componly", Group::Audio},
    {"effects-resource-geometrypreset", Group::Geometry},
    {"effects-resource-geometrypreset-componly", Group::Geometry},
    {"effects-resource-behaviorpreset", Group::Behavior},
    {"effects-resource-behaviorpreset-componly", Group::Behavior},
    {"effects-resource-effect3d", Group::Insert},
    {"effects-resource-preset3d", Group::Insert},
}};

/// The group of the first offered format of an effect kind.
Group EffectGroup(const QStringList& formats)
{
    // The drag's own order decides, not the table's: a drag offering an audio effect first and a
    // visual preset second is Audio.
    for (const QString& format : formats) {
        for (const Kind& kind : kKinds) {
            if (kind.group != Group::Insert && format == DropManager::Format(QLatin1String(kind.name)))
                return kind.group;
        }
    }
    return Group::None;
}

/// Whether the layer takes an effect of the group.
bool TakesGroup(const ledra::AbstractLayer& layer, Group group)
{
    // Insert and None fall to the default, so neither can be dropped onto a layer.
    switch (group) {
    case Group::Visual: return Takes(layer, LayerTakes::PictureEffects);
    case Group::Audio: return Takes(layer, LayerTakes::SoundEffects);
    case Group::Geometry: return Takes(layer, LayerTakes::Geometry);
    case Group::Behavior: return Takes(layer, LayerTakes::Behaviors);
    case Group::TextBehavior: return Takes(layer, LayerTakes::TextOnly);
    default: return false;
    }
}

/// The frame under a scene point of the view (0 in its left margin).
int FrameAt(const LayerTimelineGpxView& view, const QPointF& scene)
{
    // The margin reaches 10 scene units past the left edge: with the edge at -50, a point at -45
    // gives frame 0 and not a negative frame that CanDrop would refuse.
    if (scene.x() < view.sceneRect().left() + 10)
        return 0;
    return view.FrameAtViewX(view.mapFromScene(scene).x());
}

} // namespace

TimelineDragDelegate::TimelineDragDelegate(LayerTimelineGpxView* view)
    : m_view(view)
{
}

TimelineDragDelegate::~TimelineDragDelegate() = default;

QStringList TimelineDragDelegate::AcceptedFormats() const
{
    QStringList formats;
    for (const Kind& kind : kKinds)
        formats.push_back(DropManager::Format(QLatin1String(kind.name)));
    return formats;
}

QString TimelineDragDelegate::InsertFormat(const QStringList& formats)
{
    // Here the list's order decides, whatever order the drag offers: a drag with both
    // media-trimmer and media-tree counts as media-tree.
    for (const char* kind : {"media-tree", "media-trimmer", "effects-resource-effect3d", "effects-resource-preset3d"}) {
        const QString format = DropManager::Format(QLatin1String(kind));
        if (formats.contains(format))
            return format;
    }
    return QString();
}

std::shared_ptr<ledra::AbstractLayer> TimelineDragDelegate::LayerUnder(const QPoint& globalPos) const
{
    const auto model = m_view ? m_view->Model() : nullptr;
    const auto row = m_view ? m_view->RowItemAt(m_view->viewport()->mapFromGlobal(globalPos)) : nullptr;
    // The cursor may be over a row nested inside a layer, so the search climbs to the top-level
    // row before it asks for the layer.
    const auto top = row ? common::TreeItem::TopLevelItem(row) : nullptr;
    if (!model || !top)
        return nullptr;
    return model->ObjectAs<ledra::AbstractLayer>(top->ID(), 1000);
}

void TimelineDragDelegate::UpdateDropIndicators()
{
    // Cleared before the checks, so that an early return leaves no marks of an older layout.
    m_rows.clear();
    const auto model = m_view ? std::dynamic_pointer_cast<CompositionModel>(m_view->Model()) : nullptr;
    const auto root = m_view ? m_view->RootItem() : nullptr;
    if (!model || !root)
        return;
    // The width of the whole shot in scene units, as the content item is scaled: at 2 units per
    // frame and a scale of 1.5, 100 frames would be 300 wide.
    const double width = model->Settings().FrameCount() * common::AbstractTimelineGpxView::UnitsPerFrame
        * m_view->ContentItem()->sceneTransform().m11();
    long long index = 0;
    for (const auto& row : root->Children()) {
        const common::TreeItemTrackGraphicsItem* item = m_view->RowItem(row);
        if (!item || !item->isVisible())
            continue;
        const QRectF rect(item->scenePos().x(), item->scenePos().y(), width, item->Height());
        // Kinds 1500 to 1507 start a mark of their own and advance the index. Another visible row
        // adds its height to the mark above it; before the first mark it is left out.
        if (row->Kind() >= 1500 && row->Kind() <= 1507) {
            m_rows.push_back({index++, rect});
        } else if (!m_rows.empty()) {
            m_rows.back().rect.setHeight(m_rows.back().rect.height() + rect.height());
        }
    }
    // Rows below an expanded layer belong to its mark.
    for (std::size_t i = 0; i + 1 < m_rows.size(); ++i)
        m_rows[i].rect.setBottom(std::max(m_rows[i].rect.bottom(), m_rows[i + 1].rect.top()));
}

bool TimelineDragDelegate::CanDrop(DropManager::DropData& data)
{
    m_dropMode = 0;
    if (!m_view)
        return false;
    const auto model = std::dynamic_pointer_cast<CompositionModel>(m_view->Model());
    if (!model)
        return false;
    const QPoint viewportPos = m_view->viewport()->mapFromGlobal(data.globalPos);
    const auto row = m_view->RowItemAt(viewportPos);
    // A disabled row refuses the drag, but no row at all does not: an insert may land in the empty
    // space below the layers.
    if (row && !row->IsEnabled())
        return false;
    const QString insert = InsertFormat(data.formats);
    if (!insert.isEmpty()) {
        if (insert == DropManager::Format(QStringLiteral("media-tree")) && data.allModelAnimations3D)
            return false;
        const QPointF scene = m_view->mapToScene(viewportPos);
        if (scene.x() > m_view->sceneRect().right() - 10)
            return false;
        // Set before the frame is checked, so DropMode is 1 also for an insert refused because of
        // its frame.
        m_dropMode = 1;
        const int frame = FrameAt(*m_view, scene);
        // Frames 0 to FrameCount() - 1 are taken: in a shot of 100 frames, 99 passes and 100 is
        // refused.
        if (frame < 0 || frame > model->Settings().FrameCount() - 1)
            return false;
        UpdateDropIndicators();
        return true;
    }
    const auto layer = LayerUnder(data.globalPos);
    return layer && TakesGroup(*layer, EffectGroup(data.formats));
}

qint64 TimelineDragDelegate::DropIndex(DropManager::DropData& data)
{
    const auto model = m_view ? std::dynamic_pointer_cast<CompositionModel>(m_view->Model()) : nullptr;
    if (!model)
        return 0;
    // Used after the model was found, which implies that the view exists.
    const auto toGlobal = [this](double sceneY) {
        return m_view->viewport()->mapToGlobal(m_view->mapFromScene(QPointF(0, sceneY))).y();
    };
    if (model->Composition()->Layers().size() == 0) {
        data.indicatorPos.setY(toGlobal(0));
        return 0;
    }
    if (!InsertFormat(data.formats).isEmpty()) {
        const QPointF scene = m_view->mapToScene(m_view->viewport()->mapFromGlobal(data.globalPos));
        for (const DropRow& row : m_rows) {
            // The row's own x stands in for the cursor's, so just the height counts and the cursor
            // may be far to the side of the row.
            if (!row.rect.contains(QPointF(row.rect.x(), scene.y())))
                continue;
            // For a row of index 2 from y 40 to 60, a cursor at 55 gives index 3 with the mark at
            // 60, and one at 45 gives index 2 with the mark at 40. The exact middle counts as
            // above.
            const bool below = scene.y() > row.rect.center().y();
            data.indicatorPos.setY(toGlobal(below ? row.rect.bottom() : row.rect.top()));
            return static_cast<int>(row.index + (below ? 1 : 0));
        }
        if (!m_rows.empty())
            data.indicatorPos.setY(toGlobal(m_rows.back().rect.bottom()));
        return static_cast<int>(model->Composition()->Layers().size());
    }
    // An effect is appended: its index is the present length of the layer's list for that group,
    // and the indicator is left alone.
    const auto layer = LayerUnder(data.globalPos);
    if (!layer)
        return 0;
    switch (EffectGroup(data.formats)) {
    case Group::Visual:
    case Group::Audio: return static_cast<int>(layer->Dazezov().size());
    case Group::Geometry: return static_cast<int>(layer->GeometryDazezov().size());
    case Group::Behavior:
    case Group::TextBehavior: return static_cast<int>(layer->BehaviorDazezov().size());
    default: return 0;
    }
}

int TimelineDragDelegate::DropFrame(DropManager::DropData& data)
{
    if (!m_view || InsertFormat(data.formats).isEmpty())
        return 0;
    const QPointF scene = m_view->mapToScene(m_view->viewport()->mapFromGlobal(data.globalPos));
    int frame = FrameAt(*m_view, scene);
    // The snapped frame comes back in the same variable, so the mark below is worked out from it
    // and stands at the snapped frame, not under the cursor.
    m_view->SnapLayerStart(frame, 0, 0, &frame, false);
    const QPointF point =
        m_view->ContentItem()->mapToScene(QPointF(frame * common::AbstractTimelineGpxView::UnitsPerFrame, 0));
    data.indicatorPos.setX(m_view->viewport()->mapToGlobal(m_view->mapFromScene(point)).x());
    return frame;
}

TimelineDropDelegate::TimelineDropDelegate(LayerTimelineGpxView* view)
    : m_view(view)
{
}

TimelineDropDelegate::~TimelineDropDelegate() = default;

std::shared_ptr<CompositionModel> TimelineDropDelegate::Model() const
{
    return m_view ? std::dynamic_pointer_cast<CompositionModel>(m_view->Model()) : nullptr;
}

std::shared_ptr<ledra::AbstractLayer> TimelineDropDelegate::ItemAt(const QPoint& globalPos) const
{
    const auto model = Model();
    // A model can only come from a living view, so the view needs no check of its own here.
    const auto row = model ? m_view->RowItemAt(m_view->viewport()->mapFromGlobal(globalPos)) : nullptr;
    const auto top = row ? common::TreeItem::TopLevelItem(row) : nullptr;
    return top ? model->ObjectAs<ledra::AbstractLayer>(top->ID(), 1000) : nullptr;
}

void TimelineDropDelegate::DropExternal(const DropManager::ObjectTable& objects, DropManager::DropData& data)
{
    if (!m_view)
        return;
    // Both object snaps are set to zeros before the base class performs the drop. When the view is
    // gone, nothing is dropped at all.
    m_view->ShowObjectStartSnap(0, 0);
    m_view->ShowObjectEndSnap(0, 0);
    CompositionDropDelegate::DropExternal(objects, data);
}

} // namespace kesp::ui::composition
