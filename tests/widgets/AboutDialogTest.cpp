/*
 * Checks the about dialog's form, the licence notices it shows for a language and edition, and the
 * input that closes it. Notices are read from translation folders that a helper sets up in a
 * temporary place, with the built-in text as the fallback. Dialogs that are shown live on the heap
 * and delete themselves on closing, so the tests follow them through a QPointer and let the event
 * loop run until it turns null.
 */
#include "widgets/AboutDialog.h"

#include "common/application/KespApplication.h"
#include "common/settings/KespUserPref.h"
#include "support/InstalledPaths.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace kesp::ui::common;
using namespace kesp::platform;

namespace {

/// Installs translation folders under a machine registry of a temporary folder.
class InstalledTranslations {
public:
    // The override language is a preference that outlives the test, so it is reset here, even when
    // a failed assertion ends the test early.
    ~InstalledTranslations() { KespUserPref().SetOverrideLanguage(QString()); }
    void Add(const QString& language, const QByteArray& notices)
    {
        const QString folder = m_folder.Path("Translations/" + language);
        QDir().mkpath(folder);
        // Null means a language folder without a notices file. An empty but non-null array would
        // still create the file.
        if (notices.isNull())
            return;
        QFile file(folder + "/AboutLicenseWin.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(notices);
    }

private:
    zdtest::TempFolder m_folder;
    // Must stay below m_folder: members are initialised in order of declaration and this one uses
    // the folder's path. It is also destroyed first, while the folder still exists.
    zdtest::InstalledPaths m_paths{QStringLiteral("Translations"), m_folder.Path("Translations")};
};

AboutDialog* OpenDialog()
{
    auto* dialog = new AboutDialog(nullptr, nullptr);
    dialog->show();
    // EXPECT instead of ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
    return dialog;
}

} // namespace

TEST(AboutDialog, FormVersionAndNotices)
{
    QPointer<AboutDialog> dialog = OpenDialog();
    EXPECT_EQ(dialog->objectName(), "AboutDialog");
    EXPECT_EQ(dialog->size(), QSize(680, 480));
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(dialog->findChild<QLabel*>("labelBuildVersion")->text(), KespApplication::VersionString(5000));
    // The dialog itself is on screen, so the label is invisible because it is hidden, not because
    // its parent is.
    EXPECT_FALSE(dialog->findChild<QLabel*>("labelBuildDate")->isVisible());
    EXPECT_FALSE(dialog->findChild<QLabel*>("labelProductLogo")->pixmap(Qt::ReturnByValue).isNull());
    auto* notices = dialog->findChild<QPlainTextEdit*>("plainTextEditLicense");
    EXPECT_TRUE(notices->isReadOnly());
    EXPECT_EQ(notices->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(notices->toPlainText().startsWith("Zavora Dazezov uses"));
    delete dialog;

    // May live on the stack although the dialog has WA_DeleteOnClose, as it is never shown or
    // closed here.
    AboutDialog corvel(nullptr, nullptr, kCorvelEdition);
    EXPECT_EQ(corvel.findChild<QLabel*>("labelBuildVersion")->text(),
              "Version 2023.2 (" + KespApplication::VersionString(6000) + ")");
    EXPECT_TRUE(corvel.findChild<QPlainTextEdit*>("plainTextEditLicense")->toPlainText().startsWith("Corvel uses"));
}

TEST(AboutDialog, NoticesPerLanguage)
{
    InstalledTranslations translations;
    translations.Add("de", "Hinweise zu Komponenten\n");
    translations.Add("fr", QByteArray());
    const QString builtIn = AboutDialog::ReadNotices(QString(), kZavoraEdition);
    // Without this check the fallback rows could pass by comparing two empty texts.
    ASSERT_FALSE(builtIn.isEmpty());
    const struct {
        const char* language;
        int edition;
        // An installed text serves both editions. French has a folder without a file and English
        // no folder at all; both get the built-in text.
        QString notices;
    } rows[] = {
        {"de", kZavoraEdition, "Hinweise zu Komponenten\n"},
        {"de", kCorvelEdition, "Hinweise zu Komponenten\n"},
        {"fr", kZavoraEdition, builtIn},
        {"en", kZavoraEdition, builtIn},
    };
    for (const auto& row : rows)
        EXPECT_EQ(AboutDialog::ReadNotices(row.language, row.edition), row.notices) << row.language;

    // Set before the dialog is built, since the constructor fills in the notices.
    KespUserPref().SetOverrideLanguage("de");
    AboutDialog dialog(nullptr, nullptr);
    EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("plainTextEditLicense")->toPlainText(), "Hinweise zu Komponenten\n");
}

TEST(AboutDialog, ClickOutsideTheNoticesOrAKeyReleaseCloses)
{
    {
        QPointer<AboutDialog> dialog = OpenDialog();
        auto* notices = dialog->findChild<QPlainTextEdit*>("plainTextEditLicense");
        const QPoint inside = notices->mapTo(dialog, notices->rect().center());
        QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier, inside);
        // Lets the event loop run, so that a close or deferred deletion caused by the click would
        // have happened before the checks.
        QTest::qWait(50);
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible()) << "a click inside the notices keeps the dialog";

        auto* logo = dialog->findChild<QLabel*>("labelProductLogo");
        QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier, logo->mapTo(dialog, QPoint(5, 5)));
        EXPECT_TRUE(QTest::qWaitFor([&dialog] { return dialog.isNull(); })) << "closed and deleted";
    }
    {
        QPointer<AboutDialog> dialog = OpenDialog();
        // Left of and below the 680 x 480 window, yet sent to it.
        QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(-40, 700));
        EXPECT_TRUE(QTest::qWaitFor([&dialog] { return dialog.isNull(); })) << "a click outside the window closes";
    }
    {
        QPointer<AboutDialog> dialog = OpenDialog();
        QTest::keyPress(dialog->windowHandle(), Qt::Key_A);
        ASSERT_TRUE(dialog);
        QTest::keyRelease(dialog->windowHandle(), Qt::Key_A);
        EXPECT_TRUE(QTest::qWaitFor([&dialog] { return dialog.isNull(); })) << "a key release closes";
    }
    // A grab left behind by a closed dialog would keep input from the windows that follow.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
}
