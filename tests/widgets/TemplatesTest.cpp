/*
 * Covers how templates are read from disk, filtered, ordered, matched, saved and deleted, and the
 * dialog that names a new one. The fixture points the machine registry at a temporary folder whose
 * "Paths" key names the shipped templates, while saved ones go to the user's folder. A test ships
 * its files first and then calls Reload on the list model, because that is when the folder is
 * read. TemplateManager works on such a model and reports the row to select through signals.
 */
#include "widgets/AVTemplate.h"
#include "widgets/TemplateDialog.h"
#include "widgets/TemplateListModel.h"
#include "widgets/TemplateManager.h"

#include "app/ScopedApplicationNames.h"
#include "engines/glarn/GlarnOpenGLInfo.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlNode.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "support/GLTestContext.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace kesp::ui::common;
using namespace kesp::platform;

namespace {

const QString kPathsKey = "SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths";

// The defaults describe a valid built-in template, so a test spells out only what it varies. The
// last field decides whether the entry counts as built-in or as the user's.
struct Spec {
    const char* name;
    int width;
    int height;
    double rate;
    int par = 0;
    int hertz = 48000;
    bool system = true;
};

QByteArray TemplateXml(const Spec& s, const char* id = nullptr)
{
    QByteArray xml =
        "<Template Version=\"0\"><SystemTemplate>" + QByteArray(s.system ? "1" : "0") + "</SystemTemplate>";
    if (id)
        xml += "<ID>" + QByteArray(id) + "</ID>";
    // PARValue is 1 whatever the PAR code is. The damaged-template test relies on this to pair a
    // custom code with a standard ratio.
    xml += "<Name>" + QByteArray(s.name) + "</Name><Width>" + QByteArray::number(s.width) + "</Width><Height>"
        + QByteArray::number(s.height) + "</Height><FrameRate>" + QByteArray::number(s.rate) + "</FrameRate><PAR>"
        + QByteArray::number(s.par) + "</PAR><PARValue>1</PARValue><AudioSampleRate>" + QByteArray::number(s.hertz)
        + "</AudioSampleRate></Template>";
    return xml;
}

QByteArray FileXml(const QByteArray& templates)
{
    return "<?xml version=\"1.0\"?>\n<Templates>" + templates + "</Templates>\n";
}

/// Shipped templates in a temporary installation, the user's in the private home.
class Templates : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_names = std::make_unique<ScopedApplicationNames>();
        // Must come before the key is created, so that the writes below land in the temporary
        // folder.
        RegistryHives::SetMachineFolder(m_folder.Path("machine"));
        RegistryKey key;
        ASSERT_EQ(key.Create(RegistryHive::LocalMachine, kPathsKey, RegistryView::Default), RegistryStatus::Ok);
        ASSERT_EQ(key.WriteString("Templates", m_folder.Path("Templates")), RegistryStatus::Ok);
        ASSERT_TRUE(QDir().mkpath(m_folder.Path("Templates/AV")));
        // Clears what an interrupted run may have left, since a leftover template would add rows
        // to the lists compared below.
        QDir(UserTemplatesFolder()).removeRecursively();
        zdtest::SharedGLContext();
    }
    void TearDown() override
    {
        // The application names are still set here, as m_names goes only with the fixture, so this
        // is the same folder that SetUp cleared.
        QDir(UserTemplatesFolder()).removeRecursively();
        RegistryHives::SetMachineFolder(QString());
    }

    // The file is closed when `out` goes out of scope, so its content is complete by the time a
    // test reloads.
    void Ship(const QString& file, const QByteArray& bytes)
    {
        QFile out(m_folder.Path("Templates/AV/" + file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    static QStringList Names(const TemplateListModel& model)
    {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.index(row).data().toString();
        return names;
    }

    // The sample rate comes before the pixel aspect here, the reverse of Spec. Both are ints, so a
    // swap would compile.
    static AVData Data(int width, int height, double rate, int hertz = 48000, int par = 0)
    {
        AVData data;
        data.width = width;
        data.height = height;
        data.frameRate = rate;
        data.audioSampleRate = hertz;
        data.pixelAspect = par;
        return data;
    }

    std::unique_ptr<ScopedApplicationNames> m_names;
    zdtest::TempFolder m_folder;
};

TEST_F(Templates, TheRealCardLimitsSizesAndRates)
{
    const int cardWidth = kesp::glarn::GlarnOpenGLInfo::MaxTextureWidth();
    ASSERT_GE(cardWidth, 8192) << "Mesa's software renderer offers at least 8192";
    // No limit is set, so the card's own applies. 7680 x 4320 fits, 10000 is over the 8192 cap,
    // and a rate of 100 passes where 120 does not.
    Ship("a.cvt",
         FileXml(TemplateXml({"UHD 8K", 7680, 4320, 25}) + TemplateXml({"Huge", 10000, 10000, 25})
                 + TemplateXml({"Fast", 1280, 720, 120}) + TemplateXml({"HD 100", 1920, 1080, 100})));
    TemplateListModel model;
    model.Reload();
    EXPECT_EQ(Names(model), QStringList({"HD 100", "UHD 8K", "Custom"}));
}

TEST_F(Templates, ASmallerTextureLeavesOutTheLargeSizes)
{
    Ship("a.cvt", FileXml(TemplateXml({"UHD 8K", 7680, 4320, 25}) + TemplateXml({"UHD 4K", 3840, 2160, 25})));
    TemplateListModel model;
    // Set before Reload, which does the filtering: 3840 x 2160 fits into 4096 and 7680 does not.
    model.SetTextureLimit(QSize(4096, 4096));
    model.Reload();
    EXPECT_EQ(Names(model), QStringList({"UHD 4K", "Custom"}));
    model.SetTextureLimit(QSize(16384, 16384));
    // The file is read again, so a template left out under the smaller limit comes back.
    model.Reload();
    EXPECT_EQ(Names(model), QStringList({"UHD 4K", "UHD 8K", "Custom"})) << "8192 caps any larger card";
}

TEST_F(Templates, BuiltInSortedThenCustomThenTheUsersInLoadOrder)
{
    Ship("1.cvt",
         FileXml(TemplateXml({"HD 30", 1920, 1080, 30}) + TemplateXml({"User B", 640, 480, 25, 0, 48000, false})
                 + TemplateXml({"HD 25", 1920, 1080, 25})));
    Ship("2.cvt",
         FileXml(TemplateXml({"Tall", 1080, 1920, 25}) + TemplateXml({"SD", 720, 576, 25})
                 + TemplateXml({"User A", 320, 240, 25, 0, 48000, false})));
    TemplateListModel model;
    model.Reload();
    // SD has 414,720 pixels and the other three 2,073,600 each. Among those, height 1080 comes
    // before 1920, which puts Tall last, and 25 comes before 30. The user's entries are not
    // sorted: B was read from 1.cvt before A from 2.cvt.
    EXPECT_EQ(Names(model), QStringList({"SD", "HD 25", "HD 30", "Tall", "Custom", "User B", "User A"}))
        << "by pixels, then height, then rate";
    EXPECT_EQ(model.IndexOfCustom().row(), 4);
    EXPECT_EQ(model.index(4).data(Qt::UserRole).toString(), "c1cbe8cd-e756-4e44-b7ed-05a6521911af");
    EXPECT_FALSE(model.index(0).data(Qt::ToolTipRole).isValid());
}

TEST_F(Templates, DamagedFilesAndTemplatesAreSkippedAndLeftAlone)
{
    // The elements are never closed, so the file as a whole cannot be parsed.
    const QByteArray broken = "<Templates><Template Version=\"0\">";
    Ship("0-broken.cvt", broken);
    // Well-formed, with a valid template inside, but under another root element.
    Ship("1-wrongroot.cvt", "<Presets>" + TemplateXml({"Other", 1280, 720, 25}) + "</Presets>");
    QByteArray missingName = TemplateXml({"x", 1280, 720, 25});
    missingName.replace("<Name>x</Name>", "");
    // Each row breaks one rule and is otherwise valid, so it is that value which gets the template
    // skipped.
    const Spec rows[] = {
        {"Custom square", 1280, 720, 25, 8}, // a custom code whose ratio is a standard one
        {"Bad hertz", 1280, 720, 25, 0, 22050},
        {"Zero rate", 1280, 720, 0},
        {"Zero size", 0, 720, 25},
    };
    // "Good" shares its file with the bad entries: a fault inside one template drops that
    // template, not the file.
    QByteArray mixed = TemplateXml({"Good", 1280, 720, 25}) + missingName;
    for (const Spec& row : rows)
        mixed += TemplateXml(row);
    mixed += "<Template Version=\"1\"><SystemTemplate>1</SystemTemplate></Template>";
    Ship("2-mixed.cvt", FileXml(mixed));
    // The content would load; the file extension alone keeps it out.
    Ship("3-notcvt.txt", FileXml(TemplateXml({"Ignored", 1280, 720, 25})));

    TemplateListModel model;
    model.Reload();
    EXPECT_EQ(Names(model), QStringList({"Good", "Custom"}));
    // Comparing the bytes shows that a failed read neither deletes nor rewrites the file.
    QFile kept(m_folder.Path("Templates/AV/0-broken.cvt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), broken);
}

TEST_F(Templates, TheLastMatchWinsAndReportsUserTemplates)
{
    Ship("a.cvt", FileXml(TemplateXml({"HD", 1920, 1080, 25}) + TemplateXml({"HD again", 1920, 1080, 25})));
    TemplateManager manager;
    manager.Model()->Reload();
    QSignalSpy current(&manager, &TemplateManager::SetCurrentIndex);

    // Rates are compared with a tolerance, so 25.0004 still matches 25.
    manager.SetCurrentSettings(Data(1920, 1080, 25.0004));
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 1) << "the later of two equal templates";
    EXPECT_FALSE(current.at(0).at(1).toBool());
    EXPECT_EQ(current.at(0).at(2).value<AVData>().width, 1920);

    // Only the sample rate differs now, 44100 against 48000, and that is enough to fall back to
    // Custom. The signal then carries empty data, with width 0.
    manager.SetCurrentSettings(Data(1920, 1080, 25.0, 44100));
    EXPECT_EQ(current.at(1).at(0).toInt(), manager.Model()->IndexOfCustom().row());
    EXPECT_EQ(current.at(1).at(2).value<AVData>().width, 0);

    QSignalSpy valid(&manager, &TemplateManager::ValidTemplateSelected);
    QSignalSpy invalid(&manager, &TemplateManager::InvalidTemplateSelected);
    // Three selections bring one valid and one invalid signal, so a selection may also pass
    // without either.
    manager.SelectIndex(-1);
    manager.SelectIndex(0);
    manager.SelectIndex(manager.Model()->IndexOfCustom().row());
    ASSERT_EQ(valid.count(), 1);
    EXPECT_FALSE(valid.at(0).at(1).toBool());
    EXPECT_EQ(invalid.count(), 1);
}

TEST_F(Templates, ASavedTemplateReadsBackEqualAndIsDeletedWithItsFile)
{
    TemplateManager manager;
    manager.Model()->Reload();
    QSignalSpy current(&manager, &TemplateManager::SetCurrentIndex);
    AVData data = Data(1280, 720, 29.97, 44100, 3);
    data.duration = QStringLiteral("00:00:10:00");
    // Saving also puts the template into the model and announces its row once, so no Reload is
    // needed here.
    manager.SaveTemplate(data, "Mine");

    ASSERT_EQ(current.count(), 1);
    const int row = current.at(0).at(0).toInt();
    EXPECT_TRUE(current.at(0).at(1).toBool()) << "a user template";
    const AVTemplate saved = manager.Model()->At(row);
    EXPECT_EQ(saved.name, "Mine");
    EXPECT_FALSE(saved.systemTemplate);
    EXPECT_EQ(saved.width, 1280);
    EXPECT_EQ(saved.height, 720);
    // The rate was given as 29.97 and is held as the exact fraction.
    EXPECT_DOUBLE_EQ(saved.frameRate, 30000.0 / 1001.0);
    EXPECT_EQ(saved.pixelAspect, 3);
    EXPECT_EQ(saved.audioSampleRate, 44100);
    EXPECT_EQ(saved.duration.value_or(""), "00:00:10:00");

    // The file is named after the template's id, not after "Mine".
    const QString path = UserTemplatesFolder() + "/" + QString::fromStdWString(saved.id.ToWString()) + ".cvt";
    ASSERT_TRUE(QFile::exists(path));
    kesp::ledra::XmlDocument document;
    ASSERT_EQ(document.ReadFile(path), 0);
    // Reads the list straight from the file, independently of the manager's model.
    const QList<AVTemplate> reread = ReadTemplateList(document);
    ASSERT_EQ(reread.size(), 1);
    EXPECT_EQ(reread[0].id, saved.id);

    // Drops the signal from saving, so the count below belongs to the deletion alone.
    current.clear();
    manager.DeleteTemplate(row);
    EXPECT_FALSE(QFile::exists(path));
    // Nothing was shipped in this test, so the one row left is Custom.
    EXPECT_EQ(manager.Model()->rowCount(), 1);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 0) << "Custom, nothing else matches";
}

TEST_F(Templates, DeletionFailuresSayWhy)
{
    Ship("a.cvt", FileXml(TemplateXml({"HD", 1920, 1080, 25})));
    TemplateManager manager;
    manager.Model()->Reload();
    // No row is ignored quietly; an exception here would fail the test.
    manager.DeleteTemplate(-1);
    try {
        // Row 0 is the shipped template. Deletion looks for a file among the user's own, finds
        // none and throws, and the shipped file stays.
        manager.DeleteTemplate(0);
        FAIL() << "a built-in template has no file of the user's";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "The template file could not be found.");
    }
    EXPECT_TRUE(QFile::exists(m_folder.Path("Templates/AV/a.cvt")));
}

TEST_F(Templates, WriteFailuresChangeNothingOnDisk)
{
    TemplateManager manager;
    manager.Model()->Reload();
    // Besides the message, this checks that the failed save added no row: Custom is still the only
    // one.
    auto expectFailure = [&](const char* text) {
        try {
            manager.SaveTemplate(Data(1280, 720, 25), "Mine");
            ADD_FAILURE() << "expected " << text;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), text);
        }
        EXPECT_EQ(manager.Model()->rowCount(), 1);
    };

    // The folder's place is taken by a file.
    const QString folder = UserTemplatesFolder();
    // Only the parent is created, which leaves the folder's own name free for the blocking file.
    QDir().mkpath(QFileInfo(folder).path());
    {
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    expectFailure("The templates folder could not be found.");
    QFile::remove(folder);

    // A folder that cannot be written into; root may write anyway, so only check when it bites.
    ASSERT_TRUE(QDir().mkpath(folder));
    // Without write permission the folder can be entered and listed, but takes no new file.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (!QFileInfo(folder).isWritable()) {
        expectFailure("The template file could not be created.");
        // Hidden files are listed too, so a partly written file under a hidden name would show up.
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    // Restored so that TearDown finds an ordinary folder to remove.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(Templates, TheNameDialogRefusesEmptyNamesAndForbiddenCharacters)
{
    // On the heap and never deleted here: the dialog destroys itself after finishing.
    auto* dialog = new TemplateDialog(nullptr);
    QSignalSpy finished(dialog, &TemplateDialog::SignalFinished);
    QLineEdit* name = dialog->NameEdit();
    EXPECT_EQ(name->text(), "My Template");
    EXPECT_EQ(name->maxLength(), 100);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    name->setFocus();
    name->selectAll();
    // The forbidden characters are dropped and the rest is kept, so "a/b:c" becomes "abc".
    QTest::keyClicks(name, "a/b:c");
    EXPECT_EQ(name->text(), "abc");

    name->clear();
    auto* ok = dialog->findChild<QToolButton*>("toolButtonOK");
    ASSERT_TRUE(ok);
    EXPECT_FALSE(ok->isEnabled());
    // Return does not go through the disabled button, so the refusal has to hold for the key as
    // well.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible()) << "an empty name is refused";

    QTest::keyClicks(name, "Shot");
    // The pointer turns null when the dialog is destroyed, which may happen only after later
    // events; hence the retrying check below.
    QPointer<TemplateDialog> alive(dialog);
    QTest::keyClick(name, Qt::Key_Return);
    QTRY_VERIFY(finished.count() == 1);
    EXPECT_EQ(finished.at(0).at(0).toString(), "Shot");
    QTRY_VERIFY(alive.isNull());
}

} // namespace
