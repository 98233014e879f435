/*
 * The dialog is built in code, and its own fields are tied by a widget mapper to a small model
 * with one row per field. Edits in the property tree go straight into the preset and each one
 * leads to Validate, which fills the warning list and sets the valid row; the mapper then switches
 * OK and the warnings view. Accepting leads to Confirm, which moves the fields into the model,
 * writes the comment and emits the signals. Rejecting leads to Restore, which copies the tree's
 * snapshot back into the preset.
 */
#include "exportpanel/ExportPresetDialog.h"

#include "common/settings/KespUserPref.h"
#include "engines/kivo/SearchLineEdit.h"
#include "engines/kivo/WidgetMapperDelegate.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "exportpanel/ExportPresetPropertiesTreeView.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "widgets/FileNameValidator.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QSpacerItem>
#include <QStringListModel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

namespace kesp::ui::exporter {

namespace {

QString Tr(const char* text) { return QCoreApplication::translate("ExportPresetDialog", text); }

const QString kSettingsGroup = QStringLiteral("ExportScreen");
const QString kGeometryKey = QStringLiteral("ExportPresetDialogGeometry");

/// The dialog's own fields, one row each, for the widget mapper.
class ExportPresetDialogModel : public QAbstractListModel {
public:
    // These numbers are the mapper's sections, so a row added here also needs its case in data()
    // and its own mapping.
    enum Row { NameRow = 0, CommentRow, FormatRow, ValidRow, NotValidRow, RowCount };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        Q_UNUSED(parent);
        return RowCount;
    }

    // The role is ignored, so display and edit reads get the same value. The last row is computed
    // as the inverse of the valid flag, so the two cannot disagree.
    QVariant data(const QModelIndex& index, int role) const override
    {
        Q_UNUSED(role);
        switch (index.row()) {
        case NameRow: return m_name;
        case CommentRow: return m_comment;
        case FormatRow: return m_format;
        case ValidRow: return m_valid;
        case NotValidRow: return !m_valid;
        default: return QVariant();
        }
    }

    // The not-valid row cannot be written; it follows the valid row. The mapper's submit writes
    // back the mapped widgets, so the format and valid rows receive values as well as the two
    // edits.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override
    {
        Q_UNUSED(role);
        const int row = index.row();
        if (row == NameRow || row == CommentRow || row == FormatRow) {
            (row == NameRow ? m_name : row == CommentRow ? m_comment : m_format) = value.toString();
            emit dataChanged(index, index);
            return true;
        }
        if (row == ValidRow) {
            m_valid = value.toBool();
            emit dataChanged(index, index);
            // Covers rows 3 to 4, because one flag feeds both. Without it the mapper would switch
            // OK but leave the warnings view as it was.
            emit dataChanged(index, this->index(NotValidRow));
            return true;
        }
        return false;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
    }

    // Sets the three texts inside one model reset, whose signal sends the mapper to its first
    // record and so loads the widgets. The valid flag is left alone; Validate sets it.
    void Fill(const QString& name, const QString& comment, const QString& format)
    {
        beginResetModel();
        m_name = name;
        m_format = format;
        m_comment = comment;
        endResetModel();
    }

    QString Name() const { return m_name; }
    QString Comment() const { return m_comment; }
    bool Valid() const { return m_valid; }

private:
    QString m_name;
    QString m_comment;
    QString m_format;
    bool m_valid = true;
};

/// The preset's warnings, each with the exclamation icon; nothing in the list can be selected.
class WarningListModel : public QStringListModel {
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DecorationRole && index.isValid())
            return QIcon(QStringLiteral(":/images/images/exclamation.png"));
        return QStringListModel::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Q_UNUSED(index);
        return Qt::ItemIsEnabled;
    }
};

QToolButton* FooterButton(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setProperty("special-style", QStringLiteral("bloated"));
    button->setText(text);
    return button;
}

// The parent owns the label; the layout it goes into only places it.
QLabel* FormLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// The widgets belong to their Qt parents and are only watched through QPointer. This struct is
// destroyed before the dialog's base class deletes those widgets, so the models and the mapper go
// first.
struct ExportPresetDialog::Private {
    std::weak_ptr<ExportPreset> preset;
    ExportPresetDialogModel model;
    WarningListModel warnings;
    // Declared after the model it reads, so it is destroyed before it.
    QDataWidgetMapper mapper;
    QPointer<QLineEdit> name;
    QPointer<QLineEdit> comment;
    QPointer<QLabel> format;
    QPointer<kivo::SearchLineEdit> search;
    QPointer<ExportPresetPropertiesTreeView> tree;
    QPointer<QListView> warningsView;
    QPointer<QToolButton> ok;
    QPointer<QToolButton> cancel;
    /// The geometry the settings held when the dialog opened.
    QByteArray storedGeometry;
};

ExportPresetDialog::ExportPresetDialog(const ExportPresetPtr& preset, QWidget* parent)
    : KespDialog(Tr("Edit Export Preset"), parent, common::Resizable)
    , d(std::make_unique<Private>())
{
    d->preset = preset;

    QWidget* form = ContentWidget();
    form->setObjectName(QStringLiteral("ExportPresetDialog"));
    form->setWindowTitle(Tr("Edit Preset"));
    form->resize(500, 600);
    form->setMinimumSize(500, 600);
    form->setProperty("fill-background", QStringLiteral("panel"));
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setSpacing(0);
    formLayout->setContentsMargins(0, 0, 0, 0);

    auto* body = new QWidget(form);
    body->setObjectName(QStringLiteral("widgetMain"));
    auto* grid = new QGridLayout(body);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->addWidget(FormLabel("label", Tr("Name"), body), 0, 0);
    d->name = new QLineEdit(body);
    d->name->setObjectName(QStringLiteral("lineEditName"));
    d->name->setToolTip(Tr("The name for this preset"));
    grid->addWidget(d->name, 0, 1);
    grid->addWidget(FormLabel("label_2", Tr("Format:"), body), 1, 0);
    d->format = FormLabel("labelFormat", Tr("<Format>"), body);
    grid->addWidget(d->format, 1, 1);
    grid->addWidget(FormLabel("label_4", Tr("Comment:"), body), 2, 0);
    d->comment = new QLineEdit(body);
    d->comment->setObjectName(QStringLiteral("lineEditComment"));
    d->comment->setToolTip(Tr("The user comment for this preset"));
    d->comment->setPlaceholderText(Tr("Click here to enter a comment for this preset"));
    grid->addWidget(d->comment, 2, 1);
    grid->addItem(new QSpacerItem(20, 6, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 0, 1, 2);

    auto* group = new QGroupBox(body);
    group->setObjectName(QStringLiteral("groupBoxPreset"));
    group->setProperty("special-style", QStringLiteral("no-bottom-border"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setSpacing(0);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    QLabel* heading = FormLabel("labelPreset", Tr("Properties"), group);
    heading->setProperty("heading", true);
    groupLayout->addWidget(heading);
    auto* searchRow = new QWidget(group);
    searchRow->setObjectName(QStringLiteral("widgetPreset"));
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(12, 12, 12, 12);
    d->search = new kivo::SearchLineEdit(searchRow);
    d->search->setObjectName(QStringLiteral("lineEditSearch"));
    d->search->setAcceptDrops(false);
    d->search->setToolTip(Tr("Search for a property by name"));
    d->search->setPlaceholderText(Tr("Search in Properties"));
    searchLayout->addWidget(d->search);
    groupLayout->addWidget(searchRow);
    d->tree = new ExportPresetPropertiesTreeView(group);
    d->tree->setObjectName(QStringLiteral("treeViewProperties"));
    d->tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    d->tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    d->tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->tree->setTextElideMode(Qt::ElideMiddle);
    d->tree->setProperty("item-bottom-border", true);
    d->tree->header()->setStretchLastSection(true);
    d->tree->setToolTip(Tr("The properties for this preset"));
    groupLayout->addWidget(d->tree);
    grid->addWidget(group, 4, 0, 1, 2);

    d->warningsView = new QListView(body);
    d->warningsView->setObjectName(QStringLiteral("listViewWarnings"));
    d->warningsView->setMaximumHeight(80);
    d->warningsView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->warningsView->setTextElideMode(Qt::ElideNone);
    d->warningsView->setUniformItemSizes(true);
    grid->addWidget(d->warningsView, 5, 0, 1, 2);
    formLayout->addWidget(body);

    auto* footer = new QWidget(form);
    footer->setObjectName(QStringLiteral("widgetFooter"));
    footer->setProperty("fill-important", true);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setSpacing(6);
    footerLayout->setContentsMargins(12, 12, 12, 12);
    d->cancel = FooterButton("toolButtonCancel", Tr("Cancel"), footer);
    d->ok = FooterButton("toolButtonOK", Tr("OK"), footer);
    footerLayout->addWidget(d->cancel);
    footerLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    footerLayout->addWidget(d->ok);
    formLayout->addWidget(footer);

    // Each call puts its second widget right after its first, so the chain has to be built in this
    // order. Tab goes from the name through comment, search and tree to OK, and reaches Cancel
    // last although it stands on the left.
    setTabOrder(d->name, d->comment);
    setTabOrder(d->comment, d->search);
    setTabOrder(d->search, d->tree);
    setTabOrder(d->tree, d->ok);
    setTabOrder(d->ok, d->cancel);

    // Model and orientation come before the mappings, because setting either one can clear the
    // mappings already made. Vertical orientation makes a section number mean a row.
    d->mapper.setModel(&d->model);
    d->mapper.setOrientation(Qt::Vertical);
    d->mapper.setItemDelegate(new kivo::WidgetMapperDelegate(&d->mapper));
    d->mapper.addMapping(d->name, ExportPresetDialogModel::NameRow);
    d->mapper.addMapping(d->comment, ExportPresetDialogModel::CommentRow);
    // The label's text, the button's enabled state and the view's visibility are not edited values
    // a delegate would look for, so these mappings name the property to set.
    d->mapper.addMapping(d->format, ExportPresetDialogModel::FormatRow, "text");
    d->mapper.addMapping(d->ok, ExportPresetDialogModel::ValidRow, "enabled");
    d->mapper.addMapping(d->warningsView, ExportPresetDialogModel::NotValidRow, "visible");

    auto* validator = new common::FileNameValidator(d->name);
    d->name->setValidator(validator);
    QLineEdit* name = d->name;
    // A style sheet does not look at a dynamic property again by itself; taking the style off and
    // putting it back makes the new value show. The edit is the connection's context, so the
    // captured pointer is not used after the edit is gone.
    connect(validator, &common::FileNameValidator::ValidStateChanged, name, [name](bool valid) {
        name->setProperty("valid", valid);
        name->style()->unpolish(name);
        name->style()->polish(name);
    });

    connect(d->ok, &QToolButton::clicked, this, &QDialog::accept);
    connect(d->cancel, &QToolButton::clicked, this, &QDialog::reject);
    // Has to be connected before Fill below, whose reset is what first loads the fields.
    connect(&d->model, &QAbstractItemModel::modelReset, &d->mapper, &QDataWidgetMapper::toFirst);

    d->tree->FilterProxyModel()->SetSearchText(d->search);
    if (preset)
        d->model.Fill(preset->DisplayName(), preset->Comment(), preset->FormatInfo().description);
    d->tree->SetPreset(preset);
    // Expanding reaches only the rows that exist, so it follows SetPreset.
    d->tree->expandAll();
    d->tree->OpenAllRowEditors();
    d->tree->FilterProxyModel()->ClearSearch();
    d->warningsView->setModel(&d->warnings);

    // Connected once the tree is filled, so that building it does not run the check for each row;
    // the direct call to Validate below settles the starting state.
    connect(d->tree, &ExportPresetPropertiesTreeView::PropertyWasChanged, this, &ExportPresetDialog::Validate);
    // Tied to the dialog's outcome and not to the two buttons, so accepting or rejecting it in
    // another way also confirms or restores.
    connect(this, &QDialog::accepted, this, &ExportPresetDialog::Confirm);
    connect(this, &QDialog::rejected, this, &ExportPresetDialog::Restore);
    Validate();

    // Kept for the destructor to compare with. When nothing has been stored yet, the geometry
    // stays as it is.
    d->storedGeometry = common::KespUserPref::Value(kSettingsGroup, kGeometryKey).toByteArray();
    if (!d->storedGeometry.isEmpty())
        restoreGeometry(d->storedGeometry);
    // Typing at once replaces the whole name.
    d->name->selectAll();
}

ExportPresetDialog::~ExportPresetDialog()
{
    // Each store writes the settings file through to the disk: an unmoved dialog stores nothing.
    const QByteArray geometry = saveGeometry();
    if (geometry != d->storedGeometry)
        common::KespUserPref::SetValue(kSettingsGroup, kGeometryKey, geometry);
}

QToolButton* ExportPresetDialog::OkButton() const { return d->ok; }
QToolButton* ExportPresetDialog::CancelButton() const { return d->cancel; }
QLineEdit* ExportPresetDialog::NameEdit() const { return d->name; }
QLineEdit* ExportPresetDialog::CommentEdit() const { return d->comment; }
QListView* ExportPresetDialog::WarningsView() const { return d->warningsView; }
ExportPresetPropertiesTreeView* ExportPresetDialog::PropertiesTree() const { return d->tree; }

// Runs the preset's own check and shows its outcome. When the check fails, row 3 turns false and
// row 4 true, so OK is disabled and the warnings appear. A preset that is gone counts as valid
// with no warnings; Confirm then does nothing.
void ExportPresetDialog::Validate()
{
    const ExportPresetPtr preset = d->preset.lock();
    QStringList warnings;
    const bool valid = !preset || preset->Validate(&warnings, nullptr, nullptr, nullptr);
    // The texts go in before the valid row is written, so the list is already filled when the
    // mapper shows it.
    d->warnings.setStringList(warnings);
    d->model.setData(d->model.index(ExportPresetDialogModel::ValidRow), valid);
}

// Writes the accepted edits in a fixed order: name fix-up, submit, comment, SavePreset,
// RenamePreset. The comment has to be in the preset before SavePreset, since that signal carries
// no data and its receiver finds the values in the preset.
void ExportPresetDialog::Confirm()
{
    const ExportPresetPtr preset = d->preset.lock();
    if (!preset)
        return;
    if (!d->model.Valid()) {
        // Accepted some other way while invalid: nothing is saved, and the preset keeps none of
        // the values it could not be saved with.
        Restore();
        return;
    }
    // The name becomes a file name: one the validator refuses (set as text, or left empty) is
    // replaced by its fix-up, unless it is the preset's own name, which needs no rename.
    if (const QValidator* validator = d->name->validator()) {
        QString text = d->name->text();
        int position = 0;
        // The validator takes the text by reference and may change it, so it works on a copy of
        // the edit's text; the edit itself is only written after a fix-up.
        if (text != preset->DisplayName() && validator->validate(text, position) != QValidator::Acceptable) {
            validator->fixup(text);
            d->name->setText(text);
        }
    }
    // Moves text that is still only in the edits into the model. It has to follow the fix-up,
    // because the name announced below is read from the model.
    d->mapper.submit();
    preset->SetComment(d->model.Comment());
    emit SavePreset();
    const QString name = d->model.Name();
    if (preset->DisplayName() != name)
        emit RenamePreset(name);
}

// Puts the property values back from the tree's snapshot. The name and comment need no undoing,
// because before a valid Confirm they live only in the dialog's fields. Does nothing when the
// preset, its properties or the snapshot is missing.
void ExportPresetDialog::Restore()
{
    const ExportPresetPtr preset = d->preset.lock();
    const auto& snapshot = d->tree->Snapshot();
    if (preset && preset->Properties() && snapshot)
        preset->Properties()->TakeCopyOf(snapshot, 0);
}

} // namespace kesp::ui::exporter
