// Every button of the main window shows a picture or a text: the header bar, the viewer's tools
// and the composite-shot panel with a layer row, walked widget by widget.

#include "MainAppWindowFixture.h"

#include "engines/ledra/core/AudioVideoSettings.h"
#include "shell/AbstractPanel.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "widgets/ThemeIcons.h"

#include <QAbstractButton>
#include <QToolButton>

using namespace kesp::ui;

namespace {

/// Whether a shown button shows anything: its icon, the compiled-in picture that the style
/// sheet draws for its "icon-image" in place of its arrow, or its text.
bool ShowsAnything(const QAbstractButton* button)
{
    if (!button->icon().isNull())
        return true;
    const auto* tool = qobject_cast<const QToolButton*>(button);
    const QString image = button->property("icon-image").toString();
    if (tool && tool->arrowType() != Qt::NoArrow && common::ThemeIcons::HasBuiltInPicture(image))
        return true;
    const bool iconOnly =
        button->property("icon-only").toBool() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly);
    return !button->text().isEmpty() && !iconOnly;
}

QStringList EmptyButtons(const QWidget* root)
{
    QStringList empty;
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->width() == 0 || button->height() == 0 || ShowsAnything(button))
            continue;
        QString path = button->objectName().isEmpty() ? QString::fromLatin1(button->metaObject()->className())
                                                      : button->objectName();
        for (const QWidget* up = button->parentWidget(); up && up != root; up = up->parentWidget()) {
            if (!up->objectName().isEmpty()) {
                path = up->objectName() + "/" + path;
                break;
            }
        }
        empty << path + " [" + button->property("icon-image").toString() + "]";
    }
    return empty;
}

TEST(ButtonImages, NoShownButtonOfTheMainWindowIsEmpty)
{
    Editor editor;
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    kesp::ledra::AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    const auto shot = editor.AddRedPlaneShot(settings).first;
    editor.document->ModelManager()->Rebuild();
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    screen->OpenComposition(shot->ID(), 0);
    ASSERT_TRUE(screen->PanelManager().PanelByID(shot->ID()));
    QTest::qWait(200); // the rows and docks settle

    const QStringList empty = EmptyButtons(editor.window.get());
    EXPECT_TRUE(empty.isEmpty()) << empty.join("\n").toStdString();

    // The composite-shot panel on its own, with its layer row.
    AbstractPanel* panel = screen->PanelManager().PanelByID(shot->ID());
    EXPECT_FALSE(panel->findChildren<QAbstractButton*>().isEmpty());
    const QStringList emptyInPanel = EmptyButtons(panel);
    EXPECT_TRUE(emptyInPanel.isEmpty()) << emptyInPanel.join("\n").toStdString();
}

TEST(ButtonImages, ThemeNamesComeFromOneTableAndUnknownNamesKeepTheirPicture)
{
    const struct {
        const char* image;
        const char* theme;
    } rows[] = {
        {"folder-open", "document-open"},
        {"save", "document-save"},
        {"undo", "edit-undo"},
        {"redo", "edit-redo"},
        {"anticlockwise90", "object-rotate-left"},
        {"clockwise90", "object-rotate-right"},
        {"pointer", ""},
        {"no-such-picture", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.image);
        EXPECT_EQ(common::ThemeIcons::ThemeName(row.image), QString(row.theme));
        // A mapped name finds its icon in the installed theme.
        EXPECT_EQ(common::ThemeIcons::Icon(row.image).isNull(), !*row.theme);
    }
    EXPECT_TRUE(common::ThemeIcons::HasBuiltInPicture("pointer"));

    // A tool button whose picture comes from the theme shows the icon instead of its arrow, and
    // gets its arrow picture back with a name the theme does not have.
    const common::ThemeIconFilter filter; // as the main window has one
    QToolButton button;
    button.setArrowType(Qt::LeftArrow);
    common::ThemeIcons::SetIconImage(&button, "save");
    EXPECT_FALSE(button.icon().isNull());
    EXPECT_EQ(button.arrowType(), Qt::NoArrow);
    common::ThemeIcons::SetIconImage(&button, "pointer");
    EXPECT_TRUE(button.icon().isNull());
    EXPECT_EQ(button.arrowType(), Qt::LeftArrow);
    EXPECT_EQ(button.property("icon-image").toString(), "pointer");
}

} // namespace
