#include "composition/rows/ChoiceRowWidgets.h"

#include "common/DataType.h"
#include "composition/CompositionModel.h"
#include "editors/SetDeflectorShapeCmd.h"
#include "editors/SetForceShapeCmd.h"
#include "editors/SetForceStrategyCmd.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/pyxa/objects/Deflector.h"
#include "engines/pyxa/objects/Force.h"
#include "inspector/TreeItem.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QSignalBlocker>
#include <QVariant>

#include <boost/any.hpp>

namespace kesp::ui::composition {

PartChoiceRowWidget::PartChoiceRowWidget(const std::shared_ptr<CompositionModel>& model,
                                         const std::shared_ptr<common::TreeItem>& row, QWidget* parent, int field,
                                         const char* context, const Choices& choices)
    : LabelledRowWidget(model, row, parent)
    , m_field(field)
{
    kivo::IntegerListEditor list;
    for (const auto& [text, value] : choices)
        list.entries.push_back({QCoreApplication::translate(context, text), value});
    m_combo = new kivo::IntegerComboBox(this);
    m_combo->setProperty("special-style", QStringLiteral("property-combo"));
    m_combo->setFocusPolicy(Qt::NoFocus);
    m_combo->setFixedWidth(100);
    {
        // The combo shows no value until the first refresh; filling it is no pick.
        const QSignalBlocker block(m_combo.data());
        m_combo->SetEditorData(list);
        m_combo->setCurrentIndex(-1);
    }
    Layout()->insertWidget(1, m_combo);
    connect(m_combo, &kivo::IntegerComboBox::ValueChanged, this, [this](int32_t value) { ChoiceChanged(value); });
}

template <class T>
std::shared_ptr<T> PartChoiceRowWidget::Owner() const
{
    const auto model = Model();
    const auto row = Item();
    if (!model || !row)
        return nullptr;
    const boost::any object = model->Object(row->OwnerID(), common::TypeNone);
    const auto* held = boost::any_cast<std::shared_ptr<T>>(&object);
    return held ? *held : nullptr;
}

void PartChoiceRowWidget::UpdateAll() { UpdateField(m_field); }

void PartChoiceRowWidget::UpdateField(int field)
{
    if (field != m_field || !m_combo)
        return;
    const int type = CurrentType();
    if (type < 0)
        return;
    const QSignalBlocker block(m_combo.data());
    m_combo->SetValue(type);
}

void PartChoiceRowWidget::ChoiceChanged(int value)
{
    const int type = CurrentType();
    const auto model = Model();
    if (type < 0 || value == type || !model)
        return;
    Replace(model, value);
}

LayerPropertyTreeDeflectorShapeWidget::LayerPropertyTreeDeflectorShapeWidget(
    const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : PartChoiceRowWidget(model, row, parent, 4201, "LayerPropertyTreeDeflectorShapeWidget",
                          {{QT_TRANSLATE_NOOP("LayerPropertyTreeDeflectorShapeWidget", "Layer"), 1},
                           {QT_TRANSLATE_NOOP("LayerPropertyTreeDeflectorShapeWidget", "Cuboid"), 0}})
    , m_deflector(Owner<pyxa::Deflector>())
{
}

int LayerPropertyTreeDeflectorShapeWidget::CurrentType() const
{
    const auto deflector = m_deflector.lock();
    return deflector && deflector->Shape() ? int(deflector->Shape()->Type()) : -1;
}

void LayerPropertyTreeDeflectorShapeWidget::Replace(const std::shared_ptr<CompositionModel>& model, int value)
{
    const auto deflector = m_deflector.lock();
    if (!deflector)
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self,
                              new common::SetDeflectorShapeCmd(self, deflector, pyxa::DeflectorShape::Create(value)));
}

LayerPropertyTreeForceShapeWidget::LayerPropertyTreeForceShapeWidget(const std::shared_ptr<CompositionModel>& model,
                                                                     const std::shared_ptr<common::TreeItem>& row,
                                                                     QWidget* parent)
    : PartChoiceRowWidget(model, row, parent, 4301, "LayerPropertyTreeForceShapeWidget",
                          {{QT_TRANSLATE_NOOP("LayerPropertyTreeForceShapeWidget", "Global"), 0},
                           {QT_TRANSLATE_NOOP("LayerPropertyTreeForceShapeWidget", "Cuboid"), 1}})
    , m_force(Owner<pyxa::Force>())
{
}

int LayerPropertyTreeForceShapeWidget::CurrentType() const
{
    const auto force = m_force.lock();
    return force && force->Shape() ? int(force->Shape()->Type()) : -1;
}

void LayerPropertyTreeForceShapeWidget::Replace(const std::shared_ptr<CompositionModel>& model, int value)
{
    const auto force = m_force.lock();
    if (!force)
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self, new common::SetForceShapeCmd(self, force, pyxa::ForceShape::Create(value)));
}

LayerPropertyTreeForceStrategyWidget::LayerPropertyTreeForceStrategyWidget(
    const std::shared_ptr<CompositionModel>& model, const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : PartChoiceRowWidget(model, row, parent, 4302, "LayerPropertyTreeForceStrategyWidget",
                          {{QT_TRANSLATE_NOOP("LayerPropertyTreeForceStrategyWidget", "Direction"), 0},
                           {QT_TRANSLATE_NOOP("LayerPropertyTreeForceStrategyWidget", "Attraction"), 1},
                           {QT_TRANSLATE_NOOP("LayerPropertyTreeForceStrategyWidget", "Detraction"), 2},
                           {QT_TRANSLATE_NOOP("LayerPropertyTreeForceStrategyWidget", "Turbulence"), 3}})
    , m_force(Owner<pyxa::Force>())
{
}

int LayerPropertyTreeForceStrategyWidget::CurrentType() const
{
    const auto force = m_force.lock();
    return force && force->Strategy() ? int(force->Strategy()->Type()) : -1;
}

void LayerPropertyTreeForceStrategyWidget::Replace(const std::shared_ptr<CompositionModel>& model, int value)
{
    const auto force = m_force.lock();
    if (!force)
        return;
    const auto self = std::static_pointer_cast<common::CommonModel>(model);
    common::CommonModel::Push(self, new common::SetForceStrategyCmd(self, force, pyxa::ForceStrategy::Create(value)));
}

} // namespace kesp::ui::composition
