// The clip edits of the editing sequence in the real main window, driven by keys, clicks, drops
// and context menus, each read back from the model and from the sequence viewer's pixels: the
// plane, text and grade inserts by their keys, "Invert" dropped on a grade clip, a plane
// multiplied over the media, half speed, a nudge of the clip's picture, a clip made a composite
// shot, a clip added to the export queue from its menu, the properties of a template's clip,
// and a preset of a clip's effect saved from the Controls tree
// and listed in the effects browser.

#include "SequenceEditingFixture.h"
#include "WindowSteps.h"

#include "common/MimeFormat.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "dazezov/DazezovPanelTreeWidget.h"
#include "dazezov/EffectTreeItemModel.h"
#include "dialogs/ConvertToCompositionDialog.h"
#include "dialogs/SpeedDurationDialog.h"
#include "engines/ledra/assets/AssetType.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/zelk/BuiltInEffects.h"
#include "engines/zelk/PluginManager.h"
#include "exporter/ExportTask.h"
#include "exporter/ExportTaskManager.h"
#include "inspector/DazezovPropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "media/CompositionSettingsDialog.h"
#include "media/PlaneSettingsDialog.h"
#include "sequence/SequenceActions.h"
#include "sequence/timeline/SequenceTrackGpxItem.h"
#include "shell/PanelTypes.h"
#include "shell/TimelineFollowerPanel.h"
#include "support/FileDialogAnswer.h"
#include "support/ModalDialogAnswer.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QWindow>

#include <functional>

namespace {

bool Near(const QColor& c, int red, int green, int blue)
{
    return std::abs(c.red() - red) <= 3 && std::abs(c.green() - green) <= 3 && std::abs(c.blue() - blue) <= 3;
}

std::function<bool(const QColor&)> Source(int n)
{
    return [n](const QColor& c) { return Shows(c, n); };
}

/// The plane dialog that Ctrl+Alt+A opens, made grey and confirmed.
void AnswerGreyPlane(media::PlaneSettingsDialog* dialog)
{
    auto* grey = dialog->findChild<QAbstractButton*>(QStringLiteral("toolButtonGrey"));
    auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("toolButtonOK"));
    ASSERT_TRUE(grey && ok);
    QTest::mouseClick(grey, Qt::LeftButton);
    QTest::mouseClick(ok, Qt::LeftButton);
}

/// The selected clip, when exactly one is.
std::shared_ptr<AbstractSequenceObject> SelectedClip(ClipEditWindow& window)
{
    const auto ids = window.model->Selection().value(common::TypeVisualClip);
    return ids.size() == 1 ? window.Sequence()->FindObjectByID(ids.first()) : nullptr;
}

} // namespace

TEST(SequenceClipEditsEndToEnd, TheInsertKeysPutAPlaneTextOrGradeClipAtThePlayheadOneUndoStepEach)
{
    ClipEditWindow window;
    ASSERT_TRUE(window.Open());
    QUndoStack& stack = window.Stack();
    const int base = stack.count();
    const std::size_t planes = window.Planes();
    ASSERT_TRUE(window.ShowsAt(12, Source(12), "as saved"));

    struct Case {
        const char* name;
        Qt::Key key;
        const char* step;
        bool plane;
        AbstractSequenceObject::ContentKind content;
        std::function<bool(const QColor&)> shown;
    };
    // The grey plane covers the media; empty text and a grade clip without effects leave it.
    const Case cases[] = {
        {"plane", Qt::Key_A, "Insert Plane Clip", true, AbstractSequenceObject::Content_Asset,
         [](const QColor& c) { return Near(c, 128, 128, 128); }},
        {"text", Qt::Key_T, "Insert Text Clip", false, AbstractSequenceObject::Content_Text, Source(12)},
        {"grade", Qt::Key_G, "Insert Grade Clip", false, AbstractSequenceObject::Content_Grade, Source(12)},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_TRUE(window.MovePlayhead(12)) << "the viewer's keys move the playhead to 12";
        bool asked = false;
        const auto press = [&] { window.Key(each.key, Qt::ControlModifier | Qt::AltModifier); };
        if (each.plane)
            asked = zdtest::AnswerModalDialog<media::PlaneSettingsDialog>(AnswerGreyPlane, press, false);
        else
            press();
        EXPECT_EQ(asked, each.plane) << "only the plane asks for its settings";
        ASSERT_EQ(stack.count(), base + 1);
        EXPECT_EQ(stack.text(base), QString::fromLatin1(each.step));

        // On a new track above the media's, from the playhead for the default 150 frames, selected.
        ASSERT_EQ(window.Sequence()->VideoTracks().size(), 2u);
        const auto clip = SelectedClip(window);
        ASSERT_TRUE(clip) << "the new clip is the selection";
        EXPECT_EQ(window.Sequence()->VideoTracks().at(1)->Objects().FindOnFrame(12), clip);
        EXPECT_EQ(clip->ContentType(), each.content);
        EXPECT_EQ(clip->StartFrame(), 12);
        EXPECT_EQ(clip->EndFrame(), 162);
        EXPECT_EQ(window.Planes(), planes + (each.plane ? 1 : 0));
        // Text: point text over the 64 x 48 frame, centred on it; grade: the frame's size.
        if (const auto text = std::dynamic_pointer_cast<TextVisualObject>(clip)) {
            ASSERT_TRUE(text->Text());
            EXPECT_EQ(text->Text()->Mode(), TextBox::TextMode_Point);
            EXPECT_FLOAT_EQ(text->Text()->MinX(), -32.0f);
            EXPECT_FLOAT_EQ(text->Text()->MaxX(), 32.0f);
        }
        if (const auto grade = std::dynamic_pointer_cast<GradeVisualObject>(clip)) {
            EXPECT_EQ(grade->Width(), 64);
            EXPECT_EQ(grade->Height(), 48);
        }
        window.ShowsAt(12, each.shown, std::string(each.name) + " inserted");

        // One undo takes the clip, its track and, for the plane, its asset.
        ASSERT_TRUE(window.session->editor.UndoFromMenu()) << "Edit > Undo";
        EXPECT_EQ(stack.index(), base);
        EXPECT_EQ(window.Sequence()->VideoTracks().size(), 1u);
        EXPECT_EQ(window.Planes(), planes);
        window.ShowsAt(12, Source(12), std::string(each.name) + " undone");
        while (stack.index() > base)
            ASSERT_TRUE(window.session->editor.UndoFromMenu()) << "Edit > Undo";
    }
}

TEST(SequenceClipEditsEndToEnd, InvertDroppedOnAGradeClipMadeByItsKeyInvertsTheMediaBelowOverItsSpan)
{
    ClipEditWindow window;
    // The program's own effects, as the effect runtime offers them at start-up.
    ASSERT_TRUE(window.Open(true));
    QUndoStack& stack = window.Stack();
    ASSERT_TRUE(window.MovePlayhead(12)) << "the viewer's keys move the playhead to 12";
    window.Key(Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    const auto grade = SelectedClip(window);
    ASSERT_TRUE(grade);
    ASSERT_EQ(grade->ContentType(), AbstractSequenceObject::Content_Grade);
    const int base = stack.count();
    window.ShowsAt(14, Source(14), "a grade clip without effects");

    // "Invert" dragged from the effects browser and let go on the grade clip in its row.
    ASSERT_TRUE(DropInvertAt(window.session->opened.screen, window.timeline->viewport(), window.InViewport(1, 14)))
        << "the grade clip takes the effect";
    ASSERT_EQ(stack.count(), base + 1);
    ASSERT_EQ(grade->Dazezov().Count(), 1u);
    EXPECT_EQ(grade->Dazezov()[0]->PluginID(), kesp::zelk::BuiltInEffects::InvertID);
    EXPECT_EQ(window.Sequence()->VideoTracks().at(1)->Objects().Count(), 1u) << "no clip of its own";

    // From the grade clip's start on the media shows inverted, 255 - each channel; before it plain.
    const auto inverted = [](int n) {
        return [n](const QColor& c) { return Near(c, 255 - n % 256, 255 - 3 * n % 256, 255 - 128); };
    };
    window.ShowsAt(12, inverted(12), "at the grade clip's start");
    window.ShowsAt(17, inverted(17), "under the grade clip");
    window.ShowsAt(11, Source(11), "before the grade clip");
    window.ShowsAt(35, inverted(45), "over the second clip");

    ASSERT_TRUE(window.session->editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(grade->Dazezov().Count(), 0u);
    window.ShowsAt(17, Source(17), "undone");
}

TEST(SequenceClipEditsEndToEnd, MultiplyFromAPlanesMenuMultipliesTheMediaBelowIt)
{
    ClipEditWindow window;
    ASSERT_TRUE(window.Open());
    QUndoStack& stack = window.Stack();
    ASSERT_TRUE(window.MovePlayhead(12)) << "the viewer's keys move the playhead to 12";
    ASSERT_TRUE(zdtest::AnswerModalDialog<media::PlaneSettingsDialog>(
        AnswerGreyPlane, [&] { window.Key(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier); }, false));
    const auto plane = std::dynamic_pointer_cast<VisualObject>(SelectedClip(window));
    ASSERT_TRUE(plane);
    const int base = stack.count();
    window.ShowsAt(
        12, [](const QColor& c) { return Near(c, 128, 128, 128); }, "grey plane");

    // Multiply: each channel of the media's frame n times the plane's 128 / 255.
    const auto product = [](int n) {
        return [n](const QColor& c) {
            const auto times = [](int v) { return int(std::lround(v * 128.0 / 255.0)); };
            return Near(c, times(n % 256), times(3 * n % 256), times(128));
        };
    };
    // A right click selects nothing: the plane is clicked first.
    window.Click(1, 14);
    ASSERT_EQ(SelectedClip(window), plane);
    ASSERT_TRUE(window.Pick(1, 14, {QStringLiteral("Blend"), QStringLiteral("Multiply")}));
    ASSERT_EQ(stack.count(), base + 1);
    EXPECT_EQ(stack.text(base), QStringLiteral("Set Clip Blend Mode(s)"));
    EXPECT_EQ(plane->BlendMode(), Blend_Multiply);
    window.ShowsAt(12, product(12), "multiplied");
    window.ShowsAt(16, product(16), "multiplied later");
    // Past the media's first clip the plane multiplies nothing: black.
    window.ShowsAt(
        25, [](const QColor& c) { return Near(c, 0, 0, 0); }, "over the gap");

    ASSERT_TRUE(window.session->editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(plane->BlendMode(), Blend_Normal);
    window.ShowsAt(
        12, [](const QColor& c) { return Near(c, 128, 128, 128); }, "undone");
}

TEST(SequenceClipEditsEndToEnd, HalfSpeedFromTheClipsMenuDoublesItAndShowsEachSourceFrameTwice)
{
    ClipEditWindow window;
    ASSERT_TRUE(window.Open());
    QUndoStack& stack = window.Stack();
    const int base = stack.count();
    // The second clip, 30 .. 60 from source frame 40, clicked, then its menu's entry.
    window.Click(0, 45);
    const auto clip = SelectedClip(window);
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->ID(), window.ids.second);
    QString proposed;
    const bool answered = zdtest::AnswerModalDialog<common::SpeedDurationDialog>(
        [&](common::SpeedDurationDialog* dialog) {
            auto* speed = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("spinBoxSpeed"));
            auto* ok = dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK"));
            ASSERT_TRUE(speed && ok);
            proposed = speed->text();
            RetypeField(speed, QStringLiteral("50"));
            QTest::mouseClick(ok, Qt::LeftButton);
        },
        [&] { EXPECT_TRUE(window.Pick(0, 45, {QStringLiteral("Speed/Duration...")})); }, false);
    ASSERT_TRUE(answered);
    EXPECT_EQ(proposed, QStringLiteral("100.00 %"));
    ASSERT_EQ(stack.count(), base + 1);
    EXPECT_EQ(stack.text(base), QStringLiteral("Edit Speed/Duration"));
    EXPECT_DOUBLE_EQ(clip->Speed(), 0.5);
    EXPECT_EQ(clip->StartFrame(), 30);
    EXPECT_EQ(clip->EndFrame(), 90) << "twice its 30 frames";

    // Sequence frame 30 + 2k and the one after it show source frame 40 + k.
    for (const int k : {0, 4, 13, 29}) {
        window.ShowsAt(30 + 2 * k, Source(40 + k), "k = " + std::to_string(k));
        window.ShowsAt(31 + 2 * k, Source(40 + k), "k = " + std::to_string(k) + ", the frame after");
    }

    ASSERT_TRUE(window.session->editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(clip->EndFrame(), 60);
    window.ShowsAt(50, Source(60), "undone");
}

TEST(SequenceClipEditsEndToEnd, ShiftRightMovesTheClickedClipsPictureTenPixels)
{
    ClipEditWindow window;
    ASSERT_TRUE(window.Open());
    QUndoStack& stack = window.Stack();
    ASSERT_TRUE(window.ShowsAt(12, Source(12), "as saved"));
    // Where the view shows source frame 12: the sequence's 64 px wide frame.
    const auto frame12 = [](const QColor& c) { return Shows(c, 12); };
    const auto inkOf = [&] {
        const QImage image = window.view->grabFramebuffer();
        return ColourInk(image, image.rect(), [](const QColor& c) { return Shows(c, 12); });
    };
    const QRect before = inkOf();
    ASSERT_GT(before.width(), 64) << "the view shows the frame larger than its pixels";
    const double scale = before.width() / 64.0;

    window.Click(0, 12);
    ASSERT_TRUE(SelectedClip(window));
    const int base = stack.count();
    window.Key(Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(stack.count(), base + 1);
    // The selection's outline is no part of the picture: a click on the gap clears it.
    window.Click(0, 25);
    ASSERT_TRUE(window.MovePlayhead(12)) << "the viewer's keys move the playhead to 12";

    // Ten sequence pixels to the right; the frame's right edge cuts it.
    QRect after;
    const bool moved = QTest::qWaitFor(
        [&] {
            after = inkOf();
            // The moved edge lies inside the frame, where the picture is resampled: one pixel of
            // the sequence's either way.
            return std::abs(after.left() - (before.left() + 10 * scale)) <= scale;
        },
        60000);
    EXPECT_TRUE(moved) << "left edge " << after.left() << ", expected " << before.left() + 10 * scale << " from "
                       << before.left() << ".." << before.right() << " x " << before.top() << ".." << before.bottom()
                       << " to " << after.right() << " x " << after.top() << ".." << after.bottom();
    EXPECT_NEAR(after.right(), before.right(), 2);
    EXPECT_NEAR(after.top(), before.top(), 2);
    EXPECT_NEAR(after.bottom(), before.bottom(), 2);
    EXPECT_TRUE(frame12(BesideCentre(window.view)));

    ASSERT_TRUE(window.session->editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(inkOf().left() - before.left()) <= 2; }, 60000))
        << "undone: the picture back in place";
}

TEST(SequenceClipEditsEndToEnd, CtrlMMakesTheClickedClipACompositeShotShowingTheSamePicture)
{
    ClipEditWindow window;
    ASSERT_TRUE(window.Open());
    QUndoStack& stack = window.Stack();
    const int base = stack.count();
    window.Click(0, 12);
    const auto first = SelectedClip(window);
    ASSERT_TRUE(first);
    const QString name = QString::fromStdWString(first->Name());
    QString proposed;
    ASSERT_TRUE(zdtest::AnswerModalDialog<common::ConvertToCompositionDialog>(
        [&](common::ConvertToCompositionDialog* dialog) {
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"));
            auto* ok = dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK"));
            ASSERT_TRUE(field && ok);
            proposed = field->text();
            QTest::mouseClick(ok, Qt::LeftButton);
        },
        [&] { window.Key(Qt::Key_M, Qt::ControlModifier); }, false));
    EXPECT_EQ(proposed, name + " Composite Shot");
    ASSERT_EQ(stack.count(), base + 1);
    EXPECT_EQ(stack.text(base), QStringLiteral("Make Composite Shot"));

    // The first clip's place holds a clip of the new shot, over the same frames.
    const auto track = window.Sequence()->VideoTracks().at(0);
    const auto made = std::dynamic_pointer_cast<AssetVisualObject>(track->Objects().FindOnFrame(12));
    ASSERT_TRUE(made);
    EXPECT_NE(made->ID(), window.ids.first);
    const auto shot = made->Asset(window.model->Project()->Assets());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Type(), AssetType_Composition);
    EXPECT_EQ(Spans(track), (Spanned{{0, 20}, {30, 60}}));
    // The new shot opens in its own panel and the viewer follows it: the sequence is shown again,
    // as a click on its panel does.
    window.view = ShowSequenceInViewer(window.session->editor, window.session->opened.screen, window.ids.sequence);
    ASSERT_TRUE(window.view);
    for (const int frame : {0, 7, 12, 19})
        window.ShowsAt(frame, Source(frame), "through the shot");

    ASSERT_TRUE(window.session->editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(track->Objects().FindOnFrame(12)->ID(), window.ids.first);
    window.ShowsAt(12, Source(12), "undone");
}

namespace {

/// The row of the effects browser's model under the labels of `path`, from the top; invalid when
/// a label is missing.
QModelIndex BrowserRow(QAbstractItemModel* model, const QStringList& path)
{
    QModelIndex at;
    for (const QString& label : path) {
        QModelIndex next;
        for (int r = 0; r < model->rowCount(at) && !next.isValid(); ++r)
            if (model->index(r, 0, at).data(effects::EffectTreeItemModel::LabelRole).toString() == label)
                next = model->index(r, 0, at);
        if (!next.isValid())
            return {};
        at = next;
    }
    return at;
}

} // namespace

TEST(SequenceClipEditsEndToEnd, APresetOfAClipsEffectSavedFromTheControlsTreeIsListedInTheEffectsBrowser)
{
    // Set before the window is made: its effects browser lists the folder's presets.
    PresetsFolder presets;
    ClipEditWindow window;
    ASSERT_TRUE(window.Open());
    Editor& editor = window.session->editor;
    DazezovScreen* screen = window.session->opened.screen;
    const auto plugins = std::dynamic_pointer_cast<kesp::zelk::PluginManager>(editor.document->PluginManager());
    ASSERT_TRUE(plugins);
    for (const auto& effect : kesp::zelk::BuiltInEffects::Create())
        plugins->AddPlugin(effect);
    // "Invert" on the first clip, as the effect menu makes it.
    const auto clip = window.Sequence()->FindObjectByID(window.ids.first);
    ASSERT_TRUE(clip);
    const auto invert = EffectInstance::Create(*plugins, kesp::zelk::BuiltInEffects::InvertID);
    ASSERT_TRUE(invert);
    invert->SetParentID(clip->ID());
    clip->Dazezov().PushBack(invert);
    window.model->Reset();
    window.ShowsAt(
        12, [](const QColor& c) { return Near(c, 255 - 12, 255 - 36, 255 - 128); }, "inverted");

    // The Controls panel in front and following the sequence; a click on the clip shows its rows.
    auto* controls = qobject_cast<TimelineFollowerPanel*>(screen->PanelManager().Panel(common::PanelTypeControls));
    ASSERT_TRUE(controls);
    ASSERT_TRUE(ClickPanelsTab(controls)) << "the Controls panel's tab";
    QTRY_VERIFY_WITH_TIMEOUT(controls->IsActive(), 5000);
    window.Click(0, 12);
    common::TimelinePropertyTree* tree = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (tree = controls->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties")))
            && tree->RootItem() == window.model->Rows().FindByID(clip->ID()) && tree->isVisible(),
        10000);
    // Its rows opened down to the effect's by their arrows, the effect's row scrolled into sight by
    // the panel's scroll bar.
    const QModelIndex effectRow = tree->FilterProxyModel()->mapFromSource(
        window.model->PropertyTreeModel().IndexFromItem(window.model->Rows().FindByID(invert->ID())));
    ASSERT_TRUE(effectRow.isValid());
    ASSERT_TRUE(ScrollRowIntoView(tree, effectRow.parent())) << "the effects' group in sight";
    ASSERT_NO_FATAL_FAILURE(OpenRowsAbove(tree, effectRow));
    ASSERT_TRUE(ScrollRowIntoView(tree, effectRow)) << "the effect's row in sight";
    const QPoint at = tree->visualRect(effectRow).center();

    // The effect's row clicked, then "Create Preset..." from its menu; the file named in the
    // save dialog.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_COMPARE_WITH_TIMEOUT(window.model->Selection().value(common::TypeVisualEffect),
                              QList<qvtl::QvID>{invert->ID()}, 10000);
    QStringList inserted;
    QObject::connect(editor.document->Signals().get(), &common::KespSignals::PresetInserted, tree,
                     [&inserted](const QString& path) { inserted << path; });
    const int base = window.Stack().count();
    QString folderShown;
    zdtest::AnswerFileDialog(
        [&](QFileDialog* dialog) {
            folderShown = dialog->directory().absolutePath();
            EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, QStringLiteral("Inverted.cvpr"), QDialogButtonBox::Save));
        },
        [&] { EXPECT_TRUE(PickFromContextMenu(tree->viewport(), at, {QStringLiteral("Create Preset...")})); });
    const QString path = presets.folder.Path(QStringLiteral("Inverted.cvpr"));
    QTRY_COMPARE_WITH_TIMEOUT(inserted, QStringList{path}, 30000);
    EXPECT_EQ(folderShown, QDir(presets.folder.Path()).absolutePath()) << "the dialog opens in the presets folder";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<Preset")) && text.contains(QStringLiteral("Type=\"2D\"")))
        << text.left(200).toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(kesp::zelk::BuiltInEffects::InvertID.ToStdString())))
        << "the effect's plug-in is named";
    EXPECT_EQ(window.Stack().count(), base) << "saving a preset changes nothing in the project";

    // The effects browser lists it under its presets.
    auto* browser = editor.window->findChild<effects::DazezovPanelTreeWidget*>();
    ASSERT_TRUE(browser);
    QTRY_VERIFY_WITH_TIMEOUT(BrowserRow(browser->Tree()->model(), {"Presets", "Inverted"}).isValid(), 10000);
}

TEST(SequenceClipEditsEndToEnd, AddToExportFromAClipsMenuQueuesTheClipAndOpensTheExportPanel)
{
    ClipEditWindow window;
    ASSERT_TRUE(window.Open());
    Editor& editor = window.session->editor;
    // A queue saved by an earlier test of this process would be read back with the project.
    QFile::remove(exporter::ExportTaskManager::StandardQueueFilePath());
    auto queue = std::make_shared<exporter::ExportTaskManager>(5000, nullptr);
    editor.document->SetExportTaskManager(queue);
    queue->SetProject(editor.Project());
    DazezovScreen* screen = window.session->opened.screen;
    const auto exportInFront = [screen] {
        AbstractPanel* active = screen->PanelManager().ActivePanel();
        return active && screen->PanelManager().Contains(common::PanelTypeExport)
            && active == screen->PanelManager().Panel(common::PanelTypeExport) && active->isVisible();
    };
    ASSERT_FALSE(exportInFront()) << "the sequence panel is in front";

    // Nothing selected: the right-clicked clip's menu offers no "Add to Export".
    EXPECT_FALSE(window.Pick(0, 45, {QStringLiteral("Add to Export")}));
    EXPECT_TRUE(queue->Tasks().empty());

    // The second clip, 30 .. 60, clicked, then its menu's entry.
    window.Click(0, 45);
    const auto clip = SelectedClip(window);
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->ID(), window.ids.second);
    const int base = window.Stack().count();
    ASSERT_TRUE(window.Pick(0, 45, {QStringLiteral("Add to Export")}));
    ASSERT_EQ(queue->Tasks().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<exporter::ExportTask>(queue->Tasks().front()));
    QTRY_VERIFY(exportInFront());
    EXPECT_EQ(window.Stack().count(), base) << "queueing an export changes nothing in the project";
}

TEST(SequenceClipEditsEndToEnd, PropertiesOfATemplatesClipEditTheShotTheTemplateWasMadeFrom)
{
    ClipEditWindow window;
    ASSERT_TRUE(window.Open());
    const auto project = window.model->Project();
    // A shot, and the template instance a clip of it plays, as a drop of the template makes it,
    // on a second video track.
    auto parent = CompositionAsset::Create(L"Parent", window.Sequence()->Settings());
    project->Assets().All().PushBack(parent);
    auto instance = std::static_pointer_cast<CompositionAsset>(parent->Copy(project->MediaBackend(), 0));
    instance->SetName(L"Instance");
    instance->SetTemplate(true);
    instance->SetTemplateParentCompositionID(parent->ID());
    project->Assets().All().PushBack(instance);
    window.Sequence()->InsertVideoTrack(1, VideoTrack::Create(L"V2"));
    auto clip = AssetVisualObject::Create(instance);
    clip->SetFrames(0, 20);
    window.Sequence()->VideoTracks().at(1)->InsertObject(clip);
    window.model->Reset();
    QCoreApplication::processEvents();

    window.Click(1, 10);
    ASSERT_EQ(SelectedClip(window), clip);
    QString shown;
    const bool answered = zdtest::AnswerModalDialog<media::CompositionSettingsDialog>(
        [&](media::CompositionSettingsDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName"));
            ASSERT_TRUE(name);
            shown = name->text();
            QTest::keyClick(dialog, Qt::Key_Escape);
        },
        [&] { EXPECT_TRUE(window.Pick(1, 10, {QStringLiteral("Properties...")})); }, false);
    ASSERT_TRUE(answered);
    EXPECT_EQ(shown, QStringLiteral("Parent"));
}
