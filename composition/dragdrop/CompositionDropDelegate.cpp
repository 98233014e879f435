/*
 * Turns objects dropped from outside a composite shot's view into layers, 3D model instances,
 * animations or effects. DropExternal first gathers every asset and ready-made layer of the table;
 * only when that yields no layer does it look at the table's single other kind. The deriving view
 * supplies the model and the target under the point. What was inserted comes back in a selection
 * table, which is then shown selected, and an empty table tells the later steps that nothing went
 * in.
 */
#include "composition/dragdrop/CompositionDropDelegate.h"

#include "commands/NewLayers.h"
#include "common/CommandTransaction.h"
#include "common/ExpandMsg.h"
#include "common/MimeFormat.h"
#include "common/PanelType.h"
#include "common/SelectionChangedMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "composition/DropInsertTools.h"
#include "composition/dragdrop/LayerFactory.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/assets/AbstractAsset.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"

#include <QCoreApplication>

#include <boost/any.hpp>

namespace kesp::ui::composition {

namespace {

using common::DropManager;

// The context is fixed, so all deriving views share the same translated step names.
QString Tr(const char* text) { return QCoreApplication::translate("TreeDropDelegate", text); }

} // namespace

CompositionDropDelegate::~CompositionDropDelegate() = default;

// By default the effects go in as they came. The list is passed by reference, so an override can
// change it before the insertion.
void CompositionDropDelegate::PrepareEffectInstances(std::vector<std::shared_ptr<ledra::EffectInstance>>&,
                                                     const QPoint&)
{
}

void CompositionDropDelegate::InsertDroppedLayers(const QList<std::shared_ptr<ledra::AbstractLayer>>& layers,
                                                  const DropManager::DropData& data,
                                                  QHash<int, QList<qvtl::QvID>>& selection)
{
    const auto model = Model();
    // The answer 1 means the camera was declined, and 2 that one was inserted at the top. That
    // camera moves the rows down by one, so a drop at index 3 then inserts at 4.
    const int camera = CompositionTools::InsertLayerNeedingCamera(model, layers);
    if (camera == 1)
        return;
    CompositionTools::InsertLayers(model, layers, camera == 2 ? data.dropIndex + 1 : data.dropIndex, selection,
                                   data.dropFrame);
    CompositionTools::SelectAndExpand(model, selection, true, false);
}

// The table is keyed by data type. Elements are unpacked with boost::any_cast, which throws unless
// they hold exactly the pointer type named; DropManager catches that around its call and shows a
// message.
void CompositionDropDelegate::DropExternal(const DropManager::ObjectTable& objects, DropManager::DropData& data)
{
    if (objects.isEmpty())
        return;
    const auto model = Model();
    if (!model)
        return;
    const auto document = model->Document();
    const auto project = model->Project();
    const auto shot = model->Composition();
    const bool fromTrimmer = data.formats.contains(common::MimeFormat::MediaTrimmer());
    QList<std::shared_ptr<ledra::AbstractLayer>> layers;
    QList<std::shared_ptr<ledra::AbstractAsset>> reported;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const int key = it.key();
        // This relies on the asset types being numbered between these two; a type added inside the
        // range is unpacked here as an AbstractAsset. The 3D model type has its own branch below
        // because its layer is made differently.
        if (key >= common::TypeMediaAsset && key <= common::TypeCompositionAsset) {
            for (const boost::any& element : it.value()) {
                const auto asset = boost::any_cast<std::shared_ptr<ledra::AbstractAsset>>(element);
                // An asset that yields no layer is left out of both lists, so only assets with a
                // layer are reported.
                if (auto layer = LayerFactory::NewAssetLayer(project, asset, shot, fromTrimmer)) {
                    layers.append(layer);
                    reported.append(asset);
                }
            }
        } else if (key == common::TypeModel3DAsset) {
            for (const boost::any& element : it.value()) {
                const auto asset = boost::any_cast<std::shared_ptr<ledra::AbstractAsset>>(element);
                const auto model3d = std::dynamic_pointer_cast<ledra::Model3DAsset>(asset);
                if (!model3d)
                    continue;
                layers.append(common::NewLayers::NewModel3DLayer(model3d, model->Settings(), nullptr));
                reported.append(asset);
            }
        } else if (key == common::TypeAnyLayer) {
            // These layers have no asset to report, so the two lists can differ in length and must
            // not be paired by index.
            for (const boost::any& element : it.value())
                layers.append(boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(element));
        }
    }
    // Filled by the insertion and read afterwards: it is still empty when the camera was declined.
    QHash<int, QList<qvtl::QvID>> selection;
    if (!layers.isEmpty()) {
        {
            common::CommandTransaction transaction(model, Tr("Insert Layer(s)"));
            InsertDroppedLayers(layers, data, selection);
        }
        // Told only for layers that went in: a declined camera inserts nothing.
        const auto reporter = document ? document->AnalyticsReporter() : nullptr;
        if (reporter && !selection.isEmpty()) {
            for (const auto& asset : reported)
                reporter->ReportAssetInsertedToComposition(asset, data.dropFrame, static_cast<int>(data.dropIndex));
        }
        return;
    }
    // From here on one kind is handled at a time. A table of several kinds without any layer is
    // ignored as a whole, since only its first key would be read below.
    if (objects.size() != 1)
        return;
    const int key = objects.cbegin().key();
    const QList<boost::any>& elements = objects.cbegin().value();
    if (key == common::TypeModel3DInstance) {
        const auto target = ItemAt(data.globalPos);
        // Only the property tree can put an instance into an existing layer. Over the timeline,
        // the viewer or another kind of layer, the drop goes on to make new 3D model layers.
        if (DropTargetType() == 1 && target && target->Type() == ledra::LayerType_Model3D) {
            // Into the 3D model layer under the drop, copies into the other selected ones.
            {
                const common::CommandTransaction step(model, Tr("Insert 3D Model Instance(s)"));
                QList<std::shared_ptr<ledra::Model3DAssetInstance>> instances;
                for (const boost::any& element : elements)
                    instances.append(boost::any_cast<std::shared_ptr<ledra::Model3DAssetInstance>>(element));
                // The static cast rests on the layer type tested above.
                const auto layer = std::static_pointer_cast<ledra::Model3DLayer>(target);
                const std::size_t count = layer->Model3DAssetInstances().Count();
                // Kept within 0 and the count: with 2 instances, index 5 gives 2 and index -1
                // gives 0. The lower bound has to be applied before the conversion, because -1 as
                // an unsigned number would be huge and end up at the back instead of the front.
                const std::size_t at = data.hasDropIndex
                    ? std::min<std::size_t>(count, std::size_t(std::max<qint64>(0, data.dropIndex)))
                    : count;
                CompositionTools::InsertModel3DInstance(model, instances, layer, at, selection);
            }
            CompositionTools::SelectAndExpand(model, selection, true, true);
            return;
        }
        common::CommandTransaction transaction(model, Tr("Insert 3D Model Layer(s)"));
        QList<boost::any> made;
        for (const boost::any& element : elements) {
            const auto instance = boost::any_cast<std::shared_ptr<ledra::Model3DAssetInstance>>(element);
            // An instance whose identifier does not lead to a 3D model asset is skipped, and the
            // others still get their layers.
            const auto asset =
                std::dynamic_pointer_cast<ledra::Model3DAsset>(project->Assets().GetByID(instance->AssetID()));
            // Stored as an AbstractLayer pointer because the second pass through DropExternal
            // unpacks exactly that type.
            if (asset)
                made.append(std::shared_ptr<ledra::AbstractLayer>(
                    common::NewLayers::NewModel3DLayer(asset, model->Settings(), instance)));
        }
        // Calls this method again with the layers as the only key, so they take the ordinary layer
        // path, camera question included. That pass opens its own transaction inside this one.
        if (!made.isEmpty())
            DropExternal({{common::TypeAnyLayer, made}}, data);
        return;
    }
    if (key == common::TypeModel3DAnimationInstance) {
        // An animation needs an existing model instance to go into, which is looked up only in the
        // property tree; elsewhere the drop does nothing.
        const auto instance = DropTargetType() == 1 ? ModelInstanceAt(data.globalPos) : nullptr;
        if (!instance)
            return;
        {
            const common::CommandTransaction step(model, Tr("Insert 3D Model Animation Instance(s)"));
            QList<std::shared_ptr<ledra::Model3DAnimationAssetInstance>> animations;
            for (const boost::any& element : elements)
                animations.append(boost::any_cast<std::shared_ptr<ledra::Model3DAnimationAssetInstance>>(element));
            // The same limits as for model instances: without a drop index the animations go
            // behind the existing ones, so with 4 present they start at 4.
            const std::size_t count = instance->AnimationInstances().Count();
            const std::size_t at = data.hasDropIndex
                ? std::min<std::size_t>(count, std::size_t(std::max<qint64>(0, data.dropIndex)))
                : count;
            CompositionTools::InsertModel3DAnimationInstance(model, animations, instance, at, selection);
        }
        CompositionTools::SelectAndExpand(model, selection, true, true);
        return;
    }
    if (key == common::TypeAnyEffect) {
        const auto layer = ItemAt(data.globalPos);
        std::vector<std::shared_ptr<ledra::EffectInstance>> effects;
        for (const boost::any& element : elements)
            effects.push_back(boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(element));
        // Must come before the insertion, as the view may still change the effects here.
        PrepareEffectInstances(effects, data.globalPos);
        DropInsertTools tools(model);
        if (data.hasDropIndex)
            tools.InsertDazezov(effects, layer, static_cast<size_t>(data.dropIndex), selection);
        else
            tools.AppendDazezov(effects, layer, selection);
        // The end of the drag is signalled whether or not an effect went in, while the controls
        // panel is opened and activated further down only when the selection shows that one did.
        const auto controller = document ? document->SignalSlotController() : nullptr;
        if (controller)
            emit controller->SignalExternalDragComplete();
        CompositionTools::SelectAndExpand(model, selection, true, true);
        if (controller && !selection.isEmpty()) {
            emit controller->SignalOpenPanelFromType(static_cast<int32_t>(common::PanelTypeControls));
            emit controller->SignalSetPanelActive(common::PanelTypeControls);
        }
    }
}

} // namespace kesp::ui::composition
