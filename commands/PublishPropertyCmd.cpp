#include "commands/PublishPropertyCmd.h"

#include "common/CommonModel.h"
#include "common/DataType.h"
#include "common/FieldChangeMsg.h"
#include "common/TimelineModel.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/Scale3DLinkedEditor.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/plugin/PluginUITreeNode.h"

#include <stdexcept>

namespace kesp::ui::common {

namespace {

using Property = ledra::CompositionTemplateProperty;
using LayerPtr = std::shared_ptr<ledra::AbstractLayer>;

constexpr int kFieldVisibility = 3001;
constexpr int kFieldBlendMode = 3009;

template <class T>
const std::shared_ptr<T>* Held(const boost::any& object)
{
    return boost::any_cast<std::shared_ptr<T>>(&object);
}

/// The node flags of a row: 1 read-only (item flag 4), 2 hidden (item flag 8 or not visible),
/// 0x40 animatable (item flag 0x40).
int NodeFlags(const TreeItem& row)
{
    int flags = 0;
    if (row.ItemFlags() & 0x4)
        flags |= ledra::AbstractPluginUITreeNode::FlagReadOnly;
    if ((row.ItemFlags() & 0x8) || !row.IsVisible())
        flags |= ledra::AbstractPluginUITreeNode::FlagHidden;
    if (row.ItemFlags() & 0x40)
        flags |= ledra::AbstractPluginUITreeNode::FlagAnimatable;
    return flags;
}

std::wstring Wide(const QString& text) { return text.toStdWString(); }

} // namespace

PublishPropertyCmd::PublishPropertyCmd(const std::shared_ptr<CommonModel>& model_, const ShotPtr& compositeShot,
                                       const RowPtr& row, QUndoCommand* parent)
    : PublishPropertyCmd(model_, compositeShot, MakePlan(model_, compositeShot, row), parent)
{
}

PublishPropertyCmd::PublishPropertyCmd(const std::shared_ptr<CommonModel>& model_, const ShotPtr& compositeShot,
                                       const Plan& plan, QUndoCommand* parent)
    : CommonModelCmd(model_, parent)
    , m_node(plan.node)
    , m_property(plan.property)
    , m_compositeShot(compositeShot)
{
    for (const Plan& linked : plan.linked)
        new PublishPropertyCmd(model_, compositeShot, linked, this);
    setText(tr("Publish Property: ") + QString::fromStdWString(m_node->Name()));
}

PublishPropertyCmd::~PublishPropertyCmd() { m_node.reset(); }

PublishPropertyCmd::Plan PublishPropertyCmd::MakePlan(const std::shared_ptr<CommonModel>& model,
                                                      const ShotPtr& compositeShot, const RowPtr& row)
{
    std::set<TreeItem*> seen;
    return MakePlan(model, compositeShot, row, seen);
}

PublishPropertyCmd::Plan PublishPropertyCmd::MakePlan(const std::shared_ptr<CommonModel>& model,
                                                      const ShotPtr& compositeShot, const RowPtr& row,
                                                      std::set<TreeItem*>& seen)
{
    if (!row)
        throw std::invalid_argument("The row cannot be published.");
    seen.insert(row.get());
    Plan plan;
    if (row->Kind() == TypeTextLayer) {
        const LayerPtr layer = boost::any_cast<LayerPtr>(RowObject(model, row));
        plan.property = Property::ForText(*layer);
        plan.node = std::make_shared<ledra::PluginUIButton>(nullptr, L"Edit " + layer->Name(), L"", NodeFlags(*row));
    } else if (row->Kind() == TypeFieldRow || row->Kind() == TypePropertyRow) {
        plan.property = TemplatePropertyForItem(model, row);
        plan.node = CreatePluginUINode(model, compositeShot, row);
    }
    // A row that stands for nothing, or whose editor gives no control, has nothing to publish:
    // its command would have neither a name nor a control to hand the template.
    if (plan.property.IsEmpty() || !plan.node)
        throw std::invalid_argument("The row cannot be published.");

    const auto timeline = std::dynamic_pointer_cast<TimelineModel>(model);
    for (const std::string& key : plan.node->GetLinkedProperties()) {
        const RowPtr linked = timeline ? timeline->ItemForKey(TreeItem::MakePropertyKey(row->OwnerID(), key)) : nullptr;
        if (!linked || seen.count(linked.get()) || IsItemPublished(model, compositeShot, linked))
            continue;
        // A linked row that cannot be published itself is left as it is.
        if (TemplatePropertyForItem(model, linked).IsEmpty() || !CreatePluginUINode(model, compositeShot, linked))
            continue;
        plan.linked.push_back(MakePlan(model, compositeShot, linked, seen));
    }
    return plan;
}

void PublishPropertyCmd::OnRedo()
{
    if (!m_active)
        return;
    const ShotPtr shot = m_compositeShot.lock();
    const RowPtr row = ItemForTemplateProperty(model, m_property);
    const NodePtr clone = m_node ? m_node->Clone() : nullptr;
    if (!shot || !clone || shot->Template().IsPropertyPublished(m_property)) {
        m_active = false;
        return;
    }
    const bool had = shot->Template().HasPublishedProperties();
    shot->Template().PublishProperty(m_property, clone);
    if (had != shot->Template().HasPublishedProperties())
        PostTemplateChanged(model, shot);
    if (row) {
        row->SetStateFlags(TreeItem::StatePublished, true);
        PostRowChanged(model, row);
    }
}

void PublishPropertyCmd::OnUndo()
{
    if (!m_active)
        return;
    const ShotPtr shot = m_compositeShot.lock();
    const RowPtr row = ItemForTemplateProperty(model, m_property);
    if (!shot || !shot->Template().IsPropertyPublished(m_property))
        return;
    const bool had = shot->Template().HasPublishedProperties();
    shot->Template().UnpublishProperty(m_property);
    if (had != shot->Template().HasPublishedProperties())
        PostTemplateChanged(model, shot);
    if (row) {
        row->SetStateFlags(TreeItem::StatePublished, false);
        PostRowChanged(model, row);
    }
}

boost::any PublishPropertyCmd::RowObject(const std::shared_ptr<CommonModel>& model, const RowPtr& row)
{
    if (!row)
        return boost::any();
    const auto timeline = std::dynamic_pointer_cast<TimelineModel>(model);
    if (!timeline)
        return boost::any();
    if (row->OwnerID().IsNull())
        return timeline->Object(row->ID(), row->Kind());
    const RowPtr owner = timeline->ItemForObject(row->OwnerID());
    return owner ? timeline->Object(owner->ID(), owner->Kind()) : boost::any();
}

ledra::CompositionTemplateProperty PublishPropertyCmd::TemplatePropertyForItem(
    const std::shared_ptr<CommonModel>& model, const RowPtr& row)
{
    if (!row)
        return Property();
    const boost::any object = RowObject(model, row);
    if (row->Kind() == TypePropertyRow) {
        if (const auto* layer = Held<ledra::AbstractLayer>(object))
            return Property::ForLayer(**layer, row->PropertyKey());
        if (const auto* mask = Held<ledra::Mask>(object))
            return Property::ForMask(**mask, row->PropertyKey());
        if (const auto* effect = Held<ledra::EffectInstance>(object))
            return Property::ForEffect(**effect, row->PropertyKey());
        return Property();
    }
    if (row->Kind() == TypeFieldRow) {
        if (const auto* layer = Held<ledra::AbstractLayer>(object)) {
            if (row->FieldID() == kFieldBlendMode)
                return Property::ForLayer(**layer, int(Property::AttributeBlendMode));
            if (row->FieldID() == kFieldVisibility)
                return Property::ForLayer(**layer, int(Property::AttributeVisibility));
        }
    }
    return Property();
}

bool PublishPropertyCmd::IsItemPublished(const std::shared_ptr<CommonModel>& model, const ShotPtr& compositeShot,
                                         const RowPtr& row)
{
    if (!compositeShot || !row)
        return false;
    if (row->Kind() == TypeTextLayer) {
        const LayerPtr layer = boost::any_cast<LayerPtr>(RowObject(model, row));
        return compositeShot->Template().IsPropertyPublished(Property::ForText(*layer));
    }
    const Property property = TemplatePropertyForItem(model, row);
    return !property.IsEmpty() && compositeShot->Template().IsPropertyPublished(property);
}

PublishPropertyCmd::NodePtr PublishPropertyCmd::CreatePluginUINode(const std::shared_ptr<CommonModel>& model,
                                                                   const ShotPtr&, const RowPtr& row)
{
    if (!row)
        return nullptr;
    std::wstring name = QString::fromStdString(row->PropertyKey()).toStdWString();
    if (row->Kind() == TypeFieldRow)
        name = QString::fromStdString(TemplatePropertyForItem(model, row).Name()).toStdWString();
    const std::wstring label = Wide(row->Label());
    const int flags = NodeFlags(*row);
    const boost::any& editor = row->Editor();

    if (const auto* e = boost::any_cast<FloatEditor>(&editor))
        return std::make_shared<ledra::PluginUISliderFloat>(nullptr, label, Wide(e->suffix), name, flags, e->minimum,
                                                            e->maximum, e->displayMinimum, e->displayMaximum,
                                                            e->decimalPlaces);
    // An angle turns over the whole circle whatever range its editor shows.
    if (const auto* e = boost::any_cast<AngleEditor>(&editor))
        return std::make_shared<ledra::PluginUIAngle>(nullptr, label, name, flags, 0.0f, 360.0f, e->showTurns);
    if (const auto* e = boost::any_cast<IntegerEditor>(&editor))
        return std::make_shared<ledra::PluginUISliderInt>(nullptr, label, Wide(e->suffix), name, flags, e->minimum,
                                                          e->maximum, e->displayMinimum, e->displayMaximum);
    if (boost::any_cast<kivo::ButtonEditor>(&editor))
        return std::make_shared<ledra::PluginUIButton>(nullptr, label, name, flags);
    if (boost::any_cast<kivo::LabelEditor>(&editor))
        return std::make_shared<ledra::PluginUILabel>(nullptr, label, name, flags);
    if (boost::any_cast<kivo::LineEditor>(&editor))
        return std::make_shared<ledra::PluginUIString>(nullptr, label, name, flags);
    if (boost::any_cast<kivo::MultiLineEditor>(&editor))
        return std::make_shared<ledra::PluginUIMultiLineString>(nullptr, label, name, flags);
    if (boost::any_cast<kivo::BooleanEditor>(&editor))
        return std::make_shared<ledra::PluginUICheckBox>(nullptr, label, name, flags);
    if (const auto* e = boost::any_cast<kivo::IntegerListEditor>(&editor)) {
        std::wstring items;
        std::vector<int> values;
        for (const auto& entry : e->entries) {
            if (!values.empty())
                items += L"|";
            items += Wide(entry.text);
            values.push_back(entry.value);
        }
        return std::make_shared<ledra::PluginUIComboBox>(nullptr, label, name, flags, items, values);
    }
    if (const auto* e = boost::any_cast<Point2DEditor>(&editor))
        return std::make_shared<ledra::PluginUIPoint>(nullptr, label, name, flags, e->minimum, e->maximum);
    if (const auto* e = boost::any_cast<Point3DEditor>(&editor))
        return std::make_shared<ledra::PluginUIPoint3D>(nullptr, label, name, flags, e->minimum, e->maximum,
                                                        e->showZ != 0);
    if (const auto* e = boost::any_cast<kivo::Scale3DLinkedEditor>(&editor))
        return std::make_shared<ledra::PluginUIScale>(nullptr, label, name, flags, e->key, e->is3D);
    if (boost::any_cast<kivo::ColorEditor>(&editor))
        return std::make_shared<ledra::PluginUIColorPicker>(nullptr, label, name, flags);
    if (boost::any_cast<kivo::OrientationEditor>(&editor))
        return std::make_shared<ledra::PluginUIOrientation>(nullptr, label, name, flags);
    if (const auto* e = boost::any_cast<kivo::FilePathEditor>(&editor))
        return std::make_shared<ledra::PluginUIFilePicker>(nullptr, label, name, flags, e->mode, Wide(e->filter));
    if (boost::any_cast<kivo::DirectoryPathEditor>(&editor))
        return std::make_shared<ledra::PluginUIDirectoryPicker>(nullptr, label, name, flags);
    return nullptr;
}

PublishPropertyCmd::RowPtr PublishPropertyCmd::ItemForTemplateProperty(const std::shared_ptr<CommonModel>& model,
                                                                       const Property& property)
{
    const auto timeline = std::dynamic_pointer_cast<TimelineModel>(model);
    if (!timeline || property.IsEmpty())
        return nullptr;
    switch (property.LayerAttribute()) {
    case Property::AttributeBlendMode:
        return timeline->ItemForKey(TreeItem::MakeFieldKey(property.LayerID(), kFieldBlendMode));
    case Property::AttributeVisibility:
        return timeline->ItemForKey(TreeItem::MakeFieldKey(property.LayerID(), kFieldVisibility));
    case Property::AttributeLayer: return timeline->ItemForObject(property.LayerID());
    case Property::AttributeNone: break;
    default: return nullptr;
    }
    const qvtl::QvID& owner = property.Type() != Property::ObjectLayer ? property.SubObjectID() : property.LayerID();
    return timeline->ItemForKey(TreeItem::MakePropertyKey(owner, property.Name()));
}

void PublishPropertyCmd::PostTemplateChanged(const std::shared_ptr<CommonModel>& model, const ShotPtr& compositeShot)
{
    FieldChangeMsg message;
    message.type = TypeCompositionAsset;
    message.id = compositeShot->ID();
    message.object = std::static_pointer_cast<ledra::AbstractAsset>(compositeShot);
    message.field = 2623;
    message.marker = 1;
    model->Notify(message);
}

void PublishPropertyCmd::PostRowChanged(const std::shared_ptr<CommonModel>& model, const RowPtr& row)
{
    FieldChangeMsg message;
    message.type = TypeTreeItem;
    message.id = row->ID();
    message.object = row;
    message.field = TreeItem::FieldPublished;
    message.marker = 1;
    model->Notify(message);
}

} // namespace kesp::ui::common
