/*
 * Tests the look and language of the application: finding and loading translations, filling
 * variables into style sheets, loading pixmaps by screen ratio, and the drawing and hints of
 * KespStyle. Much of this acts on state shared by the whole process, such as registry overrides,
 * installed translators, the style and the style sheet. Tests that change it put it back at their
 * end, since later tests run in the same application.
 */
#include "ScopedApplicationNames.h"
#include "app/KespStyle.h"
#include "common/application/KespApplication.h"
#include "common/application/StyleSheetLoader.h"
#include "common/application/Translations.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/ElidedLabel.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"
#include "support/WriteFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>
#include <QStyleOptionRubberBand>
#include <QTranslator>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <memory>

using namespace kesp::ui::common;
using namespace kesp::platform;

namespace {

using zdtest::WriteFile;

// Redirects the machine-wide registry hive into a temporary folder, so that the tests choose which
// translations count as installed.
class TranslationFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_names = std::make_unique<ScopedApplicationNames>();
        RegistryHives::SetMachineFolder(m_folder.Path("machine"));
        RegistryHives::SetElevatedOverride(1);
    }
    void TearDown() override
    {
        RegistryHives::SetMachineFolder(QString());
        RegistryHives::SetElevatedOverride(-1);
        // Clears the language a test may have chosen. TearDown runs before the members are
        // destroyed, so the application names set in SetUp are still in force here.
        KespUserPref().SetOverrideLanguage(QString());
    }
    // Installs translation folders of the given names.
    void Install(const QStringList& languages) { Install(m_folder, languages); }
    // Creates an empty folder for the given languages and registers their parent under the Paths
    // key. No translation files are needed, because the lookups tested with it go by folder name.
    // A failed ASSERT returns from this helper alone, and the calling test goes on.
    void Install(const zdtest::TempFolder& folder, const QStringList& languages)
    {
        // Must come before the key is created, or the path would be written below the previously
        // set folder.
        RegistryHives::SetMachineFolder(folder.Path("machine"));
        const QString root = folder.Path("Translations");
        for (const QString& language : languages)
            QDir().mkpath(root + "/" + language);
        RegistryKey key;
        ASSERT_EQ(key.Create(RegistryHive::LocalMachine, "SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths"),
                  RegistryStatus::Ok);
        ASSERT_EQ(key.WriteString("Translations", root), RegistryStatus::Ok);
    }

    std::unique_ptr<ScopedApplicationNames> m_names;
    zdtest::TempFolder m_folder;
};

} // namespace

TEST_F(TranslationFolders, FindsTheClosestInstalledLanguage)
{
    struct Row {
        QStringList installed;
        QStringList wanted;
        QString found;
    };
    // Wanted languages are tried in order, with a hyphen read as an underscore and the last part
    // dropped if there is no exact match: pt-BR finds pt, and zh_Hant_TW finds zh_Hant. With it
    // and fr-CA wanted, it has no folder, so fr is found. English ahead of an installed language
    // ends the search with an empty result, as the en-US row shows.
    const Row rows[] = {
        {{"pt_BR"}, {"pt-BR"}, "pt_BR"},          {{"pt"}, {"pt-BR"}, "pt"},
        {{"de", "fr"}, {"it", "fr-CA"}, "fr"},    {{"de"}, {"en-US", "de"}, ""},
        {{"zh_Hant"}, {"zh_Hant_TW"}, "zh_Hant"}, {{}, {"de"}, ""},
    };
    for (const Row& row : rows) {
        // A new folder for every row keeps earlier languages out. With a shared one, pt_BR from
        // the first row would still be there and win over pt in the second.
        zdtest::TempFolder fresh;
        Install(fresh, row.installed);
        EXPECT_EQ(FindTranslationFolder(row.wanted), row.found) << row.wanted.join(",").toStdString();
    }
}

TEST_F(TranslationFolders, TranslationFolderIsTheAbsolutePathOfAnInstalledLanguage)
{
    Install({"ja"});
    EXPECT_EQ(TranslationFolder("ja"), QFileInfo(m_folder.Path("Translations/ja")).absoluteFilePath());
    // A language that is not installed gives an empty text, not a path that does not exist.
    EXPECT_EQ(TranslationFolder("ko"), "");
}

TEST_F(TranslationFolders, CompiledInTranslationsLoadAndSetTheWebLocale)
{
    QTranslator qtTranslator, appTranslator;
    // Without an override no language is loaded, and the web locale falls back to "en".
    EXPECT_EQ(LoadTranslations(qtTranslator, appTranslator), "");
    EXPECT_TRUE(appTranslator.isEmpty());
    EXPECT_EQ(WebLocale(), "en");

    KespUserPref().SetOverrideLanguage("de");
    EXPECT_EQ(LoadTranslations(qtTranslator, appTranslator), "de");
    EXPECT_EQ(QCoreApplication::translate("QObject", "Exit"), "Beenden");
    EXPECT_EQ(WebLocale(), "de");
    // The locale set by loading must also reach the addresses of web pages.
    EXPECT_EQ(QUrlQuery(KespApplication::WebPageUrl(5000, "manual")).queryItemValue("locale"), "de");
    QCoreApplication::removeTranslator(&qtTranslator);
    QCoreApplication::removeTranslator(&appTranslator);
    // Getting the source text back shows that "Beenden" came from these two translators.
    EXPECT_EQ(QCoreApplication::translate("QObject", "Exit"), "Exit");
}

TEST(StyleVariables, LinesWithExactlyOneColonReplace)
{
    zdtest::TempFolder folder;
    // Two lines take effect. "$a:b" turns both $a into b, and "$size: 12" keeps the space of its
    // value, which explains the two spaces in the result. "$c:d:e" has two colons and is skipped,
    // so $c stays, and ":x" has no name and changes nothing.
    WriteFile(folder.Path("vars.scss"), "$a:b\n$c:d:e\nno colon here\n\n$size: 12\n:x\n");
    QString text = "x $a y $a $c $size";
    ApplyStyleVariables(text, folder.Path("vars.scss"));
    EXPECT_EQ(text, "x b y b $c  12");
    // A missing file leaves the text as it was.
    ApplyStyleVariables(text, folder.Path("missing.scss"));
    EXPECT_EQ(text, "x b y b $c  12");
}

TEST(StyleVariables, LanguageFileWinsOverTheGeneralFile)
{
    zdtest::TempFolder folder;
    WriteFile(folder.Path("Sheet.css"), "font: $font; color: $color;");
    WriteFile(folder.Path("Sheet.scss"), "$font:Sans\n$color:red\n");
    WriteFile(folder.Path("Sheet_ja.scss"), "$font:Gothic\n");
    // For "ja" the font comes from Sheet_ja.scss, while the colour, which that file does not set,
    // still comes from Sheet.scss. "de" has no file of its own and takes both from the general
    // one.
    EXPECT_EQ(LoadStyleSheetFile("ja", folder.Path("Sheet.css")), "font: Gothic; color: red;");
    EXPECT_EQ(LoadStyleSheetFile("de", folder.Path("Sheet.css")), "font: Sans; color: red;");
    EXPECT_EQ(LoadStyleSheetFile("de", folder.Path("missing.css")), "");
}

TEST(StyleSheet, CompiledInSheetIsCompleteAndAppliesCleanly)
{
    const QString sheet = KespApplication::StyleSheet(QString(), false);
    ASSERT_FALSE(sheet.isEmpty());
    // A dollar sign left over would be a variable that no file gave a value.
    EXPECT_FALSE(sheet.contains('$')) << sheet.toStdString();
    // The space after a variable's colon stays part of its value.
    EXPECT_TRUE(sheet.contains("color:  rgb(204,204,204);"));
    EXPECT_TRUE(sheet.contains("\"Segoe UI, Trebuchet MS, Droid Sans Fallback\""));
    // Neither the language nor the flag changes the compiled-in sheet here.
    EXPECT_EQ(KespApplication::StyleSheet("fr", true), sheet);

    qApp->setStyleSheet(sheet);
    QPushButton button("Apply");
    // The button is not shown, so it must be polished by hand before the sheet's colours reach its
    // palette.
    button.ensurePolished();
    EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(204, 204, 204));
    // The sheet applies to the whole application and would otherwise style the widgets of later
    // tests.
    qApp->setStyleSheet(QString());
}

TEST(StyleSheet, UserImagesReplaceOnlyTheirOwnReferences)
{
    // A real per-user folder, not a temporary one, so the test has to delete it itself.
    const QString userStyle = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/Style";
    QImage image(4, 4, QImage::Format_ARGB32);
    // The picture's content does not matter, as the replacement goes by file name.
    image.fill(Qt::red);
    QDir().mkpath(userStyle + "/images");
    ASSERT_TRUE(image.save(userStyle + "/images/check-only.png"));

    const QString sheet = KespApplication::StyleSheet(QString(), false);
    EXPECT_TRUE(sheet.contains(
        QString("url(\"%1\");").arg(QFileInfo(userStyle + "/images/check-only.png").absoluteFilePath())));
    // The reference to the replaced image must be gone, while radio-only.png, which has no user
    // file, keeps its resource path.
    EXPECT_FALSE(sheet.contains("url(:/images/images/check-only.png);"));
    EXPECT_TRUE(sheet.contains("url(:/images/images/radio-only.png);"));

    // A user template replaces the compiled-in one, with its own variables.
    WriteFile(userStyle + "/StyleSheet.css", "QWidget { color: $mine; }");
    WriteFile(userStyle + "/StyleSheet.scss", "$mine:rgb(1,2,3)\n");
    EXPECT_EQ(KespApplication::StyleSheet(QString(), false), "QWidget { color: rgb(1,2,3); }");
    // Left behind, this folder would replace the compiled-in sheet in later tests and later runs.
    QDir(userStyle).removeRecursively();
    KespApplication::StyleSheet(QString(), false);
}

TEST(LoadPixmap, DoubleResolutionFileWhenTheRatioAsksForIt)
{
    const QPixmap plain = KespApplication::LoadPixmap(":/images/images/check-only.png", 1.0);
    EXPECT_EQ(plain.size(), QSize(16, 16));
    // At ratio 2 the image has 32 pixels a side but still covers 16 units, because the pixmap
    // carries the ratio with it.
    const QPixmap sharp = KespApplication::LoadPixmap(":/images/images/check-only.png", 2.0);
    EXPECT_EQ(sharp.size(), QSize(32, 32));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);

    zdtest::TempFolder folder;
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(folder.Path("only.png")));
    // There is no double-resolution file beside only.png, so the plain one is loaded and keeps
    // ratio 1. Marked as 2, it would appear at half its size.
    const QPixmap fallback = KespApplication::LoadPixmap(folder.Path("only.png"), 2.0);
    EXPECT_EQ(fallback.size(), QSize(8, 8));
    EXPECT_EQ(fallback.devicePixelRatio(), 1.0);
    EXPECT_TRUE(KespApplication::LoadPixmap(folder.Path("none.png"), 2.0).isNull());
}

TEST(KespStyleTest, StyleHints)
{
    KespStyle style;
    EXPECT_EQ(style.styleHint(QStyle::SH_Slider_AbsoluteSetButtons), int(Qt::AllButtons));
    EXPECT_EQ(style.styleHint(QStyle::SH_ScrollBar_LeftClickAbsolutePosition), 1);
    EXPECT_EQ(style.styleHint(QStyle::SH_ScrollBar_MiddleClickAbsolutePosition), 1);
    for (QStyle::StyleHint hint :
         {QStyle::SH_Menu_Mask, QStyle::SH_ComboBox_Popup, QStyle::SH_EtchDisabledText, QStyle::SH_RubberBand_Mask,
          QStyle::SH_MainWindow_SpaceBelowMenuBar, QStyle::SH_DialogButtonLayout, QStyle::SH_MessageBox_CenterButtons})
        EXPECT_EQ(style.styleHint(hint), 0) << hint;
    EXPECT_EQ(style.styleHint(QStyle::SH_ToolButton_PopupDelay), 300);
    EXPECT_EQ(style.styleHint(QStyle::SH_ComboBox_AllowWheelScrolling), 0);
    // The setting takes effect on the same style object at once, turning the hint from 0 to 1.
    style.SetComboBoxWheelScrolling(true);
    EXPECT_EQ(style.styleHint(QStyle::SH_ComboBox_AllowWheelScrolling), 1);
    // A hint the style does not decide itself must come from its base style unchanged.
    EXPECT_EQ(style.styleHint(QStyle::SH_Table_GridLineColor),
              style.baseStyle()->styleHint(QStyle::SH_Table_GridLineColor));
}

TEST(KespStyleTest, MenuIndicatorsUseTheirImages)
{
    KespStyle style;
    struct Row {
        QStyleOptionMenuItem::CheckType type;
        bool enabled;
        const char* image;
    };
    const Row rows[] = {
        {QStyleOptionMenuItem::Exclusive, false, ":/images/images/radio-only-disabled.png"},
        {QStyleOptionMenuItem::Exclusive, true, ":/images/images/radio-only.png"},
        {QStyleOptionMenuItem::NonExclusive, true, ":/images/images/check-only.png"},
        {QStyleOptionMenuItem::NonExclusive, false, ":/images/images/check-only-disabled.png"},
    };
    for (const Row& row : rows) {
        QStyleOptionMenuItem option;
        // The indicator does not fill this rectangle: for 20x20 at (4, 2), the image is expected
        // at (2, 2) in 16x16.
        option.rect = QRect(4, 2, 20, 20);
        option.checkType = row.type;
        option.state = row.enabled ? QStyle::State_Enabled : QStyle::State_None;
        QImage drawn(32, 32, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so both images are cleared before they are drawn on
        // and compared.
        drawn.fill(Qt::transparent);
        {
            // The inner scope ends the painter, so that drawing is finished before the image is
            // read.
            QPainter painter(&drawn);
            style.drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &option, &painter, nullptr);
        }
        QImage expected(32, 32, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            painter.drawPixmap(QRect(2, 2, 16, 16), QPixmap(row.image));
        }
        EXPECT_EQ(drawn, expected) << row.image;
    }
}

TEST(KespStyleTest, RubberBandIsTranslucentWhiteAndDropIndicatorIsHidden)
{
    KespStyle style;
    QStyleOptionRubberBand option;
    option.rect = QRect(0, 0, 20, 20);
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        style.drawControl(QStyle::CE_RubberBand, &option, &painter, nullptr);
    }
    // The band has an opaque white outline. A 20x20 rectangle at the origin ends at pixel 19, so
    // (19, 19) is still outline and (20, 20) lies outside.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(19, 19), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::black));
    // White at alpha 63 over black: 63 of 255 (rounding of the blend allows one step).
    EXPECT_NEAR(image.pixelColor(10, 10).red(), 63, 1);

    QImage untouched(24, 24, QImage::Format_ARGB32);
    untouched.fill(Qt::black);
    // The copy shares its pixels until something is painted on it. Then it detaches, and the
    // reference image stays black.
    QImage drop = untouched;
    {
        QPainter painter(&drop);
        QStyleOption any;
        any.rect = QRect(0, 0, 24, 24);
        style.drawPrimitive(QStyle::PE_IndicatorItemViewItemDrop, &any, &painter, nullptr);
    }
    EXPECT_EQ(drop, untouched);
}

TEST(KespStyleTest, AppliesToTheApplication)
{
    // The name is kept rather than the pointer, because setStyle deletes the application's
    // previous style.
    const QString previous = QApplication::style()->objectName();
    // Created with new and not deleted here, as the application takes ownership of it.
    auto* style = new KespStyle;
    QApplication::setStyle(style);
    EXPECT_EQ(QApplication::style(), style);
    QPushButton button("Styled");
    button.ensurePolished();
    EXPECT_EQ(button.style(), style);
    EXPECT_EQ(button.style()->styleHint(QStyle::SH_ToolButton_PopupDelay), 300);
    // Replaces and thereby deletes the KespStyle. Fusion stands in if the earlier style had no
    // name.
    QApplication::setStyle(QStyleFactory::create(previous.isEmpty() ? QStringLiteral("Fusion") : previous));
}

// A text too wide for its widget is shortened with a visible ellipsis in the editor's style: the
// style's fonts begin with families the system may not have and end with a fallback for other
// scripts, and the ellipsis comes from the first family that is installed.
TEST(StyleSheet, ShortenedTextsShowAnEllipsis)
{
    qApp->setStyleSheet(KespApplication::StyleSheet(QString(), false));
    struct Case {
        const char* text;
        Qt::TextElideMode mode;
    };
    const Case cases[] = {
        {"Composite Shot 1", Qt::ElideRight},
        {"Composite Shot 1", Qt::ElideMiddle},
        {"Suspend Exporting", Qt::ElideMiddle},
        {"Built-in Presets", Qt::ElideRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        kesp::ui::kivo::ElidedLabel label(QString::fromLatin1(c.text));
        label.SetElideMode(c.mode);
        label.ensurePolished();
        const QFontMetrics metrics(label.font());
        // Two thirds of the text's own width forces shortening whatever font the system supplies:
        // a text 90 pixels wide gets 60.
        label.resize(metrics.horizontalAdvance(label.text()) * 2 / 3, metrics.height());
        const QString shown = label.ElidedText();
        // Qt writes three full stops when the font has no ellipsis character, so both forms are
        // accepted.
        const QString ellipsis = shown.contains(QChar(0x2026)) ? QString(QChar(0x2026)) : QStringLiteral("...");
        const int at = shown.indexOf(ellipsis);
        ASSERT_GE(at, 0) << shown.toStdString();
        EXPECT_LT(shown.size(), label.text().size());
        // Drawn: the ellipsis's cell holds lit pixels, on the label's own background.
        QImage image(label.size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        label.render(&image);
        // The top right pixel stands for the background, so the test does not depend on a certain
        // colour.
        const QColor background = image.pixelColor(image.width() - 1, 0);
        // The ellipsis begins after the width of the text before it. In the middle mode, text
        // follows it too, so the search is also bounded on the right.
        const int from = label.contentsRect().left() + metrics.horizontalAdvance(shown.left(at));
        const int to = from + metrics.horizontalAdvance(ellipsis);
        int lit = 0;
        for (int x = from; x < to && x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                // A pixel counts as lit when it is more than 60 grey levels brighter than the
                // background, which leaves out faint smoothing at the edges. Three such pixels are
                // enough, as the dots are small.
                if (qGray(image.pixel(x, y)) > qGray(background.rgb()) + 60)
                    ++lit;
            }
        }
        EXPECT_GE(lit, 3) << shown.toStdString();
    }
    qApp->setStyleSheet(QString());
}

// The general font goes before a family list whose first installed family has no Latin letters,
// and nowhere else.
TEST(StyleSheet, FontListsBeginWithAFontThatDrawsLatin)
{
    // QFontInfo gives the family really used, which can differ from the one the system font asks
    // for.
    const QString general = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    QString sheet = QStringLiteral("A { font-family: \"No Such Font, Droid Sans Fallback\"; }\n"
                                   "B { font-family: No Such Font, DejaVu Sans; }\n"
                                   "C { font-family: \"No Such Font\"; color: red; }");
    // Rule A changes because Droid Sans Fallback, its first installed family, has no Latin
    // letters. B stays because DejaVu Sans has them, and C because none of its families is
    // installed. The added font becomes a quoted entry of its own before the old list, which is
    // one quoted text. The outcome for A and B depends on these fonts being installed.
    EnsureLatinFontFamilies(sheet);
    EXPECT_EQ(sheet,
              QStringLiteral("A { font-family: \"%1\", \"No Such Font, Droid Sans Fallback\"; }\n"
                             "B { font-family: No Such Font, DejaVu Sans; }\n"
                             "C { font-family: \"No Such Font\"; color: red; }")
                  .arg(general));
}
