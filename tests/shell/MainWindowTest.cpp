/*
 * Drives a main window and its header through real Qt widgets, stored preferences and files, then
 * reads the outcome from menus, signals, window state and message boxes. Most header tests build
 * an EditorWindow, which ties a document, its window-system model and a window together, and then
 * trigger actions or emit aboutToShow by hand instead of opening menus. Preferences, autosaves and
 * the shortcut file outlast a test, so tests that depend on them clear or reset them. Calls that
 * open a modal box block until it is answered, so the answer is queued before the call. Tests that
 * need focus or a window state first wait for the window to be exposed.
 */
#include "shell/KespMainWindow.h"
#include "shell/WindowHeaderWidget.h"

#include "common/CommandProcessor.h"
#include "common/KespSignals.h"
#include "common/ShortcutsController.h"
#include "common/application/AnalyticsReportQueue.h"
#include "common/application/KespApplication.h"
#include "common/application/KespDocument.h"
#include "common/settings/DazezovFavoritesManager.h"
#include "common/settings/KespUserPref.h"
#include "dazezov/PluginActionMenu.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/kivo/SliderCheckBoxWidget.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "projectio/AutoSave.h"
#include "resources/Resources.h"
#include "shell/WindowSystemModel.h"
#include "support/QtTestEnvironment.h"
#include "support/SentMouse.h"
#include "support/TempFolder.h"
#include "widgets/ElidedToolButton.h"
#include "widgets/KespMenuBar.h"
#include "widgets/MenuEventFilter.h"
#include "widgets/RecentProjectsMenu.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "../widgets/ModalAnswer.h"

#include <memory>

using namespace kesp::ui::common;
using kesp::ui::WindowSystemModel;

namespace {

/// A document with a shortcut service, its window-system model and a main window whose header is
/// attached to the model.
struct EditorWindow {
    // Members are destroyed in reverse order, so the window and its header go before the
    // references held here to the model and the document.
    std::shared_ptr<KespDocument> document = std::make_shared<KespDocument>();
    std::shared_ptr<WindowSystemModel> model;
    std::unique_ptr<KespMainWindow> window;

    // Both flags choose what the header finds when it is set up. The debug flag is written on each
    // construction, so the default also clears a true value left by an earlier test. The shortcut
    // flag is inverted on its way to the controller: false asks for the built-in set, true for the
    // custom file.
    explicit EditorWindow(bool debugOptions = false, bool customShortcuts = false)
    {
        kesp::ui::InitResources();
        // Written before the window is built and given its model, because the presence of the
        // debug menu depends on this value.
        KespUserPref::SetValue("Options", "EnableDebugOptions", debugOptions);
        document->SetShortcutsController(ShortcutsController::Create(kZavoraEdition, !customShortcuts));
        model = WindowSystemModel::Create(document);
        window = std::make_unique<KespMainWindow>();
        // Comes last: until a model is attached the header shows the bare texts of its form, as
        // FormBeforeAndAfterSetUp checks.
        Header()->SetModel(model);
    }
    WindowHeaderWidget* Header() const { return window->Header(); }
};

// Keeps the order of the bar, so comparing the result checks the position of the menus as well as
// their names.
QStringList MenuTitles(QMenuBar* bar)
{
    QStringList titles;
    for (QAction* action : bar->actions())
        titles << action->text();
    return titles;
}

// Puts the preferences back to the state before a first start. Removing the group name also
// removes the keys below it, so Geometry, NormalGeometry and WindowState go together.
void ClearWindowSettings()
{
    QSettings settings;
    settings.remove("MainWindow");
    // Writes the removal out now instead of leaving it to a later pass of the event loop.
    settings.sync();
}

/// A panel that owns a "copy" action, as a focused editor would.
class CopyingPanel : public QWidget {
public:
    QAction* copy = new QAction(this);
    CopyingPanel()
    {
        setFocusPolicy(Qt::StrongFocus);
        // The name matches the "copy()" slot property carried by the header's Copy entry. There is
        // no counterpart for Paste, which lets one panel show both the enabled and the disabled
        // case.
        copy->setObjectName("copy");
        addAction(copy);
    }
};

/// Receives the addresses the desktop services would open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls its handler by method name, so this has to stay a slot called Open
    // that takes a QUrl; setUrlHandler is given that name as a string.
    void Open(const QUrl& url) { opened.append(url); }
};

/// A panel into which effects can be inserted.
class EffectPanel : public QWidget {
    Q_OBJECT
public:
    EffectPanel() { setFocusPolicy(Qt::StrongFocus); }
public slots:
    // Empty because its presence is what counts: the header's effect entries are enabled while a
    // panel with this slot has the focus. It must be declared as a slot for Qt's meta-object to
    // list it.
    void insertEffect() { }
};

} // namespace

// The debug menu is appended after Help, so the six ordinary menus keep their places whether the
// option is on or off.
TEST(WindowHeader, SixMenusOrSevenWithDebugOptions)
{
    const struct {
        bool debug;
        QStringList titles;
    } rows[] = {
        {false, {"File", "Edit", "Dazezov", "Window", "Export", "Help"}},
        {true, {"File", "Edit", "Dazezov", "Window", "Export", "Help", "Debug"}},
    };
    for (const auto& row : rows) {
        EditorWindow editor(row.debug);
        EXPECT_EQ(MenuTitles(editor.Header()->menuBar), row.titles) << row.debug;
        // Without the option the debug menu and its actions do not exist, as opposed to being
        // hidden, so code that uses these pointers has to allow for null.
        EXPECT_EQ(editor.Header()->menuDebug.isNull(), !row.debug);
        EXPECT_EQ(editor.Header()->actionPrintAnalytics.isNull(), !row.debug);
    }
    // The preference is stored outside the test, so the value from the last row would otherwise
    // carry over.
    KespUserPref::SetValue("Options", "EnableDebugOptions", false);
}

// Compares a header that has no model with one that has been set up. The first half pins texts and
// dynamic properties that come from the form, the second what attaching the model changes.
TEST(WindowHeader, FormBeforeAndAfterSetUp)
{
    KespMainWindow window;
    WindowHeaderWidget* header = window.Header();
    EXPECT_EQ(header->actionUndo->text(), "Undo (replaced at runtime)");
    EXPECT_EQ(header->actionAbout->text(), "About...");
    EXPECT_EQ(header->menuOpenRecent->property("tracked-menu-parent-name").toString(), "file");
    EXPECT_EQ(header->actionNew->property("tracked-action-event-name").toString(), "new project requested");
    EXPECT_EQ(header->actionCopy->property("slot").toString(), "copy()");
    EXPECT_EQ(header->maximumHeight(), 49);

    EditorWindow editor;
    // From here on the pointer refers to the second window's header; the first window stays alive
    // but is not looked at again.
    header = editor.Header();
    EXPECT_EQ(header->actionAbout->text(), "About Zavora Dazezov");
    EXPECT_EQ(header->minimumHeight(), 0);
    // Once set up, the header shows its menu bar while the logo, quick actions, project name and
    // window buttons are hidden.
    for (QWidget* hidden : {static_cast<QWidget*>(header->toolButtonLogo), header->widgetQuickActions,
                            static_cast<QWidget*>(header->labelProjectName), header->widgetWindowButtons})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_FALSE(header->menuBar->isHidden());
    EXPECT_EQ(header->menuBar->MenuEventFilter()->parent(), header->menuBar);
    EXPECT_EQ(header->toolButtonOpen->defaultAction(), header->actionOpen);
    EXPECT_EQ(header->learnCheckBoxWidget->text(), "Learn");
    header->SetTitle("intro.zvp");
    EXPECT_EQ(header->Title(), "intro.zvp");
    EXPECT_FALSE(editor.window->property("macTitleBarColor").value<QColor>().isValid());
    // The two spellings must reach the same value: the colour is written through one property name
    // and read back through the other.
    editor.window->setProperty("macTitleBarColor", QColor(Qt::red));
    EXPECT_EQ(editor.window->property("mac-titlebar-color").value<QColor>(), QColor(Qt::red));
}

// The enabled state of Undo depends on two things, the document's stack and the current screen,
// and the test changes one at a time.
TEST(WindowHeader, UndoAndRedoFollowTheDocumentsStackAndTheScreen)
{
    EditorWindow editor;
    WindowHeaderWidget* header = editor.Header();
    // Commands are pushed straight onto the document's own stack, so the header has to learn of
    // them from the stack itself.
    QUndoStack* stack = editor.document->CommandProcessor().UndoStack();
    QStringList edit;
    // Separators have no useful name, so they are written as a bar to make their positions
    // comparable too.
    for (QAction* action : header->menuEdit->actions())
        edit << (action->isSeparator() ? QString("|") : action->objectName());
    // The form's separator now opens the menu, where QMenu does not show it.
    EXPECT_EQ(edit.mid(0, 5), (QStringList{"|", "actionUndo", "actionRedo", "|", "actionSlice"}));
    EXPECT_FALSE(header->actionUndo->isEnabled());

    stack->push(new QUndoCommand("Nudge"));
    EXPECT_TRUE(header->actionUndo->isEnabled());
    EXPECT_EQ(header->actionUndo->text(), "Undo Nudge");
    // The stack still holds "Nudge" at this point, so it is the screen alone that turns Undo off.
    header->SetScreen(0);
    EXPECT_FALSE(header->actionUndo->isEnabled()) << "the home screen has nothing to undo";
    EXPECT_TRUE(header->learnCheckBoxWidget->isHidden());
    EXPECT_TRUE(header->learnSeparatorBar->isHidden());
    // Leaving the home screen brings Undo back from the stack's state with no new push. Redo stays
    // off because nothing has been undone yet.
    header->SetScreen(2);
    EXPECT_TRUE(header->actionUndo->isEnabled());
    EXPECT_FALSE(header->actionRedo->isEnabled());
    EXPECT_FALSE(header->learnCheckBoxWidget->isHidden());
    // One command was pushed, so the index goes from 1 to 0, and that command is now what Redo can
    // repeat.
    header->actionUndo->trigger();
    EXPECT_EQ(stack->index(), 0);
    EXPECT_TRUE(header->actionRedo->isEnabled());
}

// File entries are brought up to date when the menu is about to show, so each change below is
// followed by a fresh aboutToShow before the entries are read.
TEST(WindowHeader, FileMenuBeforeAProjectExists)
{
    EditorWindow editor;
    WindowHeaderWidget* header = editor.Header();
    QSignalSpy shown(header, &WindowHeaderWidget::FileMenuIsAboutToShow);
    // Autosaves left by an earlier run would enable the recovered-saves entry and spoil the first
    // check.
    AutoSave::RemoveAll(kZavoraEdition);
    emit header->menuFile->aboutToShow();
    EXPECT_EQ(shown.count(), 1);
    for (QAction* action : {header->actionSave, header->actionSaveAs, header->actionProjectSettings})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_FALSE(header->actionRecoveredSaves->isEnabled());

    // A default QvID serves here because there is no project. The file stays empty: the entry
    // depends on an autosave being there, not on its content.
    QFile autosave(AutoSave::LatestFile(qvtl::QvID(), kZavoraEdition).absoluteFilePath());
    ASSERT_TRUE(autosave.open(QIODevice::WriteOnly)) << autosave.fileName().toStdString();
    autosave.close();
    emit header->menuFile->aboutToShow();
    EXPECT_TRUE(header->actionRecoveredSaves->isEnabled());
    AutoSave::RemoveAll(kZavoraEdition);

    QSignalSpy opened(header, &WindowHeaderWidget::OpenProjectSelected);
    // The path need not exist, since the check is that the header passes the recent menu's signal
    // on as its own.
    emit header->menuOpenRecent->OpenProject("/tmp/x.zvp");
    ASSERT_EQ(opened.count(), 1);
    QSignalSpy options(header, &WindowHeaderWidget::OptionsSelected);
    header->actionOptions->trigger();
    EXPECT_EQ(options.count(), 1);
}

// The tooltip is built from the command name plus its key, when it has one. The built-in row gives
// the name alone; the custom row binds command 35 to Ctrl+L and so gains the key in parentheses,
// written in the platform's native form.
TEST(WindowHeader, LearnToggleTooltipNamesTheCommand)
{
    // A temporary controller is made just to ask where the custom file lives.
    const QString customFile = ShortcutsController(kZavoraEdition, true).CustomFilePath();
    const struct {
        const char* customText; // null: the built-in set, which gives the command no key
        QString tooltip;
    } rows[] = {
        {nullptr, "Toggle Learn Sidebar"},
        {"<set version=\"7\"><category id=\"1\" name=\"General\"><command id=\"35\">"
         "<shortcut editable=\"true\" value=\"Ctrl+L\"/></command></category></set>",
         "Toggle Learn Sidebar (" + QKeySequence("Ctrl+L").toString(QKeySequence::NativeText) + ")"},
    };
    for (const auto& row : rows) {
        // Removes a file left by an earlier row or run, so each row starts from its own text.
        QFile::remove(customFile);
        if (row.customText) {
            QDir().mkpath(QFileInfo(customFile).absolutePath());
            // The file closes at the end of this block, which puts the text on disk before the
            // editor below creates its shortcut controller.
            QFile file(customFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(row.customText);
        }
        EditorWindow editor(false, row.customText != nullptr);
        EXPECT_EQ(editor.Header()->learnCheckBoxWidget->toolTip(), row.tooltip);
        ASSERT_TRUE(editor.Header()->LearnAction());
    }
    // A custom shortcut file left behind could change the keys seen by later tests.
    QFile::remove(customFile);
}

// Follows an effect from the plug-in list into the menu, out through the insertion signal, and
// into the recents and analytics.
TEST(WindowHeader, EffectMenuFollowsThePluginListAndInserts)
{
    EditorWindow editor;
    WindowHeaderWidget* header = editor.Header();
    const auto hub = editor.document->Signals();
    emit hub->PluginListChanged(false);
    EXPECT_FALSE(header->menuDazezov->isEnabled()) << "no plug-in manager, no effect menu";

    // The reporter is set before the insertion so that the click has a queue to land in; the queue
    // must also be enabled.
    auto queue = std::make_shared<AnalyticsReportQueue>(kZavoraEdition, true);
    queue->SetEnabled(true);
    editor.document->SetAnalyticsReporter(queue);
    editor.document->SetPluginManager(std::make_shared<kesp::ledra::testkit::TestPluginManager>());
    // Announcing the list twice makes the menu rebuild twice. If connections piled up, the single
    // trigger below would insert the effect more than once.
    emit hub->PluginListChanged(false);
    emit hub->PluginListChanged(true);
    EXPECT_TRUE(header->menuDazezov->isEnabled());
    // Fetched after the rebuilds, because actions from an earlier filling of the menu may no
    // longer exist.
    QAction* blur = header->menuDazezov->actions().last();
    ASSERT_EQ(blur->text(), "Test Blur");

    std::vector<qvtl::QvID> inserted;
    QObject::connect(hub.get(), &KespSignals::InsertEffectOnTimeline,
                     [&inserted](kesp::ledra::PluginPtr plugin, qvtl::QvID target) {
                         inserted.push_back(plugin->ID());
                         // A click in the menu names no target, so the signal carries a null id
                         // for it.
                         EXPECT_TRUE(target.IsNull());
                     });
    blur->trigger();
    ASSERT_EQ(inserted.size(), 1u) << "two rebuilds leave one insertion connection";
    QMenu* recents = header->menuDazezov->RecentsMenu();
    EXPECT_TRUE(recents->actions().isEmpty()) << "asking for an insertion is no use yet: the command counts it";
    // What the effect-insertion command does once the effect is in.
    editor.document->DazezovFavoritesManager()->AddRecent(kesp::ledra::testkit::TestPluginManager::BlurID);
    ASSERT_FALSE(recents->actions().isEmpty()) << "the inserted effect counts as used";
    EXPECT_EQ(recents->actions().first()->text(), "Test Blur");
    EXPECT_TRUE(recents->isEnabled());
    EXPECT_EQ(inserted[0], kesp::ledra::testkit::TestPluginManager::BlurID);
    // Neither the rebuilds nor AddRecent may add an event, so the one click accounts for the whole
    // queue.
    ASSERT_EQ(queue->Count(), 1);
    const QJsonObject event = queue->Take();
    EXPECT_EQ(event["event"].toString(), "effect inserted");
    EXPECT_EQ(event["properties"].toObject()["source"].toString(), "menu click");
}

// A screen change refreshes the menus by sending their aboutToShow, the same signal a user's click
// causes. Reporting is therefore switched off for the duration and put back afterwards.
TEST(WindowHeader, ScreenChangeRefreshesMenusWithoutAnalytics)
{
    EditorWindow editor;
    auto queue = std::make_shared<AnalyticsReportQueue>(kZavoraEdition, true);
    queue->SetEnabled(true);
    editor.document->SetAnalyticsReporter(queue);
    QStringList refreshed;
    // findChildren searches recursively, so submenus such as the recent projects list are watched
    // as well.
    for (QMenu* menu : editor.Header()->menuBar->findChildren<QMenu*>()) {
        QObject::connect(menu, &QMenu::aboutToShow, [menu, &refreshed, &queue] {
            refreshed << menu->objectName();
            // Checked inside the signal, because after SetScreen returns the queue is enabled
            // again and the pause could not be seen.
            EXPECT_FALSE(queue->IsEnabled()) << "menus refreshed by a screen change are not reported";
        });
    }
    editor.Header()->SetScreen(2);
    EXPECT_TRUE(refreshed.contains("menuFile"));
    EXPECT_TRUE(refreshed.contains("menuOpenRecent"));
    EXPECT_TRUE(refreshed.contains("menuWindow"));
    EXPECT_TRUE(queue->IsEnabled()) << "the consent is restored";
}

// The header's edit entries stand in for actions of the focused panel: they copy its enabled state
// and pass their trigger on to it.
TEST(WindowHeader, EditEntriesFollowTheFocusedPanel)
{
    EditorWindow editor;
    auto* panel = new CopyingPanel;
    // The window takes ownership of the panel here, so it is not deleted by the test.
    editor.window->setCentralWidget(panel);
    editor.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.window.get()));
    editor.window->activateWindow();
    // Focus belongs to the active window, and activation arrives through the event loop, hence the
    // explicit activation and the wait for hasFocus below.
    QApplication::setActiveWindow(editor.window.get());
    panel->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->hasFocus(); }));
    EXPECT_TRUE(editor.Header()->actionCopy->isEnabled());
    EXPECT_FALSE(editor.Header()->actionPaste->isEnabled());
    int copies = 0;
    QObject::connect(panel->copy, &QAction::triggered, [&copies] { ++copies; });
    editor.Header()->actionCopy->trigger();
    EXPECT_EQ(copies, 1);
    // The focus does not move here, so the header has to follow changes of the panel's action and
    // not just changes of focus.
    panel->copy->setEnabled(false);
    EXPECT_FALSE(editor.Header()->actionCopy->isEnabled());
}

// Checks the text builder on made-up data, with no font cache involved. An empty style name prints
// as "Regular", and the fourth field of a Font is what follows the dash. Beta has no faces, yet it
// is listed and counted: two families, and two combinations that both come from Alpha.
TEST(WindowHeader, FontListText)
{
    using Font = kesp::ledra::FontCache::Font;
    const std::set<std::wstring> families{L"Alpha", L"Beta"};
    const auto styles = [](const std::wstring& family) {
        std::set<Font> faces;
        if (family == L"Alpha") {
            faces.insert(Font{L"Alpha", L"", L"Alpha", L"Alpha-Key"});
            faces.insert(Font{L"Alpha", L"Bold", L"Alpha Bold", L"Alpha-Bold-Key"});
        }
        return faces;
    };
    EXPECT_EQ(WindowHeaderWidget::FontListText(families, styles),
              "Alpha\n"
              "    Regular - Alpha-Key\n"
              "    Bold - Alpha-Bold-Key\n"
              "Beta\n"
              "\n"
              "Number of fonts loaded: 2\n"
              "Number of font and styles combinations: 2\n");
}

TEST(WindowHeader, FontListExportedToARealFile)
{
    EditorWindow editor;
    zdtest::TempFolder folder;
    const QString path = folder.Path("fonts.txt");
    editor.Header()->ExportFontListTo(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The expected count is read from the same cache the header exports, so the test does not
    // depend on which fonts the machine has.
    const auto cache = editor.document->FontCache();
    ASSERT_TRUE(cache);
    EXPECT_TRUE(text.contains(QString("Number of fonts loaded: %1\n").arg(cache->FontFamilies().size())));
    // A machine without fonts gives an empty set, whose begin() must not be dereferenced.
    if (!cache->FontFamilies().empty()) {
        EXPECT_TRUE(text.startsWith(QString::fromStdWString(*cache->FontFamilies().begin()) + "\n"));
    }
    editor.Header()->ExportFontListTo(folder.Path("missing/folder/fonts.txt")); // ignored
}

// The first run starts without settings and opens maximised over a centred normal rectangle. The
// second run reads what the first one stored and has to arrive at the same state.
TEST(MainWindowBase, FirstStartMaximisedThenRestoredAcrossTwoRuns)
{
    ClearWindowSettings();
    // Declared outside the block because the rectangle is compared again after the first window is
    // gone.
    QRect centred;
    {
        EditorWindow editor;
        KespMainWindow& window = *editor.window;
        EXPECT_EQ(window.minimumSize(), QSize(1024, 728));
        EXPECT_EQ(window.windowTitle(), QCoreApplication::applicationName());
        EXPECT_EQ(window.menuWidget(), editor.Header());
        KespMainWindow::RestoreGeometryAndShow(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(window.isMaximized());
        const QRect available = window.screen()->availableGeometry();
        // QRect's right and bottom are the last pixels inside it. For an available area of 1920 by
        // 1080 at the origin this gives 1919 / 2 - 512 = 447 and 1079 / 2 - 364 = 175 as the top
        // left corner.
        centred = QRect((available.left() + available.right()) / 2 - 512,
                        (available.top() + available.bottom()) / 2 - 364, 1024, 728);
        // The window is maximised now, so this is the rectangle it would return to, not its
        // current one.
        EXPECT_EQ(window.SavedNormalGeometry(), centred);
        editor.Header()->actionExit->trigger();
        EXPECT_FALSE(window.isVisible()) << "Exit closes the window";
    }
    EXPECT_EQ(KespUserPref::Value("MainWindow", "NormalGeometry").toRect(), centred);
    // Tests the maximised bit alone, since the stored state may carry other bits.
    EXPECT_TRUE(KespUserPref::Value("MainWindow", "WindowState").toInt() & Qt::WindowMaximized);
    EXPECT_FALSE(KespUserPref::Value("MainWindow", "Geometry").toByteArray().isEmpty());

    // The settings are deliberately not cleared here; they are the input of the second run.
    EditorWindow second;
    KespMainWindow::RestoreGeometryAndShow(*second.window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.window.get()));
    EXPECT_TRUE(second.window->isMaximized());
    EXPECT_EQ(second.window->SavedNormalGeometry(), centred);
    second.window->close();
}

TEST(MainWindowBase, SavedStatesAreRestored)
{
    // A geometry saved from a normal window, then states written over it.
    QByteArray normalGeometry;
    const QRect placed(120, 90, 1100, 760);
    {
        ClearWindowSettings();
        KespMainWindow window;
        window.setGeometry(placed);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Taken while the window is still open and normal, so the bytes hold the placed rectangle;
        // the "no normal key" row relies on that.
        normalGeometry = window.saveGeometry();
        window.close();
    }
    const QRect stored(50, 60, 1024, 728);
    // State numbers are Qt's window state bits: 1 minimised, 2 maximised, 4 full screen. State 4
    // opens maximised, while 3, which is 1 and 2 together, opens normal despite its maximised bit.
    // Without a NormalGeometry key the saved state 2 is not applied and the rectangle comes from
    // the Geometry bytes. A key that is present but unreadable gives an empty rectangle instead.
    const struct {
        const char* name;
        QVariant geometry;
        QVariant normal; // invalid: no key
        QVariant state;
        bool maximised;
        QRect savedNormal;
    } rows[] = {
        {"normal window", normalGeometry, stored, 0, false, stored},
        {"full screen opens maximised", normalGeometry, stored, 4, true, stored},
        {"maximised state", normalGeometry, stored, 2, true, stored},
        {"minimised and maximised bits", normalGeometry, stored, 3, false, stored},
        {"no normal key", normalGeometry, QVariant(), 2, false, placed},
        {"unreadable normal geometry", normalGeometry, QString("not a rectangle"), 0, false, QRect()},
    };
    for (const auto& row : rows) {
        // Windows store their own values as they close, so the previous row's would otherwise mix
        // with this one's.
        ClearWindowSettings();
        KespUserPref::SetValue("MainWindow", "Geometry", row.geometry);
        // Skipping the write leaves the key absent, which is a different case from storing a value
        // that cannot be read.
        if (row.normal.isValid())
            KespUserPref::SetValue("MainWindow", "NormalGeometry", row.normal);
        KespUserPref::SetValue("MainWindow", "WindowState", row.state);
        KespMainWindow window;
        KespMainWindow::RestoreGeometryAndShow(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << row.name;
        EXPECT_EQ(window.isMaximized(), row.maximised) << row.name;
        EXPECT_FALSE(window.isFullScreen()) << row.name;
        EXPECT_EQ(window.SavedNormalGeometry(), row.savedNormal) << row.name;
        window.close();
    }
}

// When the stored geometry is rejected, the window falls back to the first-start layout and the
// stored state does not matter. The text "many" converts to 0, which would otherwise mean a normal
// window, yet the window opens maximised.
TEST(MainWindowBase, UnreadableGeometryGivesTheFirstStart)
{
    ClearWindowSettings();
    // The length is given explicitly: four escaped bytes plus eight characters make 12.
    KespUserPref::SetValue("MainWindow", "Geometry", QByteArray("\x01\xd9\xd0\xcb garbage", 12));
    KespUserPref::SetValue("MainWindow", "WindowState", QString("many"));
    KespMainWindow window;
    KespMainWindow::RestoreGeometryAndShow(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(window.SavedNormalGeometry().size(), QSize(1024, 728));
    window.close();
}

TEST(MainWindowBase, HeaderDoubleClickTogglesMaximised)
{
    EditorWindow editor;
    KespMainWindow& window = *editor.window;
    window.setGeometry(100, 100, 1100, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    WindowHeaderWidget* header = editor.Header();
    // Delivered to the header itself, as a click on its own background would be.
    const QPoint background(header->width() - 2, 1);
    zdtest::DoubleClick(header, Qt::LeftButton, Qt::NoModifier, background);
    // The window system applies the new state asynchronously, so the test polls for it and sends
    // the second double click after it has taken effect.
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window.isMaximized(); }));
    zdtest::DoubleClick(header, Qt::LeftButton, Qt::NoModifier, background);
    EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.isMaximized(); }));
    window.close();
}

// A true flag means that part fits in video memory. A failing part adds its own remedies: the
// frame gives three lines, the reflection map one, the shadow map three and the model map two.
// With all four failing that is nine, but bit depth is named three times and antialiasing twice,
// and repeats are dropped, which leaves six.
TEST(MainWindowBase, VideoMemoryAdviceLines)
{
    const QString depth = "Reduce the project bit depth.\n";
    const QString aa = "Change the antialiasing mode.\n";
    const QString resolution = "Lower the project resolution.\n";
    const QString reflection = "Lower the reflection map size.\n";
    const QString shadow = "Lower the shadow map size.\n";
    const QString model = "Lower the maximum 3D model map size.\n";
    const struct {
        bool frame, reflectionFits, shadowFits, modelFits;
        QStringList lines;
    } rows[] = {
        {true, true, true, true, {}},
        {false, true, true, true, {depth, aa, resolution}},
        {true, false, true, true, {reflection}},
        {true, true, false, true, {depth, aa, shadow}},
        {true, true, true, false, {depth, model}},
        {false, false, false, false, {depth, aa, resolution, reflection, shadow, model}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(VideoMemoryAdvice(row.frame, row.reflectionFits, row.shadowFits, row.modelFits), row.lines);
}

TEST(MainWindowBase, VideoMemoryWarningShowsTheAdviceInAMessageBox)
{
    QWidget parent;
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QString shown;
    // Counting the boxes shows both that the first call opened one and that the last call opened
    // none.
    int boxes = 0;
    // The warning blocks in the box's own event loop. A zero timer queued beforehand fires inside
    // that loop, when the box is already the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        ASSERT_TRUE(QTest::qWaitForWindowActive(box));
        ++boxes;
        shown = box->text();
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        box->button(QMessageBox::Ok)->click();
    });
    // These flags match the reflection row of VideoMemoryAdviceLines, so exactly one advice line
    // is expected in the text.
    ShowVideoMemoryWarning(true, false, true, true, &parent);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(shown,
              "Your video card does not have enough memory to support the current settings.\n\n"
              "Lower the reflection map size.\n\nYou are very likely to experience visual problems if you "
              "continue to work with the project using the current settings.");
    ShowVideoMemoryWarning(true, true, true, true, &parent); // all fit: no box, no wait
    EXPECT_EQ(boxes, 1);
}

// The preference is the source of truth: the check marks are read from it when the menu is about
// to show, and a trigger writes the new mark back.
TEST(WindowHeader, DebugEntriesShowAndWriteTheirOptions)
{
    EditorWindow editor(true);
    WindowHeaderWidget* header = editor.Header();
    const struct {
        QAction* action;
        const char* key;
    } rows[] = {
        {header->actionShowRenderTimings, "ShowRenderTimings"},
        {header->actionShowHardwareDecodingIndicator, "ShowHardwareDecodingIndicator"},
        {header->actionPrintAnalytics, "PrintAnalyticsToConsole"},
        {header->actionEnableEffectPresetCreation, "EnableEffectPresetCreation"},
    };
    for (const auto& row : rows) {
        // The order matters: ending on false leaves the action unchecked for the trigger below.
        for (const bool value : {true, false}) {
            KespUserPref::SetValue("Options", row.key, value);
            emit header->menuDebug->aboutToShow();
            EXPECT_EQ(row.action->isChecked(), value) << row.key;
        }
        row.action->trigger(); // unchecked -> checked
        EXPECT_TRUE(KespUserPref::Value("Options", row.key).toBool()) << row.key;
        KespUserPref::SetValue("Options", row.key, false);
    }
    // The constructor stored true, which would give later windows a debug menu.
    KespUserPref::SetValue("Options", "EnableDebugOptions", false);
}

TEST(WindowHeader, AboutRunsTheDialogModally)
{
    EditorWindow editor;
    editor.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.window.get()));
    // A QPointer turns null when its widget is destroyed, which is how the test sees that the
    // dialog has gone.
    QPointer<QWidget> seen;
    QTimer::singleShot(0, [&seen] {
        seen = QApplication::activeModalWidget();
        ASSERT_TRUE(seen);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(seen));
        // Sent to the native window handle, as a key event from the window system would be. The
        // release by itself has to close the dialog.
        QTest::keyRelease(seen->windowHandle(), Qt::Key_Escape);
    });
    // Blocks until the dialog closes, so the timer above has to be queued first.
    editor.Header()->actionAbout->trigger();
    // The wait keeps processing events, which gives a deferred deletion the chance to run.
    ASSERT_TRUE(QTest::qWaitFor([&seen] { return seen.isNull(); })) << "the dialog deletes itself";
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    editor.window->close();
}

TEST(MainWindowBase, OutOfMemoryMessageAnswersZeroForOk)
{
    int boxes = 0;
    QTimer::singleShot(0, [&boxes] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        ++boxes;
        EXPECT_EQ(box->windowTitle(), "Zavora Dazezov");
        // Answered once shown, without waiting for the X server's focus, which other test
        // programs on the same display may hold.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        box->button(QMessageBox::Ok)->click();
    });
    // The result is 0 for Ok, not the value of Qt's Ok button, so callers must not compare it with
    // QMessageBox::Ok.
    EXPECT_EQ(
        KespMainWindow::ShowOutOfMemoryMessage(nullptr, "There is not enough memory available.", "Zavora Dazezov"), 0);
    EXPECT_EQ(boxes, 1);
}

// Unlike the edit entries, the effect entries look for the panel's insertEffect slot, not for an
// action it owns.
TEST(WindowHeader, EffectEntriesNeedAPanelThatInsertsEffects)
{
    EditorWindow editor;
    editor.document->SetPluginManager(std::make_shared<kesp::ledra::testkit::TestPluginManager>());
    emit editor.document->Signals()->PluginListChanged(true);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* effects = new EffectPanel;
    auto* other = new CopyingPanel;
    layout->addWidget(effects);
    layout->addWidget(other);
    editor.window->setCentralWidget(central);
    editor.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.window.get()));
    editor.window->activateWindow();
    QApplication::setActiveWindow(editor.window.get());

    QMenu* menu = editor.Header()->menuDazezov;
    // The menu is not rebuilt after this point, so one pointer serves all rows.
    QAction* blur = menu->actions().last();
    const struct {
        QWidget* focus;
        // Going back to the first panel shows that the entry recovers after having been disabled.
        bool enabled;
    } rows[] = {{effects, true}, {other, false}, {effects, true}};
    for (const auto& row : rows) {
        row.focus->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&row] { return row.focus->hasFocus(); }));
        emit menu->aboutToShow(); // the filled menu is registered when it is next about to show
        EXPECT_EQ(blur->isEnabled(), row.enabled);
    }
    editor.window->close();
}

#include "MainWindowTest.moc"

// The analytics queue is optional: a document without one returns null, and inserting an effect
// must work all the same.
TEST(WindowHeader, InsertionWithoutAnAnalyticsQueue)
{
    EditorWindow editor;
    ASSERT_EQ(editor.document->AnalyticsReporter(), nullptr);
    editor.document->SetPluginManager(std::make_shared<kesp::ledra::testkit::TestPluginManager>());
    emit editor.document->Signals()->PluginListChanged(true);
    int inserted = 0;
    QObject::connect(editor.document->Signals().get(), &KespSignals::InsertEffectOnTimeline,
                     [&inserted](kesp::ledra::PluginPtr, qvtl::QvID) { ++inserted; });
    editor.Header()->menuDazezov->actions().last()->trigger();
    EXPECT_EQ(inserted, 1) << "the insertion goes on without reporting";
    editor.Header()->SetScreen(2); // and the menus refresh without a queue too
}

TEST(WindowHeader, OnlineHelpOpensTheManualPage)
{
    EditorWindow editor;
    const QUrl manual = KespApplication::WebPageUrl(kZavoraEdition, "manual");
    UrlRecorder recorder;
    // Takes over the scheme of the manual's address, so the request reaches the recorder and no
    // browser is started.
    QDesktopServices::setUrlHandler(manual.scheme(), &recorder, "Open");
    editor.Header()->actionOnlineHelp->trigger();
    // Done straight after the trigger, before an assertion can end the test, so that no handler is
    // left pointing at the destroyed recorder.
    QDesktopServices::unsetUrlHandler(manual.scheme());
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened[0], manual);
}

// Makes browser detection fail by changing the process environment, then checks that the user is
// told which page could not be shown.
TEST(WindowHeader, OnlineHelpWithNoBrowserSaysSoInABox)
{
    EditorWindow editor;
    // No program that could show a web page can be found.
    zdtest::TempFolder emptyPath;
    const QByteArray path = qgetenv("PATH");
    const QByteArray browser = qgetenv("BROWSER");
    // Points at a place in a new temporary folder where no program has been put, so the search for
    // a browser comes up empty.
    qputenv("PATH", emptyPath.Path("bin").toUtf8());
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");
    zdtest::ExpectQtMessage noBrowser(QStringLiteral("Unable to detect a web browser"));
    // The box may be given the focus before the server has mapped it.
    zdtest::ExpectQtMessage unmappedFocus(QStringLiteral("major code: 42 (SetInputFocus)"));
    QString text;
    // Arranged before the trigger, since the box blocks until it is answered; its text is kept for
    // the comparison at the end.
    zdtest::AnswerNextMessageBox(QMessageBox::Ok, &text);
    editor.Header()->actionOnlineHelp->trigger();
    qputenv("PATH", path);
    // qgetenv returns a null array for a variable that was not set, so BROWSER is put back only if
    // it existed and is not created as an empty one.
    if (!browser.isNull())
        qputenv("BROWSER", browser);
    EXPECT_EQ(text.toStdString(),
              QStringLiteral("No web browser could be started to show %1.")
                  .arg(KespApplication::WebPageUrl(kZavoraEdition, "manual").toDisplayString())
                  .toStdString());
}
