#pragma once

#include <QByteArray>
#include <QString>

class QBoxLayout;
class QCheckBox;
class QDataWidgetMapper;
class QGridLayout;
class QLabel;
class QWidget;

namespace kesp::ui::common {

class OptionsRowModel;

/// The pieces every options page's form is made of.
namespace options_form {

/// A row caption: right-aligned and vertically centred, styled as a property label, with the
/// edited widget as buddy.
QLabel* AddCaption(QGridLayout* grid, int row, int column, const QString& text, QWidget* buddy);

/// A check-box row: a box without text (right to left) in `boxColumn` and its word-wrapped
/// description, whose buddy it is, in `labelColumn`.
QCheckBox* AddCheckRow(QGridLayout* grid, int row, int boxColumn, int labelColumn, const QString& boxName,
                       const QString& labelName, const QString& text);

/// The closing hint of a page with settings marked "*".
QLabel* AddRestartHint(QBoxLayout* layout);

/// A mapper over `model` as every page sets it up: vertical, through `WidgetMapperDelegate`.
QDataWidgetMapper* CreateMapper(OptionsRowModel* model, QWidget* page);

/// Maps `widget` to `row` (through `property`, else its user property). The user's edits reach
/// the model at once: a combo box's choice, a button's toggle, a spin box's value, a colour.
void MapRow(QDataWidgetMapper* mapper, QWidget* widget, int row, const QByteArray& property = QByteArray());

} // namespace options_form

} // namespace kesp::ui::common
