// Damaged shortcut files and stored colour labels: every mutation either reads or is refused
// with the reader's own result; never a crash and never a half-read set.

#include "common/ColorLabelManager.h"
#include "common/ShortcutsController.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/KespUserPref.h"
#include "common/settings/ShortcutSet.h"
#include "resources/Resources.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"
#include "support/WriteFile.h"
#include "support/XmlMutator.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

#include <random>
#include <vector>

using kesp::ui::common::ColorLabelManager;
using kesp::ui::common::KespUserPref;
using kesp::ui::common::kZavoraEdition;
using kesp::ui::common::ShortcutsController;
using kesp::ui::common::ShortcutSet;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // An ASSERT cannot be used in a function that returns a value. If opening fails, the failure
    // is recorded and the result is empty.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

using zdtest::XmlMutator;

size_t Pick(std::mt19937& random, size_t count) { return XmlMutator::Pick(random, count); }

// Values put in place of real ones: nothing at all, plain words, numbers too large for any integer
// type, repeated modifiers, five key strokes where a QKeySequence holds four, text outside ASCII,
// and a very long string.
const std::vector<QString> kGarbage = {
    QString(),
    QStringLiteral("garbage"),
    QStringLiteral("-1"),
    QStringLiteral("-2147483648"),
    QStringLiteral("99999999999999999999"),
    QStringLiteral("0"),
    QStringLiteral("Ctrl+Ctrl+Ctrl"),
    QStringLiteral("Ctrl+Alt+Shift+Meta+F35, Ctrl+Q, Ctrl+W, Ctrl+E, Ctrl+R"),
    QStringLiteral("true"),
    QString::fromUtf8("\xc3\xa9\xe4\xb8\xad"),
    QString(2000, QLatin1Char('+')),
};

// The generator is passed by reference and moves on with each call, so the same kind gives
// different damage each time.
QByteArray MutateShortcutFile(const QByteArray& seed, std::mt19937& random, int kind)
{
    const XmlMutator mutator(QString::fromUtf8(seed), kGarbage, QStringLiteral("id"));
    return mutator.Mutate(random, kind).toUtf8();
}

class ShortcutFileMutationTest : public ::testing::Test {
protected:
    // The user's data folder points at a fresh temporary folder for the test's lifetime.
    void SetUp() override
    {
        kesp::ui::InitResources();
        // Saved so that TearDown can put it back for the tests that run later in the same process.
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", m_home.Path().toUtf8());
    }
    void TearDown() override { qputenv("HOME", m_oldHome); }

    /// Reads `bytes` as a shortcut file: either a set that writes out again, or a refusal
    /// that leaves the set null.
    void ExpectCleanRead(const QByteArray& bytes, const std::string& what)
    {
        const QString path = m_folder.Path() + QStringLiteral("/CustomShortcuts.xml");
        zdtest::WriteFile(path, bytes);
        // Starts out null, so that after a refusal any set found here was left by the reader.
        std::shared_ptr<ShortcutSet> set;
        if (ShortcutsController::ReadShortcutFile(path, set)) {
            // On failure this returns from the helper only; the caller's loop goes on to the next
            // input.
            ASSERT_TRUE(set) << what;
            ShortcutsController controller(kZavoraEdition, true);
            const QString again = m_folder.Path() + QStringLiteral("/again.xml");
            EXPECT_TRUE(ShortcutsController::WriteShortcutFile(again, set, controller)) << what;
            // What was read and written reads back whole.
            std::shared_ptr<ShortcutSet> back;
            EXPECT_TRUE(ShortcutsController::ReadShortcutFile(again, back)) << what << ": the saved set was refused";
            // Compares the number of commands, which catches entries lost or added in the round
            // trip.
            EXPECT_EQ(ShortcutsController::Commands(back).size(), ShortcutsController::Commands(set).size()) << what;
            ++m_reads;
        } else {
            EXPECT_FALSE(set) << what << ": a refused file left a set behind";
            ++m_refusals;
        }
    }

    zdtest::TempFolder m_home;
    QByteArray m_oldHome;
    zdtest::TempFolder m_folder;
    int m_reads = 0;
    int m_refusals = 0;
};

} // namespace

TEST_F(ShortcutFileMutationTest, TruncatedFilesAreRefused)
{
    ShortcutsController controller(kZavoraEdition, true);
    const QByteArray seed = ReadAll(controller.DefaultFilePath());
    ASSERT_FALSE(seed.isEmpty());
    // Cuts stay short of the last closing bracket, so that the root element is never complete. A
    // cut after it might lose only trailing white space and still read.
    const int end = seed.lastIndexOf('>');
    // Limits the test to about 300 cuts: an end of 30000 gives steps of 100. Below 300 the
    // division gives 0, and without the minimum of 1 the loop would not advance.
    const int step = std::max(1, end / 300);
    // The first 32 offsets are tried one by one, starting with an empty file, because that is
    // where the XML declaration begins; after that the larger step applies.
    for (int offset = 0; offset < end; offset += offset < 32 ? 1 : step)
        ExpectCleanRead(seed.left(offset), "cut at " + std::to_string(offset));
    EXPECT_EQ(m_reads, 0);
}

TEST_F(ShortcutFileMutationTest, MutatedFilesReadOrAreRefused)
{
    ShortcutsController controller(kZavoraEdition, true);
    const QByteArray seed = ReadAll(controller.DefaultFilePath());
    // A fixed seed repeats the same mutations on each run, so the number in a failure message is
    // enough to reproduce it.
    std::mt19937 random(1712u);
    for (int i = 0; i < 600; ++i)
        ExpectCleanRead(MutateShortcutFile(seed, random, i % zdtest::XmlMutator::KindCount),
                        "mutation " + std::to_string(i));
    // Both outcomes have to occur, otherwise the mutations would be too mild or too harsh to
    // exercise both branches of ExpectCleanRead.
    EXPECT_GT(m_reads, 0);
    EXPECT_GT(m_refusals, 0);
}

TEST_F(ShortcutFileMutationTest, ADamagedCustomFileFallsBackToTheDefaults)
{
    ShortcutsController writer(kZavoraEdition, true);
    const QByteArray seed = ReadAll(writer.DefaultFilePath());
    std::mt19937 random(99u);
    // The home folder is new and empty, so the folder for the custom file has to be made before
    // anything is written.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(writer.CustomFilePath()).absolutePath()));
    for (int i = 0; i < 60; ++i) {
        zdtest::WriteFile(writer.CustomFilePath(), MutateShortcutFile(seed, random, i % zdtest::XmlMutator::KindCount));
        // Must exist before Load runs to catch its message. The count is not checked, because some
        // mutations leave a file that still reads and gives no warning.
        zdtest::ExpectQtMessage expected("could not be read; the default shortcuts are used instead");
        ShortcutsController controller(kZavoraEdition, false);
        // Load succeeds either way, with the custom file or with the defaults in its place.
        EXPECT_TRUE(controller.Load()) << "mutation " << i;
    }
    QFile::remove(writer.CustomFilePath());
}

namespace {

// Uses an organisation name of its own, because QSettings picks its storage by that name; the
// labels stored by other tests or by the user stay untouched.
class StoredLabelMutationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldOrganisation = QCoreApplication::organizationName();
        QCoreApplication::setOrganizationName(QStringLiteral("StoredLabelMutationTest"));
        QSettings().remove("Options/Labels");
    }
    void TearDown() override
    {
        // Must come before the old name is restored, or it would delete the labels under that
        // other name.
        QSettings().remove("Options/Labels");
        QCoreApplication::setOrganizationName(m_oldOrganisation);
    }
    QString m_oldOrganisation;
};

} // namespace

TEST_F(StoredLabelMutationTest, DamagedValuesReadOrKeepTheTables)
{
    QByteArray seed;
    {
        ColorLabelManager manager;
        // Both changes make the stored value differ from a new manager's tables before it is used
        // as the seed.
        manager.DefaultLabels().front().second->SetLabel(manager.Label(4));
        manager.Labels()[2]->SetName(QStringLiteral("Renamed"));
        ASSERT_TRUE(manager.Save());
        seed = QSettings().value("Options/Labels").toByteArray();
    }
    ASSERT_FALSE(seed.isEmpty());
    std::mt19937 random(1606u);
    const char hugeCounts[][4] = {{'\x7f', '\xff', '\xff', '\xff'},
                                  {'\xff', '\xff', '\xff', '\xff'},
                                  {'\x80', '\x00', '\x00', '\x00'},
                                  {'\x00', '\x00', '\x01', '\x00'}};
    int loaded = 0;
    int kept = 0;
    for (int i = 0; i < 500; ++i) {
        QByteArray value = seed;
        const int at = int(Pick(random, size_t(seed.size())));
        // The four kinds of damage take turns, 125 times each: cut short, change one byte,
        // overwrite four bytes, or insert up to eight bytes copied from elsewhere in the value.
        switch (i % 4) {
        case 0: value.truncate(at); break;
        case 1: value[at] = char(Pick(random, 256)); break;
        // Rounds the position down to a multiple of four, so 13 becomes 12, to hit whole 32-bit
        // fields where these are aligned.
        case 2: value.replace(at & ~3, 4, hugeCounts[Pick(random, 4)], 4); break;
        default: value.insert(at, value.mid(int(Pick(random, size_t(seed.size()))), 8)); break;
        }
        KespUserPref::SetValue("Options", "Labels", value);
        ColorLabelManager manager;
        // Read before Load, so that a refusal can be checked to have left the table as it was.
        const QString before = manager.Label(0)->Name();
        zdtest::ExpectQtMessage expected("The stored colour labels could not be read");
        if (manager.Load()) {
            ++loaded;
        } else {
            ++kept;
            EXPECT_EQ(manager.Label(0)->Name(), before) << "mutation " << i;
        }
        // Holds after both outcomes: the table keeps its 16 entries, none of them null, even where
        // damaged data was accepted.
        EXPECT_EQ(manager.Labels().size(), 16u) << "mutation " << i;
        for (const auto& label : manager.Labels())
            EXPECT_TRUE(label) << "mutation " << i;
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(kept, 0);
}

// A stored value whose first colour names a colour kind QColor does not know.
TEST_F(StoredLabelMutationTest, AnUnknownColourKindIsRefused)
{
    QFile file(QStringLiteral(ZD_TEST_DATA_DIR "/labels-unknown-colour-kind.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    KespUserPref::SetValue("Options", "Labels", file.readAll());
    ColorLabelManager manager;
    // The colour before loading, to show that the refused value changed nothing.
    const QColor before = manager.Label(0)->Color();
    zdtest::ExpectQtMessage expected("The stored colour labels could not be read");
    EXPECT_FALSE(manager.Load());
    // One refusal gives exactly one message; here the count can be checked, since this value must
    // be refused.
    EXPECT_EQ(expected.Count(), 1);
    EXPECT_EQ(manager.Label(0)->Color(), before);
    EXPECT_EQ(manager.Label(0)->Color().spec(), QColor::Rgb);
}
