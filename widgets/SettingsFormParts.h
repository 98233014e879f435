#pragma once

#include <QCoreApplication>
#include <QString>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace kesp::ui::media::form {

/// The pieces the media settings dialogs build their forms of. Texts are translated in
/// `context`.

/// A widget of type T with its object name.
template <typename T>
T* Named(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

/// A right-aligned field caption ("property-label").
QLabel* Caption(QWidget* parent, const char* context, const char* name, const char* text);
/// A group box spanning both columns of `into` at `row`, with its heading ("heading") and the
/// widget below that holds its fields, which is returned.
QWidget* Group(QWidget* parent, QGridLayout* into, int row, const char* context, const char* box, const char* heading,
               const char* headingText, const char* inner);
/// A warning line in `widget`: the warning icon and the text.
QHBoxLayout* Warning(QWidget* widget, const char* context, const char* icon, const char* label, const char* text);
/// The relink line in `widget`: the warning icon, the text, a spacer and "toolButtonRelink"
/// ("Relink", icon "linked"), which is returned.
QToolButton* RelinkLine(QWidget* widget, const char* context, const char* icon, const char* label, const char* text);

/// The root of a dialog's form: `content` filled as a panel ("fill-background") with the
/// vertical layout "verticalLayout" (spacing and margins 0), which is returned.
QVBoxLayout* Root(QWidget* content);
/// A footer widget "widgetFooter" ("fill-important") added to `into`, with its horizontal
/// layout "horizontalLayout", which is returned; the caller fills it.
QHBoxLayout* Footer(QWidget* parent, QVBoxLayout* into);
/// A text-only tool button ("icon-image" empty), "bloated" when asked.
QToolButton* TextButton(QWidget* parent, const char* name, const QString& text, bool bloated);

} // namespace kesp::ui::media::form
