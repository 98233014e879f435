/*
 * Chooses the editor for each row of a sequence's property tree, fills it and paints the row.
 * Register hands TimelineDelegates a factory for these delegates. createEditor first gives back a
 * parked editor, then picks a row widget by the row's kind and fetches the object it needs from
 * the model; kinds it does not know go to the base class. The model is held weakly and locked for
 * each use, so code that needs it has to cope with its absence.
 */
#include "sequence/tree/SequenceTreeItemDelegate.h"

#include "common/DataType.h"
#include "common/rows/TreeItem.h"
#include "composition/rows/MaskPropertyTreeWidget.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "inspector/PropertyTree.h"
#include "inspector/TimelineDelegates.h"
#include "inspector/TimelinePropertyTree.h"
#include "inspector/TimelineRowPainting.h"
#include "sequence/SequenceModel.h"
#include "sequence/tree/EffectGroupWidgets.h"
#include "sequence/tree/SequenceObjectPropertyTreeEffectWidget.h"

namespace kesp::ui::sequence {

using namespace common;

SequenceTreeItemDelegate::SequenceTreeItemDelegate(const std::shared_ptr<SequenceModel>& model, PropertyTree* tree,
                                                   ValueGetterFn getter, ValueSetterFn setter)
    : PropertyTreeItemDelegate(tree, tree, std::move(getter), std::move(setter))
    , m_model(model)
{
}

SequenceTreeItemDelegate::~SequenceTreeItemDelegate() = default;

void SequenceTreeItemDelegate::Register()
{
    // A function-local static is initialised once, even with calls from several threads, so only
    // the first call registers the factory.
    static const bool registered = [] {
        TimelineDelegates::Register(CommonModel::ModelEditingSequence,
                                    [](const std::shared_ptr<TimelineModel>& model, TimelinePropertyTree* tree,
                                       ValueGetterFn getter, ValueSetterFn setter) -> PropertyTreeItemDelegate* {
                                        // The pointer cast is unchecked and depends on the
                                        // ModelEditingSequence key being used for SequenceModel
                                        // objects.
                                        return new SequenceTreeItemDelegate(
                                            std::static_pointer_cast<SequenceModel>(model), tree, std::move(getter),
                                            std::move(setter));
                                    });
        return true;
    }();
    (void)registered;
}

QWidget* SequenceTreeItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    PropertyTree* tree = Tree();
    const std::shared_ptr<TreeItem> row = tree ? tree->ItemFromIndex(index) : nullptr;
    // Asked before the column and the kind are looked at, so a parked editor comes back for any
    // row or column instead of being replaced by a new one.
    if (QWidget* held = TakeParkedEditor(index, parent)) {
        emit EditorWasCreated(row, held);
        return held;
    }
    // From here on the row is not null and the column is the first.
    if (index.column() != 0 || !row)
        return PropertyTreeItemDelegate::createEditor(parent, option, index);

    // Only sorts the rows: null for those without a widget, the base class for unknown kinds, and
    // a break for the six kinds built below. A new kind with its own widget needs a case in both
    // switches; with one here alone it would reach the default below and be treated as an effect.
    switch (row->Kind()) {
    case TypeTransition:
    case TypeObjectPropertiesGroup:
    case TypePropertyGroup: return nullptr;
    case TypeMask:
    case TypeVisualEffect:
    case TypeAudioEffect:
    case TypeBehaviorEffect:
    case TypeEffectGroup:
    case TypeBehaviorsGroup: break;
    default: return PropertyTreeItemDelegate::createEditor(parent, option, index);
    }

    // The tree may still ask for rows while it is taken down after its model.
    const std::shared_ptr<SequenceModel> model = Model();
    if (!model)
        return nullptr;
    QWidget* widget = nullptr;
    try {
        switch (row->Kind()) {
        case TypeMask:
            widget = new MaskPropertyTreeWidget(
                model, row, boost::any_cast<std::shared_ptr<ledra::Mask>>(model->Object(row->ID(), TypeNone)), parent);
            break;
        case TypeEffectGroup: widget = new EffectGroupWidget(model, row, parent); break;
        case TypeBehaviorsGroup: widget = new BehaviorEffectGroupWidget(model, row, parent); break;
        // Only the three effect kinds arrive here, since the first switch has returned for all
        // others.
        default:
            widget = new SequenceObjectPropertyTreeEffectWidget(
                model, row, boost::any_cast<std::shared_ptr<ledra::EffectInstance>>(model->Object(row->ID(), TypeNone)),
                parent);
            break;
        }
    } catch (const boost::bad_any_cast& error) {
        WarnRowFailureOnce("No editor can be made for the row", *row, error);
        return nullptr;
    } catch (const std::out_of_range& error) {
        // A row whose object the model's caches no longer hold.
        WarnRowFailureOnce("No editor can be made for the row", *row, error);
        return nullptr;
    }
    // Both handlers return before this point, so a new widget is announced only once it is fully
    // built. Exceptions of other types pass on to the caller.
    emit EditorWasCreated(row, widget);
    return widget;
}

void SequenceTreeItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    PropertyTree* tree = Tree();
    const std::shared_ptr<TreeItem> row = tree ? tree->ItemFromIndex(index) : nullptr;
    if (!row || !editor)
        return;
    // The temporary shared pointer from Model() lives until the call is over, so the raw pointer
    // stays valid during it; it is null once the model is gone. A false result passes the editor
    // on to the base class.
    if (!FillTimelineRowEditor(editor, *row, Model().get()))
        PropertyTreeItemDelegate::setEditorData(editor, index);
}

void SequenceTreeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    PropertyTree* tree = Tree();
    const std::shared_ptr<TreeItem> row = tree ? tree->ItemFromIndex(index) : nullptr;
    if (!row) {
        // Names Qt's own delegate, so the direct base class is passed over for an index without a
        // row.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The option passed in is const, so initStyleOption fills the index's text, font and other
    // data into a copy. A row was found, so the tree is not null either.
    QStyleOptionViewItem complete(option);
    initStyleOption(&complete, index);
    PaintTimelineRow(*this, painter, complete, index, *tree,
                     row->Kind() == TypeFieldRow || row->Kind() == TypePropertyRow);
}

} // namespace kesp::ui::sequence
