/*
 * Provides the building blocks the option pages share: functions that lay out captioned rows in a
 * grid, and functions that tie widgets to rows of an `OptionsRowModel`. A page starts with
 * `BeginForm`, adds its rows to the returned grid, then calls `CreateMapper` and `MapRow`. After
 * that a model reset fills the widgets, and a change in a widget goes straight to its model row.
 * Nothing here touches the stored preferences.
 */
#include "options/OptionsForm.h"

#include "engines/kivo/ColorBlockWidget.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/kivo/WidgetMapperDelegate.h"
#include "options/OptionsRowModel.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDataWidgetMapper>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QSpinBox>
#include <QToolButton>

namespace kesp::ui::common::options_form {

QGridLayout* BeginForm(QWidget* page, const QString& name, QVBoxLayout** layout)
{
    page->setObjectName(name);
    page->setProperty("fill-background", QStringLiteral("panel"));
    auto* vertical = new QVBoxLayout(page);
    auto* grid = new QGridLayout();
    // Attaching the grid to the page's layout gives it a parent widget, which the row functions
    // below get from `grid->parentWidget()` to use as parent for what they create.
    vertical->addLayout(grid);
    if (layout)
        *layout = vertical;
    return grid;
}

FolderRow AddFolderRow(QGridLayout* grid, int row, const QString& caption, const QString& editName,
                       const QString& buttonName)
{
    QWidget* page = grid->parentWidget();
    auto* edit = new QLineEdit(page);
    edit->setObjectName(editName);
    // The path can be shown and copied but not typed; the caller connects the returned button to
    // change it.
    edit->setReadOnly(true);
    auto* button = new QToolButton(page);
    button->setObjectName(buttonName);
    button->setText(QObject::tr("Select Folder..."));
    AddCaption(grid, row, 0, caption, edit);
    grid->addWidget(edit, row, 1);
    grid->addWidget(button, row, 2);
    QWidget::setTabOrder(edit, button);
    return {edit, button};
}

// Returns an empty string when the user cancels, so callers must check before storing the result.
// Links are kept as picked and not resolved to their targets.
QString ChooseFolder(QWidget* page, const QString& caption, const QString& start)
{
    return QFileDialog::getExistingDirectory(page->window(), caption, start,
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks
                                                 | QFileDialog::DontUseNativeDialog);
}

QLabel* AddCaption(QGridLayout* grid, int row, int column, const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, grid->parentWidget());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setProperty("special-style", QStringLiteral("property-label"));
    // Besides keyboard access, the buddy link identifies the caption of a widget, for example when
    // a page hides a whole row.
    label->setBuddy(buddy);
    grid->addWidget(label, row, column);
    return label;
}

// The text goes into a label of its own because a `QCheckBox` does not wrap its text. The box
// stays empty, and its right-to-left direction puts the mark at the right edge of its column.
QCheckBox* AddCheckRow(QGridLayout* grid, int row, int boxColumn, int labelColumn, const QString& boxName,
                       const QString& labelName, const QString& text)
{
    auto* box = new QCheckBox(grid->parentWidget());
    box->setObjectName(boxName);
    box->setLayoutDirection(Qt::RightToLeft);
    auto* label = new QLabel(text, grid->parentWidget());
    label->setObjectName(labelName);
    label->setWordWrap(true);
    label->setIndent(1);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    label->setBuddy(box);
    grid->addWidget(box, row, boxColumn);
    grid->addWidget(label, row, labelColumn);
    return box;
}

// Each entry has two positions: `gridRow` places it on screen, `modelRow` picks its slot in
// `boxes`. With grid row 2 and model row 3, a box appears in the third line and is stored in
// `boxes[3]`. The array must reach the highest `modelRow`; slots no entry names are left
// untouched.
void AddCheckRows(QGridLayout* grid, int boxColumn, int labelColumn, const char* context, const CheckRow* rows,
                  std::size_t count, QWidget** boxes)
{
    QWidget* previous = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const CheckRow& row = rows[i];
        // The name gives both object names: "EnableHighDPI" makes "checkBoxEnableHighDPI" and
        // "labelEnableHighDPI".
        const QString name = QString::fromLatin1(row.name);
        QCheckBox* box = AddCheckRow(grid, row.gridRow, boxColumn, labelColumn, QStringLiteral("checkBox") + name,
                                     QStringLiteral("label") + name, QCoreApplication::translate(context, row.text));
        boxes[row.modelRow] = box;
        if (previous)
            QWidget::setTabOrder(previous, box);
        previous = box;
    }
}

// The layout must already belong to a widget, which becomes the parent of the hint.
QLabel* AddRestartHint(QBoxLayout* layout)
{
    auto* hint = new QLabel(
        QObject::tr("Changes to settings marked with a '*' will take effect when you next start the application."),
        layout->parentWidget());
    hint->setObjectName(QStringLiteral("labelHint"));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    hint->setProperty("special-style", QStringLiteral("hint-label"));
    layout->addWidget(hint);
    return hint;
}

QDataWidgetMapper* CreateMapper(OptionsRowModel* model, QWidget* page)
{
    auto* mapper = new QDataWidgetMapper(page);
    mapper->setModel(model);
    // With this orientation each mapped section is a model row, and `toFirst` selects column 0. It
    // is set before any `MapRow` because changing the orientation clears existing mappings.
    mapper->setOrientation(Qt::Vertical);
    mapper->setItemDelegate(new kivo::WidgetMapperDelegate(page));
    // A reset is what fills the widgets, all at once; until the first one the mapper has no
    // current column.
    QObject::connect(model, &QAbstractItemModel::modelReset, mapper, &QDataWidgetMapper::toFirst);
    return mapper;
}

void MapRow(QDataWidgetMapper* mapper, QWidget* widget, int row, const QByteArray& property)
{
    // Without a name the widget's user property is used, which is `checked` for a check box and
    // `value` for a spin box.
    if (property.isEmpty())
        mapper->addMapping(widget, row);
    else
        mapper->addMapping(widget, row, property);
    // Hands the widget's value to the model when it differs, so that what the mapper itself
    // writes into the widget does not come back as an edit.
    const auto commit = [mapper, widget, row, property] {
        const QVariant value = property.isEmpty() ? widget->metaObject()->userProperty().read(widget)
                                                  : widget->property(property.constData());
        QAbstractItemModel* model = mapper->model();
        const QModelIndex index = model->index(row, 0);
        if (model->data(index, Qt::EditRole) != value)
            model->setData(index, value, Qt::EditRole);
    };
    // `activated` fires only for a choice by the user, while `toggled` and `valueChanged` also
    // fire when the mapper sets the widget; the comparison in `commit` stops those. A widget of
    // any other type gets no connection here and relies on the mapper's own submitting.
    if (auto* box = qobject_cast<QComboBox*>(widget))
        QObject::connect(box, QOverload<int>::of(&QComboBox::activated), mapper, commit);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        QObject::connect(button, &QAbstractButton::toggled, mapper, commit);
    else if (auto* spin = qobject_cast<QSpinBox*>(widget))
        QObject::connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), mapper, commit);
    else if (auto* color = qobject_cast<kivo::ColorBlockWidget*>(widget))
        QObject::connect(color, &kivo::ColorBlockWidget::ColorWasChanged, mapper, commit);
}

// Works without a mapper: the box takes its value from the model on a reset and writes each change
// back with `setData`. A change made to the row by other code does not reach the box until the
// next reset.
void BindIntegerComboBox(OptionsRowModel* model, kivo::IntegerComboBox* box, int row)
{
    QObject::connect(model, &QAbstractItemModel::modelReset, box,
                     [model, box, row] { box->SetValue(model->Int(row)); });
    QObject::connect(box, &kivo::IntegerComboBox::ValueChanged, model,
                     [model, row](int32_t value) { model->setData(model->index(row, 0), value, Qt::EditRole); });
}

} // namespace kesp::ui::common::options_form
