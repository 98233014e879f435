/*
 * Builds the shared parts of editing dialogs from plain Qt widgets: a text-only tool button, a
 * form body and a footer row. The structs hold only raw pointers; the widgets and layouts belong
 * to their Qt parents, so a struct may go out of scope while its widgets live on. The footer's
 * constructor does not place it; the caller adds `widget` to the body's `outer`.
 */
#include "dialogs/EditingDialogFooter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

namespace kesp::ui::common {

QToolButton* DialogToolButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setProperty("icon-image", QString());
    return button;
}

DialogBody::DialogBody(QWidget* content, const char* gridName)
{
    // Constructing the layout on `content` installs it there, so `content` must have no layout
    // yet.
    outer = new QVBoxLayout(content);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    main = new QWidget(content);
    main->setObjectName(QStringLiteral("widgetMain"));
    grid = new QGridLayout(main);
    grid->setObjectName(QString::fromLatin1(gridName));
    grid->setSpacing(6);
    grid->setContentsMargins(12, 12, 12, 12);
    outer->addWidget(main);
}

EditingDialogFooter::EditingDialogFooter(QWidget* parent, const char* actionName, const QString& actionText,
                                         const QString& cancelText, int spacing)
{
    widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("widgetFooter"));
    widget->setProperty("fill-important", true);
    layout = new QHBoxLayout(widget);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    // A negative value leaves the layout's spacing untouched, while 0 really sets it to none.
    if (spacing >= 0)
        layout->setSpacing(spacing);
    layout->setContentsMargins(12, 12, 12, 12);
    cancel = DialogToolButton(widget, "toolButtonCancel", cancelText);
    cancel->setProperty("special-style", QStringLiteral("bloated"));
    action = DialogToolButton(widget, actionName, actionText);
    action->setProperty("special-style", QStringLiteral("bloated"));
    layout->addWidget(cancel);
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(action);
}

} // namespace kesp::ui::common
