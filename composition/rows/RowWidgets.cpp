/*
 * Builds the controls that sit inside property tree rows: insert buttons that open the document's
 * effect menu, combo boxes that choose a parent layer, and an editable animation name with a
 * status tag. The widgets hold the model and their edited objects through weak pointers and lock
 * them at each use, so a row may outlive what it shows. Project state flows into the controls
 * through UpdateAll, UpdateProperty and UpdateField, while edits flow back as commands pushed on
 * the model. The parent-layer rows share one base class, which leaves the choice of object,
 * property manager and command to its subclasses.
 */
#include "composition/rows/RowWidgets.h"

#include "commands/SetClipWindowParentLayerCmd.h"
#include "commands/SetFieldCmd.h"
#include "commands/SetParentLayerCmd.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "dialogs/EffectTreeMenu.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/ledra/assets/AssetList.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/model3d/Model3DAnimationAssetInstance.h"
#include "engines/ledra/model3d/Model3DAnimationAssetPair.h"
#include "engines/ledra/model3d/Model3DAssetInstance.h"
#include "engines/ledra/model3d/Model3DTransformNode.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/editors/LayerComboBox.h"

#include <QCoreApplication>
#include <QHBoxLayout>

#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <boost/any.hpp>

namespace kesp::ui::composition {

// The model is kept only as a weak reference, so a row widget never prolongs its life. Methods
// must lock it through Model() and cope with null.
LabelledRowWidget::LabelledRowWidget(const std::shared_ptr<CompositionModel>& model,
                                     const std::shared_ptr<common::TreeItem>& row, QWidget* parent, int parts)
    : PropertyTreeWidget(row, parts, parent)
    , m_model(model)
{
}

LabelledRowWidget::~LabelledRowWidget() = default;

// The row's owner ID is looked up at each call. Null comes back in three cases: the model is gone,
// the row is gone, or the owner is not a layer.
std::shared_ptr<ledra::AbstractLayer> LabelledRowWidget::OwnerLayer() const
{
    const auto model = Model();
    const auto row = Item();
    if (!model || !row)
        return nullptr;
    try {
        return model->GetLayer(row->OwnerID(), common::TypeNone);
    } catch (const boost::bad_any_cast&) {
        // An owner that is some other kind of object shows up as a failed any cast, which is an
        // ordinary outcome here and must not escape into the constructors that call this.
        return nullptr;
    }
}

QToolButton* AddRowInsertButton(common::PropertyTreeWidget& row, const QString& toolTip, bool plain)
{
    // The row becomes the button's Qt parent and deletes it, so callers keep the returned pointer
    // without owning it.
    auto* button = new QToolButton(&row);
    button->setFocusPolicy(Qt::NoFocus);
    button->setArrowType(Qt::LeftArrow);
    button->setToolTip(toolTip);
    // Style sheet selectors can match dynamic properties like these, but Qt does not evaluate the
    // selectors again when a property changes later. They are therefore set while the button is
    // being built.
    button->setProperty("special-style", QStringLiteral("property-icon-button"));
    // Without plain the property stays unset instead of being set to false.
    if (plain)
        button->setProperty("no-background", true);
    button->setProperty("icon-image", QStringLiteral("new-add-plus"));
    row.Layout()->addWidget(button);
    return button;
}

QToolButton* LabelledRowWidget::AddInsertButton(const QString& toolTip, bool plain)
{
    return AddRowInsertButton(*this, toolTip, plain);
}

// Label() is tested because the parts passed to the constructor are a choice of the subclass; the
// animation row, for example, asks for PartNameEdit instead of the default PartLabel.
void LabelledRowWidget::UpdateAll()
{
    const auto row = Item();
    if (row && Label())
        Label()->setText(row->Label());
}

// ---- effect group rows ---------------------------------------------------------------------

LayerEffectGroupRowWidget::LayerEffectGroupRowWidget(const std::shared_ptr<CompositionModel>& model,
                                                     const std::shared_ptr<common::TreeItem>& row, QWidget* parent,
                                                     Group group, const QString& toolTip)
    : LabelledRowWidget(model, row, parent)
    , m_group(group)
    // The group stands under its layer, whose ID it carries as its owner.
    , m_layer(OwnerLayer())
{
    m_button = AddInsertButton(toolTip, true);
    // Passing this as the context object ends the connection together with the widget, so the
    // lambda cannot run on a destroyed row.
    connect(m_button, &QToolButton::clicked, this, [this] { InsertEffect(); });
}

// The geometry group gives {8} and the behaviour group {9}, whatever the layer. The remaining
// group starts from {2, 11, 10} and gains 3 for an asset layer with audio, giving {2, 11, 10, 3};
// a text layer stays at {2, 11, 10}.
QList<int> LayerEffectGroupRowWidget::Categories() const
{
    switch (m_group) {
    case GroupGeometry: return {8};
    case GroupBehaviors: return {9};
    case GroupDazezov: break;
    }
    QList<int> codes{2, 11, 10};
    // If the layer or the model is gone, the basic list is still returned, just without the audio
    // code.
    const auto layer = m_layer.lock();
    const auto model = Model();
    if (layer && layer->Type() == ledra::LayerType_Asset && model && model->Project()
        && layer->HasAudio(model->Project()->Assets()))
        codes.append(3); // the audio effects
    return codes;
}

// A click only prepares the menu and moves the selection. No command is pushed here, so opening
// the menu and dismissing it adds nothing to the undo history.
void LayerEffectGroupRowWidget::InsertEffect()
{
    const auto layer = m_layer.lock();
    const auto model = Model();
    if (!layer || !model)
        return;
    const auto document = model->Document();
    const auto menu = document ? document->EffectTreeMenu() : nullptr;
    if (!menu)
        return;
    // The menu is obtained from the document and not owned by the row, so it is prepared again on
    // every click, before it is shown, with this row's categories and this composition's ID. The
    // last argument is true only for text layers.
    menu->Prepare(Categories(), model->ID(), true, layer->Type() == ledra::LayerType_Text);
    menu->show();
    QHash<int, QList<qvtl::QvID>> selection;
    // The selection is keyed by the data type that matches the layer's own type, and its list
    // holds just this layer.
    selection[static_cast<int>(common::DataUtilities::LayerDataType(layer->Type()))] = {layer->ID()};
    common::SelectionChangedMsg select(selection, common::TypeNone, qvtl::QvID::Null(), 0, 2);
    model->Notify(select);
}

// Fixes the group and the tool tip; everything else is inherited. This is the one group whose
// categories depend on the layer.
LayerPropertyTreeEffect2DGroupWidget::LayerPropertyTreeEffect2DGroupWidget(
    const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : LayerEffectGroupRowWidget(model, row, parent, GroupDazezov,
                                QCoreApplication::translate("LayerPropertyTreeEffect2DGroupWidget", "Insert 2D Effect"))
{
}

// Differs from its siblings only in its group, for which Categories() returns {8}, and in its tool
// tip.
LayerPropertyTreeGeometryDazezovGroupWidget::LayerPropertyTreeGeometryDazezovGroupWidget(
    const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : LayerEffectGroupRowWidget(
        model, row, parent, GroupGeometry,
        QCoreApplication::translate("LayerPropertyTreeGeometryDazezovGroupWidget", "Insert Geometry Effect"))
{
}

// Differs from its siblings only in its group, for which Categories() returns {9}, and in its tool
// tip.
LayerPropertyTreeBehaviorDazezovGroupWidget::LayerPropertyTreeBehaviorDazezovGroupWidget(
    const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : LayerEffectGroupRowWidget(
        model, row, parent, GroupBehaviors,
        QCoreApplication::translate("LayerPropertyTreeBehaviorDazezovGroupWidget", "Insert Behavior Effect"))
{
}

// ---- parent-layer rows ----------------------------------------------------------------------

ParentLayerRowWidget::ParentLayerRowWidget(const std::shared_ptr<CompositionModel>& model,
                                           const std::shared_ptr<common::TreeItem>& row, QWidget* parent,
                                           const char* key)
    : LabelledRowWidget(model, row, parent)
    , m_key(key)
{
}

ParentLayerRowWidget::~ParentLayerRowWidget() = default;

common::LayerComboBox* ParentLayerRowWidget::Combo() const { return m_combo; }

// Must be called from the constructor of a subclass, after its weak pointer is set. It reaches
// OwningLayer() and Properties(), which are pure virtual in this class, so the base constructor
// cannot call it.
void ParentLayerRowWidget::Initialize()
{
    m_combo = new common::LayerComboBox(this);
    m_combo->setProperty("special-style", QStringLiteral("property-combo"));
    m_combo->setFocusPolicy(Qt::NoFocus);
    m_combo->setFixedWidth(100);
    // Index 1 puts the combo directly behind the first item of the row's layout.
    Layout()->insertWidget(1, m_combo);
    connect(m_combo, &common::LayerComboBox::LayerChanged, this,
            [this](ledra::LayerPtr layer) { OnLayerChanged(layer); });
    // Fills the list and then selects the current parent, so the row is complete when the
    // constructor returns.
    UpdateParentLayers();
}

// Passes the row's own key, so the filter in UpdateProperty always lets the call through.
void ParentLayerRowWidget::UpdateAll() { UpdateProperty(m_key); }

void ParentLayerRowWidget::UpdateProperty(const std::string& key)
{
    // Property changes of other keys are ignored. The comparison is by content, because key is a
    // std::string. m_key is a bare pointer that is not copied, so subclasses must pass a string
    // that outlives the widget, as the literals here do.
    if (key != m_key || !m_combo)
        return;
    const auto properties = Properties();
    if (!properties)
        return;
    // The pointer form of boost::get yields null instead of throwing when the value is not an ID.
    // The combo is then given the null ID, the same as for a row without a parent.
    const auto* id = boost::get<qvtl::QvID>(&properties->StaticValue(m_key));
    m_combo->SelectLayerID(id ? *id : qvtl::QvID::Null());
}

// Does nothing until Initialize has created the combo, and nothing once the model or the layer is
// gone.
void ParentLayerRowWidget::UpdateParentLayers()
{
    const auto model = Model();
    const auto layer = OwningLayer();
    if (!model || !layer || !m_combo)
        return;
    const auto& project = model->Project();
    m_combo->SetProject(project);
    // Without a project there is no composition to list, and the combo is populated with null
    // instead.
    m_combo->Populate(project ? layer->ParentComposition(project->Assets()) : nullptr, layer);
    // The selection is restored last, because an ID can only be found in the combo once its
    // entries exist.
    UpdateProperty(m_key);
}

// This check covers all PushParent implementations: they use Model() and OwningLayer() without
// testing them again. The chosen layer itself may be null and is passed on as it is.
void ParentLayerRowWidget::OnLayerChanged(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    if (Model() && OwningLayer())
        PushParent(layer);
}

// The model must not be null, since it is dereferenced in the initialiser list. A null row is
// tolerated there and looks up the null ID.
Model3DTransformNodeWidget::Model3DTransformNodeWidget(const std::shared_ptr<CompositionModel>& model,
                                                       const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : ParentLayerRowWidget(model, row, parent, "parentLayerID")
    , m_node(model->ObjectAs<ledra::Model3DTransformNode>(row ? row->ID() : qvtl::QvID::Null(), common::TypeNone))
{
    // Runs after m_node is set, because filling the combo already asks for the owning layer and
    // the properties.
    Initialize();
}

// The layer is not cached: it is looked up through the node's ID on each call, so the result
// follows the model.
std::shared_ptr<ledra::AbstractLayer> Model3DTransformNodeWidget::OwningLayer() const
{
    const auto model = Model();
    const auto node = m_node.lock();
    if (!model || !node)
        return nullptr;
    return model->GetLayer(node->ID(), common::TypeNone);
}

std::shared_ptr<ledra::PropertyManager> Model3DTransformNodeWidget::Properties() const
{
    const auto node = m_node.lock();
    return node ? node->Properties() : nullptr;
}

// The command changes the transform node, not the layer that holds it. The model is cast to its
// base class because commands and Push work on CommonModel.
void Model3DTransformNodeWidget::PushParent(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    const auto self = std::static_pointer_cast<common::CommonModel>(Model());
    common::CommonModel::Push(self, new common::SetParentLayerCmd(self, m_node.lock(), layer));
}

// The row's own ID is the layer's ID here, whereas the effect group rows find their layer through
// the row's owner.
Model3DClipWindowWidget::Model3DClipWindowWidget(const std::shared_ptr<CompositionModel>& model,
                                                 const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : ParentLayerRowWidget(model, row, parent, "clipWindowParentLayerID")
    , m_layer(model->GetLayer(row ? row->ID() : qvtl::QvID::Null(), common::TypeNone))
{
    // Effect3DClipWindowWidget inherits this constructor, so this call runs before that subclass
    // exists and virtual calls resolve to this class. That works because the subclass overrides
    // only PushParent, and the layer and the properties are found the same way for both.
    Initialize();
}

std::shared_ptr<ledra::PropertyManager> Model3DClipWindowWidget::Properties() const
{
    const auto layer = m_layer.lock();
    return layer ? layer->Properties() : nullptr;
}

// The command takes a Model3DLayer, so the owning layer is cast down to it; a layer of another
// type would turn into null.
void Model3DClipWindowWidget::PushParent(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    const auto self = std::static_pointer_cast<common::CommonModel>(Model());
    common::CommonModel::Push(self,
                              new common::SetModel3DClipWindowParentLayerCmd(
                                  self, std::dynamic_pointer_cast<ledra::Model3DLayer>(OwningLayer()), layer));
}

// A 3D effect layer would fail the cast to Model3DLayer in the base class, so this override casts
// to Effect3DLayer and pushes the matching command. The rest of the row is shared.
void Effect3DClipWindowWidget::PushParent(const std::shared_ptr<ledra::AbstractLayer>& layer)
{
    const auto self = std::static_pointer_cast<common::CommonModel>(Model());
    common::CommonModel::Push(self,
                              new common::SetEffect3DClipWindowParentLayerCmd(
                                  self, std::dynamic_pointer_cast<ledra::Effect3DLayer>(OwningLayer()), layer));
}

// ---- 3D model animation instance -----------------------------------------------------------

QString Model3DAnimationNameSuffix(const std::shared_ptr<ledra::Model3DAnimationAssetInstance>& animation,
                                   const std::shared_ptr<ledra::Model3DAssetInstance>& modelInstance,
                                   const ledra::AssetList& assets)
{
    // The tests below run in a fixed order and the first that applies decides the tag: offline,
    // then vertices, then materials.
    if (!animation)
        return QString();
    const auto asset = std::dynamic_pointer_cast<ledra::Model3DAnimationAsset>(assets.GetByID(animation->AssetID()));
    // Tested before the model instance is needed, so an offline asset is tagged even when
    // modelInstance is null.
    if (asset && asset->IsOffline())
        return QObject::tr("[Offline]");
    // With no asset or no model instance there is nothing to compare against, so the tag stays
    // empty.
    if (!asset || !modelInstance)
        return QString();
    std::shared_ptr<ledra::Model3DAnimationAsset> first;
    // The first online animation is the reference for the others. With A offline, B online and C
    // online, B becomes the reference: C is compared with B, and B with itself.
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
    // The pair joins the model's asset with this animation's asset. Failing to create it is
    // reported in the same way as materials that cannot be migrated.
    const auto pair = ledra::Model3DAnimationAssetPair::Create(model, asset, assets);
    if (!pair || !pair->CanMigrateAllMaterials())
        return QObject::tr("[Material Mismatch]");
    return QString();
}

// The value form of any_cast throws boost::bad_any_cast when the row's object is not an animation
// instance, so such a row cannot be built.
Model3DAnimationAssetInstanceWidget::Model3DAnimationAssetInstanceWidget(const std::shared_ptr<CompositionModel>& model,
                                                                         const std::shared_ptr<common::TreeItem>& row,
                                                                         QWidget* parent)
    : LabelledRowWidget(model, row, parent, PartNameEdit)
    , m_animation(boost::any_cast<std::shared_ptr<ledra::Model3DAnimationAssetInstance>>(
          model->Object(row ? row->ID() : qvtl::QvID::Null(), common::TypeNone)))
{
    // QLineEdit emits editingFinished both on Return and when focus is lost, so a single edit can
    // arrive twice. CommitName compares with the stored name to cope with that.
    connect(NameEdit(), &QLineEdit::editingFinished, this, &Model3DAnimationAssetInstanceWidget::CommitName);
}

// Replaces the base version, which writes to the label; this row is built with a name field
// instead.
void Model3DAnimationAssetInstanceWidget::UpdateAll()
{
    UpdateField(9701);
    UpdateField(2501);
}

// Field 9701 refreshes the name and 2501 recomputes the tag. Other field numbers are ignored.
void Model3DAnimationAssetInstanceWidget::UpdateField(int field)
{
    const auto animation = m_animation.lock();
    const auto model = Model();
    if (!animation || !model)
        return;
    if (field == 9701) {
        NameEdit()->setText(QString::fromStdWString(animation->Name()));
    } else if (field == 2501) {
        // An animation whose model instance has no row yet gets its tag when the tree asks again.
        const boost::any held = model->Object(animation->ParentInstanceID(), common::TypeNone);
        // The pointer form of any_cast gives null when the model returns nothing or another type,
        // and the tag is then computed without a model instance. The result points into held,
        // which must stay alive while it is used.
        const auto* instance = boost::any_cast<std::shared_ptr<ledra::Model3DAssetInstance>>(&held);
        m_suffix = Model3DAnimationNameSuffix(animation, instance ? *instance : nullptr, model->Project()->Assets());
        NameEdit()->SetSuffix(m_suffix);
    }
}

// Works on the instance passed in, whereas UpdateField looks the instance up in the model by
// ParentInstanceID.
void Model3DAnimationAssetInstanceWidget::OnUpdateNameSuffix(
    const std::shared_ptr<ledra::Model3DAssetInstance>& modelInstance)
{
    const auto animation = m_animation.lock();
    const auto model = Model();
    if (!animation || !model || !modelInstance)
        return;
    const auto& list = modelInstance->AnimationInstances();
    // Membership is decided by pointer identity, so rows whose animation belongs to another model
    // instance keep their tag.
    if (std::find(list.begin(), list.end(), animation) == list.end())
        return;
    m_suffix = Model3DAnimationNameSuffix(animation, modelInstance, model->Project()->Assets());
    NameEdit()->SetSuffix(m_suffix);
}

void Model3DAnimationAssetInstanceWidget::CommitName()
{
    const auto animation = m_animation.lock();
    const auto model = Model();
    if (!animation || !model)
        return;
    const std::wstring name = NameEdit()->text().toStdWString();
    // Leaving the field without a change also ends up here; returning keeps empty steps out of the
    // undo history.
    if (name == animation->Name())
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self,
                              new common::SetFieldCmd(self, common::TypeModel3DAnimationInstance, animation, 9701,
                                                      boost::any(name), boost::any(), nullptr));
}

} // namespace kesp::ui::composition
