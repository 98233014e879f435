#include "composition/CompositionModel.h"

#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/Message.h"
#include "dazezov/TreeItemIndex.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "engines/pyxa/parts/FrameStrategy.h"
#include "inspector/TimelinePropertyTreeItemModel.h"
#include "inspector/TreeItem.h"

#include <algorithm>
#include <stdexcept>

namespace kesp::ui::composition {

std::shared_ptr<CompositionModel> CompositionModel::Create(const std::shared_ptr<common::KespDocument>& document,
                                                           const std::shared_ptr<ledra::AbstractAsset>& asset)
{
    return std::shared_ptr<CompositionModel>(new CompositionModel(document, asset));
}

CompositionModel::CompositionModel(const std::shared_ptr<common::KespDocument>& document,
                                   const std::shared_ptr<ledra::AbstractAsset>& asset)
    : TimelineModel(ModelCompositeShot, document)
    , m_asset(asset)
    , m_id(asset ? asset->ID() : qvtl::QvID::Null())
{
    SetDispatchMode(DispatchSilent);
}

CompositionModel::~CompositionModel() = default;

void CompositionModel::NotAvailable() { throw std::logic_error("The composite-shot timeline is not available yet."); }

qvtl::QvID CompositionModel::ID() const { return m_id; }

std::shared_ptr<ledra::CompositionAsset> CompositionModel::Composition() const
{
    // The model is made only for assets of the composite-shot type.
    return std::static_pointer_cast<ledra::CompositionAsset>(m_asset.lock());
}

void CompositionModel::RebuildObjects() const
{
    m_objects.clear();
    const auto composition = Composition();
    if (!composition)
        return;
    for (const ledra::LayerPtr& layer : composition->Layers()) {
        if (!layer)
            continue;
        boost::any held = layer;
        const qvtl::QvID layerId = layer->ID();
        common::DataUtilities::ForEachChild(
            common::DataUtilities::LayerDataType(layer->Type()), held,
            [this, &layerId](common::DataType kind, boost::any& object,
                             const std::shared_ptr<ledra::PropertyManager>&) {
                m_objects[common::DataUtilities::ObjectID(kind, object)] = Entry{kind, object, layerId};
            });
    }
}

void CompositionModel::Reset()
{
    TimelineModel::Reset();
    RebuildRows();
}

void CompositionModel::AfterNotify(const common::Message& message)
{
    TimelineModel::AfterNotify(message);
    // Rows follow the shot: an inserted or removed layer, mask, effect, particle part or 3D
    // model item gets or loses its rows (the selection and key frame records stay).
    if (message.Type() == common::MsgInsert || message.Type() == common::MsgRemove) {
        Rows().Clear();
        PropertyTreeModel().ResetRoot(common::TreeItem::CreateRoot());
        RebuildRows();
    }
}

void CompositionModel::RebuildRows()
{
    RebuildObjects();
    const std::shared_ptr<common::TreeItem> root = PropertyTreeModel().Root();
    common::TreeItemIndex& rows = Rows();
    const auto composition = Composition();
    if (!composition)
        return;
    // Object rows in the order of the walk, each with one row per property.
    for (const ledra::LayerPtr& layer : composition->Layers()) {
        if (!layer)
            continue;
        boost::any held = layer;
        common::DataUtilities::ForEachChild(
            common::DataUtilities::LayerDataType(layer->Type()), held,
            [&](common::DataType kind, boost::any& object, const std::shared_ptr<ledra::PropertyManager>& manager) {
                const qvtl::QvID objectId = common::DataUtilities::ObjectID(kind, object);
                auto objectRow = std::make_shared<common::TreeItem>(objectId, kind, QString());
                objectRow->SetRowKind(common::TreeItem::RowObject);
                objectRow->SetState(common::TreeItem::StateVisible | common::TreeItem::StateEnabled);
                if ((kind >= 1500 && kind <= 1507) || kind == 2700 || kind == 2702)
                    objectRow->SetItemFlags(objectRow->ItemFlags() | 0x8);
                root->AppendChild(objectRow);
                rows.Add(objectRow);
                if (!manager)
                    return;
                for (const std::string& name : manager->PropertyNames()) {
                    auto row = std::make_shared<common::TreeItem>(qvtl::QvID::Generate(), common::TypePropertyRow,
                                                                  QString::fromStdString(name));
                    row->SetRowKind(common::TreeItem::RowProperty);
                    row->SetState(common::TreeItem::StateVisible | common::TreeItem::StateEnabled);
                    row->SetKey(common::TreeItem::MakePropertyKey(objectId, name));
                    row->SetPropertyKey(name);
                    row->SetOwnerID(objectId);
                    objectRow->AppendChild(row);
                    rows.Add(row);
                    rows.AddKey(row->Key(), row);
                }
            });
    }
}

boost::any CompositionModel::Object(const qvtl::QvID& id, int dataType) const
{
    switch (dataType) {
    case common::TypeObjectPropertiesGroup:
    case common::TypePropertyGroup:
    case common::TypeFieldRow:
    case common::TypePropertyRow:
    case common::TypeKeyFrame: return TimelineModel::Object(id, dataType);
    default: break;
    }
    if (id == m_id && (dataType == common::TypeNone || dataType == common::TypeCompositionAsset))
        return boost::any(std::static_pointer_cast<ledra::AbstractAsset>(Composition()));
    auto it = m_objects.find(id);
    if (it == m_objects.end()) {
        RebuildObjects();
        it = m_objects.find(id);
    }
    if (it == m_objects.end())
        return boost::any();
    if (dataType != common::TypeNone && dataType != it->second.kind)
        return boost::any();
    return it->second.object;
}

boost::any CompositionModel::TopLevelObject(const qvtl::QvID& id, int) const
{
    const std::shared_ptr<common::TreeItem> row = ItemForObject(id);
    const std::shared_ptr<common::TreeItem> top = common::TreeItem::TopLevelItem(row);
    if (!top)
        return boost::any();
    Object(top->ID(), common::TypeNone);
    const auto it = m_objects.find(top->ID());
    if (it == m_objects.end())
        return boost::any();
    return Object(it->second.layer, common::TypeNone);
}

std::shared_ptr<ledra::CameraLayer> CompositionModel::ActiveCameraLayer() const
{
    const auto composition = Composition();
    return composition ? composition->ActiveCameraLayer(PlayheadFrame()) : nullptr;
}

std::shared_ptr<pyxa::DirectionStrategy> CompositionModel::DirectionStrategyByID(const qvtl::QvID& id) const
{
    return boost::any_cast<std::shared_ptr<pyxa::DirectionStrategy>>(Object(id, 1000));
}

std::shared_ptr<pyxa::FrameStrategy> CompositionModel::FrameStrategyByID(const qvtl::QvID& id) const
{
    return boost::any_cast<std::shared_ptr<pyxa::FrameStrategy>>(Object(id, 1000));
}

int CompositionModel::ObjectKind(const qvtl::QvID& id) const
{
    if (m_objects.find(id) == m_objects.end())
        RebuildObjects();
    const auto it = m_objects.find(id);
    return it == m_objects.end() ? common::TypeNone : it->second.kind;
}

ledra::AudioVideoSettings CompositionModel::Settings() const
{
    const auto composition = Composition();
    if (!composition)
        throw std::logic_error("The composite shot is gone.");
    return composition->Settings();
}

int CompositionModel::PlayheadFrame() const
{
    const auto composition = Composition();
    return composition ? composition->CurrentFrame() : 0;
}

void CompositionModel::SetPlayheadFrame(int frame, bool)
{
    const auto composition = Composition();
    if (!composition)
        return;
    const int last = std::max(0, composition->Settings().FrameCount() - 1);
    const int clamped = std::max(0, std::min(frame, last));
    if (clamped == composition->CurrentFrame())
        return;
    composition->SetCurrentFrame(clamped);
    common::FieldChangeMsg message;
    message.type = common::TypeCompositionAsset;
    message.id = m_id;
    message.object = std::static_pointer_cast<ledra::AbstractAsset>(composition);
    message.field = FieldPlayhead;
    Notify(message);
}

int CompositionModel::InPoint() const
{
    const auto composition = Composition();
    return composition ? composition->InPoint() : 0;
}

void CompositionModel::SetInPoint(int frame)
{
    if (const auto composition = Composition())
        composition->SetInPoint(frame);
}

int CompositionModel::OutPoint() const
{
    const auto composition = Composition();
    return composition ? composition->OutPoint() : 0;
}

void CompositionModel::SetOutPoint(int frame)
{
    if (const auto composition = Composition())
        composition->SetOutPoint(frame);
}

std::vector<std::shared_ptr<ledra::AbstractLayer>> CompositionModel::SelectionLayers() const
{
    std::vector<std::shared_ptr<ledra::AbstractLayer>> layers;
    const auto& selection = Selection();
    for (auto it = selection.cbegin(); it != selection.cend(); ++it) {
        if (it.key() < 1500 || it.key() > 1508)
            continue;
        for (const qvtl::QvID& id : it.value()) {
            const boost::any object = Object(id, it.key());
            const auto* layer = boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(&object);
            if (layer && *layer && std::find(layers.begin(), layers.end(), *layer) == layers.end())
                layers.push_back(*layer);
        }
    }
    return layers;
}
int CompositionModel::PreviousEditPoint(int) const { NotAvailable(); }
int CompositionModel::NextEditPoint(int) const { NotAvailable(); }
int CompositionModel::TimeDisplayFormat() const { NotAvailable(); }
void CompositionModel::SetTimeDisplayFormat(int) { NotAvailable(); }

int CompositionModel::ObjectPlayheadTime(const qvtl::QvID& id) const { return ObjectTimeRange(id).playheadTime; }

common::TimelineModel::ObjectTimes CompositionModel::ObjectTimeRange(const qvtl::QvID& id) const
{
    const auto composition = Composition();
    if (!composition)
        return {};
    if (m_objects.find(id) == m_objects.end())
        RebuildObjects();
    const auto it = m_objects.find(id);
    const ledra::LayerPtr layer = it == m_objects.end() ? nullptr : composition->FindLayerByID(it->second.layer);
    if (!layer)
        return {};
    return ObjectTimes{layer->StartFrame(), layer->EndFrame(), layer->PlayheadRelativeTime()};
}

} // namespace kesp::ui::composition
