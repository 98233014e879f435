#include "composition/dragdrop/TreeDragDelegate.h"

#include "app/KespDocument.h"
#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "common/SelectionChangedMsg.h"
#include "composition/CompositionModel.h"
#include "composition/DropInsertTools.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/plugin/AbstractPluginManager.h"
#include "inspector/TimelinePropertyTree.h"
#include "inspector/TreeItem.h"

#include <QDataStream>
#include <QMimeData>

#include <boost/any.hpp>

#include <exception>
#include <set>
#include <utility>

namespace kesp::ui::composition {

namespace {

using namespace common;

bool IsLayerType(int type) { return type >= TypeAssetLayer && type <= TypeModel3DLayer; }

std::shared_ptr<ledra::AbstractLayer> LayerOfRow(const std::shared_ptr<CompositionModel>& model,
                                                 const std::shared_ptr<TreeItem>& row)
{
    const auto top = row ? TreeItem::TopLevelItem(row) : nullptr;
    if (!top || !IsLayerType(top->Kind()))
        return nullptr;
    try {
        return model->GetLayer(top->ID(), top->Kind());
    } catch (const boost::bad_any_cast&) {
        return nullptr;
    }
}

} // namespace

std::vector<std::shared_ptr<ledra::EffectInstance>> NewEffectInstances(const std::shared_ptr<CompositionModel>& model,
                                                                       const std::vector<qvtl::QvID>& pluginIds)
{
    std::vector<std::shared_ptr<ledra::EffectInstance>> instances;
    const auto document = model ? model->Document() : nullptr;
    const auto plugins = document ? document->PluginManager() : nullptr;
    if (!plugins)
        return instances;
    for (const qvtl::QvID& id : pluginIds) {
        try {
            if (auto instance = ledra::EffectInstance::Create(*plugins, id))
                instances.push_back(std::move(instance));
        } catch (const std::invalid_argument&) {
            // A plug-in that is no effect (a transition) has nothing to drop on a layer.
        }
    }
    return instances;
}

std::vector<qvtl::QvID> DroppedEffectPluginIDs(const QMimeData* data)
{
    std::vector<qvtl::QvID> ids;
    if (!data)
        return ids;
    for (const QString& format : MimeFormat::EffectIdentifierListFormats()) {
        if (!data->hasFormat(format))
            continue;
        const QByteArray bytes = data->data(format);
        QDataStream stream(bytes);
        qint32 count = 0;
        stream >> count;
        // Each text takes at least its four length bytes.
        if (stream.status() != QDataStream::Ok || count < 0 || count > (bytes.size() - 4) / 4)
            return ids;
        std::vector<qvtl::QvID> read;
        for (qint32 i = 0; i < count; ++i) {
            QString text;
            stream >> text;
            if (stream.status() != QDataStream::Ok)
                return ids;
            try {
                read.emplace_back(text.toStdString().c_str());
            } catch (const std::runtime_error&) {
                // A preset path or other text: not an effect to make.
            }
        }
        return read;
    }
    return ids;
}

TreeDragDelegate::TreeDragDelegate(QPointer<common::TimelinePropertyTree> tree)
    : m_tree(std::move(tree))
{
}

TreeDragDelegate::~TreeDragDelegate() = default;

bool TreeDragDelegate::CanDrop(common::DropManager::DropData& data)
{
    if (!m_tree)
        return false;
    const std::vector<qvtl::QvID> ids = DroppedEffectPluginIDs(data.mimeData);
    if (ids.empty())
        return false;
    const TreeDropTarget target = TreeDropDelegate::TargetAt(m_tree, data.globalPos);
    if (!target.model)
        return false;
    const auto instances = NewEffectInstances(target.model, ids);
    std::set<std::shared_ptr<ledra::AbstractLayer>> layers = target.model->SelectionLayers();
    if (target.layer)
        layers.insert(target.layer);
    for (const auto& layer : layers) {
        for (const auto& instance : instances) {
            if (layer->AcceptsEffect(*instance))
                return true;
        }
    }
    return false;
}

TreeDropDelegate::TreeDropDelegate(QPointer<common::TimelinePropertyTree> tree)
    : m_tree(std::move(tree))
{
}

TreeDropDelegate::~TreeDropDelegate() = default;

TreeDropTarget TreeDropDelegate::TargetAt(common::TimelinePropertyTree* tree, const QPoint& globalPos)
{
    TreeDropTarget target;
    if (!tree)
        return target;
    target.model = std::dynamic_pointer_cast<CompositionModel>(tree->Model());
    if (!target.model)
        return target;
    const QPoint pos = tree->viewport()->mapFromGlobal(globalPos);
    const QModelIndex index = tree->indexAt(pos);
    if (!index.isValid())
        return target;
    const std::shared_ptr<TreeItem> row = tree->ItemFromIndex(index);
    target.layer = LayerOfRow(target.model, row);
    if (!target.layer)
        return target;
    const std::set<int> effectTypes = {TypeVisualEffect, TypeAudioEffect, TypeGeometryEffect, TypeBehaviorEffect};
    const QModelIndex effectRow = PropertyTree::IndexOfTypeAt(tree, pos, effectTypes);
    if (effectRow.isValid()) {
        int64_t at = -1;
        PropertyTree::DropPositionAt(tree, pos, effectTypes, &at);
        target.index = at;
    }
    return target;
}

bool TreeDropDelegate::Drop(const common::DropManager::DropData& data)
{
    if (!m_tree)
        return false;
    const TreeDropTarget target = TargetAt(m_tree, data.globalPos);
    if (!target.model)
        return false;
    const auto instances = NewEffectInstances(target.model, DroppedEffectPluginIDs(data.mimeData));
    if (instances.empty())
        return false;
    DropInsertTools tools(target.model);
    QHash<int, QList<qvtl::QvID>> selection;
    if (target.layer && target.index >= 0)
        tools.InsertDazezov(instances, target.layer, static_cast<size_t>(target.index), selection);
    else
        tools.AppendDazezov(instances, target.layer, selection);
    if (selection.isEmpty())
        return false;
    SelectionChangedMsg select(selection, TypeNone, qvtl::QvID::Null(), 0, 0);
    select.broadcast = true;
    target.model->Notify(select);
    return true;
}

} // namespace kesp::ui::composition
