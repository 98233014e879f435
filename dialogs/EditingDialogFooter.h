#pragma once

#include <QString>

class QBoxLayout;
class QGridLayout;
class QToolButton;
class QWidget;

namespace kesp::ui::common {

/// The footer of an editing dialog ("widgetFooter", marked "fill-important") with its text-only
/// "bloated" tool buttons: Cancel ("toolButtonCancel") at the left, a stretch, then the action
/// button named `actionName` at the right.
struct EditingDialogFooter {
    /// `spacing` below 0 keeps the style's spacing.
    EditingDialogFooter(QWidget* parent, const char* actionName, const QString& actionText, const QString& cancelText,
                        int spacing);

    QWidget* widget = nullptr;
    QBoxLayout* layout = nullptr;
    QToolButton* cancel = nullptr;
    QToolButton* action = nullptr;
};

/// The body of an editing dialog's form on `content`: the outer column ("verticalLayout", no
/// spacing or margins) with "widgetMain" in it, whose grid `gridName` has spacing 6 and margins 12.
/// The footer goes into `outer` below.
struct DialogBody {
    DialogBody(QWidget* content, const char* gridName);

    QBoxLayout* outer = nullptr;
    QWidget* main = nullptr;
    QGridLayout* grid = nullptr;
};

/// A checkable, text-only tool button as the dialogs' option rows use.
QToolButton* DialogToolButton(QWidget* parent, const char* name, const QString& text);

} // namespace kesp::ui::common
