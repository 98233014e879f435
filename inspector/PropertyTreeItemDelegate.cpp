/*
 * Builds, fills and reads the editor widgets of a property tree whose rows name their editor
 * through a descriptor held in a boost::any. createEditor picks a widget by the descriptor's type
 * and wires its change signal to commitData; setEditorData carries a value from the getter
 * callback to the widget, and setModelData carries the edit to the setter callback, not to the
 * model. CreateValueEditor, SetValueEditorData and ReadValueEditor must agree on widget class and
 * value type for a descriptor. While a search text is typed, closed editors are parked under item
 * ID and column, and createEditor takes them back before it builds new ones.
 */
#include "inspector/PropertyTreeItemDelegate.h"

#include "common/IndexedIDKey.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/EditorRowHeight.h"
#include "common/rows/PropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/AngleEditorWidget.h"
#include "engines/kivo/ColorEditorWidget.h"
#include "engines/kivo/DoubleEditorWidget.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/kivo/IntegerEditorWidget.h"
#include "engines/kivo/IntegerScrubberSpinBox.h"
#include "engines/kivo/Point3DEditorWidget.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/core/Orientation3D.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/PropertyTreeTitleWidget.h"
#include "inspector/PropertyTreeWidget.h"
#include "inspector/StringEditorWidget.h"
#include "inspector/editors/BitRateEditorWidget.h"
#include "inspector/editors/ChannelEditorWidget.h"
#include "inspector/editors/DimensionsEditorWidget.h"
#include "inspector/editors/DirectoryPathEditorWidget.h"
#include "inspector/editors/FilePathEditorWidget.h"
#include "inspector/editors/LayerComboBox.h"
#include "inspector/editors/MaskComboBox.h"
#include "inspector/editors/OpenGLEditorWidget.h"
#include "inspector/editors/Orientation3DEditorWidget.h"
#include "inspector/editors/PresetEditorWidget.h"
#include "inspector/editors/Scale3DEditorWidget.h"
#include "inspector/editors/SequenceObjectComboBox.h"
#include "inspector/editors/TextureComboBox.h"
#include "inspector/editors/Vector3DEditorWidget.h"
#include "inspector/editors/colour/ColorWheelsEditorWidget.h"
#include "inspector/editors/colour/HistogramLevelsWidget.h"
#include "inspector/editors/colour/TonalRangeCurveWidget.h"
#include "widgets/FramerateValidator.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVector3D>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kesp::ui::common {

namespace {

// The pointer form of any_cast returns null on a mismatch instead of throwing, which lets the
// chains below try one type after another. Only the exact type matches, and the result points into
// the any, so it must not outlive it.
template <class T>
const T* As(const boost::any& descriptor)
{
    return boost::any_cast<T>(&descriptor);
}

/// The name of the style-sheet role of a widget.
constexpr const char* SpecialStyle = "special-style";

// The style name becomes a dynamic property that a style sheet can select on. It is set while the
// widget is being built, so the first polish already sees it. A null style leaves the property
// unset.
void SetCommonLook(QWidget* widget, const char* style = nullptr, bool fixedHeight = true)
{
    if (fixedHeight)
        widget->setFixedHeight(PropertyTreeItemDelegate::EditorHeight);
    if (style)
        widget->setProperty(SpecialStyle, QString::fromLatin1(style));
}

/// The spin box's prefix and suffix: the descriptor's texts with one space towards the number.
template <class SpinBox>
void SetAffixes(SpinBox* spinBox, const QString& prefix, const QString& suffix)
{
    // Trimming first keeps the gap at one space however the descriptor pads its texts: prefix "X "
    // and suffix "px" around 5 read "X 5 px". An empty text still leaves its one space.
    spinBox->setPrefix(prefix.trimmed() + QLatin1Char(' '));
    spinBox->setSuffix(QLatin1Char(' ') + suffix.trimmed());
}

/// A frame rate as its row shows it: three decimals at most, no trailing zeros.
QString FramerateText(double rate)
{
    // The detour through text does the rounding: 23.976023976 becomes "23.976" and 25 becomes
    // "25.000". The 'g' format then drops trailing zeros and gives "23.976" and "25". Its six
    // significant digits are enough for three decimals on rates below 1000.
    const double rounded = QString::number(rate, 'f', 3).toDouble();
    return QString::number(rounded, 'g', 6);
}

// A null tree counts as not compact, so callers can pass the guarded pointer without a check of
// their own.
bool IsCompact(const PropertyTree* tree) { return tree && (tree->Options() & PropertyTree::OptionCompactEditors) != 0; }

} // namespace

// The delegate reaches this state through a pointer, so the const methods that Qt prescribes, such
// as setModelData and destroyEditor, can still change it.
struct PropertyTreeItemDelegate::Private {
    // Destroyed in reverse: the parked editors first, the tree pointer last.
    QPointer<PropertyTree> tree;
    // Takes a row and a property key and returns the value in a boost::any; an empty any means
    // that there is nothing to show.
    ValueGetterFn valueGetter;
    // Takes a row, the new value and a property key; a button row passes an empty any, because the
    // click itself is the message.
    ValueSetterFn valueSetter;
    // The editor whose value setModelData is writing right now, or null. setEditorData skips it.
    // The guarded pointer turns null if the widget is deleted during the commit.
    QPointer<QWidget> committingEditor;
    // Editors of rows that a typed search has hidden, keyed by item ID and column. The cache owns
    // them and deletes the least recently used ones when the maximum is passed.
    QCache<QString, QWidget> parkedEditors;
    // Read afresh by sizeHint and by the resize callbacks of open editors, so a change needs no
    // new editors.
    bool largeEditors = false;
    // Kept so that SetTree can cut its own links to the former tree and proxy and no others.
    QList<QMetaObject::Connection> treeConnections;
};

PropertyTreeItemDelegate::PropertyTreeItemDelegate(PropertyTree* tree, QObject* parent, ValueGetterFn getter,
                                                   ValueSetterFn setter, int maximumParkedEditors)
    : QStyledItemDelegate(parent)
    , d(std::make_unique<Private>())
{
    // Each editor is inserted with cost 1, so the maximum cost is a number of editors. With a
    // maximum of 0 the cache deletes an editor as soon as it is handed over.
    d->parkedEditors.setMaxCost(maximumParkedEditors);
    d->valueGetter = std::move(getter);
    d->valueSetter = std::move(setter);
    SetTree(tree);
}

// Parked editors have no parent widget, so only the cache can delete them. Clearing it here does
// that while the delegate and its private state are still whole.
PropertyTreeItemDelegate::~PropertyTreeItemDelegate() { d->parkedEditors.clear(); }

PropertyTree* PropertyTreeItemDelegate::Tree() const { return d->tree; }

// May be called again with another tree or with null. The old connections go first, or the
// delegate would keep reacting to the former tree. The filter proxy is read once, in this call, so
// the tree must already have it.
void PropertyTreeItemDelegate::SetTree(PropertyTree* tree)
{
    for (const QMetaObject::Connection& connection : qAsConst(d->treeConnections))
        disconnect(connection);
    d->treeConnections.clear();
    d->tree = tree;
    if (!tree)
        return;
    d->treeConnections << connect(tree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        PropertyTree* view = d->tree;
        // The guarded pointer is read again on each signal because the tree may be gone by then.
        // Rows that expand while the filter is still being applied open no editors from here.
        if (!view || !view->model() || view->FilterProxyModel()->IsApplyingFilter())
            return;
        view->OpenChildRowEditors(index);
    });
    d->treeConnections << connect(tree, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        PropertyTree* view = d->tree;
        if (!view || !view->model())
            return;
        // The signal can name another column, but the children are looked up under column 0. Only
        // the direct children's editors are closed in this loop.
        const QModelIndex first = index.sibling(index.row(), 0);
        for (int row = 0; row < view->model()->rowCount(first); ++row)
            PropertyTree::CloseRowEditors(view, view->model()->index(row, 0, first));
    });
    // The parked editors are keyed by the IDs of the old source model's items. Kept longer, they
    // could be handed to rows of the new model.
    d->treeConnections << connect(tree->FilterProxyModel(), &QAbstractProxyModel::sourceModelChanged, this,
                                  [this] { d->parkedEditors.clear(); });
}

// Only stores the flag. Open editors follow when ResizeEditors is emitted, and rows follow at
// their next sizeHint.
void PropertyTreeItemDelegate::SetLargeEditors(bool large) { d->largeEditors = large; }

bool PropertyTreeItemDelegate::LargeEditors() const { return d->largeEditors; }

const PropertyTreeItemDelegate::ValueGetterFn& PropertyTreeItemDelegate::ValueGetter() const { return d->valueGetter; }

const PropertyTreeItemDelegate::ValueSetterFn& PropertyTreeItemDelegate::ValueSetter() const { return d->valueSetter; }

int PropertyTreeItemDelegate::ParkedEditorCount() const { return d->parkedEditors.count(); }

int PropertyTreeItemDelegate::MaximumParkedEditors() const { return d->parkedEditors.maxCost(); }

// Returns the editor that destroyEditor parked for this cell, or null if there is none. Ownership
// moves from the cache to the caller and then, through setParent, to the new parent widget.
QWidget* PropertyTreeItemDelegate::TakeParkedEditor(const QModelIndex& index, QWidget* parent) const
{
    if (!d->tree || d->parkedEditors.isEmpty())
        return nullptr;
    const std::shared_ptr<TreeItem> item = d->tree->ItemFromIndex(index);
    if (!item)
        return nullptr;
    // The column is part of the key, so the title editor and the value editor of one row do not
    // replace each other. The key must be built exactly as in destroyEditor.
    const QString key = IndexedIDKey(item->ID(), unsigned(index.column()));
    QWidget* editor = d->parkedEditors.take(key);
    if (!editor)
        return nullptr;
    // The editor was found by ID and still refers to the item it was parked with, so it is given
    // the row's current item object.
    if (editor->inherits("kesp::ui::common::PropertyTreeWidget"))
        static_cast<PropertyTreeWidget*>(editor)->SetItem(item);
    // Undoes the block set in destroyEditor; without this the editor would look alive but never
    // commit again.
    editor->blockSignals(false);
    editor->setParent(parent);
    return editor;
}

// A null result means that the cell gets no widget and stays painted text. EditorWasCreated is
// emitted for reused editors as well as new ones, so listeners must expect the same widget more
// than once.
QWidget* PropertyTreeItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    Q_UNUSED(option);
    const std::shared_ptr<TreeItem> item = d->tree ? d->tree->ItemFromIndex(index) : nullptr;
    // Parked editors come first: building a new one would leave the old one in the cache under the
    // same key.
    if (QWidget* parked = TakeParkedEditor(index, parent)) {
        emit EditorWasCreated(item, parked);
        return parked;
    }
    if (!item)
        return nullptr;
    QWidget* editor = nullptr;
    if (index.column() == 0) {
        const int flags = item->ItemFlags();
        // Only animatable or publishable rows need a title widget; the other names are painted by
        // the view.
        if (flags & (TreeItem::ItemAnimatable | TreeItem::ItemPublishable)) {
            auto* title = new PropertyTreeTitleWidget(item, parent);
            if (flags & TreeItem::ItemAnimatable)
                title->SetKeyFrameState(1);
            editor = title;
        }
    } else if (index.column() == 1) {
        editor = CreateValueEditor(parent, item);
    }
    if (editor)
        emit EditorWasCreated(item, editor);
    return editor;
}

// Tests the descriptor against one type after another and returns from the first match. Each
// branch sets up its widget completely before connecting the change signal, so the setup itself
// commits nothing. A descriptor without a branch gives null, and so does an empty one.
QWidget* PropertyTreeItemDelegate::CreateValueEditor(QWidget* parent, const std::shared_ptr<TreeItem>& item) const
{
    // A local copy keeps the pointers returned by As valid for the whole call, whatever happens to
    // the item's own descriptor.
    const boost::any descriptor = item->Editor();
    if (descriptor.empty())
        return nullptr;
    // Qt declares createEditor const, but emitting commitData and receiving signals need a
    // non-const delegate.
    auto* self = const_cast<PropertyTreeItemDelegate*>(this);
    const bool compact = IsCompact(d->tree);
    // Emitting commitData makes the view call setModelData for this editor. The lambda leaves the
    // editor's signals unblocked, in contrast to CommitSenderBlocked.
    const auto commit = [self](QWidget* editor) { emit self->commitData(editor); };

    if (As<kivo::BooleanEditor>(descriptor)) {
        auto* box = new QCheckBox(parent);
        SetCommonLook(box);
        box->setLayoutDirection(Qt::RightToLeft);
        // clicked comes from the user only; setChecked in SetValueEditorData does not emit it, so
        // a refresh is not written back as an edit.
        connect(box, &QCheckBox::clicked, self, &PropertyTreeItemDelegate::CommitSenderBlocked);
        return box;
    }
    if (const auto* button = As<kivo::ButtonEditor>(descriptor)) {
        auto* tool = new QToolButton(parent);
        SetCommonLook(tool, "property-push-button");
        tool->setText(button->text);
        // Without focus a click on the button does not pull the keyboard away from the editor in
        // use.
        tool->setFocusPolicy(Qt::NoFocus);
        connect(tool, &QToolButton::clicked, self, &PropertyTreeItemDelegate::CommitSenderBlocked);
        return tool;
    }
    if (As<kivo::LabelEditor>(descriptor) || As<kivo::PlaceHolderEditor>(descriptor)) {
        const auto* placeHolder = As<kivo::PlaceHolderEditor>(descriptor);
        // A placeholder keeps this text for good, since SetValueEditorData skips that kind. A
        // label shows "<NO DATA>" until its first value arrives.
        auto* label = new QLabel(placeHolder ? placeHolder->text : QStringLiteral("<NO DATA>"), parent);
        SetCommonLook(label, "property-label");
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        return label;
    }
    if (const auto* line = As<kivo::LineEditor>(descriptor)) {
        auto* edit = new QLineEdit(QStringLiteral("<NO DATA>"), parent);
        SetCommonLook(edit, "property-edit");
        edit->setFocusPolicy(Qt::ClickFocus);
        // A negative maximum means no limit of the row's own, and the line edit keeps its default.
        // Zero is a real limit and allows no text.
        if (line->maximumLength >= 0)
            edit->setMaxLength(line->maximumLength);
        if (!line->validatorPattern.isEmpty())
            edit->setValidator(new QRegExpValidator(line->validatorPattern, edit));
        // textEdited is emitted for typing but not for setText, so filling the editor does not
        // start a commit. Each keystroke commits.
        connect(edit, &QLineEdit::textEdited, self, [commit, edit] { commit(edit); });
        return edit;
    }
    if (const auto* file = As<kivo::FilePathEditor>(descriptor)) {
        // Any mode other than 0 opens an existing file; 0 asks for a file to save.
        auto* editor =
            new FilePathEditorWidget(file->mode != 0 ? FilePathEditorWidget::OpenFile : FilePathEditorWidget::SaveFile,
                                     file->filter, file->text, parent);
        SetCommonLook(editor);
        connect(editor, &FilePathEditorWidget::PathEdited, self, &PropertyTreeItemDelegate::CommitSenderBlocked);
        return editor;
    }
    if (const auto* folder = As<kivo::DirectoryPathEditor>(descriptor)) {
        auto* editor = new DirectoryPathEditorWidget(folder->text, parent);
        SetCommonLook(editor);
        connect(editor, &DirectoryPathEditorWidget::PathEdited, self, &PropertyTreeItemDelegate::CommitSenderBlocked);
        return editor;
    }
    if (As<kivo::MultiLineEditor>(descriptor)) {
        auto* editor = new StringEditorWidget(QStringLiteral("<NO DATA>"), parent);
        SetCommonLook(editor);
        connect(editor, &StringEditorWidget::StringEdited, self, &PropertyTreeItemDelegate::CommitSenderBlocked);
        return editor;
    }
    if (As<kivo::Scale3DLinkedEditor>(descriptor)) {
        auto* editor = new Scale3DEditorWidget(parent);
        SetCommonLook(editor);
        connect(editor, &Scale3DEditorWidget::Scale3DChanged, self, [commit, editor] { commit(editor); });
        return editor;
    }
    if (const auto* point = As<Point2DEditor>(descriptor)) {
        auto* editor = new kivo::Point3DEditorWidget(parent);
        SetCommonLook(editor);
        editor->SetRange(QPointF(point->minimum.x, point->minimum.y), QPointF(point->maximum.x, point->maximum.y));
        // Two-dimensional points use the three-axis widget with Z hidden. SetValueEditorData
        // passes 0 for Z, and ReadValueEditor drops it.
        editor->SpinBoxZ()->hide();
        connect(editor, &kivo::Point3DEditorWidget::PointChanged, self, [commit, editor] { commit(editor); });
        return editor;
    }
    if (const auto* point = As<Point3DEditor>(descriptor)) {
        auto* editor = new kivo::Point3DEditorWidget(parent);
        SetCommonLook(editor);
        editor->SetRange(QVector3D(point->minimum.x, point->minimum.y, point->minimum.z),
                         QVector3D(point->maximum.x, point->maximum.y, point->maximum.z));
        connect(editor, &kivo::Point3DEditorWidget::PointChanged, self, [commit, editor] { commit(editor); });
        return editor;
    }
    if (As<kivo::OrientationEditor>(descriptor)) {
        auto* editor = new Orientation3DEditorWidget(parent);
        SetCommonLook(editor);
        connect(editor, &Orientation3DEditorWidget::OrientationChanged, self, [commit, editor] { commit(editor); });
        return editor;
    }
    if (As<kivo::Matrix4x4Editor>(descriptor) || As<MotionPathEditor>(descriptor)) {
        // These kinds get an empty hidden widget. Nothing is connected to it, and the fill and
        // read chains do nothing for it.
        auto* editor = new QWidget(parent);
        editor->hide();
        return editor;
    }
    if (const auto* color = As<kivo::ColorEditor>(descriptor)) {
        auto* editor = new kivo::ColorEditorWidget(parent);
        SetCommonLook(editor);
        editor->SetShowAlpha(color->showAlpha);
        editor->SetFloatingPoint(color->floatingPoint);
        editor->SetOnlyShowPipette(color->onlyShowPipette);
        connect(editor, &kivo::ColorEditorWidget::ColorChanged, self, [commit, editor] { commit(editor); });
        return editor;
    }
    if (As<kivo::ColorChannelEditor>(descriptor)) {
        auto* editor = new ChannelEditorWidget(parent);
        SetCommonLook(editor);
        // A compact tree leaves out the slider; the value can still be edited in the rest of the
        // widget.
        editor->SetShowSlider(!compact);
        connect(editor, &ChannelEditorWidget::ChannelValueChanged, self, [commit, editor] { commit(editor); });
        return editor;
    }
    if (const auto* vector = As<Vector3DEditor>(descriptor)) {
        auto* editor = new Vector3DEditorWidget(parent);
        SetCommonLook(editor);
        const float minimum[3] = {vector->minimum.x, vector->minimum.y, vector->minimum.z};
        const float maximum[3] = {vector->maximum.x, vector->maximum.y, vector->maximum.z};
        for (int axis = 0; axis < 3; ++axis) {
            // Narrowing a spin box's range can change its value and emit a signal. The blocker
            // stops the surrounding widget from taking that for an edit.
            const QSignalBlocker blocker(editor->SpinBox(axis));
            editor->SpinBox(axis)->setRange(minimum[axis], maximum[axis]);
        }
        connect(editor, &Vector3DEditorWidget::VectorChanged, self, [commit, editor] { commit(editor); });
        return editor;
    }
    // Shared by the signed and unsigned rows, which differ only in their descriptor type. The
    // slider shows only if the descriptor asks for it and the tree is not compact.
    const auto integerEditor = [&](int minimum, int maximum, int displayMinimum, int displayMaximum,
                                   const QString& prefix, const QString& suffix, bool showSlider) {
        auto* editor = new kivo::IntegerEditorWidget(parent);
        SetCommonLook(editor);
        editor->SetRange(minimum, maximum, displayMinimum, displayMaximum);
        SetAffixes(editor->SpinBox(), prefix, suffix);
        editor->Slider()->setVisible(showSlider && !compact);
        connect(editor, &kivo::IntegerEditorWidget::ValueChanged, self, [commit, editor] { commit(editor); });
        return editor;
    };
    if (const auto* integer = As<IntegerEditor>(descriptor))
        return integerEditor(integer->minimum, integer->maximum, integer->displayMinimum, integer->displayMaximum,
                             integer->prefix, integer->suffix, integer->showSlider);
    // Unsigned rows use the int widget, so the limits are converted here; ReadValueEditor turns
    // the number back into unsigned int, the type the getter must also deliver.
    if (const auto* integer = As<UnsignedIntegerEditor>(descriptor))
        return integerEditor(int(integer->minimum), int(integer->maximum), int(integer->displayMinimum),
                             int(integer->displayMaximum), integer->prefix, integer->suffix, integer->showSlider);
    // The same arrangement for float and double rows: both edit a double, and ReadValueEditor
    // narrows it to float for the float rows.
    const auto doubleEditor = [&](double minimum, double maximum, double displayMinimum, double displayMaximum,
                                  int decimals, const QString& prefix, const QString& suffix, bool showSlider) {
        auto* editor = new kivo::DoubleEditorWidget(parent);
        SetCommonLook(editor);
        editor->SetRange(minimum, maximum, displayMinimum, displayMaximum);
        editor->SetDisplayPrecision(decimals);
        SetAffixes(editor->SpinBox(), prefix, suffix);
        editor->Slider()->setVisible(showSlider && !compact);
        connect(editor, &kivo::DoubleEditorWidget::ValueChanged, self, [commit, editor] { commit(editor); });
        return editor;
    };
    if (const auto* real = As<FloatEditor>(descriptor))
        return doubleEditor(real->minimum, real->maximum, real->displayMinimum, real->displayMaximum,
                            real->decimalPlaces, real->prefix, real->suffix, real->showSlider);
    if (const auto* real = As<DoubleEditor>(descriptor))
        return doubleEditor(real->minimum, real->maximum, real->displayMinimum, real->displayMaximum,
                            real->decimalPlaces, real->prefix, real->suffix, real->showSlider);
    if (const auto* list = As<kivo::IntegerListEditor>(descriptor)) {
        auto* editor = new kivo::IntegerComboBox(parent);
        SetCommonLook(editor, "property-combo");
        editor->SetEditorData(*list);
        // Strong focus lets these combo boxes be reached by tabbing as well as by clicking.
        editor->setFocusPolicy(Qt::StrongFocus);
        connect(editor, &kivo::IntegerComboBox::ValueChanged, self, [commit, editor] { commit(editor); });
        return editor;
    }
    if (const auto* textures = As<TextureListEditor>(descriptor)) {
        auto* editor = new TextureComboBox(parent);
        SetCommonLook(editor, "property-combo");
        editor->SetSourceMode(textures->sourceMode);
        editor->setFocusPolicy(Qt::StrongFocus);
        connect(editor, &TextureComboBox::ValueChanged, self, [commit, editor] { commit(editor); });
        return editor;
    }
    if (const auto* layers = As<LayerListEditor>(descriptor)) {
        auto* editor = new LayerComboBox(parent);
        SetCommonLook(editor, "property-combo");
        editor->SetFilter(*layers);
        editor->setFocusPolicy(Qt::StrongFocus);
        connect(editor, &LayerComboBox::LayerChanged, self, [commit, editor] { commit(editor); });
        return editor;
    }
    if (const auto* objects = As<SequenceObjectListEditor>(descriptor)) {
        auto* editor = new SequenceObjectComboBox(parent);
        SetCommonLook(editor, "property-combo");
        editor->SetFilter(*objects);
        editor->setFocusPolicy(Qt::StrongFocus);
        connect(editor, &SequenceObjectComboBox::SequenceObjectChanged, self, [commit, editor] { commit(editor); });
        return editor;
    }
    if (const auto* masks = As<MaskListEditor>(descriptor)) {
        auto* editor = new MaskComboBox(parent);
        SetCommonLook(editor, "property-combo");
        editor->SetSpecialRows(*masks);
        editor->setFocusPolicy(Qt::StrongFocus);
        connect(editor, &MaskComboBox::MaskChanged, self, [commit, editor] { commit(editor); });
        return editor;
    }
    if (const auto* angle = As<AngleEditor>(descriptor)) {
        // No common look is applied here, so the widget's height is not fixed by this branch.
        auto* editor = new kivo::AngleEditorWidget(parent);
        editor->SetRange(angle->minimum, angle->maximum);
        editor->SetTurnsVisible(angle->showTurns);
        editor->SetExtended(!compact);
        connect(editor, &kivo::AngleEditorWidget::AngleChanged, self, [commit, editor] { commit(editor); });
        return editor;
    }
    if (As<kivo::CurvesEditor>(descriptor)) {
        auto* editor = new TonalRangeCurveWidget(parent);
        editor->SetLarge(d->largeEditors);
        // The callback reads the flag when it runs, not now, so one connection serves every later
        // change of size.
        ConnectSizeChanged(editor, item, [this, editor] { editor->SetLarge(d->largeEditors); });
        return editor;
    }
    if (const auto* wheels = As<ColorCorrectionWheelsEditor>(descriptor)) {
        // Compact trees have no editor for this kind. Otherwise the widget receives the property
        // names from the descriptor and is not connected to commitData; ReadValueEditor has no
        // branch for it either.
        if (compact)
            return nullptr;
        auto* editor = new ColorWheelsEditorWidget(parent);
        editor->SetPropertyNames(*wheels);
        return editor;
    }
    if (const auto* histogram = As<HistogramEditor>(descriptor)) {
        if (compact)
            return nullptr;
        auto* editor = new HistogramLevelsWidget(parent);
        editor->SetPropertyNames(*histogram);
        editor->setContentsMargins(0, 0, 0, 0);
        return editor;
    }
    if (const auto* custom = As<kivo::CustomControlEditor>(descriptor)) {
        if (compact)
            return nullptr;
        auto* editor = new OpenGLEditorWidget(custom->minimumSize, custom->preferredSize, parent);
        editor->setLayoutDirection(Qt::RightToLeft);
        editor->setFocusPolicy(Qt::ClickFocus);
        editor->SetLarge(d->largeEditors);
        // The sizes are copied for the callback, because the descriptor pointer dies with this
        // call while the callback lives as long as the editor.
        const QSize minimumSize = custom->minimumSize;
        const QSize preferredSize = custom->preferredSize;
        ConnectSizeChanged(editor, item, [this, editor, minimumSize, preferredSize] {
            editor->SetLarge(d->largeEditors);
            const int height = d->largeEditors ? preferredSize.height() : minimumSize.height();
            // The cap of 400 matches the clamp in sizeHint: a preferred height of 500 gives 400
            // for both widget and row, and 200 gives a widget of 200 in a row of 201.
            editor->setFixedHeight(std::min(height, 400));
        });
        return editor;
    }
    if (const auto* presets = As<kivo::PresetEditor>(descriptor)) {
        auto* editor = new PresetEditorWidget(item->PropertyKey(), presets->saveKey, presets->deleteKey, parent);
        connect(editor, &PresetEditorWidget::PresetChanged, self, [commit, editor] { commit(editor); });
        return editor;
    }
    if (As<kivo::FramerateEditor>(descriptor)) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        // The list is only a set of suggestions: a typed rate such as 48 is accepted but not added
        // to it.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems({QStringLiteral("23.976"), QStringLiteral("24"), QStringLiteral("25"), QStringLiteral("29.97"),
                         QStringLiteral("30"), QStringLiteral("50"), QStringLiteral("59.94"), QStringLiteral("60")});
        combo->setFocusPolicy(Qt::ClickFocus);
        auto* validator = new FramerateValidator(1.0, 100.0, combo);
        combo->setValidator(validator);
        SetCommonLook(combo, "property-combo");
        // Connected after addItems and the rest of the setup, as filling the list already changes
        // the edit text. From here on, both typing and choosing an entry commit.
        connect(combo, &QComboBox::editTextChanged, self, [commit, combo] { commit(combo); });
        connect(validator, &FramerateValidator::ValidStateChanged, combo, [combo](bool isValid) {
            // A style sheet does not follow a changed dynamic property by itself; unpolish and
            // polish make it evaluate its selectors again.
            combo->setProperty("valid", isValid);
            combo->style()->unpolish(combo);
            combo->style()->polish(combo);
        });
        return combo;
    }
    if (As<kivo::BitRateEditor>(descriptor)) {
        auto* editor = new BitRateEditorWidget(parent);
        connect(editor, &BitRateEditorWidget::BitRangeChanged, self, [commit, editor] { commit(editor); });
        return editor;
    }
    if (As<kivo::DimensionsEditor>(descriptor)) {
        auto* editor = new DimensionsEditorWidget(parent);
        connect(editor, &DimensionsEditorWidget::DimensionsChanged, self, [commit, editor] { commit(editor); });
        return editor;
    }
    return nullptr;
}

// Runs the given callback on each ResizeEditors signal and then reports the row's new height, in
// that order. A parked editor still receives the signal, since blocking an object's signals stops
// what it emits and not what it receives, so it comes back in the current size.
void PropertyTreeItemDelegate::ConnectSizeChanged(QWidget* editor, const std::shared_ptr<TreeItem>& item,
                                                  const std::function<void()>& resize) const
{
    // The connection holds the row, so it is owned by the editor (a receiver context) and ends
    // with it.
    connect(this, &PropertyTreeItemDelegate::ResizeEditors, editor, [this, item, resize] {
        resize();
        EmitSizeHintChanged(item);
    });
}

// Tells the view to ask for the row's height again. A row that the filter hides has no proxy
// index, and then nothing is emitted.
void PropertyTreeItemDelegate::EmitSizeHintChanged(const std::shared_ptr<TreeItem>& item) const
{
    PropertyTree* tree = d->tree;
    if (!tree || !tree->SourceModel())
        return;
    // The item is known to the source model, but the view works with proxy indexes, so its column
    // 0 index is mapped. An item that is not found gives an invalid index, which stays invalid
    // through the mapping.
    const QModelIndex source = tree->SourceModel()->IndexFromItem(item);
    const QModelIndex shown = tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0));
    if (shown.isValid())
        emit const_cast<PropertyTreeItemDelegate*>(this)->sizeHintChanged(shown);
}

// Slot for editors whose own signals must stay quiet during the commit. It finds the editor
// through sender(), so it works only when a signal of that editor invokes it; a direct call
// commits nothing.
void PropertyTreeItemDelegate::CommitSenderBlocked()
{
    auto* editor = qobject_cast<QWidget*>(sender());
    if (!editor)
        return;
    // If the setter's effects change this editor, its change signal would start a second commit.
    // Putting back the former state, not plain false, respects a block that was already in force.
    const bool wasBlocked = editor->blockSignals(true);
    emit commitData(editor);
    editor->blockSignals(wasBlocked);
}

// Either parks the editor or lets it go. It is parked only when the index is valid, the tree
// exists, a search text is typed and the index still leads to an item. In the other cases
// KeepSpareEditor may claim it, and otherwise the base class disposes of it.
void PropertyTreeItemDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    emit EditorWillBeDestroyed(editor);
    PropertyTree* tree = d->tree;
    // Cuts all connections from the tree to this editor, so a parked or dying widget no longer
    // reacts to the view.
    if (tree)
        disconnect(tree, nullptr, editor, nullptr);
    // Stays in force while the editor is parked; TakeParkedEditor lifts it.
    editor->blockSignals(true);
    if (!index.isValid() || !index.model() || !tree || tree->FilterProxyModel()->TypedSearchText().isEmpty()) {
        if (!KeepSpareEditor(editor))
            QStyledItemDelegate::destroyEditor(editor, index);
        return;
    }
    const std::shared_ptr<TreeItem> item = tree->ItemFromIndex(index);
    if (!item) {
        if (!KeepSpareEditor(editor))
            QStyledItemDelegate::destroyEditor(editor, index);
        return;
    }
    // A typed search hides the row: the editor waits, detached, for the row to show again.
    editor->setParent(nullptr);
    // The cache becomes the owner. An editor already stored under this key is deleted, and a full
    // cache drops its least recently used one, so the pointer must not be used after this line.
    d->parkedEditors.insert(IndexedIDKey(item->ID(), unsigned(index.column())), editor, 1);
}

// Hook for subclasses: returning true means that the subclass has taken over the editor, and
// destroyEditor then neither deletes nor touches it further.
bool PropertyTreeItemDelegate::KeepSpareEditor(QWidget*) const { return false; }

// Hook for subclasses to leave single rows without an editor; by default each row may open one.
bool PropertyTreeItemDelegate::OpensRowEditor(const QModelIndex&) const { return true; }

// Falls back to the base hint for trees with uniform or compact rows and for indexes without an
// item. Otherwise only the height is replaced, and the base width stays.
QSize PropertyTreeItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize hint = QStyledItemDelegate::sizeHint(option, index);
    PropertyTree* tree = d->tree;
    if (!tree || tree->uniformRowHeights())
        return hint;
    // With uniform heights the view measures one row for all, so a height per descriptor would
    // have no meaning there.
    const std::shared_ptr<TreeItem> item = tree->ItemFromIndex(index);
    if (!item || IsCompact(tree))
        return hint;
    const boost::any& descriptor = item->Editor();
    int height = RowHeight(descriptor, d->largeEditors);
    // A large custom control fills its preferred height, one pixel under the row's.
    if (const auto* custom = As<kivo::CustomControlEditor>(descriptor); custom && d->largeEditors)
        height = std::clamp(custom->preferredSize.height() + 1, int(EditorHeight), 400);
    hint.setHeight(height);
    return hint;
}

// Removes the cell's text when a visible editor covers it, or the text would be painted beneath
// the widget and show through. A hidden widget, or one with updates disabled, paints nothing, so
// the text stays.
void PropertyTreeItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    PropertyTree* tree = d->tree;
    if (!tree)
        return;
    const QWidget* widget = tree->indexWidget(index);
    if (widget && widget->isVisible() && widget->updatesEnabled()) {
        option->features &= ~QStyleOptionViewItem::HasDisplay;
        option->text.clear();
    }
}

// Keeps row editors open. The base class would commit and close an editor on Enter, Escape or loss
// of focus; those events are held back from it here. Returning false still lets the widget itself
// handle them.
bool PropertyTreeItemDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return QStyledItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool closing = key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
        QWidget* parent = widget->parentWidget();
        // Enter and Escape in a line edit end typing by moving the focus to its parent. A line
        // edit inside a spin box is excepted, as its parent is the spin box and handles these keys
        // itself.
        if (closing && widget->inherits("QLineEdit") && parent && !parent->inherits("QAbstractSpinBox")) {
            parent->setFocus(Qt::OtherFocusReason);
            return false;
        }
        event->ignore();
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        // Not passed to the base class, which would close the editor as soon as another row is
        // clicked.
        event->ignore();
        return false;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// An empty key stands for the row's own property key. any_cast throws if the getter returns
// nothing or a type other than int; setEditorData catches that.
int PropertyTreeItemDelegate::GetIntValue(const std::shared_ptr<TreeItem>& item, const std::string& key) const
{
    return boost::any_cast<int>(d->valueGetter(item, key.empty() ? item->PropertyKey() : key));
}

// Follows the same rules as GetIntValue, with bool as the required type.
bool PropertyTreeItemDelegate::GetBoolValue(const std::shared_ptr<TreeItem>& item, const std::string& key) const
{
    return boost::any_cast<bool>(d->valueGetter(item, key.empty() ? item->PropertyKey() : key));
}

// Column 0 refreshes the label and column 1 the value; in both, the widget's enabled state follows
// the item at the end, even if showing the value failed.
void PropertyTreeItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // Writing the value back into the editor being committed would disturb the user: setText, for
    // one, moves the cursor to the end after each typed character.
    if (!editor || editor == d->committingEditor)
        return;
    const std::shared_ptr<TreeItem> item = d->tree ? d->tree->ItemFromIndex(index) : nullptr;
    if (!item)
        return;
    if (index.column() == 0) {
        if (item->Kind() == 2111 && editor->inherits("kesp::ui::common::PropertyTreeWidget")) {
            if (auto* label = static_cast<PropertyTreeWidget*>(editor)->Label())
                label->setText(item->Label());
        }
    } else if (index.column() == 1) {
        try {
            SetValueEditorData(editor, item);
        } catch (const std::exception& error) {
            // A value of another type than the row's editor shows: the editor keeps what it
            // shows; this runs inside Qt's event handling, where a throw would end the program.
            WarnRowFailureOnce("The editor cannot show the value of", *item, error);
        }
    }
    editor->setEnabled((item->State() & TreeItem::StateEnabled) != 0);
}

// Asks the getter for the row's value and puts it into the widget. Each branch first checks the
// widget's class and does nothing on a mismatch; any_cast throws if the value is of another type
// than the branch expects, and setEditorData turns that into a warning.
void PropertyTreeItemDelegate::SetValueEditorData(QWidget* editor, const std::shared_ptr<TreeItem>& item) const
{
    const boost::any& descriptor = item->Editor();
    if (descriptor.empty())
        return;
    // The kinds without a value are answered before the getter is asked.
    if (As<kivo::ButtonEditor>(descriptor) || As<kivo::PlaceHolderEditor>(descriptor)
        || As<kivo::Matrix4x4Editor>(descriptor) || As<MotionPathEditor>(descriptor)
        || As<kivo::CurvesEditor>(descriptor) || As<ColorCorrectionWheelsEditor>(descriptor)
        || As<HistogramEditor>(descriptor) || As<FresnelEditor>(descriptor))
        return;
    // This kind draws its own content, so a refresh is a repaint and needs no value.
    if (As<kivo::CustomControlEditor>(descriptor)) {
        editor->update();
        return;
    }
    if (const auto* dimensions = As<kivo::DimensionsEditor>(descriptor)) {
        auto* widget = qobject_cast<DimensionsEditorWidget*>(editor);
        if (!widget)
            return;
        // This row combines three properties, each under its own key, and so is handled before the
        // single getter call below. The ranges go in before the size that they bound.
        widget->SetRanges(dimensions->minimumWidth, dimensions->maximumWidth, dimensions->minimumHeight,
                          dimensions->maximumHeight);
        widget->SetDimensions(QSize(GetIntValue(item, dimensions->widthKey), GetIntValue(item, dimensions->heightKey)));
        widget->SetLinked(GetBoolValue(item, dimensions->linkedKey));
        return;
    }
    const boost::any value = d->valueGetter(item, item->PropertyKey());
    // An owner that has no value to show leaves the editor as it is.
    if (value.empty())
        return;
    // Converts only when called, so rows of other kinds never attempt the cast to std::wstring.
    const auto text = [&value] { return QString::fromStdWString(boost::any_cast<std::wstring>(value)); };

    if (As<kivo::BooleanEditor>(descriptor)) {
        if (auto* box = qobject_cast<QCheckBox*>(editor))
            box->setChecked(boost::any_cast<bool>(value));
    } else if (As<kivo::LabelEditor>(descriptor)) {
        if (auto* label = qobject_cast<QLabel*>(editor))
            label->setText(text());
    } else if (As<kivo::LineEditor>(descriptor)) {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(text());
    } else if (As<kivo::MultiLineEditor>(descriptor)) {
        auto* widget = qobject_cast<StringEditorWidget*>(editor);
        // An equal text is not set again, so a refresh without a change leaves the widget alone.
        if (widget && widget->Text() != text())
            widget->SetText(text());
    } else if (As<kivo::FilePathEditor>(descriptor)) {
        if (auto* widget = qobject_cast<FilePathEditorWidget*>(editor))
            widget->SetPath(text());
    } else if (As<kivo::DirectoryPathEditor>(descriptor)) {
        auto* widget = qobject_cast<DirectoryPathEditorWidget*>(editor);
        // The path is brought to native separators before comparing, as ReadValueEditor also
        // writes that form. On Windows "C:/a" becomes "C:\a", so a mere difference in slashes does
        // not count as a change.
        const QString path = QDir::toNativeSeparators(text());
        if (widget && widget->Path() != path)
            widget->SetPath(path);
    } else if (const auto* scale = As<kivo::Scale3DLinkedEditor>(descriptor)) {
        if (auto* widget = qobject_cast<Scale3DEditorWidget*>(editor)) {
            widget->SetValue(boost::any_cast<Scale3DLinked>(value));
            widget->SetZVisible(scale->is3D);
        }
    } else if (As<Point2DEditor>(descriptor)) {
        if (auto* widget = qobject_cast<kivo::Point3DEditorWidget*>(editor)) {
            const auto point = boost::any_cast<qvtl::matl::QvPoint<2, float>>(value);
            widget->SetPoint3D(QVector3D(point.x, point.y, 0.0f));
        }
    } else if (const auto* point3 = As<Point3DEditor>(descriptor)) {
        if (auto* widget = qobject_cast<kivo::Point3DEditorWidget*>(editor)) {
            const auto point = boost::any_cast<qvtl::matl::QvPoint<3, float>>(value);
            widget->SetPoint3D(QVector3D(point.x, point.y, point.z));
            widget->SpinBoxZ()->setVisible(point3->showZ != 0);
        }
    } else if (As<kivo::OrientationEditor>(descriptor)) {
        if (auto* widget = qobject_cast<Orientation3DEditorWidget*>(editor))
            widget->SetValue(boost::any_cast<ledra::Orientation3D>(value));
    } else if (As<kivo::ColorEditor>(descriptor)) {
        if (auto* widget = qobject_cast<kivo::ColorEditorWidget*>(editor)) {
            const auto color = boost::any_cast<ledra::KespColor>(value);
            widget->SetColor(QColor::fromRgbF(color.R(false), color.G(false), color.B(false), color.A()));
        }
    } else if (As<kivo::ColorChannelEditor>(descriptor)) {
        if (auto* widget = qobject_cast<ChannelEditorWidget*>(editor))
            widget->SetValue(boost::any_cast<float>(value));
    } else if (As<Vector3DEditor>(descriptor)) {
        if (auto* widget = qobject_cast<Vector3DEditorWidget*>(editor))
            widget->SetValue(boost::any_cast<qvtl::matl::QvVector3_32f>(value));
    } else if (As<IntegerEditor>(descriptor)) {
        if (auto* widget = qobject_cast<kivo::IntegerEditorWidget*>(editor))
            widget->SetValue(boost::any_cast<int>(value));
    } else if (As<UnsignedIntegerEditor>(descriptor)) {
        if (auto* widget = qobject_cast<kivo::IntegerEditorWidget*>(editor))
            widget->SetValue(int(boost::any_cast<unsigned int>(value)));
    } else if (As<FloatEditor>(descriptor)) {
        if (auto* widget = qobject_cast<kivo::DoubleEditorWidget*>(editor))
            widget->SetValue(boost::any_cast<float>(value));
    } else if (const auto* real = As<DoubleEditor>(descriptor)) {
        if (auto* widget = qobject_cast<kivo::DoubleEditorWidget*>(editor)) {
            // The limits are taken from the descriptor again before the value, in case they have
            // moved since the editor was created.
            widget->SetRange(real->minimum, real->maximum, real->displayMinimum, real->displayMaximum);
            widget->SetValue(boost::any_cast<double>(value));
        }
    } else if (const auto* list = As<kivo::IntegerListEditor>(descriptor)) {
        if (auto* widget = qobject_cast<kivo::IntegerComboBox*>(editor)) {
            // The entries are renewed before the selection, because the value must be looked up in
            // the current list.
            widget->SetEditorData(*list);
            widget->SetValue(boost::any_cast<int>(value));
        }
    } else if (As<TextureListEditor>(descriptor)) {
        if (auto* widget = qobject_cast<TextureComboBox*>(editor)) {
            const int texture = boost::any_cast<int>(value);
            // Nothing is done when the shown texture already matches and an entry is selected. The
            // second test forces a lookup when no entry is selected, even if the reported value
            // happens to be equal.
            if (texture != widget->CurrentValue() || widget->currentIndex() < 0) {
                const QSignalBlocker blocker(widget);
                // An unknown texture makes findData return -1, which clears the selection.
                widget->setCurrentIndex(widget->findData(texture, Qt::UserRole));
            }
        }
    } else if (As<LayerListEditor>(descriptor)) {
        if (auto* widget = qobject_cast<LayerComboBox*>(editor))
            widget->SelectLayerID(boost::any_cast<qvtl::QvID>(value));
    } else if (As<SequenceObjectListEditor>(descriptor)) {
        if (auto* widget = qobject_cast<SequenceObjectComboBox*>(editor))
            widget->SetSequenceObjectID(boost::any_cast<qvtl::QvID>(value));
    } else if (As<MaskListEditor>(descriptor)) {
        if (auto* widget = qobject_cast<MaskComboBox*>(editor)) {
            // The selection changes without a signal, so a refresh is not committed as a user's
            // choice. An ID that is not in the list clears the selection.
            const QSignalBlocker blocker(widget);
            widget->setCurrentIndex(
                widget->findData(QVariant::fromValue(boost::any_cast<qvtl::QvID>(value)), Qt::UserRole));
        }
    } else if (As<AngleEditor>(descriptor)) {
        if (auto* widget = qobject_cast<kivo::AngleEditorWidget*>(editor))
            widget->SetAngle(boost::any_cast<float>(value));
    } else if (As<kivo::PresetEditor>(descriptor)) {
        if (auto* widget = qobject_cast<PresetEditorWidget*>(editor))
            widget->ComboBox()->SetValue(boost::any_cast<int>(value));
    } else if (As<kivo::FramerateEditor>(descriptor)) {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // Setting the text would emit editTextChanged, which is wired to commit; the rounded
            // display text would then overwrite the exact rate, 23.976 in place of 23.976023976.
            const QSignalBlocker blocker(combo);
            combo->setCurrentText(FramerateText(boost::any_cast<double>(value)));
        }
    } else if (const auto* bitRate = As<kivo::BitRateEditor>(descriptor)) {
        if (auto* widget = qobject_cast<BitRateEditorWidget*>(editor)) {
            widget->SetRange(bitRate->minimum, bitRate->maximum);
            widget->SetValue(boost::any_cast<int>(value));
        }
    }
}

// Sends the edit to the setter callback; the model argument is not used. The view calls this in
// answer to commitData. Only column 1 carries a value, so other columns write nothing.
void PropertyTreeItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    Q_UNUSED(model);
    // Refreshes that the setter causes leave this editor alone (it shows the value already);
    // the previous editor is put back, so nested commits stay correct.
    const QPointer<QWidget> previous = d->committingEditor;
    d->committingEditor = editor;
    // The destructor puts the previous editor back on every way out: the early return, the normal
    // end, and an exception from the setter.
    struct Restore {
        Private* d;
        QPointer<QWidget> previous;
        ~Restore() { d->committingEditor = previous; }
    } restore{d.get(), previous};
    const std::shared_ptr<TreeItem> item = d->tree ? d->tree->ItemFromIndex(index) : nullptr;
    if (!item || !editor || index.column() != 1)
        return;
    ReadValueEditor(editor, item);
}

// Mirror of SetValueEditorData: reads the widget and passes the value on under the row's key.
// Kinds without a branch, such as labels and placeholders, write nothing, and so does a widget of
// an unexpected class.
void PropertyTreeItemDelegate::ReadValueEditor(QWidget* editor, const std::shared_ptr<TreeItem>& item) const
{
    const boost::any& descriptor = item->Editor();
    const std::string& key = item->PropertyKey();
    // The any keeps the exact type it is given, and any_cast later accepts only that type. This is
    // why the branches cast explicitly: a double stored for a float row could not be read back.
    const auto set = [this, &item, &key](const boost::any& value) { d->valueSetter(item, value, key); };

    if (As<kivo::BooleanEditor>(descriptor)) {
        if (auto* box = qobject_cast<QCheckBox*>(editor))
            set(box->isChecked());
    } else if (As<kivo::ButtonEditor>(descriptor)) {
        set(boost::any());
    } else if (As<kivo::LineEditor>(descriptor)) {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            set(edit->text().toStdWString());
    } else if (As<kivo::MultiLineEditor>(descriptor)) {
        if (auto* widget = qobject_cast<StringEditorWidget*>(editor))
            set(widget->Text().toStdWString());
    } else if (As<kivo::FilePathEditor>(descriptor)) {
        if (auto* widget = qobject_cast<FilePathEditorWidget*>(editor))
            set(QDir::toNativeSeparators(widget->Path()).toStdWString());
    } else if (As<kivo::DirectoryPathEditor>(descriptor)) {
        if (auto* widget = qobject_cast<DirectoryPathEditorWidget*>(editor))
            set(QDir::toNativeSeparators(widget->Path()).toStdWString());
    } else if (As<kivo::Scale3DLinkedEditor>(descriptor)) {
        if (auto* widget = qobject_cast<Scale3DEditorWidget*>(editor))
            set(widget->Value());
    } else if (As<Point2DEditor>(descriptor)) {
        if (auto* widget = qobject_cast<kivo::Point3DEditorWidget*>(editor)) {
            const QVector3D point = widget->Point3D();
            set(qvtl::matl::QvPoint<2, float>{point.x(), point.y()});
        }
    } else if (As<Point3DEditor>(descriptor)) {
        if (auto* widget = qobject_cast<kivo::Point3DEditorWidget*>(editor)) {
            const QVector3D point = widget->Point3D();
            set(qvtl::matl::QvPoint<3, float>{point.x(), point.y(), point.z()});
        }
    } else if (As<kivo::OrientationEditor>(descriptor)) {
        if (auto* widget = qobject_cast<Orientation3DEditorWidget*>(editor))
            set(widget->Value());
    } else if (As<kivo::ColorEditor>(descriptor)) {
        if (auto* widget = qobject_cast<kivo::ColorEditorWidget*>(editor)) {
            // The colour is built with false as its last argument, and SetValueEditorData reads
            // the components with false too; keep the two alike.
            const QColor color = widget->Color();
            set(ledra::KespColor(float(color.redF()), float(color.greenF()), float(color.blueF()),
                                 float(color.alphaF()), false));
        }
    } else if (As<kivo::ColorChannelEditor>(descriptor)) {
        if (auto* widget = qobject_cast<ChannelEditorWidget*>(editor))
            set(float(widget->Value()));
    } else if (As<Vector3DEditor>(descriptor)) {
        if (auto* widget = qobject_cast<Vector3DEditorWidget*>(editor))
            set(widget->Value());
    } else if (As<IntegerEditor>(descriptor)) {
        if (auto* widget = qobject_cast<kivo::IntegerEditorWidget*>(editor))
            set(int(widget->Value()));
    } else if (As<UnsignedIntegerEditor>(descriptor)) {
        if (auto* widget = qobject_cast<kivo::IntegerEditorWidget*>(editor))
            set(static_cast<unsigned int>(widget->Value()));
    } else if (As<FloatEditor>(descriptor)) {
        if (auto* widget = qobject_cast<kivo::DoubleEditorWidget*>(editor))
            set(float(widget->Value()));
    } else if (As<DoubleEditor>(descriptor)) {
        if (auto* widget = qobject_cast<kivo::DoubleEditorWidget*>(editor))
            set(double(widget->Value()));
    } else if (As<kivo::IntegerListEditor>(descriptor)) {
        if (auto* widget = qobject_cast<kivo::IntegerComboBox*>(editor))
            set(int(widget->Value()));
    } else if (As<TextureListEditor>(descriptor)) {
        if (auto* widget = qobject_cast<TextureComboBox*>(editor))
            set(int(widget->CurrentValue()));
    } else if (As<LayerListEditor>(descriptor)) {
        if (auto* widget = qobject_cast<LayerComboBox*>(editor)) {
            // No chosen layer is written as the null ID, so clearing the choice reaches the owner
            // as a value of the usual type.
            const ledra::LayerPtr layer = widget->Layer();
            set(layer ? layer->ID() : qvtl::QvID::Null());
        }
    } else if (As<SequenceObjectListEditor>(descriptor)) {
        if (auto* widget = qobject_cast<SequenceObjectComboBox*>(editor)) {
            // This combo box keeps the object's ID under UserRole + 2, unlike the mask list, which
            // uses UserRole. No selection, or an entry without an ID, gives the null ID.
            const QVariant data = widget->currentIndex() < 0 ? QVariant() : widget->currentData(Qt::UserRole + 2);
            set(data.isValid() ? data.value<qvtl::QvID>() : qvtl::QvID::Null());
        }
    } else if (As<MaskListEditor>(descriptor)) {
        if (auto* widget = qobject_cast<MaskComboBox*>(editor)) {
            const QVariant data = widget->currentIndex() < 0 ? QVariant() : widget->currentData(Qt::UserRole);
            set(data.isValid() ? data.value<qvtl::QvID>() : qvtl::QvID::Null());
        }
    } else if (As<AngleEditor>(descriptor)) {
        if (auto* widget = qobject_cast<kivo::AngleEditorWidget*>(editor))
            set(float(widget->Angle()));
    } else if (As<kivo::PresetEditor>(descriptor)) {
        if (auto* widget = qobject_cast<PresetEditorWidget*>(editor))
            set(int(widget->ComboBox()->Value()));
    } else if (As<kivo::FramerateEditor>(descriptor)) {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            bool ok = false;
            const double rate = combo->currentText().toDouble(&ok);
            set(ok ? rate : 0.0);
        }
    } else if (As<kivo::BitRateEditor>(descriptor)) {
        if (auto* widget = qobject_cast<BitRateEditorWidget*>(editor))
            set(int(widget->Value()));
    } else if (const auto* dimensions = As<kivo::DimensionsEditor>(descriptor)) {
        if (auto* widget = qobject_cast<DimensionsEditorWidget*>(editor)) {
            // An empty key falls back to the row's own key, the same rule as in GetIntValue and
            // GetBoolValue, so reading and writing meet at the same property.
            const auto keyOf = [&key](const std::string& own) { return own.empty() ? key : own; };
            // All three states are read before the first write, so nothing that a setter call
            // triggers can alter the values still to be written.
            const QSize size = widget->Dimensions();
            const bool linked = widget->IsLinked();
            // The parts are written one by one. On a change from 1920x1080 to 1280x720 the first
            // call delivers 1280 while the height still stands at 1080, so the setter must cope
            // with that passing mix.
            d->valueSetter(item, int(size.width()), keyOf(dimensions->widthKey));
            d->valueSetter(item, int(size.height()), keyOf(dimensions->heightKey));
            d->valueSetter(item, linked, keyOf(dimensions->linkedKey));
        }
    }
}

// Logs a failure once per kind of message, since a row that fails would otherwise repeat its
// warning at each refresh.
void WarnRowFailureOnce(const char* what, const TreeItem& item, const std::exception& error)
{
    // Lives as long as the program and has no lock, so calls must come from one thread, as the
    // delegate's do.
    static QSet<QString> warned;
    // The row's label is not part of the key: if two rows fail with the same error text, only the
    // first one is named in the log.
    const QString key = QString::fromLatin1(what) + QLatin1Char('|') + QString::fromLocal8Bit(error.what());
    if (warned.contains(key))
        return;
    warned.insert(key);
    qWarning("%s \"%s\": %s", what, qUtf8Printable(item.Label()), error.what());
}

} // namespace kesp::ui::common
