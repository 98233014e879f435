#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

class QBoxLayout;
class QCheckBox;
class QDataWidgetMapper;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace kesp::ui::kivo {
class IntegerComboBox;
}

namespace kesp::ui::common {

class OptionsRowModel;

/// The pieces every options page's form is made of.
namespace options_form {

/// Starts a page's form: names the page, gives it the panel background and a vertical layout
/// (returned in `layout` when asked) whose first item is the returned grid.
QGridLayout* BeginForm(QWidget* page, const QString& name, QVBoxLayout** layout = nullptr);

/// A folder row: the caption in column 0, a read-only line edit in column 1 and a
/// "Select Folder..." button in column 2, the edit before the button in the tab order.
struct FolderRow {
    QLineEdit* edit;
    QToolButton* button;
};
FolderRow AddFolderRow(QGridLayout* grid, int row, const QString& caption, const QString& editName,
                       const QString& buttonName);

/// Asks for a folder with Qt's own dialog over the page's window, starting in `start`; empty
/// when the user cancels.
QString ChooseFolder(QWidget* page, const QString& caption, const QString& start);

/// A row caption: right-aligned and vertically centred, styled as a property label, with the
/// edited widget as buddy.
QLabel* AddCaption(QGridLayout* grid, int row, int column, const QString& text, QWidget* buddy);

/// A check-box row: a box without text (right to left) in `boxColumn` and its word-wrapped
/// description, whose buddy it is, in `labelColumn`.
QCheckBox* AddCheckRow(QGridLayout* grid, int row, int boxColumn, int labelColumn, const QString& boxName,
                       const QString& labelName, const QString& text);

/// One check-box row of a page's table: its grid row, the model row its box edits, the name
/// after "checkBox" and "label" of its two widgets, and its untranslated description.
struct CheckRow {
    int gridRow;
    int modelRow;
    const char* name;
    const char* text;
};

/// `AddCheckRow` for each row, the descriptions translated in `context`; each box goes to
/// `boxes[modelRow]`, and the boxes follow one another in the tab order.
template <std::size_t N>
void AddCheckRows(QGridLayout* grid, int boxColumn, int labelColumn, const char* context, const CheckRow (&rows)[N],
                  QWidget** boxes);
void AddCheckRows(QGridLayout* grid, int boxColumn, int labelColumn, const char* context, const CheckRow* rows,
                  std::size_t count, QWidget** boxes);

template <std::size_t N>
void AddCheckRows(QGridLayout* grid, int boxColumn, int labelColumn, const char* context, const CheckRow (&rows)[N],
                  QWidget** boxes)
{
    AddCheckRows(grid, boxColumn, labelColumn, context, rows, N, boxes);
}

/// The closing hint of a page with settings marked "*".
QLabel* AddRestartHint(QBoxLayout* layout);

/// A mapper over `model` as every page sets it up: vertical, through `WidgetMapperDelegate`.
QDataWidgetMapper* CreateMapper(OptionsRowModel* model, QWidget* page);

/// Maps `widget` to `row` (through `property`, else its user property). The user's edits reach
/// the model at once: a combo box's choice, a button's toggle, a spin box's value, a colour.
void MapRow(QDataWidgetMapper* mapper, QWidget* widget, int row, const QByteArray& property = QByteArray());

/// Binds an integer combo box to `row`: the box shows the row's code after every model reset
/// and hands the user's choice to the model at once. (Its value is no property a mapper reads.)
void BindIntegerComboBox(OptionsRowModel* model, kivo::IntegerComboBox* box, int row);

} // namespace options_form

} // namespace kesp::ui::common
