#include "shell/WorkspaceDialog.h"

#include "ModalAnswer.h"
#include "app/ScopedApplicationNames.h"
#include "common/QvIDMetaType.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "shell/Workspaces.h"
#include "support/QtTestEnvironment.h"
#include "support/TempFolder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::platform;

namespace {

const char* const kLayout = "<Screen Type=\"Dazezov\" Version=\"2\"><ScreenLayout/></Screen>";

/// Shipped workspaces in a temporary installation, the user's in the private home.
class WorkspaceDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_names = std::make_unique<ScopedApplicationNames>();
        RegistryHives::SetMachineFolder(m_folder.Path("machine"));
        RegistryKey key;
        ASSERT_EQ(key.Create(RegistryHive::LocalMachine, "SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths"),
                  RegistryStatus::Ok);
        ASSERT_EQ(key.WriteString("Templates", m_folder.Path("Templates")), RegistryStatus::Ok);
        ASSERT_TRUE(QDir().mkpath(m_folder.Path("Templates/Workspaces")));
        QDir(Workspaces::UserFolder()).removeRecursively();
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir(Workspaces::UserFolder()).removeRecursively();
        RegistryHives::SetMachineFolder(QString());
    }

    void Ship(const QString& name)
    {
        QFile file(m_folder.Path("Templates/Workspaces/" + name + ".cvw"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Workspaces::Serialize(WorkspaceInfo{qvtl::QvID(), true, name, kLayout}).toUtf8());
    }

    static WorkspaceInfo Save(const QString& name)
    {
        const WorkspaceInfo info{qvtl::QvID(), false, name, kLayout};
        Workspaces::Write(info);
        return info;
    }

    static QStringList Names()
    {
        QStringList names;
        for (const WorkspaceInfo& info : Workspaces::List())
            names << info.name;
        return names;
    }

    /// Runs the dialog modally; `step` acts on it once it shows. True when accepted.
    static bool Run(WorkspaceDialog* dialog, const std::function<void(WorkspaceDialog*)>& step)
    {
        QTimer::singleShot(0, dialog, [dialog, step] {
            if (!QTest::qWaitForWindowExposed(dialog)) {
                ADD_FAILURE() << "the dialog was not shown";
                dialog->reject();
                return;
            }
            step(dialog);
        });
        return dialog->exec() == QDialog::Accepted;
    }

    static void Type(WorkspaceDialog* dialog, const QString& text)
    {
        QLineEdit* edit = dialog->NameEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // A question answered at once closes before the X server has mapped it, and with no window
    // manager Qt's focus request for it then fails with this error.
    zdtest::ExpectQtMessage m_unmappedFocus{QStringLiteral("major code: 42 (SetInputFocus)")};
    std::unique_ptr<ScopedApplicationNames> m_names;
    zdtest::TempFolder m_folder;
};

TEST_F(WorkspaceDialogs, NewModeStartsSelectedAndRefusesForbiddenCharacters)
{
    auto* dialog = new WorkspaceDialog(0, nullptr);
    QSignalSpy finished(dialog, &WorkspaceDialog::SignalFinished);
    EXPECT_EQ(dialog->windowTitle(), "New Workspace");
    EXPECT_TRUE(dialog->WorkspaceList()->isHidden());
    EXPECT_EQ(dialog->NameEdit()->text(), "My Workspace");
    EXPECT_EQ(dialog->NameEdit()->selectedText(), "My Workspace");
    auto* ok = dialog->findChild<QToolButton*>("toolButtonOK");
    EXPECT_TRUE(Run(dialog, [ok](WorkspaceDialog* d) {
        Type(d, "A:B\\C\"D");
        EXPECT_EQ(d->NameEdit()->text(), "ABCD");
        d->NameEdit()->clear();
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_FALSE(d->NameEdit()->property("valid").toBool());
        QTest::keyClicks(d->NameEdit(), "Grading");
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_TRUE(d->NameEdit()->property("valid").toBool());
        QTest::keyClick(d->NameEdit(), Qt::Key_Return);
    }));
    ASSERT_EQ(finished.count(), 1) << "no workspace at all: accepted at once";
    EXPECT_EQ(finished.at(0).at(0).toInt(), 0);
    EXPECT_EQ(finished.at(0).at(1).toString(), "Grading");
}

namespace {

/// Whether the name field takes `name` whole, as when it is pasted.
bool Accepts(WorkspaceDialog* dialog, const QString& name)
{
    QString text = name;
    int position = 0;
    return dialog->NameEdit()->validator()->validate(text, position) == QValidator::Acceptable;
}

} // namespace

// Every name the field takes is saved and listed again unchanged; the characters a workspace
// file cannot hold are not taken.
TEST_F(WorkspaceDialogs, EveryNameTheFieldTakesSurvivesASaveAndTheOthersAreRefused)
{
    auto* dialog = new WorkspaceDialog(0, nullptr);
    const QChar high(0xD83C), low(0xDFAC); // U+1F3AC
    const struct {
        const char* what;
        QString name;
    } refused[] = {
        {"a control character", QString("Grade") + QChar(0x01)},
        {"a tab", QStringLiteral("Grade\tA")},
        {"a line feed", QStringLiteral("Grade\nA")},
        {"a carriage return", QStringLiteral("Grade\rA")},
        {"U+FFFE", QString("Grade") + QChar(0xFFFE)},
        {"U+FFFF", QString("Grade") + QChar(0xFFFF)},
        {"a lone first half", QString("Grade") + high + QStringLiteral("A")},
        {"a lone second half", QString("Grade") + low},
        {"a pair the wrong way round", QString("Grade") + low + high},
    };
    for (const auto& row : refused)
        EXPECT_FALSE(Accepts(dialog, row.name)) << row.what;
    // Pasting one keeps the field as it was.
    dialog->NameEdit()->setText("Grade");
    dialog->NameEdit()->insert(QStringLiteral("\r\n"));
    EXPECT_EQ(dialog->NameEdit()->text(), "Grade");

    const QString taken[] = {QString("Shot ") + high + low, QStringLiteral("  spaced  "), QStringLiteral("a & b [c]]"),
                             QString::fromUtf8("caf\xc3\xa9 \xe4\xb8\xad"), QString(QChar(0xFFFD)) + QChar(0x7F)};
    QStringList names(std::begin(taken), std::end(taken));
    // Seeded random names of characters from every range the field takes or refuses.
    std::mt19937 random(56);
    const std::vector<std::pair<ushort, ushort>> ranges = {{0x00, 0x7F},     {0x80, 0x7FF}, {0xD800, 0xDFFF},
                                                           {0xE000, 0xFFFF}, {0x20, 0x7E},  {0x4E00, 0x4E10}};
    for (int i = 0; i < 400 && names.size() < 60; ++i) {
        QString name;
        const int length = 1 + static_cast<int>(random() % 8);
        for (int c = 0; c < length; ++c) {
            const auto& range = ranges[random() % ranges.size()];
            name += QChar(static_cast<ushort>(range.first + random() % (range.second - range.first + 1)));
        }
        if (Accepts(dialog, name) && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    ASSERT_GE(names.size(), 30);
    for (const QString& name : names) {
        ASSERT_TRUE(Accepts(dialog, name)) << name.toStdString();
        Save(name);
    }
    QStringList listed = Names();
    listed.sort();
    names.sort();
    EXPECT_EQ(listed, names);
    for (const WorkspaceInfo& info : Workspaces::List())
        EXPECT_EQ(info.layout, kLayout) << info.name.toStdString();
    delete dialog;
}

TEST_F(WorkspaceDialogs, ADefaultWorkspacesNameIsRefusedAndTheDialogStays)
{
    Ship("Effects");
    auto* dialog = new WorkspaceDialog(0, nullptr);
    QSignalSpy finished(dialog, &WorkspaceDialog::SignalFinished);
    QString refusal;
    bool stillOpen = false;
    EXPECT_FALSE(Run(dialog, [&](WorkspaceDialog* d) {
        Type(d, "eFFECTS");
        zdtest::AnswerNextMessageBox(QMessageBox::Ok, &refusal);
        d->findChild<QToolButton*>("toolButtonOK")->click();
        stillOpen = d->isVisible();
        EXPECT_EQ(d->NameEdit()->text(), "eFFECTS");
        d->reject();
    }));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(refusal, "You cannot replace the default workspaces. Please choose another name.");
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(WorkspaceDialogs, AUserWorkspacesNameAsksBeforeReplacing)
{
    Save("Compositing");
    struct Row {
        QMessageBox::StandardButton answer;
        bool accepted;
    };
    for (const Row& row : {Row{QMessageBox::Yes, true}, Row{QMessageBox::No, false}}) {
        auto* dialog = new WorkspaceDialog(0, nullptr);
        QSignalSpy finished(dialog, &WorkspaceDialog::SignalFinished);
        QString question;
        const bool accepted = Run(dialog, [&](WorkspaceDialog* d) {
            Type(d, "COMPOSITING");
            zdtest::AnswerNextMessageBox(row.answer, &question);
            d->findChild<QToolButton*>("toolButtonOK")->click();
        });
        EXPECT_EQ(accepted, row.accepted);
        EXPECT_EQ(question, "Another workspace already has that name.\n\nDo you want to replace it?");
        EXPECT_EQ(finished.count(), row.accepted ? 1 : 0);
        if (row.accepted) {
            EXPECT_EQ(finished.at(0).at(1).toString(), "COMPOSITING");
        }
    }
    EXPECT_EQ(Names(), QStringList({"Compositing"})) << "the dialog itself saves and removes nothing";
}

TEST_F(WorkspaceDialogs, DeleteModeListsTheUsersWorkspacesByNameAndAsksFirst)
{
    Ship("Effects");
    Save("beta");
    Save("Alpha");
    const WorkspaceInfo gamma = Save("Gamma");
    auto* dialog = new WorkspaceDialog(1, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Delete Workspace");
    EXPECT_TRUE(dialog->NameEdit()->isHidden());
    QComboBox* list = dialog->WorkspaceList();
    QStringList shown;
    for (int row = 0; row < list->count(); ++row)
        shown << list->itemText(row);
    EXPECT_EQ(shown, QStringList({"Alpha", "beta", "Gamma"}));

    EXPECT_FALSE(Run(dialog, [list](WorkspaceDialog* d) {
        list->setCurrentIndex(2);
        zdtest::AnswerNextMessageBox(QMessageBox::No);
        d->findChild<QToolButton*>("toolButtonOK")->click();
    }));
    EXPECT_EQ(Names().size(), 4) << "No removes nothing";

    auto* again = new WorkspaceDialog(1, nullptr);
    QSignalSpy finished(again, &WorkspaceDialog::SignalFinished);
    QString question;
    EXPECT_TRUE(Run(again, [&question](WorkspaceDialog* d) {
        d->WorkspaceList()->setCurrentIndex(2);
        zdtest::AnswerNextMessageBox(QMessageBox::Yes, &question);
        d->findChild<QToolButton*>("toolButtonOK")->click();
    }));
    EXPECT_EQ(question, "Are you sure you want to permanently remove this workspace?\n\nThis cannot be undone.");
    EXPECT_FALSE(Names().contains("Gamma"));
    EXPECT_TRUE(Names().contains("Effects"));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), 1);
    Q_UNUSED(gamma);
}

TEST_F(WorkspaceDialogs, DeleteModeWithoutUserWorkspacesRemovesNothing)
{
    Ship("Effects");
    auto* dialog = new WorkspaceDialog(1, nullptr);
    EXPECT_EQ(dialog->WorkspaceList()->count(), 0);
    EXPECT_TRUE(Run(dialog, [](WorkspaceDialog* d) {
        zdtest::AnswerNextMessageBox(QMessageBox::Yes);
        d->findChild<QToolButton*>("toolButtonOK")->click();
    }));
    EXPECT_EQ(Names(), QStringList({"Effects"}));
}

} // namespace
