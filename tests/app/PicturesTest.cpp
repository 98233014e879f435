// Every picture the editor's style sheet and its forms name is there to be drawn: the style
// sheet's images load, and each button of the window's panels (shown or not) and of the dialogs
// that names a picture ("icon-image") shows one, from the icon theme or from a style rule whose
// image loads.

#include "StartupEditor.h"
#include "app/DeferredStart.h"
#include "app/KespApplication.h"
#include "sequence/PasteConflictsDialog.h"
#include "widgets/ThemeIcons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace kesp::ui;
using namespace kesp::ui::common;

namespace {

/// The images a style sheet names, each once.
QStringList SheetImages(const QString& sheet)
{
    static const QRegularExpression url(QStringLiteral("url\\(\\s*\"?([^\")]+)\"?\\s*\\)"));
    QStringList images;
    for (QRegularExpressionMatchIterator it = url.globalMatch(sheet); it.hasNext();) {
        const QString path = it.next().captured(1);
        if (!images.contains(path))
            images << path;
    }
    return images;
}

/// The style rule's image of an "icon-image" name, when the sheet has one that loads.
bool SheetDrawsPicture(const QString& sheet, const QString& name)
{
    const QRegularExpression rule(
        QStringLiteral("\\[icon-image=\"%1\"\\]::left-arrow\\s*\\{\\s*image:\\s*url\\(\"?([^\")]+)\"?\\)")
            .arg(QRegularExpression::escape(name)));
    const QRegularExpressionMatch match = rule.match(sheet);
    return match.hasMatch() && !QImage(match.captured(1)).isNull();
}

bool ShowsPicture(const QIcon& icon) { return !icon.isNull() && !icon.pixmap(16, 16).isNull(); }

/// The buttons under `root` that name a picture and show none, each as "name (object name)", and
/// the labels whose picture ("pixmap-path") does not load; `named` counts the buttons that name one.
QStringList MissingPictures(const QWidget& root, const QString& sheet, int& named)
{
    QStringList missing;
    for (QLabel* label : root.findChildren<QLabel*>()) {
        const QString path = label->property("pixmap-path").toString();
        if (!path.isEmpty() && QImage(path).isNull())
            missing << QStringLiteral("%1 (%2)").arg(path, label->objectName());
    }
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        ThemeIcons::Apply(button);
        const QString name = button->property("icon-image").toString();
        if (name.isEmpty())
            continue;
        ++named;
        if (ShowsPicture(button->icon()) || SheetDrawsPicture(sheet, name))
            continue;
        missing << QStringLiteral("%1 (%2)").arg(name, button->objectName());
    }
    return missing;
}

} // namespace

TEST(Pictures, EveryImageOfTheStyleSheetLoads)
{
    const QString sheet = KespApplication::StyleSheet(QString(), false);
    const QStringList images = SheetImages(sheet);
    ASSERT_GT(images.size(), 50);
    for (const QString& image : images)
        EXPECT_FALSE(QImage(image).isNull()) << image.toStdString();
}

TEST(Pictures, EveryButtonOfTheWindowAndItsFormsThatNamesAPictureShowsOne)
{
    const QString sheet = KespApplication::StyleSheet(QString(), false);
    qApp->setStyleSheet(sheet);
    ThemeIcons::UseTheme(true);
    ThemeIconFilter filter;
    qApp->installEventFilter(&filter);
    {
        zdtest::StartupEditor editor;
        DeferredStart(editor.context, {"editor"});
        QApplication::processEvents();
        int named = 0;
        QStringList missing = MissingPictures(*editor.window, sheet, named);
        // A form of its own: the choice a paste that meets clips offers.
        kesp::ui::sequence::PasteConflictsDialog conflicts(editor.window.get());
        missing += MissingPictures(conflicts, sheet, named);
        EXPECT_GT(named, 20);
        // The quick actions of the window's tool bar.
        int quick = 0;
        for (QToolBar* bar : editor.window->findChildren<QToolBar*>()) {
            for (QAction* action : bar->actions()) {
                ++quick;
                if (!action->isSeparator() && !ShowsPicture(action->icon()))
                    missing << QStringLiteral("tool bar: %1").arg(action->text());
            }
        }
        EXPECT_EQ(quick, 9);
        EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral("\n")).toStdString();
    }
    qApp->removeEventFilter(&filter);
    qApp->setStyleSheet(QString());
}
