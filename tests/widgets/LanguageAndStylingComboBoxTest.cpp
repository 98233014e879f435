/*
 * Checks two combo boxes that expose their current row through a Qt property, and the shared
 * accent color record. The language tests first redirect the translations folder to a temporary
 * one and fill it, then build the box, whose rows reflect the folders found there. Properties are
 * set by name through the meta-object, and an unknown value falls back to row 0 in both boxes.
 */
#include "widgets/AccentColors.h"
#include "widgets/LanguageComboBox.h"
#include "widgets/StylingComboBox.h"

#include "support/InstalledPaths.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kesp::ui;
using namespace kesp::platform;

namespace {

/// Points the installation's translations folder at a temporary folder (which need not exist).
class TranslationsFolder {
public:
    QString Root() const { return m_folder.Path("Translations"); }
    // Creates the root too when it is missing, so a test that never calls this runs without a
    // translations folder. A named file is left empty, so only its name can matter. A failed
    // ASSERT leaves this function, not the calling test.
    void Add(const QString& name, const QString& file = QString())
    {
        QDir().mkpath(Root() + "/" + name);
        if (!file.isEmpty()) {
            QFile out(Root() + "/" + name + "/" + file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        }
    }

private:
    // Must stay declared before m_paths, whose initializer calls Root() and so reads this member.
    zdtest::TempFolder m_folder;
    zdtest::InstalledPaths m_paths{QStringLiteral("Translations"), Root()};
};

// Flattens each row to "text=data", so one list comparison covers text, data and order. Empty data
// leaves "text=".
QStringList Rows(const QComboBox& box)
{
    QStringList rows;
    for (int i = 0; i < box.count(); ++i)
        rows << box.itemText(i) + "=" + box.itemData(i, Qt::UserRole).toString();
    return rows;
}

} // namespace

TEST(LanguageComboBox, WithoutATranslationsFolderOnlySystemAndEnglish)
{
    TranslationsFolder folder;
    common::LanguageComboBox box;
    EXPECT_EQ(Rows(box), QStringList({"(System Language)=", "English=en"}));
    EXPECT_TRUE(common::LanguageComboBox::ListLanguages().empty());
}

TEST(LanguageComboBox, ListsLocalesByNativeNameAndOtherFoldersOnlyWithTranslations)
{
    TranslationsFolder folder;
    folder.Add("de");
    folder.Add("es");
    folder.Add("en");
    folder.Add("custom", "custom.qm");
    folder.Add("empty");
    folder.Add("notes", "readme.txt");
    common::LanguageComboBox box;
    QStringList rows = Rows(box);
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.mid(0, 2), QStringList({"(System Language)=", "English=en"}));
    const QStringList listed = rows.mid(2);
    // Four of the six folders remain: de, es and en as locale names, even without files, and
    // custom because it holds a .qm file. The folders empty and notes drop out.
    EXPECT_EQ(listed.size(), 4) << listed.join(", ").toStdString();
    EXPECT_TRUE(listed.contains("Deutsch=de"));
    EXPECT_TRUE(listed.contains("Espa\u00f1ol=es"));
    EXPECT_TRUE(listed.contains("custom=custom"));
    // An English folder is listed again under its native name, beside the built-in row.
    EXPECT_EQ(listed.filter(QRegularExpression("=en$")).size(), 1);
}

TEST(LanguageComboBox, LanguageCodeSelectsItsRowOrTheSystemLanguage)
{
    TranslationsFolder folder;
    folder.Add("de");
    common::LanguageComboBox box;
    // Created after the box is filled, so it records only the change made through the property.
    QSignalSpy data(&box, &common::LanguageComboBox::currentDataChanged);
    box.setProperty("languageCode", "de");
    EXPECT_EQ(box.currentText(), "Deutsch");
    EXPECT_EQ(box.property("languageCode").toString(), "de");
    ASSERT_EQ(data.count(), 1);
    EXPECT_EQ(data.takeFirst().at(0).toString(), "de");
    box.setProperty("languageCode", "xx");
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.property("languageCode").toString(), "");
    // Qt item delegates and data widget mappers read and write a widget through its user property.
    EXPECT_EQ(QString(box.metaObject()->userProperty().name()), "languageCode");
}

TEST(StylingComboBox, ThemeSelectsItsRowOrRowZero)
{
    styling::StylingComboBox box;
    box.setProperty("stylingTheme", 5000);
    // Without rows there is nothing to fall back to, so no row is current.
    EXPECT_EQ(box.currentIndex(), -1);
    box.addItem("Light", 4000);
    box.addItem("Dark Mode", 5000);
    // QComboBox makes the first item added to an empty box current by itself, so the spy starts
    // only after both rows are in.
    QSignalSpy data(&box, &styling::StylingComboBox::currentDataChanged);
    box.setProperty("stylingTheme", 5000);
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(box.property("stylingTheme").toInt(), 5000);
    ASSERT_EQ(data.count(), 1);
    EXPECT_EQ(data.takeFirst().at(0).toInt(), 5000);
    box.setProperty("stylingTheme", 1234);
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(QString(box.metaObject()->userProperty().name()), "stylingTheme");
}

TEST(AccentColors, DefaultsAndChanges)
{
    styling::AccentColorRecord& colors = styling::AccentColors();
    EXPECT_EQ(colors.accent, QColor(54, 121, 255, 255));
    EXPECT_EQ(colors.theme, 5000);
    const QColor before = colors.second;
    EXPECT_EQ(before, QColor(255, 255, 255, 255));
    // Writes through one reference and reads through a fresh call, which shows that both reach the
    // same record. The old color goes back at the end because the record outlives this test.
    colors.second = QColor(1, 2, 3);
    EXPECT_EQ(styling::AccentColors().second, QColor(1, 2, 3));
    colors.second = before;
}
