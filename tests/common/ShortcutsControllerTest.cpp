/*
 * Checks how a controller picks the shortcut set for an edition, hands its keys to registered
 * actions and falls back when the user's file cannot be used. The fixture redirects HOME, so a
 * custom file written by a test is found by the controllers made after it. Construction reads the
 * files; a later change on disk takes effect through Reload(). The default sets come from Qt
 * resources, and the expected keys and command counts are tied to their contents, so a change to
 * those files has to be matched here.
 */
#include "common/ShortcutsController.h"
#include "common/settings/EditionConstants.h"
#include "common/settings/ShortcutSet.h"
#include "resources/Resources.h"
#include "support/KeySequences.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

#include <memory>

using kesp::ui::common::kCorvelEdition;
using kesp::ui::common::kZavoraEdition;
using kesp::ui::common::ShortcutCommand;
using kesp::ui::common::ShortcutEntry;
using kesp::ui::common::ShortcutsController;
using kesp::ui::common::ShortcutSet;
using qvtl::QvID;

namespace {

using zdtest::Keys;

// A shortcut file whose one command holds `depth` nested elements (25,000 make 175 KB).
QByteArray NestedFile(int depth)
{
    // Each level costs 7 bytes, 3 for the opening tag and 4 for the closing one, which gives the
    // reserve its factor: 25,000 levels take 175,000 bytes. The 64 extra bytes leave room for the
    // 27 of the closing tail. The nesting is well formed, so a reader cannot turn the text away as
    // broken XML.
    QByteArray text = "<set version=\"7\"><category id=\"1\" name=\"General\"><command id=\"1\">";
    text.reserve(text.size() + depth * 7 + 64);
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text + "</command></category></set>";
}

// Points the user's data folder at a fresh temporary folder for the test's lifetime.
class ShortcutsControllerTest : public ::testing::Test {
protected:
    // The default sets live under ":/XML", so the resources are registered before a test builds a
    // controller. The old HOME is saved before it is overwritten, as TearDown() has nothing else
    // to restore it from.
    void SetUp() override
    {
        kesp::ui::InitResources();
        m_oldHome = qgetenv("HOME");
        qputenv("HOME", m_home.Path().toUtf8());
    }
    // Runs before the fixture's members are destroyed, so HOME no longer names the temporary
    // folder when m_home goes.
    void TearDown() override { qputenv("HOME", m_oldHome); }

    // Writes `text` as the user's custom shortcut file of `controller`.
    static void WriteCustomFile(const ShortcutsController& controller, const QByteArray& text)
    {
        // The path comes from the controller, so the text lands where a controller will look for
        // it. A fresh home lacks the parent folders and QFile does not create them, hence mkpath()
        // first. A failed ASSERT_ leaves this helper only; the calling test carries on with the
        // failure recorded.
        const QString path = controller.CustomFilePath();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        // WriteOnly truncates, so a text written in a loop replaces the one before it completely,
        // even if it is shorter.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile destructor flushes and closes, so the text is on disk when the helper returns.
        file.write(text);
    }

    // The default set of `edition` with `commandId` given `keys`, written as the custom file.
    static void WriteCustomSet(ShortcutsController& controller, quint32 commandId, const QList<QKeySequence>& keys)
    {
        // Starting from the full default set keeps the other commands at their built-in keys, so
        // one command differs. `commandId` has to be one that the default set holds, since the
        // result of FindCommand() is dereferenced directly.
        std::shared_ptr<ShortcutSet> set;
        ASSERT_TRUE(ShortcutsController::ReadShortcutFile(controller.DefaultFilePath(), set));
        QList<ShortcutEntry> entries;
        for (const QKeySequence& k : keys)
            entries.append({k, true});
        set->FindCommand(qint32(commandId))->SetCurrentShortcuts(entries);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(controller.CustomFilePath()).absolutePath()));
        ASSERT_TRUE(ShortcutsController::WriteShortcutFile(controller.CustomFilePath(), set, controller));
    }

    zdtest::TempFolder m_home;
    QByteArray m_oldHome;
};

} // namespace

TEST_F(ShortcutsControllerTest, CustomFileLivesInDataFolder)
{
    // `false` lets the controller use the custom file; `true` confines it to the default set.
    ShortcutsController controller(kZavoraEdition, false);
    EXPECT_TRUE(controller.CustomFilePath().startsWith(m_home.Path())) << controller.CustomFilePath().toStdString();
    EXPECT_TRUE(controller.CustomFilePath().endsWith("/CustomShortcuts.xml"));
}

TEST_F(ShortcutsControllerTest, DefaultFilePerEdition)
{
    struct Row {
        int edition;
        const char* path;
        int commands;
    };
    // Edition 0 has no folder of its own: that part of the path stays empty, which leaves the
    // double slash, and loading gives a set without commands. The counts 105 and 129 are the
    // commands in the two built-in files.
    const Row rows[] = {
        {kZavoraEdition, ":/XML/ZavoraDazezov/DefaultShortcutsWin.xml", 105},
        {kCorvelEdition, ":/XML/Corvel/DefaultShortcutsWin.xml", 129},
        {0, ":/XML//DefaultShortcutsWin.xml", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.edition);
        ShortcutsController controller(row.edition, false);
        EXPECT_EQ(controller.DefaultFilePath(), row.path);
        EXPECT_EQ(controller.DefaultPath(), row.path);
        EXPECT_EQ(ShortcutsController::Commands(controller.Load()).size(), row.commands);
    }
}

TEST_F(ShortcutsControllerTest, DefaultKeysOfBothEditions)
{
    // Order matters in these lists, because the first sequence is the one a tool tip shows. For
    // command 22 that is the comma and not Ctrl+Left.
    ShortcutsController zd(kZavoraEdition, false);
    EXPECT_EQ(zd.KeySequences(22), Keys({",", "Ctrl+Left"}));
    EXPECT_EQ(zd.KeySequences(1104), Keys({"Ctrl++", "Ctrl+="}));
    EXPECT_EQ(zd.KeySequences(7), Keys({"Alt+F4"}));
    EXPECT_EQ(zd.KeySequences(9), Keys({"Del"}));
    EXPECT_EQ(zd.KeySequences(40), QList<QKeySequence>{QKeySequence(Qt::Key_QuoteLeft)});
    EXPECT_EQ(zd.KeySequences(1113), Keys({"Shift+Up"}));
    // An entry with an empty sequence and no entry at all are different results: a list of one
    // empty sequence against an empty list. Asking whether the list is empty therefore does not
    // tell whether a command has a usable key.
    EXPECT_EQ(zd.KeySequences(1123), QList<QKeySequence>{QKeySequence()}) << "one empty entry";
    EXPECT_TRUE(zd.KeySequences(1103).isEmpty()) << "no entry";
    EXPECT_TRUE(zd.KeySequences(4001).isEmpty()) << "not in this edition";

    ShortcutsController corvel(kCorvelEdition, false);
    EXPECT_EQ(corvel.KeySequences(4001), Keys({"N"}));
    EXPECT_EQ(corvel.KeySequences(6000), Keys({"Ctrl+1"}));
    EXPECT_EQ(corvel.KeySequences(2005), Keys({"V"}));
}

// The name table covers exactly the commands of the sibling edition's file, which holds all 129.
TEST_F(ShortcutsControllerTest, CommandNamesCoverEveryCommand)
{
    ShortcutsController controller(kCorvelEdition, true);
    const QHash<quint32, QString>& names = controller.CommandNames();
    EXPECT_EQ(names.size(), 129);
    QSet<quint32> fileIds;
    for (const auto& command : ShortcutsController::Commands(controller.Load()))
        fileIds.insert(quint32(command->ID()));
    // Comparing as sets ignores order and catches a gap on either side, a command without a name
    // or a name without a command. With the 129 names counted above, it also shows that the file
    // holds 129 distinct ids.
    EXPECT_EQ(fileIds, QSet<quint32>(names.keyBegin(), names.keyEnd()));

    // Names are not unique: 2005, 3000 and 5000 are all "Select Tool", so a command has to be
    // identified by its id.
    const std::pair<quint32, const char*> samples[] = {{1, "Undo"},
                                                       {3, "New Project"},
                                                       {31, "Toggle Loop Playback"},
                                                       {1137, "Cycle Properties Filter"},
                                                       {4000, "Insert Media on the Current Timeline"},
                                                       {2005, "Select Tool"},
                                                       {3000, "Select Tool"},
                                                       {5000, "Select Tool"},
                                                       {6003, "Switch to Edit Screen"}};
    for (const auto& [id, name] : samples)
        EXPECT_EQ(names.value(id), name) << id;
}

TEST_F(ShortcutsControllerTest, ToolTipShowsFirstKey)
{
    ShortcutsController controller(kZavoraEdition, false);
    struct Row {
        quint32 command;
        const char* text;
        const char* toolTip;
        int keys;
    };
    // The tool tip is the action's text without the mnemonic "&", followed by the first key in
    // brackets if there is one. Command 22 turns "Previous &Frame" into "Previous Frame (,)",
    // while both of its keys are still set on the action. The last three rows get no brackets.
    const Row rows[] = {
        {5, "&Save", "Save (Ctrl+S)", 1},
        {22, "Previous &Frame", "Previous Frame (,)", 2},
        {1123, "Fit to &Frame", "Fit to Frame", 0}, // one empty entry, which QAction drops
        {1103, "&View", "View", 0}, // no entry
        {99999, "&Save", "Save", 0}, // not in the set
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        // The action dies at the end of each pass while the controller lives on.
        QAction action(row.text, nullptr);
        controller.RegisterAction(row.command, &action, QvID::Null());
        EXPECT_EQ(action.toolTip(), row.toolTip);
        EXPECT_EQ(action.shortcuts().size(), row.keys);
    }
}

TEST_F(ShortcutsControllerTest, RegistryFollowsActions)
{
    ShortcutsController controller(kZavoraEdition, false);
    // A default-constructed QvID is not QvID::Null(), so it serves as a context separate from the
    // global one.
    const QvID context;
    auto first = std::make_unique<QAction>("Undo", nullptr);
    auto second = std::make_unique<QAction>("Undo", nullptr);
    controller.RegisterAction(1, first.get(), context);
    EXPECT_EQ(controller.FindAction(1, context), first.get());
    // Both parts of the pair have to match: an action registered in a context is not found as a
    // global one.
    EXPECT_EQ(controller.FindAction(1, QvID::Null()), nullptr);
    EXPECT_EQ(controller.FindAction(2, context), nullptr);

    // Registering the same pair again replaces the entry. The first action is still alive at this
    // point, and its later destruction must not remove a pair that now belongs to the second.
    controller.RegisterAction(1, second.get(), context);
    EXPECT_EQ(controller.FindAction(1, context), second.get());
    first.reset();
    EXPECT_EQ(controller.FindAction(1, context), second.get()) << "the replaced action takes nothing with it";
    // Destroying the action that is currently registered does clear the pair, so the lookup gives
    // null and not a stale pointer.
    second.reset();
    EXPECT_EQ(controller.FindAction(1, context), nullptr);

    // One action under two pairs leaves no dangling entry behind.
    auto shared = std::make_unique<QAction>("Copy", nullptr);
    // Both entries hold the same pointer, so the cleanup on destruction has to cover every pair of
    // the action and not stop at the first match.
    controller.RegisterAction(12, shared.get(), context);
    controller.RegisterAction(12, shared.get(), QvID::Null());
    shared.reset();
    EXPECT_EQ(controller.FindAction(12, context), nullptr);
    EXPECT_EQ(controller.FindAction(12, QvID::Null()), nullptr);
}

TEST_F(ShortcutsControllerTest, RemoveContextActionsKeepsGlobalOnes)
{
    ShortcutsController controller(kZavoraEdition, false);
    QAction global("Undo"), panel("Undo");
    const QvID context;
    controller.RegisterAction(1, &global, QvID::Null());
    controller.RegisterAction(1, &panel, context);
    // The null context marks the global actions. Those of other contexts leave the registry, but
    // the QAction objects themselves live on and stay with the caller.
    controller.RemoveContextActions();
    EXPECT_EQ(controller.FindAction(1, QvID::Null()), &global);
    EXPECT_EQ(controller.FindAction(1, context), nullptr);
}

TEST_F(ShortcutsControllerTest, ReloadAppliesChangedFileToEveryContext)
{
    ShortcutsController controller(kZavoraEdition, false);
    QAction global("&Save"), panel("&Save");
    const QvID context;
    controller.RegisterAction(5, &global, QvID::Null());
    controller.RegisterAction(5, &panel, context);
    EXPECT_EQ(panel.toolTip(), "Save (Ctrl+S)");

    // Writing the file changes nothing by itself. Reload() reads it and passes the new keys to the
    // actions already registered, in both contexts.
    WriteCustomSet(controller, 5, Keys({"Ctrl+Alt+S", "F12"}));
    controller.Reload();
    EXPECT_EQ(global.shortcuts(), Keys({"Ctrl+Alt+S", "F12"}));
    EXPECT_EQ(panel.shortcuts(), Keys({"Ctrl+Alt+S", "F12"}));
    EXPECT_EQ(global.toolTip(), "Save (Ctrl+Alt+S)");
    EXPECT_EQ(panel.toolTip(), "Save (Ctrl+S)") << "only global actions get a new tool tip";

    // Deleting the custom file brings the defaults back.
    ASSERT_TRUE(QFile::remove(controller.CustomFilePath()));
    controller.Reload();
    EXPECT_EQ(global.shortcuts(), Keys({"Ctrl+S"}));
}

TEST_F(ShortcutsControllerTest, CustomFileAppliedUnlessDefaultsOnly)
{
    {
        // The file has to be in place before the controllers below are built, because construction
        // reads it.
        ShortcutsController writer(kZavoraEdition, true);
        WriteCustomSet(writer, 1, Keys({"Ctrl+Alt+Z"}));
    }
    ShortcutsController custom(kZavoraEdition, false);
    EXPECT_EQ(custom.KeySequences(1), Keys({"Ctrl+Alt+Z"}));
    // The same file as above is still there and just the flag differs, so Ctrl+Z shows that the
    // custom file was passed over.
    ShortcutsController defaults(kZavoraEdition, true);
    EXPECT_EQ(defaults.KeySequences(1), Keys({"Ctrl+Z"}));
}

// A custom file that cannot be used is reported, and the built-in set stays in force.
TEST_F(ShortcutsControllerTest, MalformedCustomFileIsReportedAndDefaultsApply)
{
    struct Row {
        const char* name;
        QByteArray text;
    };
    // The contents range from text that is not XML to sets that break a rule on version, ids,
    // keys, depth or characters. The binary row gives its length because it begins with a zero
    // byte, at which a plain C string would end. Where keys are given they differ from the
    // defaults Ctrl+Z and Ctrl+Y, so a file applied in part would show in the checks below.
    const Row rows[] = {
        {"not XML", "<set version=\"7\"><category id=\"1\""},
        {"binary", QByteArray("\x00\xff\xfe garbage", 12)},
        {"empty", ""},
        {"other version", "<set version=\"6\"><category id=\"1\" name=\"General\"/></set>"},
        {"other root", "<shortcuts version=\"7\"/>"},
        {"duplicate id",
         "<set version=\"7\"><category id=\"1\" name=\"General\">"
         "<command id=\"1\"><shortcut editable=\"true\" value=\"Ctrl+Alt+Z\"/></command>"
         "<command id=\"1\"><shortcut editable=\"true\" value=\"Ctrl+Alt+Y\"/></command>"
         "</category></set>"},
        {"conflicting keys",
         "<set version=\"7\"><category id=\"1\" name=\"General\">"
         "<command id=\"1\"><shortcut editable=\"true\" value=\"Ctrl+Alt+Z\"/></command>"
         "<command id=\"2\"><shortcut editable=\"true\" value=\"Ctrl+Alt+Z\"/></command>"
         "</category></set>"},
        // Read whole, these would crash the reader or load what the writer cannot save.
        {"25,000 nested elements", NestedFile(25000)},
        {"control character in a category name",
         "<set version=\"7\"><category id=\"1\" name=\"Gen&#1;eral\">"
         "<command id=\"1\"><shortcut editable=\"true\" value=\"Ctrl+Alt+Z\"/></command></category></set>"},
        {"line break in a category name",
         "<set version=\"7\"><category id=\"1\" name=\"Gen&#10;eral\">"
         "<command id=\"1\"><shortcut editable=\"true\" value=\"Ctrl+Alt+Z\"/></command></category></set>"},
        {"control character in a key",
         "<set version=\"7\"><category id=\"1\" name=\"General\">"
         "<command id=\"1\"><shortcut editable=\"true\" value=\"Ctrl+&#27;\"/></command></category></set>"},
        {"a key that saves as nothing",
         "<set version=\"7\"><category id=\"1\" name=\"General\">"
         "<command id=\"1\"><shortcut editable=\"true\" value=\",+U\"/></command></category></set>"},
        {"an unknown key",
         "<set version=\"7\"><category id=\"1\" name=\"General\">"
         "<command id=\"1\"><shortcut editable=\"true\" value=\"Ctrl+Nope\"/></command></category></set>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            // Confined to the defaults and gone before the expectation below starts, so the
            // message counted comes from the next controller.
            ShortcutsController writer(kZavoraEdition, true);
            WriteCustomFile(writer, row.text);
        }
        // Has to exist before the controller, since the file is read and the message sent during
        // construction.
        zdtest::ExpectQtMessage expected("could not be read; the default shortcuts are used instead");
        ShortcutsController controller(kZavoraEdition, false);
        EXPECT_EQ(expected.Count(), 1);
        EXPECT_EQ(controller.KeySequences(1), Keys({"Ctrl+Z"}));
        EXPECT_EQ(controller.KeySequences(2), Keys({"Ctrl+Y"}));
        // The full 105 show that the whole set falls back, not just the commands named in the
        // rejected file.
        EXPECT_EQ(ShortcutsController::Commands(controller.Load()).size(), 105);
    }
}

TEST_F(ShortcutsControllerTest, MissingCustomFileIsNotReported)
{
    // A missing file is the ordinary state of a fresh home. It differs from an empty file, which
    // the test above expects to be reported.
    ShortcutsController controller(kZavoraEdition, false);
    EXPECT_FALSE(QFile::exists(controller.CustomFilePath()));
    EXPECT_EQ(controller.KeySequences(5), Keys({"Ctrl+S"}));
}

TEST_F(ShortcutsControllerTest, CreateGivesSharedController)
{
    const auto controller = ShortcutsController::Create(kCorvelEdition, false);
    // Ends the test on a null pointer, which the next check would dereference.
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->KeySequences(6003), Keys({"Ctrl+2"}));
}
