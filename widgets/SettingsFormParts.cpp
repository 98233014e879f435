/*
 * Builds the recurring pieces of a settings form: captions, headed groups, warning lines, the
 * panel root and the footer. Each function creates its widgets under the widget it is given, which
 * owns them, and hands back the piece the caller goes on to fill or connect. Root's layout can be
 * passed on to Footer, and RelinkLine extends the row that Warning makes.
 */
#include "widgets/SettingsFormParts.h"

#include "widgets/ThemeIcons.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

namespace kesp::ui::media::form {

namespace {
// Feeds both the pixmap and the "pixmap-path" property, so the two name the same resource.
const char* const kWarningIcon = ":/images/images/exclamation-double.png";
}

QLabel* Caption(QWidget* parent, const char* context, const char* name, const char* text)
{
    auto* label = Named<QLabel>(parent, name);
    label->setText(QCoreApplication::translate(context, text));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setProperty("special-style", QStringLiteral("property-label"));
    return label;
}

QWidget* Group(QWidget* parent, QGridLayout* into, int row, const char* context, const char* box, const char* heading,
               const char* headingText, const char* inner)
{
    auto* group = Named<QGroupBox>(parent, box);
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = Named<QLabel>(group, heading);
    title->setText(QCoreApplication::translate(context, headingText));
    title->setProperty("heading", true);
    layout->addWidget(title);
    // Returned without a layout; the caller installs the one that holds the fields.
    auto* widget = Named<QWidget>(group, inner);
    layout->addWidget(widget);
    // One row high and two columns wide: at row 3 the group covers cells (3, 0) and (3, 1).
    into->addWidget(group, row, 0, 1, 2);
    return widget;
}

QHBoxLayout* Warning(QWidget* widget, const char* context, const char* icon, const char* label, const char* text)
{
    // Installs the row as the widget's layout, so the widget must not have one yet: Qt refuses a
    // second. The same holds for RelinkLine, which calls this.
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(12, 12, 12, 12);
    auto* mark = Named<QLabel>(widget, icon);
    mark->setPixmap(QPixmap(QLatin1String(kWarningIcon)));
    mark->setProperty("pixmap-path", QLatin1String(kWarningIcon));
    row->addWidget(mark);
    auto* words = Named<QLabel>(widget, label);
    words->setText(QCoreApplication::translate(context, text));
    row->addWidget(words);
    return row;
}

QToolButton* RelinkLine(QWidget* widget, const char* context, const char* icon, const char* label, const char* text)
{
    QHBoxLayout* row = Warning(widget, context, icon, label, text);
    // The expanding spacer takes the free width and keeps the button at the right end.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The name is fixed, so two relink lines in one form share it; use the returned pointer to
    // tell them apart.
    auto* button = Named<QToolButton>(widget, "toolButtonRelink");
    button->setText(QCoreApplication::translate(context, "Relink"));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setProperty("icon-image", QStringLiteral("linked"));
    // The property above and this call carry the same icon name and have to be changed together.
    common::ThemeIcons::SetIconImage(button, QStringLiteral("linked"));
    row->addWidget(button);
    return button;
}

QVBoxLayout* Root(QWidget* content)
{
    content->setProperty("fill-background", QStringLiteral("panel"));
    auto* layout = new QVBoxLayout(content);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QHBoxLayout* Footer(QWidget* parent, QVBoxLayout* into)
{
    auto* footer = Named<QWidget>(parent, "widgetFooter");
    footer->setProperty("fill-important", true);
    auto* layout = new QHBoxLayout(footer);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    into->addWidget(footer);
    return layout;
}

// `text` arrives already translated, unlike in the functions that take a `context`.
QToolButton* TextButton(QWidget* parent, const char* name, const QString& text, bool bloated)
{
    auto* button = Named<QToolButton>(parent, name);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Without `bloated` the property stays unset rather than being set to an empty value.
    if (bloated)
        button->setProperty("special-style", QStringLiteral("bloated"));
    button->setProperty("icon-image", QString());
    return button;
}

} // namespace kesp::ui::media::form
