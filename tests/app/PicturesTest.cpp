// Every picture the editor's style sheet and its forms name is there to be drawn: the style
// sheet's images load, and each button of the window's panels (shown or not) and of the dialogs
// that names a picture ("icon-image") shows one, from the icon theme or from a style rule whose
// image loads.

#include "StartupEditor.h"
#include "app/DeferredStart.h"
#include "common/application/KespApplication.h"
#include "sequence/PasteConflictsDialog.h"
#include "widgets/ThemeIcons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QStyleOption>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <cstdlib>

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

namespace {

/// How many pixels of `area` differ clearly from the colour at its corner.
int InkIn(const QImage& image, const QRect& area, QRgb background)
{
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (std::abs(qGray(image.pixel(x, y)) - qGray(background)) > 40)
                ++ink;
        }
    }
    return ink;
}

} // namespace

// In the editor's style an unticked check box shows its box and a spin box its step arrows.
TEST(Pictures, UntickedCheckBoxesAndSpinBoxArrowsAreDrawn)
{
    qApp->setStyleSheet(KespApplication::StyleSheet(QString(), false));
    {
        QWidget host;
        auto* box = new QCheckBox(QStringLiteral("Loop"), &host);
        auto* spin = new QSpinBox(&host);
        spin->move(0, 40);
        spin->resize(120, 24);
        host.resize(200, 80);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        const QImage image = host.grab().toImage();
        const QRgb background = image.pixel(image.width() - 1, image.height() - 1);

        QStyleOptionButton boxOption;
        boxOption.initFrom(box);
        const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &boxOption, box).translated(box->pos());
        EXPECT_GE(InkIn(image, indicator, background), indicator.width() * 2) << "the unticked box's frame";

        QStyleOptionSpinBox spinOption;
        spinOption.initFrom(spin);
        spinOption.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        spinOption.buttonSymbols = spin->buttonSymbols();
        spinOption.frame = spin->hasFrame();
        for (const QStyle::SubControl arrow : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
            const QRect button =
                spin->style()->subControlRect(QStyle::CC_SpinBox, &spinOption, arrow, spin).translated(spin->pos());
            const QRgb fill = image.pixel(button.left() + 1, button.top() + 1);
            EXPECT_GE(InkIn(image, button, fill), 6) << "arrow " << int(arrow);
        }
    }
    qApp->setStyleSheet(QString());
}
