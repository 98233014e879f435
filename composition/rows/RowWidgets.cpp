#include "composition/rows/RowWidgets.h"

#include "commands/SetFieldCmd.h"
#include "common/DataType.h"
#include "composition/CompositionModel.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAnimationAssetPair.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/project/Project.h"
#include "inspector/TreeItem.h"

#include <QLineEdit>

namespace kesp::ui::composition {

LabelledRowWidget::LabelledRowWidget(const std::shared_ptr<CompositionModel>& model,
                                     const std::shared_ptr<common::TreeItem>& row, QWidget* parent, int parts)
    : PropertyTreeWidget(row, parts, parent)
    , m_model(model)
{
}

LabelledRowWidget::~LabelledRowWidget() = default;

void LabelledRowWidget::UpdateAll()
{
    const auto row = Item();
    if (row && Label())
        Label()->setText(row->Label());
}

LayerPropertyTreeEffect2DWidget::LayerPropertyTreeEffect2DWidget(const std::shared_ptr<CompositionModel>& model,
                                                                 const std::shared_ptr<common::TreeItem>& row,
                                                                 const std::shared_ptr<ledra::EffectInstance>& effect,
                                                                 QWidget* parent)
    : LabelledRowWidget(model, row, parent)
    , m_effect(effect)
{
}

LayerPropertyTreeLayerWidget::LayerPropertyTreeLayerWidget(const std::shared_ptr<ledra::AbstractLayer>& layer,
                                                           const std::shared_ptr<CompositionModel>& model,
                                                           const std::shared_ptr<common::TreeItem>& row,
                                                           QWidget* parent)
    : LabelledRowWidget(model, row, parent, PartNameEdit)
    , m_layer(layer)
{
    UpdateAll();
}

void LayerPropertyTreeLayerWidget::UpdateAll()
{
    if (const auto layer = Layer())
        NameEdit()->setText(QString::fromStdWString(layer->Name()));
}

// ---- 3D model animation instance -----------------------------------------------------------

QString Model3DAnimationNameSuffix(const std::shared_ptr<ledra::Model3DAnimationAssetInstance>& animation,
                                   const std::shared_ptr<ledra::Model3DAssetInstance>& modelInstance,
                                   const ledra::AssetList& assets)
{
    if (!animation)
        return QString();
    const auto asset = std::dynamic_pointer_cast<ledra::Model3DAnimationAsset>(assets.GetByID(animation->AssetID()));
    if (asset && asset->IsOffline())
        return QObject::tr("[Offline]");
    if (!asset || !modelInstance)
        return QString();
    std::shared_ptr<ledra::Model3DAnimationAsset> first;
    for (const auto& each : modelInstance->AnimationInstances()) {
        if (!each)
            continue;
        const auto candidate = std::dynamic_pointer_cast<ledra::Model3DAnimationAsset>(assets.GetByID(each->AssetID()));
        if (candidate && !candidate->IsOffline()) {
            first = candidate;
            break;
        }
    }
    if (!ledra::Model3DAnimationAssetPair::CanCombineAnimations(first, asset))
        return QObject::tr("[Vertex Mismatch]");
    const auto model = std::dynamic_pointer_cast<ledra::Model3DAsset>(assets.GetByID(modelInstance->AssetID()));
    const auto pair = ledra::Model3DAnimationAssetPair::Create(model, asset, assets);
    if (!pair || !pair->CanMigrateAllMaterials())
        return QObject::tr("[Material Mismatch]");
    return QString();
}

Model3DAnimationAssetInstanceWidget::Model3DAnimationAssetInstanceWidget(const std::shared_ptr<CompositionModel>& model,
                                                                         const std::shared_ptr<common::TreeItem>& row,
                                                                         QWidget* parent)
    : LabelledRowWidget(model, row, parent, PartNameEdit)
    , m_animation(boost::any_cast<std::shared_ptr<ledra::Model3DAnimationAssetInstance>>(
          model->Object(row ? row->ID() : qvtl::QvID::Null(), common::TypeNone)))
{
    connect(NameEdit(), &QLineEdit::editingFinished, this, &Model3DAnimationAssetInstanceWidget::CommitName);
}

void Model3DAnimationAssetInstanceWidget::UpdateAll()
{
    UpdateField(9701);
    UpdateField(2501);
}

void Model3DAnimationAssetInstanceWidget::UpdateField(int field)
{
    const auto animation = m_animation.lock();
    const auto model = Model();
    if (!animation || !model)
        return;
    if (field == 9701) {
        NameEdit()->setText(QString::fromStdWString(animation->Name()));
    } else if (field == 2501) {
        const auto instance = boost::any_cast<std::shared_ptr<ledra::Model3DAssetInstance>>(
            model->Object(animation->ParentInstanceID(), common::TypeNone));
        m_suffix = Model3DAnimationNameSuffix(animation, instance, model->Project()->Assets());
    }
}

void Model3DAnimationAssetInstanceWidget::CommitName()
{
    const auto animation = m_animation.lock();
    const auto model = Model();
    if (!animation || !model)
        return;
    const std::wstring name = NameEdit()->text().toStdWString();
    if (name == animation->Name())
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self,
                              new common::SetFieldCmd(self, common::TypeModel3DAnimationInstance, animation, 9701,
                                                      boost::any(name), boost::any(), nullptr));
}

} // namespace kesp::ui::composition

namespace kesp::ui::common {

MaskPropertyTreeWidget::MaskPropertyTreeWidget(const std::shared_ptr<composition::CompositionModel>& model,
                                               const std::shared_ptr<TreeItem>& row,
                                               const std::shared_ptr<ledra::Mask>& mask, QWidget* parent)
    : LabelledRowWidget(model, row, parent)
    , m_mask(mask)
{
}

} // namespace kesp::ui::common
