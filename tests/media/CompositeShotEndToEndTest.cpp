// New composite shots from the bin in the real main window: each way of opening "Composite
// Shot Properties", a user template, one undo step, the shot's panel, and the way back.

#include "shell/viewer_e2e/ViewerE2EFixture.h"

#include "MediaEndToEnd.h"
#include "TestAudioSource.h"
#include "support/ContextMenuPick.h"
#include "support/ModalDialogAnswer.h"
#include "support/ViewScalePick.h"

#include "common/AssetUtilities.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/project/ProjectMetadata.h"
#include "media/AbstractMediaWidget.h"
#include "media/AudioRecorderDialog.h"
#include "media/CompositionSettingsDialog.h"
#include "media/CompositionSettingsDialogModel.h"
#include "media/MediaActions.h"
#include "media/MediaCommon.h"
#include "media/MediaPanelWidget.h"
#include "media/MediaRecordMenu.h"
#include "media/MediaTreeWidget.h"
#include "media/PlaneSettingsDialog.h"
#include "media/model3d/Model3DSettingsDialog.h"
#include "shell/DazezovPanelManager.h"
#include "shell/DazezovScreen.h"
#include "shell/MediaPanel.h"
#include "shell/WindowHeaderWidget.h"
#include "support/ComboBoxPick.h"
#include "widgets/AVTemplate.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QAudioDeviceInfo>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

// Walks from the window to its screen, to the media panel, to that panel's content. A missing
// screen, a missing panel or a panel of another class gives null, so the tests assert the result
// before using it. They call it after File > New.
media::MediaPanelWidget* MediaContent(Editor& editor)
{
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    if (!screen)
        return nullptr;
    auto* panel = qobject_cast<MediaPanel*>(screen->PanelManager().Panel(common::PanelTypeMedia));
    return panel ? panel->Content() : nullptr;
}

// Searches the project's composition assets and returns the first whose name matches, or null.
// Because of that type filter the callers may cast the result statically to CompositionAsset, and
// a null stays null through the cast. A plane of the same name is not found here.
std::shared_ptr<AbstractAsset> AssetNamed(const std::shared_ptr<Project>& project, const QString& name)
{
    for (const auto& asset : project->Assets().GetByType(AssetType_Composition))
        if (QString::fromStdWString(asset->Name()) == name)
            return asset;
    return nullptr;
}

/// A user template of the private home: 640 x 360 at 25 fps, no length of its own.
void WriteUserTemplate()
{
    common::AVTemplate small;
    // A fresh ID per call: the dialog's list is searched by the template's name, so no test needs
    // to know the ID.
    small.id = qvtl::QvID::Generate();
    small.name = QStringLiteral("Small Test Frame");
    small.width = 640;
    small.height = 360;
    small.frameRate = 25.0;
    small.audioSampleRate = 48000;
    // The template has to be on disk before the dialog fills its list, so both tests that use it
    // write it first, even before they build the editor.
    small.WriteFile();
}

/// Answers the dialog that `open` brings up: the user template, the name "Title", OK.
bool AnswerWithTemplate(const std::function<void()>& open)
{
    // Looked for until it shows: a road through a menu runs the menu's own loop first.
    return zdtest::AnswerModalDialog<media::CompositionSettingsDialog>(
        [](media::CompositionSettingsDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Composite Shot Properties"));
            auto* templates = dialog->findChild<QComboBox*>(QStringLiteral("comboBoxTemplate"));
            if (!zdtest::PickFromComboBox(templates, QStringLiteral("Small Test Frame"))) {
                // Closed, so that the case fails here instead of waiting on the dialog.
                ADD_FAILURE() << "the user template was not picked from the dialog's list";
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            // Delete being enabled shows that the picked entry is one the user may remove, which
            // tells the written template from a built-in one.
            EXPECT_TRUE(dialog->findChild<QToolButton*>(QStringLiteral("toolButtonDelete"))->isEnabled());
            EXPECT_TRUE(zdtest::TypeIntoField(dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName")),
                                              QStringLiteral("Title")))
                << "the name typed";
            EXPECT_TRUE(zdtest::ClickButton(dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK")))) << "OK";
        },
        open);
}

// The parameter names the road to the dialog. Everything after the dialog is the same for the
// three roads, so they share one test body and one set of expectations.
class CompositeShotEndToEnd : public ::testing::TestWithParam<const char*> { };

TEST_P(CompositeShotEndToEnd, ANewShotFromATemplateIsOneStepWithItsPanelAndUndoTakesBoth)
{
    // Held as a QByteArray so that the == tests below compare the text. Two const char pointers
    // would be compared by address.
    const QByteArray road = GetParam();
    WriteUserTemplate();
    // The template has no length, so the new shot takes this preference. It is set before the
    // editor exists and leads to the 300 frames expected below.
    common::KespUserPref::SetValue(QStringLiteral("Options"), QStringLiteral("CompositionLength"),
                                   QStringLiteral("00:00:12:00"));
    Editor editor;
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    media::MediaPanelWidget* content = MediaContent(editor);
    ASSERT_TRUE(content);
    media::MediaTreeWidget* tree = content->Tree();
    // Keyboard focus needs an active window, and no window manager activates one here. Without
    // this call the wait for the tree's focus could not succeed.
    QApplication::setActiveWindow(editor.window.get());
    // The bin focused by a click into its empty part.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->hasFocus(); }));
    // The guard on Actions() folds two checks into one: a missing actions object gives a null
    // project, and the assertion below stops the test before Actions() is dereferenced.
    const auto project = content->Actions() ? tree->Model()->CurrentProject() : nullptr;
    ASSERT_TRUE(project);
    // The count before the shot is made is also the zero-based index of the next undo step, so
    // text(steps) below names the step that the dialog adds.
    const int steps = editor.Undo()->count();

    // The road is stored and run later, because opening the dialog blocks until it is closed.
    // AnswerWithTemplate must have its answer ready before it calls this.
    std::function<void()> open;
    if (road == "shortcut") {
        EXPECT_EQ(content->Actions()->NewCompositeShotAction()->shortcut(), QKeySequence("Ctrl+Shift+N"));
        // Sent to the tree, as a key pressed while the bin has the focus. The road tests the
        // shortcut in that context, which is why the focus was waited for above.
        open = [&] { QTest::keyClick(tree, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier); };
    } else if (road == "button") {
        auto* button = content->findChild<QToolButton*>(QStringLiteral("toolButtonNewComp"));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), QStringLiteral("New Composite Shot"));
        open = [button] { EXPECT_TRUE(zdtest::ClickButton(button)) << "New Composite Shot"; };
    } else {
        // The bin's own menu, opened by a right click into its empty part.
        const QPoint empty(tree->viewport()->width() / 2, tree->viewport()->height() - 5);
        open = [tree, empty] {
            EXPECT_TRUE(
                zdtest::RightClickAndPick(tree, empty, {QStringLiteral("New"), QStringLiteral("Composite Shot...")}))
                << "New > Composite Shot...";
        };
    }
    const bool answered = AnswerWithTemplate(open);
    // Stops here when the dialog was not answered, since the checks below would then report a
    // missing shot and hide the real cause.
    ASSERT_TRUE(answered);
    if (road == "menu") {
        // Closed again, the panel's own entries show the plain text.
        QAction* entry = nullptr;
        // Looks through the panel's own context menu for the submenu titled "New". An entry
        // without a submenu is passed over even if its text matches, and entry stays null when
        // nothing fits.
        for (QAction* item : content->Actions()->ContextMenu()->actions())
            if (item->menu() && item->text() == QStringLiteral("New"))
                entry = zdtest::MenuEntry(item->menu(), QStringLiteral("Composite Shot"));
        EXPECT_TRUE(entry);
    }

    // One step for the whole action: making the asset, selecting it and opening its panel must not
    // add steps of their own. It is an assertion because text(steps) needs that step to exist.
    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    EXPECT_EQ(editor.Undo()->text(steps), QStringLiteral("Insert Asset"));
    const auto shot = std::static_pointer_cast<CompositionAsset>(AssetNamed(project, QStringLiteral("Title")));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Width(), 640);
    EXPECT_EQ(shot->Height(), 360);
    EXPECT_DOUBLE_EQ(shot->Settings().FrameRate(), 25.0);
    // The default length, twelve seconds, at the template's rate.
    EXPECT_EQ(shot->Settings().FrameCount(), 300);
    // Asserted first, because the next line dereferences the item to see that the new shot is
    // selected.
    ASSERT_TRUE(tree->ItemForID(shot->ID()));
    EXPECT_TRUE(tree->ItemForID(shot->ID())->isSelected());
    DazezovPanelManager& panels = editor.window->ExistingDazezovScreen()->PanelManager();
    // Polled with the event loop running, so the panel may appear some events after the dialog has
    // closed. The check after undo waits for its removal in the same way.
    QTRY_VERIFY(panels.PanelByID(shot->ID()) != nullptr);

    // The shared pointer in shot keeps the asset alive after undo takes it out of the project, so
    // its ID can still be used to show that the row and the panel are gone.
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_FALSE(AssetNamed(project, QStringLiteral("Title")));
    EXPECT_FALSE(tree->ItemForID(shot->ID()));
    QTRY_VERIFY(panels.PanelByID(shot->ID()) == nullptr);
}

// These strings must match the ones compared in the test. A new value without its own branch would
// fall into the last one and run the menu road, but skip the check made for "menu".
INSTANTIATE_TEST_SUITE_P(Roads, CompositeShotEndToEnd, ::testing::Values("shortcut", "button", "menu"));

TEST(CompositeShotInTheViewer, ANewShotFromATemplateShowsInTheViewerAtItsSize)
{
    WriteUserTemplate();
    Editor editor;
    GiveRenderServices(editor);
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    media::MediaPanelWidget* content = MediaContent(editor);
    ASSERT_TRUE(content);
    QApplication::setActiveWindow(editor.window.get());
    const auto project = content->Tree()->Model()->CurrentProject();
    ASSERT_TRUE(project);
    auto* button = content->findChild<QToolButton*>(QStringLiteral("toolButtonNewComp"));
    ASSERT_TRUE(button);
    // One road is enough here, as the other test covers all three. This one goes on to what the
    // viewer draws.
    ASSERT_TRUE(AnswerWithTemplate([button] { EXPECT_TRUE(zdtest::ClickButton(button)) << "New Composite Shot"; }));
    const auto shot = std::static_pointer_cast<CompositionAsset>(AssetNamed(project, QStringLiteral("Title")));
    ASSERT_TRUE(shot);

    // The new shot's panel is open and the viewer shows that shot.
    const ShownShot shown = WaitForShownShot(editor.window->ExistingDazezovScreen(), shot->ID(), QSize(400, 250));
    ASSERT_TRUE(shown.view);
    viewer::OpenGLView* view = shown.view;

    // At half size the shot's 640 x 360 frame covers 320 x 180 view pixels, centred, with the
    // view's own colour all around it.
    ASSERT_TRUE(zdtest::PickViewScale(shown.viewer, QStringLiteral("50%"))) << "50% from the viewer's scale menu";
    // The view's own background tells where the frame ends. The shot is black, so the frame can be
    // found as long as this colour differs from black.
    const QColor surround = view->BackgroundColor();
    auto frameOf = [&surround](const QImage& image) { return FrameOnSurround(image, surround); };
    // The grabbed image is in device pixels while the expected size is in view pixels. At a ratio
    // of 2 the 320 x 180 frame measures 640 x 360 in the image.
    const double ratio = view->devicePixelRatioF();
    // Takes a new grab on every call, so that polling sees the latest drawing. Two pixels of slack
    // in each direction allow for rounding at the frame's edges.
    auto drawn = [&] {
        const QRect frame = frameOf(view->grabFramebuffer());
        return std::abs(frame.width() - 320 * ratio) <= 2 && std::abs(frame.height() - 180 * ratio) <= 2;
    };
    // The new scale shows up once the view has drawn again, so the size is polled, for up to 30
    // seconds, before any pixel is judged.
    QTRY_VERIFY_WITH_TIMEOUT(drawn(), 30000);
    const QImage image = view->grabFramebuffer();
    const QRect frame = frameOf(image);
    // QRect::center() rounds to whole pixels and counts the right edge as inside. In an image 640
    // wide, a frame from 160 to 479 has its centre at 319 against 320.0, so an exact match cannot
    // be asked for.
    EXPECT_NEAR(frame.center().x(), image.width() / 2.0, 3.0);
    EXPECT_NEAR(frame.center().y(), image.height() / 2.0, 3.0);
    // The shot holds no layer yet: its frame is the viewer's default background, opaque black,
    // edge to edge.
    int notBlack = 0;
    // Two pixels are cut from each side, because the edge may be blended with the surround. At a
    // ratio of 1 about 316 x 176 pixels remain. The bounds of a QRect are inclusive, hence <= in
    // both loops.
    const QRect inside = frame.adjusted(2, 2, -2, -2);
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Adds 1 for a pixel with any channel above 8 of 255, which lets slight colour
            // rounding pass. Counting gives one failure with a total instead of one for each of
            // some 55,000 pixels.
            notBlack += c.red() > 8 || c.green() > 8 || c.blue() > 8;
        }
    EXPECT_EQ(notBlack, 0);
}

TEST(CompositeShotFromAsset, MakeCompositeShotHoldsTheSelectedPlaneForTheShotsLength)
{
    Editor editor;
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    media::MediaPanelWidget* content = MediaContent(editor);
    ASSERT_TRUE(content);
    media::MediaTreeWidget* tree = content->Tree();
    const auto model = tree->Model();
    const auto project = model->CurrentProject();
    // The side of 10000 is chosen to exceed the 8192 limit, so that the dialog has to scale the
    // size it proposes. Being square, the plane must come out as 8192 x 8192.
    auto plane = SolidAsset::Create(L"backdrop", KespColor(1, 0, 0, 1, false), 10000, 10000, 1.0);
    kesp::ui::common::AssetUtilities::RegisterAsset(model, nullptr, plane, 0, 1);
    QAction* make = content->Actions()->MakeCompositeShotAction();
    // Nothing is selected yet, so the action must be off. The same action is read again after the
    // click on the plane's row, which shows that the selection is what turns it on.
    EXPECT_FALSE(make->isEnabled());
    // The row may reach the tree some events after the asset is registered, and ClickBinRow needs
    // it there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->ItemForID(plane->ID()) != nullptr; }, 5000));
    QApplication::setActiveWindow(editor.window.get());
    ASSERT_TRUE(zdtest::ClickBinRow(tree, plane->ID()));
    EXPECT_TRUE(make->isEnabled());
    EXPECT_EQ(make->shortcut(), QKeySequence("Ctrl+M"));
    // Counted after the plane was registered, so whatever that did to the undo stack stays out of
    // the comparison.
    const int steps = editor.Undo()->count();

    bool seen = false;
    // Queued before the key is sent: the dialog blocks in its own event loop, and that loop runs
    // this timer. Started after the key press, it would come too late to answer.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<media::CompositionSettingsDialog*>(QApplication::activeModalWidget());
        // An assertion inside a lambda leaves the lambda alone, not the test. That is why seen is
        // set after it and asserted again outside.
        ASSERT_TRUE(dialog);
        seen = true;
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->text(), QStringLiteral("backdrop"));
        // A frame larger than the renderer takes is scaled into 8192 keeping its shape.
        EXPECT_EQ(dialog->findChild<QSpinBox*>(QStringLiteral("spinBoxWidth"))->value(), 8192);
        EXPECT_EQ(dialog->findChild<QSpinBox*>(QStringLiteral("spinBoxHeight"))->value(), 8192);
        EXPECT_TRUE(zdtest::ClickButton(dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK")))) << "OK";
    });
    // Returns once the dialog has been closed by the timer's click on OK, so the undo stack can be
    // read straight away.
    QTest::keyClick(tree, Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(seen);
    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    EXPECT_EQ(editor.Undo()->text(steps), QStringLiteral("Make Composite Shot"));
    const auto shots = project->Assets().GetByType(AssetType_Composition);
    std::shared_ptr<CompositionAsset> made;
    // The plane is called "backdrop" too, but the list holds compositions, so the match is the new
    // shot, which took its name from the plane through the dialog.
    for (const auto& asset : shots)
        if (asset->Name() == L"backdrop")
            made = std::static_pointer_cast<CompositionAsset>(asset);
    ASSERT_TRUE(made);
    // Must hold before At(0) is used. One layer means that the plane went in once and nothing else
    // came with it.
    ASSERT_EQ(made->Layers().size(), 1u);
    EXPECT_EQ(made->Layers().At(0)->Length(), made->Settings().FrameCount());
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    // shots was filled before the undo, so its size still counts the new shot. It holds at least
    // that one, so the subtraction cannot wrap below zero.
    EXPECT_EQ(project->Assets().GetByType(AssetType_Composition).size(), shots.size() - 1);
}

TEST(BinOrganising, NewFolderRenameAndDeleteInTheMainWindowEachUndo)
{
    Editor editor;
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    media::MediaPanelWidget* content = MediaContent(editor);
    ASSERT_TRUE(content);
    media::MediaTreeWidget* tree = content->Tree();
    const auto project = tree->Model()->CurrentProject();
    QApplication::setActiveWindow(editor.window.get());
    auto* groupBy = content->findChild<QComboBox*>(QStringLiteral("comboBoxGroupBy"));
    // The bin has to be grouped by folder for the rest of the test. The next line reads the choice
    // back from the project's metadata, so a pick that changed only the box would be caught.
    ASSERT_TRUE(zdtest::PickFromComboBox(groupBy, QStringLiteral("Group By: Folder")));
    ASSERT_EQ(project->Metadata().IntegerValue(project->ID(), 4602), 1001);
    // Taken after the grouping was changed. From here the test adds three steps: create, rename,
    // remove.
    const int steps = editor.Undo()->count();

    // "New Folder": one step, its name open for editing at once.
    ASSERT_TRUE(zdtest::ClickButton(content->findChild<QToolButton*>(QStringLiteral("MediaPanelNewFolderButton"))))
        << "New Folder";
    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    ASSERT_EQ(project->Bin()->Folders().size(), 1u);
    const auto folder = project->Bin()->Folders().front();
    EXPECT_EQ(folder->Name(), L"New Folder");
    auto* row = tree->RowWidget(folder->ID());
    ASSERT_TRUE(row);
    // The editor opens by itself after the folder is made. Waiting for its focus proves that, and
    // the typing begins once it is ready.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->NameEditor()->hasFocus(); }));
    // No text is cleared first. The name ends as "Footage" and not "New FolderFootage", so the
    // editor must open with the old name selected for replacement.
    QTest::keyClicks(row->NameEditor(), QStringLiteral("Footage"));
    QTest::keyClick(row->NameEditor(), Qt::Key_Return);
    EXPECT_EQ(folder->Name(), L"Footage");
    // Renaming is a step apart from creating the folder, so a user can undo the name and keep the
    // folder.
    ASSERT_EQ(editor.Undo()->count(), steps + 2);

    // Its row clicked, Del removes it, empty and unused, without a question; F2 would open its
    // name again.
    ASSERT_TRUE(zdtest::ClickBinRow(tree, folder->ID())) << "the folder's row is out of view";
    // The keys go where the click put the focus, as a user's do.
    QWidget* keys = zdtest::FocusInBin(tree);
    ASSERT_TRUE(keys) << "the click gave the bin the focus";
    EXPECT_TRUE(tree->ItemForID(folder->ID())->isSelected());
    EXPECT_TRUE(content->Actions()->RenameAction()->isEnabled());
    EXPECT_EQ(content->Actions()->RemoveAction()->shortcut(), QKeySequence(Qt::Key_Delete));
    // Del goes to the widget that holds the focus. The call returns with the step already on the
    // stack, so a question box would show up here as a test that does not go on.
    QTest::keyClick(keys, Qt::Key_Delete);
    ASSERT_EQ(editor.Undo()->count(), steps + 3);
    EXPECT_EQ(editor.Undo()->text(steps + 2), QStringLiteral("Remove Selected Asset(s)"));
    EXPECT_TRUE(project->Bin()->Folders().empty());
    EXPECT_FALSE(tree->ItemForID(folder->ID()));
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    ASSERT_EQ(project->Bin()->Folders().size(), 1u);
    // One undo takes back the removal alone. The rename lies below it on the stack, so the folder
    // returns as "Footage", not as "New Folder".
    EXPECT_EQ(project->Bin()->Folders().front()->Name(), L"Footage");
    EXPECT_TRUE(tree->ItemForID(folder->ID()));
}

TEST(BinRecording, FileRecordVoiceoverFollowsTheCurrentTimelineAndOpensTheRecorder)
{
    // Without a sound server the multimedia library says so once; the recorder then finds no input.
    zdtest::ExpectQtMessage noServer{QStringLiteral("PulseAudioService")};
    // Built after the message guard, so the guard is in place when the editor starts and is
    // destroyed after the editor.
    Editor editor;
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    media::MediaPanelWidget* content = MediaContent(editor);
    ASSERT_TRUE(content);
    const auto project = content->Tree()->Model()->CurrentProject();
    auto& metadata = project->Metadata();
    QAction* voiceover = content->Actions()->NewVoiceoverAction();
    EXPECT_EQ(voiceover->shortcut(), QKeySequence("Ctrl+Shift+R"));
    auto* record = editor.window->Header()->menuRecord;
    ASSERT_TRUE(record);

    // The table names the sort of ID and the loop turns it into a real one: the sequence's ID is
    // known at run time, and a freshly generated ID belongs to nothing in the project.
    enum class Id { None, Sequence, Gone };
    struct Row {
        const char* what;
        int kind;
        Id id;
        bool enabled;
    };
    const Row rows[] = {
        {"no current timeline", 1200, Id::None, false},
        {"the editing sequence", 1200, Id::Sequence, true},
        {"a composite shot that is gone", 1404, Id::Gone, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        metadata.SetIntegerValue(project->ID(), 11000, row.kind);
        // Kind and ID are written together under the project's ID. The rows show that a kind alone
        // is not enough: recording needs an ID that leads to an existing timeline.
        metadata.SetQvIDValue(project->ID(), 11001,
                              row.id == Id::Sequence   ? project->Sequence()->ID()
                                  : row.id == Id::Gone ? qvtl::QvID::Generate()
                                                       : qvtl::QvID::Null());
        // Set to 12 in every row, so the 0 expected for the disabled rows shows that the start
        // frame is not taken from a sequence that isn't current.
        project->Sequence()->SetCurrentFrame(12);
        // File > Record opened from the menu bar, its entries read, and both menus closed.
        bool shown = false;
        ASSERT_TRUE(editor.ShowFromMenuBar(editor.window->Header()->menuFile, {QStringLiteral("Record")},
                                           [&](QMenu* open) { shown = open == record; }))
            << "File > Record";
        EXPECT_TRUE(shown);
        // The submenu stays enabled even when its single entry is not, so a user can open it and
        // see the entry greyed out.
        EXPECT_TRUE(record->isEnabled());
        ASSERT_EQ(record->actions().size(), 1);
        EXPECT_EQ(record->actions().first(), voiceover);
        EXPECT_EQ(voiceover->text(), QStringLiteral("Voiceover"));
        EXPECT_EQ(voiceover->isEnabled(), row.enabled);
        EXPECT_EQ(content->Actions()->VoiceoverStartFrame(), row.enabled ? 12 : 0);
        // The sample rate is a second sign of a current timeline: above zero with the sequence,
        // not above zero for the two rows without one.
        EXPECT_EQ(content->Actions()->CurrentTimelineSampleRate() > 0, row.enabled);
    }

    // With the sequence current the recorder opens beside the window, and without an input
    // device it says so and cannot record.
    metadata.SetIntegerValue(project->ID(), 11000, 1200);
    // The loop ended on the shot that is gone, so kind and ID are both set back to the sequence.
    // Otherwise Voiceover would be disabled and could not be picked.
    metadata.SetQvIDValue(project->ID(), 11001, project->Sequence()->ID());
    ASSERT_TRUE(editor.PickFromMenuBar(editor.window->Header()->menuFile,
                                       {QStringLiteral("Record"), QStringLiteral("Voiceover")}))
        << "File > Record > Voiceover";
    // The recorder is modal, yet picking the entry returns while it is open, so it is looked up
    // afterwards. No timer is needed, unlike for the dialogs that block.
    media::AudioRecorderDialog* recorder = zdtest::ShownRecorder();
    ASSERT_TRUE(recorder);
    EXPECT_TRUE(recorder->isModal());
    auto* button = recorder->findChild<QAbstractButton*>(QStringLiteral("pushButtonRecord"));
    ASSERT_TRUE(button);
    // Depends on the machine. With an input device these checks are skipped, and the test covers
    // opening the recorder, its modality, its button and closing it.
    if (QAudioDeviceInfo::availableDevices(QAudio::AudioInput).isEmpty()) {
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(recorder->findChild<QLabel*>(QStringLiteral("labelRecordTime"))->text(),
                  QStringLiteral("Input device not found."));
        // No device: its rates cannot be chosen either.
        auto* rates = recorder->findChild<QComboBox*>(QStringLiteral("comboBoxSampleRate"));
        ASSERT_TRUE(rates);
        EXPECT_FALSE(rates->isEnabled());
    }
    EXPECT_TRUE(zdtest::CloseByItsTitleBar(recorder)) << "the recorder's close button";
}

TEST(BinNewPlane, CtrlShiftAFilesAPlaneAtTheSequencesSizeInTheCurrentFolder)
{
    Editor editor;
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    media::MediaPanelWidget* content = MediaContent(editor);
    ASSERT_TRUE(content);
    media::MediaTreeWidget* tree = content->Tree();
    const auto project = tree->Model()->CurrentProject();
    QAction* plane = content->Actions()->NewPlaneAction();
    EXPECT_EQ(plane->shortcut(), QKeySequence("Ctrl+Shift+A"));
    // The keys typed into the bin, focused by a click into its empty part.
    QApplication::setActiveWindow(editor.window.get());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 5));
    const int steps = editor.Undo()->count();
    bool seen = false;
    // Queued ahead of the shortcut, which blocks while the dialog is open. The proposed name is
    // accepted as it stands, so OK is the one thing clicked.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<media::PlaneSettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        seen = true;
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->text(), QStringLiteral("New Plane 1"));
        EXPECT_TRUE(zdtest::ClickButton(dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK")))) << "OK";
    });
    QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(seen);
    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    EXPECT_EQ(editor.Undo()->text(steps), QStringLiteral("Insert Asset"));
    const auto planes = project->Assets().GetByType(AssetType_Solid);
    // A new project has no planes, so the single one found is the one just made.
    ASSERT_EQ(planes.size(), 1u);
    // Compared with the sequence's settings, not with fixed numbers, so the test still holds if
    // the default size of a new project changes.
    EXPECT_EQ(planes.front()->Width(), project->Sequence()->Settings().Width());
    EXPECT_EQ(planes.front()->Height(), project->Sequence()->Settings().Height());
    EXPECT_TRUE(tree->ItemForID(planes.front()->ID())->isSelected());
}

TEST(BinClipboard, CopyAndPasteRunFromTheKeysAndTheEditMenuWhileTheBinHasTheFocus)
{
    Editor editor;
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    media::MediaPanelWidget* content = MediaContent(editor);
    ASSERT_TRUE(content);
    media::MediaTreeWidget* tree = content->Tree();
    const auto project = tree->Model()->CurrentProject();
    auto plane = SolidAsset::Create(L"Backdrop", KespColor(1, 0, 0, 1, false), 64, 32, 1.0);
    common::AssetUtilities::RegisterAsset(tree->Model(), nullptr, plane, 0, 1);
    QApplication::setActiveWindow(editor.window.get());
    // Waits for a row that exists and is visible, since the click needs a place on screen. The
    // first half of the condition guards the second against a null row.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return tree->RowWidget(plane->ID()) && tree->RowWidget(plane->ID())->isVisible(); }));
    ASSERT_TRUE(zdtest::ClickBinRow(tree, plane->ID())) << "the plane's row is out of view";
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->hasFocus(); }));
    ASSERT_TRUE(tree->ItemForID(plane->ID())->isSelected());
    auto* header = editor.window->Header();
    // The Edit menu's entries stand for the bin's own actions while the bin has the focus.
    EXPECT_TRUE(header->actionCopy->isEnabled());
    const int steps = editor.Undo()->count();

    // Copying must leave the undo stack alone: the count after the first paste is steps + 1, with
    // no room for a step from the copy.
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(content->Actions()->PasteAction()->isEnabled());
    EXPECT_TRUE(header->actionPaste->isEnabled());
    QTest::keyClick(tree, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    EXPECT_EQ(editor.Undo()->text(steps), QStringLiteral("Paste Item(s)"));
    // The entry is looked up by the action's current text, so the test follows the label if it
    // changes. The second paste needs no new copy, as the clipboard keeps its content.
    ASSERT_TRUE(editor.PickFromMenuBar(header->menuEdit, {header->actionPaste->text()})) << "Edit > Paste";
    // The window has the keyboard again once the menu has closed (no window manager does it here).
    QApplication::setActiveWindow(editor.window.get());
    ASSERT_EQ(editor.Undo()->count(), steps + 2);
    const auto planes = project->Assets().GetByType(AssetType_Solid);
    // The original plus one paste by key and one by menu makes three. Pasted planes keep the name
    // without a number added.
    ASSERT_EQ(planes.size(), 3u);
    for (const auto& each : planes)
        EXPECT_EQ(each->Name(), L"Backdrop");
    // The last paste is selected; Ctrl+A takes every row.
    EXPECT_EQ(tree->selectedItems().size(), 1);
    QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(tree->selectedItems().size(), 3);

    // Sent to the window, not to the tree, so undo is shown to work as a shortcut of the whole
    // window.
    QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
    // Undone steps stay on the stack for redo, so count() does not fall while index() moves back
    // by one per undo. The difference of 2 proves that both key presses worked.
    EXPECT_EQ(editor.Undo()->count() - editor.Undo()->index(), 2);
    // The plane that is left is the original, which was registered before the two pastes and is
    // not touched by undoing them.
    EXPECT_EQ(project->Assets().GetByType(AssetType_Solid).size(), 1u);
}

} // namespace
