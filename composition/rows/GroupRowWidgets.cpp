#include "composition/rows/GroupRowWidgets.h"

#include "app/KespDocument.h"
#include "common/DataType.h"
#include "common/ExpandMsg.h"
#include "common/SelectionChangedMsg.h"
#include "composition/CompositionModel.h"
#include "dazezov/PropertyIndex.h"
#include "editors/ParticleListCommands.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "engines/pyxa/objects/FreeEmitterSystem.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "inspector/TreeItem.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QToolButton>
#include <QVariant>

#include <boost/any.hpp>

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

} // namespace

ParticleGroupRowWidget::ParticleGroupRowWidget(const std::shared_ptr<CompositionModel>& model,
                                               const std::shared_ptr<common::TreeItem>& row, QWidget* parent,
                                               const QString& toolTip)
    : LabelledRowWidget(model, row, parent)
{
    m_button = new QToolButton(this);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setArrowType(Qt::LeftArrow);
    m_button->setPopupMode(QToolButton::InstantPopup);
    m_button->setToolTip(toolTip);
    m_button->setProperty("special-style", QStringLiteral("property-icon-button"));
    m_button->setProperty("icon-image", QStringLiteral("new-add-plus"));
    Layout()->addWidget(m_button);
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
    const auto model = Model();
    if (!model)
        return;
    QHash<int, QList<qvtl::QvID>> objects;
    objects[kind] = {id};
    common::SelectionChangedMsg select(objects, common::TypeNone, qvtl::QvID::Null(), 0, 2);
    model->Notify(select);
    common::ExpandMsg expand;
    expand.items = objects;
    model->Notify(expand);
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

} // namespace kesp::ui::composition
