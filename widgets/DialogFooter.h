#pragma once

class QString;
class QToolButton;
class QWidget;

namespace kesp::ui::common {

/// The footer of a settings dialog's form: "widgetFooter" ("fill-important") with a horizontal
/// layout "horizontalLayout" (spacing 6, margins 12): Cancel on the left, an expanding spacer,
/// OK on the right. Texts are translated in `context`.
struct DialogFooter {
    QWidget* widget = nullptr;
    QToolButton* cancel = nullptr;
    QToolButton* ok = nullptr;

    /// `extra`, when given, is a button name placed after Cancel (for example "toolButtonReset").
    static DialogFooter Build(QWidget* parent, const char* context, const char* extra = nullptr);
    /// A text-only footer button ("bloated", no icon).
    static QToolButton* MakeButton(QWidget* parent, const char* name, const QString& text);
};

} // namespace kesp::ui::common
