// The control of a visual clip of the editing sequence: its children by clip kind, track and
// tool, the text fields of a template clip linked in a ring, double clicks handed to a child,
// the sub-selection a clip loses with the selection, and the Text panel following an edited
// text clip.

#include "ControlFixture.h"

#include "common/CommandProcessor.h"
#include "common/SelectionChangedMsg.h"
#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/assets/CompositionTemplateProperty.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "sequence/SequenceModel.h"
#include "text/TextPanelWidget.h"
#include "text/TextPanelWidgetModel.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/ObjectChildControls.h"
#include "viewer/controls/VisualObjectControl.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/textcontrols/TextEditControl.h"
#include "viewer/textcontrols/TextOutlineControl.h"

#include <QKeyEvent>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kesp::ui::viewer;
namespace ledra = kesp::ledra;

namespace {

using zdtest::ChildTypes;

class VisualObjectControlTest : public zdtest::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        BuildLayers(1);
        track = ledra::VideoTrack::Create(L"V1");
        project->Sequence()->InsertVideoTrack(0, track);
        media = ledra::AssetVisualObject::Create(plane);
        media->SetFrames(0, 40);
        track->InsertObject(media);
        text = ledra::TextVisualObject::Create();
        text->SetFrames(50, 90);
        track->InsertObject(text);
        sequenceModel = kesp::ui::sequence::SequenceModel::Create(document);
        // As the panel set-up does: the model is silent until it is rebuilt from the project.
        sequenceModel->Reset();
        sequenceProxy = MakeSequenceProxy(sequenceModel, project->Sequence(), nullptr);
        sequenceProxy->SetWidgetSize(800, 600);
        sequenceProxy->RecreateView(800, 600, 1);
        sequenceManager = std::make_shared<ControlManager>(sequenceProxy);
    }

    std::shared_ptr<TimelineObject> ClipObject(const std::shared_ptr<ledra::AbstractSequenceObject>& clip)
    {
        return std::make_shared<TimelineObject>(TimelineObject::Object(clip));
    }

    std::shared_ptr<VisualObjectControl> Build(const std::shared_ptr<ledra::AbstractSequenceObject>& clip,
                                               bool selected)
    {
        kesp::ui::common::SelectionChangedMsg clear({}, 1000, qvtl::QvID::Null(), 0, 0);
        sequenceModel->Notify(clear);
        if (selected)
            AddToSelection(sequenceProxy, 1203, clip->ID(), false);
        auto control = std::dynamic_pointer_cast<VisualObjectControl>(
            ControlFactory::Create(1001, ClipObject(clip), sequenceManager));
        if (control)
            control->updateSelection();
        return control;
    }

    void Playhead(int frame) { project->Sequence()->SetCurrentFrame(frame); }

    /// A selected template clip at frame 110 of the shot whose published text layers hold
    /// `words`, under the text tool, with its control.
    std::shared_ptr<VisualObjectControl> BuildTemplateClip(std::initializer_list<const wchar_t*> words,
                                                           std::vector<std::shared_ptr<ledra::TextLayer>>& texts,
                                                           std::shared_ptr<ledra::AssetVisualObject>& clip)
    {
        for (const wchar_t* text : words) {
            auto t = ledra::TextLayer::Create(L"Title", 400, 100, 0, 100);
            t->Text()->SetText(text);
            t->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
            shot->Layers().PushBack(t);
            shot->Template().PublishProperty(ledra::CompositionTemplateProperty::ForText(*t));
            texts.push_back(t);
        }
        clip = ledra::AssetVisualObject::Create(shot);
        clip->SetFrames(100, 140);
        clip->SetTemplate(true);
        track->InsertObject(clip);
        Playhead(110);
        sequenceProxy->SetToolModeCode(1003);
        return Build(clip, true);
    }

    std::shared_ptr<ledra::VideoTrack> track;
    std::shared_ptr<ledra::AssetVisualObject> media;
    std::shared_ptr<ledra::TextVisualObject> text;
    std::shared_ptr<kesp::ui::sequence::SequenceModel> sequenceModel;
    std::shared_ptr<TimelineProxy> sequenceProxy;
    std::shared_ptr<ControlManager> sequenceManager;
};

TEST_F(VisualObjectControlTest, ChildrenByClipTrackAndPlayhead)
{
    Playhead(10);
    auto control = Build(media, true);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->ControlType(), 1001);
    EXPECT_EQ(control->Priority(), 600);
    EXPECT_TRUE(control->isSelected());
    EXPECT_EQ(ChildTypes(control), (std::vector<int>{1005, 1021, 1023})) << "quad, transform handles, origin";
    EXPECT_EQ(ChildTypes(Build(media, false)), std::vector<int>{1005}) << "unselected: the quad a click selects by";
    sequenceProxy->ActiveViewState().showMotionPath = true;
    EXPECT_EQ(ChildTypes(Build(media, true)), (std::vector<int>{1005, 1021, 1023, 1044}));
    sequenceProxy->ActiveViewState().showMotionPath = false;

    Playhead(60);
    EXPECT_TRUE(Build(media, true)->Children().empty()) << "outside the playhead";
    EXPECT_EQ(ChildTypes(Build(text, true)), (std::vector<int>{1027, 1021, 1023}))
        << "a text clip: its text-box outline";
    track->SetLocked(true);
    EXPECT_TRUE(Build(text, true)->Children().empty()) << "on a locked track";
}

TEST_F(VisualObjectControlTest, TheTextToolGivesATextClipOneFieldKeptAcrossRefreshes)
{
    Playhead(60);
    sequenceProxy->SetToolModeCode(1003);
    ASSERT_EQ(sequenceProxy->ToolModeCode(), 1003);
    auto control = Build(text, true);
    ASSERT_EQ(ChildTypes(control), std::vector<int>{1025});
    const auto field = control->TextEditControls().at(0);
    EXPECT_EQ(field->self.lock(), field);
    control->update();
    EXPECT_EQ(control->Children().at(0), field) << "kept while the text tool stays";
    EXPECT_EQ(ChildTypes(Build(media, true)), std::vector<int>{}) << "a media clip that is no template: nothing";

    // A double click reaches the field, which holds the press only during the call.
    MouseState mouse;
    mouse.Press(400, 300, Qt::LeftButton, 0);
    EXPECT_TRUE(control->mouseDoubleClick(mouse));
    EXPECT_TRUE(field->IsEditing());
    EXPECT_FALSE(field->IsPressed());
    EXPECT_FALSE(field->mouseDoubleClick(mouse)) << "not pressed: not taken";

    sequenceProxy->SetToolModeCode(1001);
    control->update();
    EXPECT_TRUE(control->TextEditControls().empty());
    sequenceProxy->SetToolModeCode(1003);
    control->update();
    ASSERT_EQ(control->TextEditControls().size(), 1u);
    EXPECT_NE(control->TextEditControls().at(0), field) << "a new field after the tool came back";
}

TEST_F(VisualObjectControlTest, ATemplateClipGetsOneFieldPerPublishedTextLayerInARing)
{
    std::vector<std::shared_ptr<ledra::TextLayer>> texts;
    for (int i = 0; i < 3; ++i) {
        auto t = ledra::TextLayer::Create(L"Title", 400, 100, 0, 100);
        t->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
        shot->Layers().PushBack(t);
        texts.push_back(t);
    }
    auto& published = shot->Template();
    published.PublishProperty(ledra::CompositionTemplateProperty::ForText(*texts[0]));
    // A published layer that is no text layer, and one that has left the shot, are skipped.
    published.PublishProperty(ledra::CompositionTemplateProperty::ForText(*layers[0]));
    auto gone = ledra::TextLayer::Create(L"Gone", 400, 100, 0, 100);
    published.PublishProperty(ledra::CompositionTemplateProperty::ForText(*gone));
    published.PublishProperty(ledra::CompositionTemplateProperty::ForText(*texts[1]));
    published.PublishProperty(ledra::CompositionTemplateProperty::ForText(*texts[2]));
    auto clip = ledra::AssetVisualObject::Create(shot);
    clip->SetFrames(100, 140);
    clip->SetTemplate(true);
    track->InsertObject(clip);
    Playhead(110);
    sequenceProxy->SetToolModeCode(1003);

    auto control = Build(clip, true);
    ASSERT_TRUE(control);
    const auto& fields = control->TextEditControls();
    ASSERT_EQ(fields.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fields[i]->ObjectId(), texts[i]->ID());
        EXPECT_EQ(fields[i]->next.lock(), fields[(i + 1) % 3]) << i;
        EXPECT_EQ(fields[i]->previous.lock(), fields[(i + 2) % 3]) << i;
        EXPECT_EQ(fields[i]->clip.lock(), clip);
    }
    EXPECT_EQ(ChildTypes(control), (std::vector<int>{1025, 1025, 1025}));

    // With one text layer published, no ring.
    published.UnpublishProperty(ledra::CompositionTemplateProperty::ForText(*texts[1]));
    published.UnpublishProperty(ledra::CompositionTemplateProperty::ForText(*texts[2]));
    auto single = Build(clip, true);
    ASSERT_EQ(single->TextEditControls().size(), 1u);
    EXPECT_FALSE(single->TextEditControls()[0]->next.lock());
    EXPECT_FALSE(single->TextEditControls()[0]->previous.lock());
}

TEST_F(VisualObjectControlTest, AClipThatLosesTheSelectionLosesItsSubSelection)
{
    Playhead(10);
    auto control = Build(media, true);
    const auto inner = qvtl::QvID::Generate();
    media->SetSubSelectionID(inner);
    control->updateSelection();
    EXPECT_EQ(media->SubSelectionID(), inner) << "kept while selected";
    kesp::ui::common::SelectionChangedMsg clear({}, 1000, qvtl::QvID::Null(), 0, 0);
    sequenceModel->Notify(clear);
    control->updateSelection();
    EXPECT_FALSE(control->isSelected());
    EXPECT_TRUE(media->SubSelectionID().IsNull());
}

std::u32string TextOf(const ledra::TextBox& box)
{
    std::u32string text;
    for (auto t = box.Tokens().Head()->Next(); t; t = t->Next())
        text += t->IsParagraph() ? U'\n' : t->CodePoint();
    return text;
}

// Once editing, keys typed in a text clip's field edit its box: typing, Backspace, Enter, Home
// and End at the caret paragraph's ends, Up to the paragraph before, each edit undoable; other
// keys, a field that is not editing and one whose clip was deselected leave the keys to the
// window.
TEST_F(VisualObjectControlTest, KeysTypedInAnEditedFieldEditItsText)
{
    Playhead(60);
    sequenceProxy->SetToolModeCode(1003);
    auto control = Build(text, true);
    ASSERT_EQ(control->TextEditControls().size(), 1u);
    const auto field = control->TextEditControls().at(0);
    ASSERT_EQ(field->EditedTextBox(), text->Text());
    const auto key = [&](int code, const QString& typed = QString(), Qt::KeyboardModifiers modifiers = {}) {
        QKeyEvent event(QEvent::KeyPress, code, modifiers, typed);
        return field->keyPress(&event);
    };
    EXPECT_FALSE(key(Qt::Key_A, QStringLiteral("a"))) << "not editing yet";

    MouseState mouse;
    mouse.Press(400, 300, Qt::LeftButton, 0);
    ASSERT_TRUE(control->mouseDoubleClick(mouse));
    for (const QChar c : QStringLiteral("abc"))
        EXPECT_TRUE(key(Qt::Key_unknown, QString(c)));
    EXPECT_TRUE(key(Qt::Key_Backspace));
    EXPECT_TRUE(key(Qt::Key_Return));
    EXPECT_TRUE(key(Qt::Key_D, QStringLiteral("d")));
    EXPECT_EQ(TextOf(*text->Text()), U"ab\nd");
    EXPECT_TRUE(key(Qt::Key_Up));
    EXPECT_TRUE(key(Qt::Key_X, QStringLiteral("x")));
    EXPECT_TRUE(key(Qt::Key_End));
    EXPECT_TRUE(key(Qt::Key_Y, QStringLiteral("y")));
    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_TRUE(key(Qt::Key_Z, QStringLiteral("z")));
    EXPECT_TRUE(key(Qt::Key_Home));
    EXPECT_TRUE(key(Qt::Key_Right));
    EXPECT_TRUE(key(Qt::Key_Delete));
    EXPECT_EQ(TextOf(*text->Text()), U"xaby\nz");
    EXPECT_FALSE(key(Qt::Key_F5)) << "left to the window";
    EXPECT_TRUE(text->Text()->IsEditingMode());

    // The clip deselected: the field stops editing and leaves the keys to the window.
    kesp::ui::common::SelectionChangedMsg clear({}, 1000, qvtl::QvID::Null(), 0, 0);
    sequenceModel->Notify(clear);
    field->updateSelection();
    EXPECT_FALSE(field->IsEditing());
    EXPECT_FALSE(text->Text()->IsEditingMode());
    EXPECT_FALSE(key(Qt::Key_W, QStringLiteral("w")));
    EXPECT_EQ(TextOf(*text->Text()), U"xaby\nz");

    QUndoStack& stack = *document->CommandProcessor().UndoStack();
    ASSERT_GT(stack.count(), 1);
    stack.undo();
    EXPECT_EQ(TextOf(*text->Text()), U"xaby\nzd");
    while (stack.canUndo())
        stack.undo();
    EXPECT_EQ(TextOf(*text->Text()), U"");
}

} // namespace

namespace {

TEST_F(VisualObjectControlTest, ATextClipsOutlineIsNotHitOnceItsTrackIsLocked)
{
    document->InitializeGraphics();
    Playhead(60);
    text->Text()->SetText(L"Clip");
    auto outline =
        std::dynamic_pointer_cast<TextOutlineControl>(ControlFactory::Create(1027, ClipObject(text), sequenceManager));
    ASSERT_TRUE(outline);
    QPointF corners[4];
    ASSERT_TRUE(outline->ViewCorners(corners));
    const QPoint centre = ((corners[0] + corners[2]) / 2).toPoint();
    EXPECT_TRUE(outline->hitTest(centre.x(), centre.y()));
    track->SetLocked(true);
    EXPECT_FALSE(outline->hitTest(centre.x(), centre.y()));
    MouseState mouse;
    mouse.Press(centre.x(), centre.y(), Qt::LeftButton, 0);
    EXPECT_FALSE(outline->mousePress(mouse)) << "a clip on a locked track takes no press";
}

} // namespace

namespace {

// The Text panel on the sequence follows a text clip edited in the viewer: the word selected
// with Shift+Ctrl+Left shows its own format, a size written in the panel changes only that word
// as one undo step, and the caret moved back into the first word shows that word's format.
TEST_F(VisualObjectControlTest, TheTextPanelFollowsAnEditedTextClip)
{
    document->InitializeGraphics();
    const auto format = [](int size) {
        auto f = std::make_shared<ledra::TextTokenFormat>();
        f->SetFamilyName(L"DejaVu Sans");
        f->SetFaceName(L"DejaVu Sans");
        f->SetFaceKey(L"Book");
        f->SetSize(size);
        f->SetColor(ledra::KespColor(1, 1, 1, 1, false));
        return f;
    };
    const auto box = text->Text();
    box->SetText(L"Hello World", format(12));
    const auto big = box->GetOrAddFormat(format(30));
    std::vector<std::shared_ptr<ledra::TextToken>> chars;
    for (auto t = box->Tokens().Head(); t; t = t->Next())
        if (t->IsCharacter())
            chars.push_back(t);
    ASSERT_EQ(chars.size(), 11u);
    for (std::size_t i = 6; i < chars.size(); ++i)
        chars[i]->SetFormat(big);

    kesp::ui::common::TextPanelWidget panel(nullptr);
    panel.SetModel(sequenceModel);
    panel.show();
    auto* rows = panel.findChild<kesp::ui::common::TextPanelWidgetModel*>();
    ASSERT_TRUE(rows);
    using Row = kesp::ui::common::TextPanelWidgetModel::Row;

    Playhead(60);
    sequenceProxy->SetToolModeCode(1003);
    auto control = Build(text, true);
    ASSERT_EQ(panel.CurrentTextBox(), box) << "the selected text clip";
    ASSERT_EQ(control->TextEditControls().size(), 1u);
    const auto field = control->TextEditControls().at(0);
    const auto key = [&](int code, Qt::KeyboardModifiers modifiers = {}) {
        QKeyEvent event(QEvent::KeyPress, code, modifiers, QString());
        return field->keyPress(&event);
    };
    MouseState mouse;
    mouse.Press(400, 300, Qt::LeftButton, 0);
    ASSERT_TRUE(control->mouseDoubleClick(mouse));
    EXPECT_TRUE(key(Qt::Key_End));
    EXPECT_TRUE(key(Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier));
    ASSERT_TRUE(box->HasSelection());
    EXPECT_EQ(rows->RowValue(Row::RowSize).toInt(), 30);

    QUndoStack& stack = *document->CommandProcessor().UndoStack();
    const int before = stack.count();
    rows->SetRow(Row::RowSize, 40);
    ASSERT_EQ(stack.count(), before + 1);
    EXPECT_EQ(chars[0]->Format()->Size(), 12);
    for (std::size_t i = 6; i < chars.size(); ++i)
        EXPECT_EQ(chars[i]->Format()->Size(), 40) << i;

    EXPECT_TRUE(key(Qt::Key_Home));
    EXPECT_TRUE(key(Qt::Key_Right));
    EXPECT_FALSE(box->HasSelection());
    EXPECT_EQ(rows->RowValue(Row::RowSize).toInt(), 12) << "the caret in \"Hello\"";
    stack.undo();
    EXPECT_EQ(chars[10]->Format(), big);
}

// Tab in a template's text, once the editing is resumed, moves the editing round the ring of
// its three boxes, each time selecting the next box's whole text; before a Resume and after a
// Pause the filter leaves Tab alone.
TEST_F(VisualObjectControlTest, TabMovesTheEditingRoundATemplatesTextsOnceResumed)
{
    auto hub = std::make_shared<kesp::ui::common::SignalSlotController>();
    document->SetSignalSlotController(hub);
    std::vector<std::shared_ptr<ledra::TextLayer>> texts;
    std::shared_ptr<ledra::AssetVisualObject> clip;
    auto control = BuildTemplateClip({L"one", L"two", L"three"}, texts, clip);
    ASSERT_TRUE(control);
    const auto fields = control->TextEditControls();
    ASSERT_EQ(fields.size(), 3u);
    clip->SetSubSelectionID(texts[0]->ID());
    for (const auto& field : fields)
        field->updateSelection();

    QObject receiver;
    const auto tab = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(&receiver, &press);
    };
    const auto editing = [&] {
        int at = -1;
        for (int i = 0; i < 3; ++i)
            if (fields[std::size_t(i)]->IsEditing())
                at = at == -1 ? i : 99;
        return at;
    };
    tab();
    EXPECT_EQ(editing(), 0) << "before a Resume Tab is not the filter's";

    emit hub->SignalTextEditingResume();
    for (const int expected : {1, 2, 0}) {
        tab();
        ASSERT_EQ(editing(), expected);
        EXPECT_EQ(clip->SubSelectionID(), texts[std::size_t(expected)]->ID());
        const auto& box = texts[std::size_t(expected)]->Text();
        EXPECT_EQ(box->SelectionStart(true), box->Tokens().Head()->Next()) << expected;
        EXPECT_EQ(box->SelectionEnd(true), box->Tokens().Tail()) << expected;
        EXPECT_EQ(box->Cursor(), box->Tokens().Head()) << expected;
    }

    emit hub->SignalTextEditingPause();
    tab();
    EXPECT_EQ(editing(), 0) << "paused";
    fields[0]->SetEditing(false);
}

// Of a template's texts shown through the one selected clip, the box the clip's sub-selection
// names edits and alone shows as selected; without a sub-selection every box shows as selected
// and none edits, as with other clips selected too; a clip not selected shows none.
TEST_F(VisualObjectControlTest, TheClipsSubSelectionNamesTheTemplateBoxThatEdits)
{
    std::vector<std::shared_ptr<ledra::TextLayer>> texts;
    std::shared_ptr<ledra::AssetVisualObject> clip;
    auto control = BuildTemplateClip({L"one", L"two"}, texts, clip);
    ASSERT_TRUE(control);
    const auto fields = control->TextEditControls();
    ASSERT_EQ(fields.size(), 2u);
    const auto state = [&] {
        QString text;
        for (const auto& field : fields) {
            field->updateSelection();
            text += field->IsEditing() ? 'E' : field->isSelected() ? 'S' : '-';
        }
        return text;
    };
    const struct {
        const char* name;
        std::vector<qvtl::QvID> selected;
        qvtl::QvID subSelection;
        const char* expected;
    } rows[] = {
        {"the one clip, no sub-selection", {clip->ID()}, qvtl::QvID::Null(), "SS"},
        {"the one clip, the second box", {clip->ID()}, texts[1]->ID(), "-E"},
        {"the one clip, the first box", {clip->ID()}, texts[0]->ID(), "E-"},
        {"two clips", {clip->ID(), media->ID()}, texts[0]->ID(), "SS"},
        {"another clip", {media->ID()}, texts[0]->ID(), "--"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        kesp::ui::common::SelectionChangedMsg clear({}, 1000, qvtl::QvID::Null(), 0, 0);
        sequenceModel->Notify(clear);
        for (const qvtl::QvID& id : row.selected)
            AddToSelection(sequenceProxy, 1203, id, true);
        clip->SetSubSelectionID(row.subSelection);
        EXPECT_EQ(state(), row.expected);
        EXPECT_EQ(texts[0]->Text()->IsEditingMode(), row.expected[0] == 'E');
        EXPECT_EQ(texts[1]->Text()->IsEditingMode(), row.expected[1] == 'E');
    }
    for (const auto& field : fields)
        field->SetEditing(false);
}

// A template's text shown through an asset clip is active while the clip's frame, mapped into
// the template (its start offset plus the frames since the clip's start, times its speed), lies
// in the text layer's span and the layer is visible; its own flag keeps it off once cleared.
// Its plane is the clip's placement (anchor point once) over the layer's place in the template.
TEST_F(VisualObjectControlTest, ATemplatesTextFollowsTheClipsMappedFrameAndPlacement)
{
    project->Sequence()->Settings().SetFrameRate(25.0);
    auto title = ledra::TextLayer::Create(L"Title", 400, 100, 0, 100);
    title->SetStartFrame(20);
    title->SetEndFrame(60);
    title->Text()->SetText(L"Title");
    title->Properties()->SetStaticValue("position",
                                        ledra::PropertyValue(qvtl::matl::QvPoint<3, float>{7.0f, 11.0f, 0.0f}));
    title->SetParentComposition(shot->ID(), std::static_pointer_cast<ledra::LayerContainer>(shot));
    shot->Layers().PushBack(title);
    shot->Template().PublishProperty(ledra::CompositionTemplateProperty::ForText(*title));
    auto clip = ledra::AssetVisualObject::Create(shot);
    clip->SetFrames(100, 200);
    clip->SetInstanceStart(10);
    clip->SetTemplate(true);
    track->InsertObject(clip);
    Playhead(110);
    sequenceProxy->SetToolModeCode(1003);
    auto control = Build(clip, true);
    ASSERT_TRUE(control);
    ASSERT_EQ(control->TextEditControls().size(), 1u);
    const auto field = control->TextEditControls()[0];

    struct Row {
        int playhead;
        double speed;
        bool active;
    };
    // Speed 1: mapped frame 10 + (playhead - 100), in [20, 60) from 110 to 149. Speed 2: twice
    // that, in [20, 60) from 100 to 119.
    for (const Row& row : {Row{105, 1.0, false}, Row{110, 1.0, true}, Row{149, 1.0, true}, Row{150, 1.0, false},
                           Row{100, 2.0, true}, Row{119, 2.0, true}, Row{120, 2.0, false}}) {
        SCOPED_TRACE(::testing::Message() << "playhead " << row.playhead << " speed " << row.speed);
        clip->Properties()->SetStaticValue("speed", ledra::PropertyValue(row.speed));
        Playhead(row.playhead);
        EXPECT_EQ(field->isActive(), row.active);
    }

    clip->Properties()->SetStaticValue("speed", ledra::PropertyValue(1.0));
    Playhead(120);
    ASSERT_TRUE(field->isActive());
    title->SetVisible(false);
    EXPECT_FALSE(field->isActive()) << "a hidden layer";
    title->SetVisible(true);
    field->setActive(false);
    EXPECT_FALSE(field->isActive()) << "its flag cleared";
    field->setActive(true);
    EXPECT_TRUE(field->isActive());

    // The clip at (30, -20) with its anchor point at (5, 5): the plane's origin lies at the
    // layer's place in the template, moved by the clip's position less its anchor point.
    clip->Properties()->SetStaticValue("position", ledra::PropertyValue(qvtl::matl::QvPoint<2, float>{30.0f, -20.0f}));
    clip->Properties()->SetStaticValue("anchorPoint", ledra::PropertyValue(qvtl::matl::QvPoint<2, float>{5.0f, 5.0f}));
    const auto origin = field->TextMatrix().TransformPoint(qvtl::matl::QvPoint<3, float>{0.0f, 0.0f, 0.0f});
    const auto layerOrigin = title->WorldTransformationAtTime(0, project, true)
                                 .TransformPoint(qvtl::matl::QvPoint<3, float>{0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(origin.x, layerOrigin.x + 25.0f, 1e-3);
    EXPECT_NEAR(origin.y, layerOrigin.y - 25.0f, 1e-3);
    EXPECT_NEAR(origin.z, layerOrigin.z, 1e-3);

    // Once the clip is gone the field is its layer's own.
    field->clip.reset();
    EXPECT_NO_THROW(field->TextMatrix());
}

} // namespace
