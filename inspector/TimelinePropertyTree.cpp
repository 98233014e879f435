#include "inspector/TimelinePropertyTree.h"

#include "commands/MergePropertyCmd.h"
#include "commands/SetFieldCmd.h"
#include "commands/SetPropertyCmd.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/PropertyChangeMsg.h"
#include "common/SelectionChangedMsg.h"
#include "common/TimelineModel.h"
#include "composition/CompositionModel.h"
#include "composition/CompositionTreeItemDelegate.h"
#include "composition/rows/RowWidgets.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/assets/CompositionRenderSettings.h"
#include "engines/ledra/core/Enumerations.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "inspector/EditorDescriptors.h"
#include "inspector/TimelinePropertyTreeItemModel.h"
#include "inspector/TreeItem.h"

#include <QCoreApplication>
#include <QSet>

#include <stdexcept>

namespace kesp::ui::common {

namespace {

using Selection = QHash<int, QList<qvtl::QvID>>;

/// The row of the object that owns `item`, its kind and the object itself.
struct RowOwner {
    std::shared_ptr<TreeItem> row;
    int type = 0;
    boost::any object;
};

RowOwner ResolveOwner(const TimelineModel& model, const TreeItem& item)
{
    RowOwner owner;
    owner.row = model.ItemForObject(item.OwnerID());
    if (!owner.row)
        throw std::logic_error("owner row not found");
    owner.type = owner.row->Kind();
    owner.object = model.Object(owner.row->ID(), owner.type);
    return owner;
}

bool UseLinearColor(const TimelineModel& model)
{
    const std::shared_ptr<ledra::Project>& project = model.Project();
    return project && project->Settings().UseLinearColor();
}

/// The int of a field that holds one of the data model's enumerations; false otherwise.
bool EnumerationValue(const boost::any& value, int& number)
{
    if (const auto* blend = boost::any_cast<ledra::Blend>(&value))
        number = int(*blend);
    else if (const auto* dimensions = boost::any_cast<ledra::LayerDimensions>(&value))
        number = int(*dimensions);
    else if (const auto* orient = boost::any_cast<ledra::AutoOrient>(&value))
        number = int(*orient);
    else if (const auto* axis = boost::any_cast<ledra::AutoOrientPathAxis>(&value))
        number = int(*axis);
    else if (const auto* light = boost::any_cast<ledra::LightType>(&value))
        number = int(*light);
    else if (const auto* falloff = boost::any_cast<ledra::CompositionRenderSettings::FalloffType>(&value))
        number = int(*falloff);
    else
        return false;
    return true;
}

/// `number` in the enumeration type that `like` holds (`like` itself for other types).
boost::any AsEnumerationLike(const boost::any& like, int number)
{
    if (boost::any_cast<ledra::Blend>(&like))
        return ledra::Blend(number);
    if (boost::any_cast<ledra::LayerDimensions>(&like))
        return ledra::LayerDimensions(number);
    if (boost::any_cast<ledra::AutoOrient>(&like))
        return ledra::AutoOrient(number);
    if (boost::any_cast<ledra::AutoOrientPathAxis>(&like))
        return ledra::AutoOrientPathAxis(number);
    if (boost::any_cast<ledra::LightType>(&like))
        return ledra::LightType(number);
    if (boost::any_cast<ledra::CompositionRenderSettings::FalloffType>(&like))
        return ledra::CompositionRenderSettings::FalloffType(number);
    return boost::any();
}

/// Whether the model's selection holds the row under `dataType` (2110 field rows, 2111 property
/// rows).
bool IsRowSelected(const TimelineModel& model, const std::shared_ptr<TreeItem>& item, int dataType)
{
    const auto list = model.Selection().find(dataType);
    if (list == model.Selection().end())
        return false;
    for (const qvtl::QvID& id : list.value()) {
        const boost::any object = model.Object(id, dataType);
        const auto* row = boost::any_cast<std::shared_ptr<TreeItem>>(&object);
        if (row && *row == item)
            return true;
    }
    return false;
}

void SelectRow(TimelineModel& model, const std::shared_ptr<TreeItem>& item, int dataType)
{
    SelectionChangedMsg message(dataType, item->ID(), qvtl::QvID::Null());
    model.Notify(message);
}

/// The linked-scale key of a scale row; boost::bad_any_cast without a linked-scale editor.
const std::string& LinkedScaleKey(const TreeItem& item)
{
    return boost::any_cast<const kivo::Scale3DLinkedEditor&>(item.Editor()).LinkKey();
}

/// One warning per kind of failure of the trees' value callbacks, naming the first row it hit.
void WarnOnce(const char* what, const TreeItem& item, const std::exception& error)
{
    static QSet<QString> warned;
    const QString key = QString::fromLatin1(what) + QLatin1Char('|') + QString::fromLocal8Bit(error.what());
    if (warned.contains(key))
        return;
    warned.insert(key);
    qWarning("%s \"%s\": %s", what, qUtf8Printable(item.Label()), error.what());
}

} // namespace

boost::any TimelinePropertyTree::ReadRowValue(const std::shared_ptr<TimelineModel>& model,
                                              const std::shared_ptr<TreeItem>& item)
{
    if (item->RowKindOf() != TreeItem::RowField && item->RowKindOf() != TreeItem::RowProperty)
        throw std::runtime_error("no editor value");
    const RowOwner owner = ResolveOwner(*model, *item);
    if (item->RowKindOf() == TreeItem::RowField) {
        boost::any value = DataUtilities::GetField(owner.type, owner.object, item->FieldID());
        int number = 0;
        if (boost::any_cast<kivo::IntegerListEditor>(&item->Editor()) && EnumerationValue(value, number))
            return number;
        return value;
    }
    if (item->RowKindOf() == TreeItem::RowProperty) {
        const std::shared_ptr<ledra::PropertyManager> manager =
            DataUtilities::PropertyManager(owner.type, owner.object);
        const int time = model->ObjectTimeRange(owner.row->ID()).playheadTime;
        const ledra::PropertyValue value = manager->ValueAtTime(item->PropertyKey(), UseLinearColor(*model), time);
        if (const auto* scale = boost::get<ledra::Scale3D>(&value)) {
            Scale3DLinked linked;
            linked.scale = *scale;
            linked.linked = PropertyStaticBool(*manager, LinkedScaleKey(*item).c_str()) != 0;
            return linked;
        }
        return DataUtilities::ValueToAny(value);
    }
    throw std::runtime_error("no editor value");
}

void TimelinePropertyTree::CommitRowValue(const std::shared_ptr<TimelineModel>& model,
                                          const std::shared_ptr<TreeItem>& item, const boost::any& value)
{
    if (item->RowKindOf() != TreeItem::RowField && item->RowKindOf() != TreeItem::RowProperty)
        throw std::runtime_error("no editor value");
    const RowOwner owner = ResolveOwner(*model, *item);
    if (item->RowKindOf() == TreeItem::RowField) {
        if (!IsRowSelected(*model, item, TypeFieldRow))
            SelectRow(*model, item, TypeFieldRow);
        const boost::any old = DataUtilities::GetField(owner.type, owner.object, item->FieldID());
        boost::any newValue = value;
        if (boost::any_cast<kivo::IntegerListEditor>(&item->Editor())) {
            int unused = 0;
            if (const auto* number = boost::any_cast<int>(&value); number && EnumerationValue(old, unused))
                newValue = AsEnumerationLike(old, *number);
        }
        CommonModel::Push(model,
                          new SetFieldCmd(model, owner.type, owner.object, item->FieldID(), newValue, old, nullptr));
        return;
    }
    if (item->RowKindOf() != TreeItem::RowProperty)
        throw std::runtime_error("no editor value");

    if (!IsRowSelected(*model, item, TypePropertyRow))
        SelectRow(*model, item, TypePropertyRow);
    if (!value.empty()) {
        const auto* linked = boost::any_cast<Scale3DLinked>(&value);
        const ledra::PropertyValue property =
            linked ? ledra::PropertyValue(linked->scale) : DataUtilities::AnyToValue(value);
        const int time = model->ObjectTimeRange(owner.row->ID()).playheadTime;
        auto command = std::make_unique<MergePropertyCmd>(model, owner.type, owner.object, item->PropertyKey(),
                                                          item->Label(), time, property);
        const std::vector<ledra::KeyFramePtr> keyFrames = command->KeyFrames();
        if (linked) {
            const QString label = QCoreApplication::translate("TimelinePropertyTree", "Link Scale");
            auto* link = new SetPropertyCmd(model, owner.type, owner.object, LinkedScaleKey(*item), label,
                                            ledra::PropertyValue(linked->linked), command.get(), false);
            link->setText(label);
        }
        if (item->ItemFlags() & TreeItem::ItemNoUndo)
            command->redo();
        else
            CommonModel::Push(model, command.release());
        if (!keyFrames.empty()) {
            Selection selection;
            selection[TypePropertyRow].append(item->ID());
            QList<qvtl::QvID>& keys = selection[TypeKeyFrame];
            for (const ledra::KeyFramePtr& keyFrame : keyFrames)
                keys.append(keyFrame->ID());
            SelectionChangedMsg message(selection, TypeNone, qvtl::QvID::Null(), 0, 2);
            model->Notify(message);
        }
    } else {
        PropertyChangeMsg message;
        message.type = owner.type;
        message.id = DataUtilities::ObjectID(owner.type, owner.object);
        message.object = owner.object;
        message.property = item->PropertyKey();
        message.marker = 1;
        model->Notify(message);
    }
    if (const auto* effect = boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(&owner.object); effect && *effect)
        (*effect)->PropertyChanged(item->PropertyKey(), 0);
}

int PropertyStaticBool(ledra::PropertyManager& manager, const char* key)
{
    return boost::get<bool>(manager.StaticValue(key)) ? 1 : 0;
}

TimelinePropertyTree::TimelinePropertyTree(QWidget* parent)
    : PropertyTree(parent)
{
}

TimelinePropertyTree::~TimelinePropertyTree() = default;

void TimelinePropertyTree::SetTimelineModel(const std::shared_ptr<TimelineModel>& model)
{
    m_model = model;
    if (model && model->ModelKind() == CommonModel::ModelCompositeShot) {
        QAbstractItemDelegate* previous = itemDelegate();
        const std::weak_ptr<TimelineModel> weakModel = model;
        auto* delegate = new composition::CompositionTreeItemDelegate(
            std::static_pointer_cast<composition::CompositionModel>(model), this,
            [weakModel](const std::shared_ptr<TreeItem>& item, const std::string&) -> boost::any {
                const std::shared_ptr<TimelineModel> shown = weakModel.lock();
                if (!shown)
                    return boost::any();
                try {
                    return ReadRowValue(shown, item);
                } catch (const std::exception& error) {
                    WarnOnce("Could not show the value of", *item, error);
                    return boost::any();
                }
            },
            [weakModel](const std::shared_ptr<TreeItem>& item, const boost::any& value, const std::string&) {
                const std::shared_ptr<TimelineModel> shown = weakModel.lock();
                if (!shown)
                    return;
                try {
                    CommitRowValue(shown, item, value);
                } catch (const std::exception& error) {
                    // What the edit pushed before the failure stays (and can be undone); the
                    // rest of it is skipped rather than ending the program from an event handler.
                    WarnOnce("Could not finish the edit of", *item, error);
                }
            });
        // The parent-layer rows follow the shot's layer list.
        connect(delegate, &PropertyTreeItemDelegate::EditorWasCreated, this,
                [this](std::shared_ptr<TreeItem>, QWidget* widget) {
                    if (auto* parentRow = qobject_cast<composition::ParentLayerRowWidget*>(widget))
                        connect(this, &TimelinePropertyTree::LayerListDidChange, parentRow,
                                &composition::ParentLayerRowWidget::UpdateParentLayers, Qt::UniqueConnection);
                    if (auto* animation = qobject_cast<composition::Model3DAnimationAssetInstanceWidget*>(widget))
                        connect(this, &TimelinePropertyTree::UpdateModelAnimationInstanceNameSuffix, animation,
                                &composition::Model3DAnimationAssetInstanceWidget::OnUpdateNameSuffix);
                });
        setItemDelegate(delegate);
        if (previous && previous->parent() == this)
            previous->deleteLater();
    }
    SetSourceModel(model ? &model->PropertyTreeModel() : nullptr);
}

std::shared_ptr<TimelineModel> TimelinePropertyTree::TimelineModelShown() const { return m_model.lock(); }

} // namespace kesp::ui::common
