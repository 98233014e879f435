/*
 * Builds a dialog's footer row from plain tool buttons. The returned struct holds bare pointers
 * and owns nothing: the buttons are children of the footer widget, which belongs to `parent`.
 * Nothing is connected here, so the caller wires the clicks.
 */
#include "widgets/DialogFooter.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QSpacerItem>
#include <QToolButton>
#include <QVariant>

namespace kesp::ui::common {

QToolButton* DialogFooter::MakeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setEnabled(true);
    button->setCheckable(false);
    button->setChecked(false);
    button->setPopupMode(QToolButton::DelayedPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setArrowType(Qt::LeftArrow);
    button->setProperty("icon-image", QString());
    button->setProperty("special-style", QStringLiteral("bloated"));
    button->setText(text);
    return button;
}

DialogFooter DialogFooter::Build(QWidget* parent, const char* context, const char* extra)
{
    DialogFooter footer;
    footer.widget = new QWidget(parent);
    footer.widget->setObjectName(QStringLiteral("widgetFooter"));
    footer.widget->setProperty("fill-important", true);
    auto* layout = new QHBoxLayout(footer.widget);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(12, 12, 12, 12);
    footer.cancel = MakeButton(footer.widget, "toolButtonCancel", QCoreApplication::translate(context, "Cancel"));
    layout->addWidget(footer.cancel);
    // The extra button gets no text and is not part of the returned struct; the caller reaches it
    // by its object name, for instance with findChild.
    if (extra)
        layout->addWidget(MakeButton(footer.widget, extra, QString()));
    // The order of the additions is the order on screen: the stretch takes the free width between
    // the left buttons and OK.
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    footer.ok = MakeButton(footer.widget, "toolButtonOK", QCoreApplication::translate(context, "OK"));
    layout->addWidget(footer.ok);
    return footer;
}

} // namespace kesp::ui::common
