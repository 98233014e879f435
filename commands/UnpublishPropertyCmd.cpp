#include "commands/UnpublishPropertyCmd.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/TimelineModel.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"
#include "engines/ledra/project/Project.h"

#include <algorithm>
#include <stdexcept>

namespace kesp::ui::common {

namespace {

using Property = ledra::CompositionTemplateProperty;

/// Whether the row's object is one whose properties can be published.
bool StandsForAProperty(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<TreeItem>& row)
{
    const boost::any object = PublishPropertyCmd::RowObject(model, row);
    if (row->Kind() == TypePropertyRow)
        return boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(&object)
            || boost::any_cast<std::shared_ptr<ledra::Mask>>(&object)
            || boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(&object);
    if (row->Kind() == TypeFieldRow)
        return boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(&object) != nullptr;
    return row->Kind() == TypeTextLayer;
}

} // namespace

UnpublishPropertyCmd::UnpublishPropertyCmd(const std::shared_ptr<CommonModel>& model_, const ShotPtr& compositeShot,
                                           const RowPtr& row, QUndoCommand* parent)
    : UnpublishPropertyCmd(
        model_, compositeShot,
        [&] {
            std::set<TreeItem*> seen;
            return RowPlan(model_, compositeShot, row, seen);
        }(),
        true, parent)
{
}

UnpublishPropertyCmd::UnpublishPropertyCmd(const std::shared_ptr<CommonModel>& model_, const ShotPtr& compositeShot,
                                           const Property& property, QUndoCommand* parent)
    : UnpublishPropertyCmd(
        model_, compositeShot,
        [&] {
            std::vector<Property> seen;
            return PropertyPlan(compositeShot, property, seen);
        }(),
        false, parent)
{
}

UnpublishPropertyCmd::UnpublishPropertyCmd(const std::shared_ptr<CommonModel>& model_, const ShotPtr& compositeShot,
                                           const Plan& plan, bool withText, QUndoCommand* parent)
    : CommonModelCmd(model_, parent)
    , m_node(plan.node)
    , m_property(plan.property)
    , m_compositeShot(compositeShot)
    , m_inert(plan.inert)
{
    if (m_inert)
        return;
    for (const Plan& linked : plan.linked)
        new UnpublishPropertyCmd(model_, compositeShot, linked, withText, this);
    if (withText)
        setText(tr("Unpublish Property: ") + QString::fromStdWString(m_node ? m_node->Name() : std::wstring()));
}

UnpublishPropertyCmd::~UnpublishPropertyCmd() { m_node.reset(); }

UnpublishPropertyCmd::Plan UnpublishPropertyCmd::RowPlan(const std::shared_ptr<CommonModel>& model,
                                                         const ShotPtr& compositeShot, const RowPtr& row,
                                                         std::set<TreeItem*>& seen)
{
    Plan plan;
    if (!row || !StandsForAProperty(model, row)) {
        plan.inert = true;
        return plan;
    }
    seen.insert(row.get());
    if (row->Kind() == TypeTextLayer)
        plan.property = Property::ForText(
            *boost::any_cast<std::shared_ptr<ledra::AbstractLayer>>(PublishPropertyCmd::RowObject(model, row)));
    else
        plan.property = PublishPropertyCmd::TemplatePropertyForItem(model, row);
    if (plan.property.IsEmpty()) {
        plan.inert = true;
        return plan;
    }
    // The text and the undo need the control the template holds: a row whose property is not
    // published has none.
    if (!compositeShot || !compositeShot->Template().IsPropertyPublished(plan.property))
        throw std::invalid_argument("The row is not published.");
    plan.node = compositeShot->Template().GetPropertyUINode(plan.property);

    const auto timeline = std::dynamic_pointer_cast<TimelineModel>(model);
    const ledra::CompositionTemplate copy = compositeShot->Template();
    for (const std::string& key : copy.GetPropertiesLinkedTo(plan.property)) {
        const RowPtr linked = timeline ? timeline->ItemForKey(TreeItem::MakePropertyKey(row->OwnerID(), key)) : nullptr;
        if (!linked || seen.count(linked.get()) || !PublishPropertyCmd::IsItemPublished(model, compositeShot, linked))
            continue;
        plan.linked.push_back(RowPlan(model, compositeShot, linked, seen));
    }
    return plan;
}

UnpublishPropertyCmd::Plan UnpublishPropertyCmd::PropertyPlan(const ShotPtr& compositeShot, const Property& property,
                                                              std::vector<Property>& seen)
{
    Plan plan;
    plan.property = property;
    seen.push_back(property);
    if (!compositeShot)
        return plan;
    plan.node = compositeShot->Template().GetPropertyUINode(property);
    const ledra::CompositionTemplate copy = compositeShot->Template();
    for (const std::string& key : copy.GetPropertiesLinkedTo(property)) {
        Property linked = property;
        linked.SetName(key);
        if (std::find(seen.begin(), seen.end(), linked) != seen.end())
            continue;
        plan.linked.push_back(PropertyPlan(compositeShot, linked, seen));
    }
    return plan;
}

void UnpublishPropertyCmd::PlanForSubObject(ChildPlan& plan, const std::shared_ptr<CommonModel>& model,
                                            const ledra::AbstractLayer& layer, const qvtl::QvID& subObjectId)
{
    const auto& project = model->Project();
    const ShotPtr shot = project ? layer.ParentComposition(project->Assets()) : nullptr;
    if (!shot || !shot->Template().HasPublishedProperties())
        return;
    for (const Property& property : shot->Template().GetLayerSubObjectPublishedProperties(layer.ID(), subObjectId))
        plan.Add([shot, property](CommonModelCmd* parent) {
            new UnpublishPropertyCmd(parent->Model(), shot, property, parent);
        });
}

void UnpublishPropertyCmd::PlanForLayer(ChildPlan& plan, const ShotPtr& compositeShot,
                                        const ledra::AbstractLayer& layer)
{
    if (!compositeShot || !compositeShot->Template().HasPublishedProperties())
        return;
    for (const Property& property : compositeShot->Template().GetLayerPublishedProperties(layer.ID()))
        plan.Add([compositeShot, property](CommonModelCmd* parent) {
            new UnpublishPropertyCmd(parent->Model(), compositeShot, property, parent);
        });
}

void UnpublishPropertyCmd::OnRedo()
{
    if (m_inert || !m_active)
        return;
    const ShotPtr shot = m_compositeShot.lock();
    if (!shot || !shot->Template().IsPropertyPublished(m_property)) {
        m_active = false;
        return;
    }
    const RowPtr row = PublishPropertyCmd::ItemForTemplateProperty(model, m_property);
    const bool had = shot->Template().HasPublishedProperties();
    m_position = shot->Template().PositionOf(m_property);
    shot->Template().UnpublishProperty(m_property);
    if (had != shot->Template().HasPublishedProperties())
        PublishPropertyCmd::PostTemplateChanged(model, shot);
    if (row) {
        row->SetStateFlags(TreeItem::StatePublished, false);
        PublishPropertyCmd::PostRowChanged(model, row);
    }
}

void UnpublishPropertyCmd::OnUndo()
{
    if (m_inert || !m_active)
        return;
    const ShotPtr shot = m_compositeShot.lock();
    if (!shot || shot->Template().IsPropertyPublished(m_property))
        return;
    const RowPtr row = PublishPropertyCmd::ItemForTemplateProperty(model, m_property);
    const bool had = shot->Template().HasPublishedProperties();
    // A property published without a control (read from an older file) comes back without one.
    shot->Template().PublishPropertyAt(m_position, m_property, m_node ? m_node->Clone() : nullptr);
    if (had != shot->Template().HasPublishedProperties())
        PublishPropertyCmd::PostTemplateChanged(model, shot);
    if (row) {
        row->SetStateFlags(TreeItem::StatePublished, true);
        PublishPropertyCmd::PostRowChanged(model, row);
    }
}

} // namespace kesp::ui::common
