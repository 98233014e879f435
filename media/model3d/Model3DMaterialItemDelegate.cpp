/*
 * Turns the descriptor of a materials row into an editor widget and carries values between that
 * widget and the model. The view gets a widget from createEditor, has it filled by setEditorData
 * and hands it to destroyEditor, which caches it by row ID and column. A change signal from an
 * editor emits commitData at once, which brings the view to setModelData and so to the model. The
 * model then announces the change, and the committingEditor slot stops that echo from refilling
 * the editor being written. MakeEditor, FillEditor and WriteEditor test the same descriptor types,
 * so a new type needs a branch in all three.
 */
#include "media/model3d/Model3DMaterialItemDelegate.h"

#include "common/IndexedIDKey.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/ColorEditorWidget.h"
#include "engines/kivo/DoubleEditorWidget.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/kivo/IntegerEditorWidget.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/kivo/Point3DEditorWidget.h"
#include "inspector/PropertyTreeItemDelegate.h"
#include "inspector/editors/FilePathEditorWidget.h"
#include "media/model3d/FresnelEditorWidget.h"
#include "media/model3d/Model3DMaterialItemModel.h"
#include "media/model3d/Model3DMaterialWidget.h"

#include <QAction>
#include <QCache>
#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QToolButton>
#include <QTreeView>
#include <QVector3D>

#include <stdexcept>

namespace kesp::ui::common {
namespace {

using Point3 = qvtl::matl::QvPoint3_32f;
constexpr int EditorHeight = 23;

// Ends the descriptor chains below. The public entry points catch the throw and warn, so an
// unknown descriptor costs one row its editor and does not disturb the rest of the tree.
[[noreturn]] void Unsupported() { throw std::runtime_error("unsupported editor type"); }

// Asks through the index's own model, so an index from a model stacked on top works too if that
// model passes ItemRole on. An invalid index gives a null pointer.
TreeItemPtr ItemOf(const QModelIndex& index)
{
    return index.data(Model3DMaterialItemModel::ItemRole).value<TreeItemPtr>();
}

// An invalid variant, which the model returns when a read fails, becomes T(): a float or int
// editor then shows 0.
template <class T>
T ValueAs(const QVariant& value)
{
    return value.canConvert<T>() ? value.value<T>() : T();
}

// Restores the editor being written when the write ends, whichever way.
class CommitScope {
public:
    // Saves the slot's old value before the body overwrites it. If writing editor A leads to a
    // write of editor B, the end of B's scope puts A back instead of clearing the slot.
    CommitScope(QPointer<QWidget>& slot, QWidget* editor)
        : m_slot(slot)
        , m_before(slot)
    {
        m_slot = editor;
    }
    ~CommitScope() { m_slot = m_before; }

private:
    QPointer<QWidget>& m_slot;
    QPointer<QWidget> m_before;
};

} // namespace

struct Model3DMaterialItemDelegate::Private {
    // View and model are not owned; the guarded pointers turn null when either is destroyed first,
    // and the methods test for that.
    QPointer<QTreeView> view;
    QPointer<Model3DMaterialItemModel> model;
    // Owns the closed editors, which have no parent while they are in here. Each is inserted at
    // cost 1, so the limit of 500 is a number of widgets; beyond it the least recently used ones
    // are deleted.
    mutable QCache<QString, QWidget> editorCache{500};
    // The editor whose value setModelData is writing right now; null outside a write.
    mutable QPointer<QWidget> committingEditor;
};

Model3DMaterialItemDelegate::Model3DMaterialItemDelegate(QTreeView* view, Model3DMaterialItemModel* model,
                                                         QObject* parent)
    : QStyledItemDelegate(parent)
    , d(std::make_unique<Private>())
{
    d->view = view;
    d->model = model;
}

// Defined here because unique_ptr needs the complete Private type to destroy it, and the header
// only declares that type.
Model3DMaterialItemDelegate::~Model3DMaterialItemDelegate() = default;

QWidget* Model3DMaterialItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                   const QModelIndex& index) const
{
    const TreeItemPtr item = ItemOf(index);
    if (!item)
        return nullptr;
    // Keyed by the row's ID and not its position, so an editor finds its row again after rows were
    // filtered or moved.
    const QString key = IndexedIDKey(item->ID(), unsigned(index.column()));
    // take() moves ownership out of the cache, so a widget in use cannot be evicted and deleted.
    // Its signal connections from MakeEditor are still in place and must not be made a second
    // time.
    if (QWidget* cached = d->editorCache.take(key)) {
        cached->setParent(parent);
        return cached;
    }
    try {
        // A null result, from a row without an editor or from the handler below, leaves the cell
        // to plain painting.
        return MakeEditor(parent, index);
    } catch (const std::exception& error) {
        WarnRowFailureOnce("The materials tree has no editor for", *item, error);
        return nullptr;
    }
}

// Builds and wires a new editor but sets no value; that is left to FillEditor. Each change signal
// emits commitData, so an edit reaches the model without waiting for the editor to close.
QWidget* Model3DMaterialItemDelegate::MakeEditor(QWidget* parent, const QModelIndex& index) const
{
    const TreeItemPtr item = ItemOf(index);
    // createEditor is const, while emitting commitData and connecting to this object need a
    // non-const pointer.
    auto* self = const_cast<Model3DMaterialItemDelegate*>(this);
    if (index.column() == 0) {
        // A row without children shows its label as text in this column, since the model returns
        // DisplayRole text just for such rows.
        if (item->Children().empty())
            return nullptr;
        auto* widget = new Model3DMaterialWidget(item, parent);
        widget->setFixedHeight(EditorHeight);
        // Rows of other kinds get the same widget, but its signals are not connected, so nothing
        // is written from them.
        if (item->Kind() == 2101) {
            connect(widget, &Model3DMaterialWidget::SignalNameChanged, self,
                    [self, widget] { emit self->commitData(widget); });
            connect(widget, &Model3DMaterialWidget::SignalMaterialOverrideChanged, self,
                    [self, widget] { emit self->commitData(widget); });
            // The widget can outlive its row in the cache. A weak pointer keeps this connection
            // from holding the row alive, and a reset for a row that is gone does nothing.
            const std::weak_ptr<TreeItem> bound = item;
            connect(widget, &Model3DMaterialWidget::SignalResetGroup, self, [self, bound] {
                if (const auto row = bound.lock())
                    self->ResetMaterial(row);
            });
        }
        return widget;
    }
    const boost::any& descriptor = item->Editor();
    QWidget* editor = nullptr;
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so the chain
    // can try one type after another. An empty descriptor matches none and ends in Unsupported().
    if (const auto* floats = boost::any_cast<FloatEditor>(&descriptor)) {
        auto* widget = new kivo::DoubleEditorWidget(parent);
        widget->SetRange(double(floats->minimum), double(floats->maximum));
        widget->SetDisplayPrecision(floats->decimalPlaces);
        widget->SpinBox()->setPrefix(floats->prefix);
        widget->SpinBox()->setSuffix(floats->suffix);
        connect(widget, &kivo::DoubleEditorWidget::ValueChanged, self,
                [self, widget] { emit self->commitData(widget); });
        editor = widget;
    } else if (const auto* ints = boost::any_cast<IntegerEditor>(&descriptor)) {
        auto* widget = new kivo::IntegerEditorWidget(parent);
        widget->SetRange(ints->minimum, ints->maximum);
        widget->SpinBox()->setPrefix(ints->prefix);
        widget->SpinBox()->setSuffix(ints->suffix);
        connect(widget, &kivo::IntegerEditorWidget::ValueChanged, self,
                [self, widget] { emit self->commitData(widget); });
        editor = widget;
    } else if (const auto* colour = boost::any_cast<kivo::ColorEditor>(&descriptor)) {
        auto* widget = new kivo::ColorEditorWidget(parent);
        widget->SetShowAlpha(colour->showAlpha);
        widget->SetFloatingPoint(colour->floatingPoint);
        connect(widget, &kivo::ColorEditorWidget::ColorChanged, self,
                [self, widget] { emit self->commitData(widget); });
        editor = widget;
    } else if (const auto* path = boost::any_cast<kivo::FilePathEditor>(&descriptor)) {
        auto* widget = new FilePathEditorWidget(FilePathEditorWidget::OpenFile, path->filter, path->text, parent);
        connect(widget, &FilePathEditorWidget::PathEdited, self, [self, widget] { emit self->commitData(widget); });
        editor = widget;
    } else if (const auto* list = boost::any_cast<kivo::IntegerListEditor>(&descriptor)) {
        auto* widget = new kivo::IntegerComboBox(parent);
        widget->SetEditorData(*list);
        // Keeps keyboard focus off the combo box itself; it is worked with the mouse.
        widget->setFocusPolicy(Qt::NoFocus);
        widget->setProperty("special-style", QStringLiteral("property-combo"));
        connect(widget, &kivo::IntegerComboBox::ValueChanged, self, [self, widget] { emit self->commitData(widget); });
        editor = widget;
    } else if (const auto* point = boost::any_cast<Point3DEditor>(&descriptor)) {
        auto* widget = new kivo::Point3DEditorWidget(parent);
        widget->SetRange(QVector3D(point->minimum.x, point->minimum.y, point->minimum.z),
                         QVector3D(point->maximum.x, point->maximum.y, point->maximum.z));
        connect(widget, &kivo::Point3DEditorWidget::PointChanged, self,
                [self, widget] { emit self->commitData(widget); });
        editor = widget;
    } else if (boost::any_cast<FresnelEditor>(&descriptor)) {
        auto* widget = new FresnelEditorWidget(parent);
        connect(widget, &FresnelEditorWidget::PointChanged, self, [self, widget] { emit self->commitData(widget); });
        editor = widget;
    } else {
        Unsupported();
    }
    editor->setFixedHeight(EditorHeight);
    return editor;
}

// Keeps the editor for reuse instead of deleting it. When the row can no longer be identified
// there is no key to store it under, and the base class disposes of it.
void Model3DMaterialItemDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    if (!index.isValid() || !d->view || !d->view->model()) {
        QStyledItemDelegate::destroyEditor(editor, index);
        return;
    }
    const TreeItemPtr item = d->view->model()->data(index, Model3DMaterialItemModel::ItemRole).value<TreeItemPtr>();
    if (!item) {
        QStyledItemDelegate::destroyEditor(editor, index);
        return;
    }
    // Detached first, because a parent deletes its children: a widget left under the view would be
    // destroyed with it while the cache still pointed to it.
    editor->setParent(nullptr);
    d->editorCache.insert(IndexedIDKey(item->ID(), unsigned(index.column())), editor, 1);
}

void Model3DMaterialItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The model's dataChanged arrives here in the middle of a write. Refilling the editor then
    // would overwrite what the user is typing, and in column 0 would reset the override action
    // before WriteEditor has read it.
    if (editor == d->committingEditor)
        return;
    const TreeItemPtr item = ItemOf(index);
    if (!item)
        return;
    try {
        FillEditor(editor, index);
    } catch (const std::exception& error) {
        WarnRowFailureOnce("The materials tree cannot show the value of", *item, error);
    }
}

// The static casts below rely on the editor having been built from the same descriptor type. The
// cache key ties an editor to one row and column, so a row has to keep its descriptor type for as
// long as editors of it may exist.
void Model3DMaterialItemDelegate::FillEditor(QWidget* editor, const QModelIndex& index) const
{
    const TreeItemPtr item = ItemOf(index);
    const QVariant value = index.data(Qt::EditRole);
    if (index.column() == 0) {
        if (auto* widget = qobject_cast<Model3DMaterialWidget*>(editor)) {
            widget->NameEdit()->setText(value.toString());
            if (widget->OverrideAction())
                widget->OverrideAction()->setChecked(index.data(Model3DMaterialItemModel::OverrideRole).toBool());
        }
        return;
    }
    const boost::any& descriptor = item->Editor();
    if (boost::any_cast<FloatEditor>(&descriptor)) {
        static_cast<kivo::DoubleEditorWidget*>(editor)->SetValue(double(ValueAs<float>(value)));
    } else if (boost::any_cast<IntegerEditor>(&descriptor)) {
        static_cast<kivo::IntegerEditorWidget*>(editor)->SetValue(ValueAs<int>(value), 0);
    } else if (boost::any_cast<kivo::ColorEditor>(&descriptor)) {
        const auto colour = ValueAs<ledra::KespColor>(value);
        static_cast<kivo::ColorEditorWidget*>(editor)->SetColor(QColor::fromRgbF(
            double(colour.R(false)), double(colour.G(false)), double(colour.B(false)), double(colour.A())));
    } else if (boost::any_cast<kivo::FilePathEditor>(&descriptor)) {
        auto* widget = static_cast<FilePathEditorWidget*>(editor);
        const QString path = ValueAs<QString>(value);
        // Compared in native form, which is also the form WriteEditor stores, so a path that
        // differs only in its separators does not reset the field.
        if (widget->Path() != QDir::toNativeSeparators(path))
            widget->SetPath(path);
    } else if (const auto* list = boost::any_cast<kivo::IntegerListEditor>(&descriptor)) {
        auto* widget = static_cast<kivo::IntegerComboBox*>(editor);
        // A reused combo box may still hold an earlier list, so the choices are renewed before the
        // value is selected.
        widget->SetEditorData(*list);
        widget->SetValue(ValueAs<int>(value));
    } else if (const auto* point = boost::any_cast<Point3DEditor>(&descriptor)) {
        auto* widget = static_cast<kivo::Point3DEditorWidget*>(editor);
        const auto p = ValueAs<Point3>(value);
        widget->SetPoint3D(QVector3D(p.x, p.y, p.z));
        // Set on each fill and not in MakeEditor, so it also applies to editors taken from the
        // cache.
        widget->SpinBoxZ()->setVisible(point->showZ != 0);
    } else if (boost::any_cast<FresnelEditor>(&descriptor)) {
        static_cast<FresnelEditorWidget*>(editor)->SetPoint(ValueAs<Point3>(value));
    } else {
        Unsupported();
    }
}

void Model3DMaterialItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                               const QModelIndex& index) const
{
    // Must cover the whole write, as the model emits dataChanged from inside setData. The
    // destructor ends it on early return and on an exception as well.
    const CommitScope scope(d->committingEditor, editor);
    const TreeItemPtr item = ItemOf(index);
    if (!item)
        return;
    try {
        WriteEditor(editor, model, index);
    } catch (const std::exception& error) {
        WarnRowFailureOnce("The materials tree cannot write the value of", *item, error);
    }
}

// Reads the editor and stores its value through the model. The type put into the variant matters,
// because the model picks its own value type by the variant's type name.
void Model3DMaterialItemDelegate::WriteEditor(QWidget* editor, QAbstractItemModel* model,
                                              const QModelIndex& index) const
{
    const TreeItemPtr item = ItemOf(index);
    if (index.column() == 0) {
        auto* widget = qobject_cast<Model3DMaterialWidget*>(editor);
        // Surrounding blanks are dropped, so " Steel " is stored as "Steel".
        const QString name = widget && widget->NameEdit() ? widget->NameEdit()->text().trimmed() : QString();
        model->setData(index, name, Qt::EditRole);
        // Read after the name was written, which has already sent out a dataChanged; the action
        // still has the user's state because setEditorData skips this editor.
        const bool state = widget && widget->OverrideAction() && widget->OverrideAction()->isChecked();
        model->setData(index, state, Model3DMaterialItemModel::OverrideRole);
        return;
    }
    const boost::any& descriptor = item->Editor();
    QVariant value;
    if (boost::any_cast<FloatEditor>(&descriptor)) {
        // Narrowed to float so that the model receives a "float"; the widget's double would select
        // the model's double alternative.
        value = QVariant::fromValue(float(static_cast<kivo::DoubleEditorWidget*>(editor)->Value()));
    } else if (boost::any_cast<IntegerEditor>(&descriptor)) {
        value = static_cast<kivo::IntegerEditorWidget*>(editor)->Value();
    } else if (boost::any_cast<kivo::ColorEditor>(&descriptor)) {
        const QColor colour = static_cast<kivo::ColorEditorWidget*>(editor)->Color();
        value = QVariant::fromValue(ledra::KespColor(float(colour.redF()), float(colour.greenF()),
                                                     float(colour.blueF()), float(colour.alphaF()), false));
    } else if (boost::any_cast<kivo::FilePathEditor>(&descriptor)) {
        value = QDir::toNativeSeparators(static_cast<FilePathEditorWidget*>(editor)->Path());
    } else if (boost::any_cast<kivo::IntegerListEditor>(&descriptor)) {
        // The cast makes the variant an "int", one of the type names the model accepts; other
        // integer types are refused there.
        value = int(static_cast<kivo::IntegerComboBox*>(editor)->Value());
    } else if (boost::any_cast<Point3DEditor>(&descriptor)) {
        const QVector3D p = static_cast<kivo::Point3DEditorWidget*>(editor)->Point3D();
        value = QVariant::fromValue(Point3{p.x(), p.y(), p.z()});
    } else if (boost::any_cast<FresnelEditor>(&descriptor)) {
        value = QVariant::fromValue(static_cast<FresnelEditorWidget*>(editor)->Point());
    } else {
        Unsupported();
    }
    model->setData(index, value, Qt::EditRole);
}

void Model3DMaterialItemDelegate::ResetMaterial(const std::shared_ptr<TreeItem>& item) const
{
    // Walks the source model and not the view's, so property rows hidden by a filter are reset
    // too.
    Model3DMaterialItemModel* model = d->model;
    if (!model)
        return;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex top = model->index(row, 0);
        // Matched by object identity, so a material with an equal name is not touched.
        if (model->ItemFromIndex(top) != item)
            continue;
        for (int child = 0; child < model->rowCount(top); ++child) {
            const QModelIndex cell = model->index(child, 1, top);
            // Each cell is written and announced on its own, and open editors refresh because no
            // commit is running for them. If a default cannot be read, the invalid variant is
            // refused by setData and that cell keeps its value while the loop goes on.
            model->setData(cell, model->data(cell, Model3DMaterialItemModel::DefaultValueRole),
                           Model3DMaterialItemModel::ApplyRole);
        }
        return;
    }
}

bool Model3DMaterialItemDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The base class would commit and close the editor on these keys. Swallowing them keeps it
        // open, and nothing is lost since changes are written as they happen.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void Model3DMaterialItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // Has to run first: it reads the model's decoration and sets the HasDecoration flag tested
    // below. The model's warning icon then stands to the right of the text.
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->features & QStyleOptionViewItem::HasDecoration)
        option->decorationPosition = QStyleOptionViewItem::Right;
}

} // namespace kesp::ui::common
