#include "composition/rows/GroupRowWidgets.h"

#include "commands/InsertTrackerCmd.h"
#include "commands/particles/ParticleListCommands.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/ExpandMsg.h"
#include "common/PanelType.h"
#include "common/SelectionChangedMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/tracking/Tracker.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QMessageBox>
#include <QToolButton>
#include <QVariant>

#include <boost/any.hpp>

#include <algorithm>
#include <stdexcept>
#include <type_traits>

namespace kesp::ui::composition {

namespace {

std::shared_ptr<pyxa::Pyxa> EngineOf(const CompositionModel& model)
{
    const auto document = model.Document();
    return document ? document->ParticleEngine() : nullptr;
}

template <class T>
std::shared_ptr<T> Held(const boost::any& object)
{
    if (const auto* held = boost::any_cast<std::shared_ptr<T>>(&object))
        return *held;
    if (const auto* effect = boost::any_cast<std::shared_ptr<ledra::Abstract3DEffect>>(&object))
        if constexpr (std::is_base_of_v<ledra::Abstract3DEffect, T>)
            return std::dynamic_pointer_cast<T>(*effect);
    return nullptr;
}

/// Makes the object the selection and opens its row: the message opens the rows above it, the
/// row itself takes the expanded state of both tree kinds here.
void SelectAndOpen(CompositionModel& model, int kind, const qvtl::QvID& id)
{
    QHash<int, QList<qvtl::QvID>> objects;
    objects[kind] = {id};
    common::SelectionChangedMsg select(objects, common::TypeNone, qvtl::QvID::Null(), 0, 2);
    model.Notify(select);
    common::ExpandMsg expand;
    expand.items = objects;
    model.Notify(expand);
    const auto row = model.Rows().FindByID(id);
    if (!row)
        return;
    const auto opened = common::TreeItem::CreateGroupItem(QString(), 0, 0);
    opened->SetState(row->State() | common::TreeItem::StateExpanded | common::TreeItem::StateExpandedInTimeline);
    common::TreeItem::InheritExpansionState(opened, row, model.shared_from_this());
}

} // namespace

ParticleGroupRowWidget::ParticleGroupRowWidget(const std::shared_ptr<CompositionModel>& model,
                                               const std::shared_ptr<common::TreeItem>& row, QWidget* parent,
                                               const QString& toolTip)
    : LabelledRowWidget(model, row, parent)
{
    m_button = AddInsertButton(toolTip, false);
    m_button->setPopupMode(QToolButton::InstantPopup);
    connect(m_button, &QToolButton::clicked, this, [this] { Insert(); });
}

template <class T>
std::shared_ptr<T> ParticleGroupRowWidget::Owner() const
{
    const auto model = Model();
    const auto row = Item();
    if (!model || !row)
        return nullptr;
    return Held<T>(model->Object(row->OwnerID(), common::TypeNone));
}

void ParticleGroupRowWidget::SelectAndExpand(int kind, const qvtl::QvID& id) const
{
    if (const auto model = Model())
        SelectAndOpen(*model, kind, id);
}

EmitterSystemGroupWidget::EmitterSystemGroupWidget(const std::shared_ptr<CompositionModel>& model,
                                                   const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : ParticleGroupRowWidget(model, row, parent,
                             QCoreApplication::translate("EmitterSystemGroupWidget", "Insert Emitter"))
    , m_effect(Owner<pyxa::Particle3DEffect>())
{
}

void EmitterSystemGroupWidget::Insert()
{
    const auto effect = m_effect.lock();
    const auto model = Model();
    if (!effect || !model)
        return;
    const auto emitter = pyxa::RootEmitterSystem::Create(EngineOf(*model), 0);
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(
        self, new common::InsertRootEmitterSystemCmd(self, emitter, effect, effect->RootEmitterSystems().Count()));
    SelectAndExpand(common::TypeEmitter, emitter->ID());
}

DeflectorGroupWidget::DeflectorGroupWidget(const std::shared_ptr<CompositionModel>& model,
                                           const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : ParticleGroupRowWidget(model, row, parent,
                             QCoreApplication::translate("DeflectorGroupWidget", "Insert Deflector"))
    , m_effect(Owner<pyxa::Particle3DEffect>())
{
}

void DeflectorGroupWidget::Insert()
{
    const auto effect = m_effect.lock();
    const auto model = Model();
    if (!effect || !model)
        return;
    const auto deflector = pyxa::Deflector::Create(0);
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self,
                              new common::InsertDeflectorCmd(self, deflector, effect, effect->Deflectors().Count()));
    SelectAndExpand(common::TypeDeflector, deflector->ID());
}

ForceGroupWidget::ForceGroupWidget(const std::shared_ptr<CompositionModel>& model,
                                   const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : ParticleGroupRowWidget(model, row, parent, QCoreApplication::translate("ForceGroupWidget", "Insert Force"))
    , m_effect(Owner<pyxa::Particle3DEffect>())
{
}

void ForceGroupWidget::Insert()
{
    const auto effect = m_effect.lock();
    const auto model = Model();
    if (!effect || !model)
        return;
    const auto force = pyxa::Force::Create(0, 0);
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self, new common::InsertForceCmd(self, force, effect, effect->Forces().Count()));
    SelectAndExpand(common::TypeForce, force->ID());
}

FreeEmitterSystemGroupWidget::FreeEmitterSystemGroupWidget(const std::shared_ptr<CompositionModel>& model,
                                                           const std::shared_ptr<common::TreeItem>& row,
                                                           QWidget* parent)
    : ParticleGroupRowWidget(model, row, parent,
                             QCoreApplication::translate("FreeEmitterSystemGroupWidget", "Insert Mobile Emitter"))
    , m_emitter(Owner<pyxa::RootEmitterSystem>())
{
}

void FreeEmitterSystemGroupWidget::Insert()
{
    const auto root = m_emitter.lock();
    const auto model = Model();
    if (!root || !model)
        return;
    const auto mobile = pyxa::FreeEmitterSystem::Create(EngineOf(*model));
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(
        self, new common::InsertFreeEmitterSystemCmd(self, mobile, root, root->FreeEmitterSystems().Count()));
    SelectAndExpand(common::TypeMobileEmitter, mobile->ID());
}

LayerPropertyTreeParticleGroupWidget::LayerPropertyTreeParticleGroupWidget(
    const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : ParticleGroupRowWidget(
        model, row, parent,
        QCoreApplication::translate("LayerPropertyTreeParticleGroupWidget", "Insert Particle System"))
{
}

void LayerPropertyTreeParticleGroupWidget::Insert()
{
    const auto model = Model();
    const auto row = Item();
    if (!model || !row)
        return;
    // The owner's own row tells an emitter from a mobile emitter.
    const auto ownerRow = model->Rows().FindByID(row->OwnerID());
    if (!ownerRow)
        return;
    common::EmitterVariant owner;
    std::size_t count = 0;
    if (ownerRow->Kind() == common::TypeEmitter) {
        const auto root = Owner<pyxa::RootEmitterSystem>();
        if (!root)
            return;
        count = root->ParticleSystems().Count();
        owner = root;
    } else {
        const auto mobile = Owner<pyxa::FreeEmitterSystem>();
        if (!mobile)
            return;
        count = mobile->ParticleSystems().Count();
        owner = mobile;
    }
    const auto system = pyxa::ParticleSystem::Create(EngineOf(*model), 200.0);
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self, new common::InsertParticleSystemCmd(self, system, owner, count));
    SelectAndExpand(common::TypeParticleSystem, system->ID());
}

TrackerGroupWidget::TrackerGroupWidget(const std::shared_ptr<CompositionModel>& model,
                                       const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : LabelledRowWidget(model, row, parent)
    // The group stands under its layer, whose ID it carries as its owner.
    , m_layer(OwnerLayer())
{
    m_button = AddInsertButton(QCoreApplication::translate("TrackerGroupWidget", "Insert Tracker"), true);
    connect(m_button, &QToolButton::clicked, this, [this] { AddTracker(); });
}

void TrackerGroupWidget::AddTracker()
{
    const auto layer = m_layer.lock();
    const auto model = Model();
    if (!layer || !model || !model->Project())
        return;
    const ledra::AssetList& assets = model->Project()->Assets();
    if (!layer->HasVideo(assets)) {
        QMessageBox::warning(window(), QString(),
                             QCoreApplication::translate("TrackerGroupWidget",
                                                         "A tracker cannot be created because the layer has no video."),
                             QMessageBox::Ok);
        return;
    }
    std::pair<int, int> size;
    try {
        size = common::DataUtilities::LayerDimensions(layer, assets);
    } catch (const std::logic_error&) {
        return; // a layer without a picture size tracks nothing
    }
    const auto document = model->Document();
    const float smaller = static_cast<float>(std::min(size.first, size.second));
    const float feature = std::min(smaller, common::DataUtilities::HandleSize());
    const float search = common::DataUtilities::DefaultTrackingFeatureSize(layer, document);
    const common::DataUtilities::Point2 secondary = common::DataUtilities::DefaultTrackingSearchOffset(layer, document);
    const std::size_t count = layer->Trackers().Count();
    const std::wstring name =
        QCoreApplication::translate("TrackerGroupWidget", "Tracker %1").arg(count + 1).toStdWString();
    const auto tracker = ledra::Tracker::Create(layer->ID(), name, common::DataUtilities::Point2{0.0f, 0.0f}, secondary,
                                                feature, search);
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self, new common::AppendTrackerCmd(self, tracker, layer));

    SelectAndOpen(*model, common::TypeTracker, tracker->ID());

    // The user goes on in the tracking panel, with the layer's viewer current.
    const auto controller = document ? document->SignalSlotController() : nullptr;
    if (!controller)
        return;
    emit controller->SignalOpenPanelFromType(common::PanelTypeTrack);
    emit controller->SignalSetPanelActive(common::PanelTypeTrack);
    emit controller->SignalOpenPanelFromType(common::PanelTypeLayer);
    emit controller->SignalSetCurrentPanel(common::PanelTypeLayer);
}

} // namespace kesp::ui::composition
