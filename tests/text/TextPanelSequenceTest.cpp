// The Text panel on the editing sequence's model: which clip selection makes which text box
// current (a text clip, a shot clip sub-selecting one of its text layers, a clip with its linked
// audio, a clip with a transition, a grade clip, a media clip), and editing the format of a text
// clip's text at its caret and over its selection through the real command processor.

#include "../commands/CommandFixture.h"
#include "TextPanelTestSupport.h"

#include "common/SelectionChangedMsg.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/AudioTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/GradeVisualObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/sequence/Transition.h"
#include "engines/ledra/sequence/VideoTrack.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "sequence/SequenceModel.h"
#include "text/TextPanelWidget.h"
#include "text/TextPanelWidgetModel.h"
#include "text/commands/TextParagraphCmd.h"

#include "support/GLTestContext.h"
#include "support/QtTestEnvironment.h"

#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

using namespace kesp::ui::common;
namespace ledra = kesp::ledra;
using Row = TextPanelWidgetModel::Row;

namespace {

using zdtest::DejaVu;

using Selection = QHash<int, QList<qvtl::QvID>>;

/// The composite shot of the command fixture, with a text layer, placed on the sequence as a
/// shot clip; beside it on the video track a text clip linked to an audio clip, a second text
/// clip joined to the first by a transition, a grade clip and a solid's clip.
class TextPanelSequenceTest : public zdtest::CommandFixture {
protected:
    void SetUp() override
    {
        zdtest::SharedGLContext();
        CommandFixture::SetUp();
        document->InitializeGraphics();

        shotText = ledra::TextLayer::Create(L"Title", 400, 100, 0, 250);
        shotText->Text()->SetText(L"Shot title", DejaVu(18));
        shotText->SetParentComposition(composition->ID(), std::static_pointer_cast<ledra::LayerContainer>(composition));
        composition->Layers().PushBack(shotText);

        const auto& video = project->Sequence()->VideoTracks().front();
        const auto& audio = project->Sequence()->AudioTracks().front();
        shotClip = ledra::AssetVisualObject::Create(composition);
        shotClip->SetFrames(0, 20);
        video->InsertObject(shotClip);
        auto box = ledra::TextBox::Create();
        box->SetText(L"Hello World", DejaVu(12));
        textClip = ledra::TextVisualObject::Create(box);
        textClip->SetFrames(20, 40);
        video->InsertObject(textClip);
        nextText = ledra::TextVisualObject::Create();
        nextText->Text()->SetText(L"Next", DejaVu(12));
        nextText->SetFrames(40, 60);
        video->InsertObject(nextText);
        transition = ledra::Transition::Create(qvtl::QvID::Generate(), ledra::Transition::VideoTransition, 4, -2);
        video->AddTransition(transition, textClip, nextText);
        grade = ledra::GradeVisualObject::Create(640, 360);
        grade->SetFrames(60, 80);
        video->InsertObject(grade);
        const auto solid = ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), 20, 10, 1.0);
        project->Assets().All().PushBack(solid);
        solidClip = ledra::AssetVisualObject::Create(solid);
        solidClip->SetFrames(80, 100);
        video->InsertObject(solidClip);
        sound = ledra::AssetAudioObject::Create(solid);
        sound->SetFrames(20, 40);
        audio->InsertObject(sound);
        textClip->SetLinkedObjectID(sound->ID());
        sound->SetLinkedObjectID(textClip->ID());

        sequence = kesp::ui::sequence::SequenceModel::Create(document);
        sequence->Reset();
        panel = zdtest::ShowTextPanel(sequence);
        rows = panel->findChild<TextPanelWidgetModel*>();
        ASSERT_NE(rows, nullptr);
    }

    void TearDown() override
    {
        panel.reset();
        sequence.reset();
        CommandFixture::TearDown();
    }

    void Select(const Selection& selection)
    {
        SelectionChangedMsg message(selection, 1000, qvtl::QvID::Null(), 0, 0);
        sequence->Notify(message);
    }
    const std::shared_ptr<ledra::TextBox>& Box() const { return textClip->Text(); }
    std::vector<std::shared_ptr<ledra::TextToken>> Characters() const { return zdtest::CharacterTokens(*Box()); }
    /// Places the caret or a selection in the text clip as the viewer's editing does.
    void CaretAt(std::size_t character) { zdtest::PlaceCaret(sequence, Box(), Characters().at(character)); }
    void SelectCharacters(std::size_t from, std::size_t to)
    {
        const auto chars = Characters();
        zdtest::PlaceSelection(sequence, Box(), chars.at(from), chars.at(to));
    }
    bool GroupsEnabled() const
    {
        for (const char* name : {"groupBoxCharacter", "groupBoxParagraph", "groupBoxBackground"})
            if (!panel->findChild<QWidget*>(QString::fromLatin1(name))->isEnabled())
                return false;
        return true;
    }
    void Release() { zdtest::ReleaseMouse(panel.get()); }

    std::shared_ptr<ledra::TextLayer> shotText;
    std::shared_ptr<ledra::AssetVisualObject> shotClip;
    std::shared_ptr<ledra::TextVisualObject> textClip;
    std::shared_ptr<ledra::TextVisualObject> nextText;
    std::shared_ptr<ledra::Transition> transition;
    std::shared_ptr<ledra::GradeVisualObject> grade;
    std::shared_ptr<ledra::AssetVisualObject> solidClip;
    std::shared_ptr<ledra::AssetAudioObject> sound;
    std::shared_ptr<kesp::ui::sequence::SequenceModel> sequence;
    std::unique_ptr<TextPanelWidget> panel;
    TextPanelWidgetModel* rows = nullptr;
};

} // namespace

TEST_F(TextPanelSequenceTest, TheClipSelectionDecidesTheCurrentTextBox)
{
    enum Expect { None, Keep, TextClip, NextClip, ShotLayer };
    struct Case {
        const char* name;
        std::vector<std::pair<int, qvtl::QvID>> picked;
        qvtl::QvID shotSubSelection;
        int toolMode;
        Expect box;
        bool groupsEnabled;
    };
    const qvtl::QvID T = textClip->ID(), N = nextText->ID(), S = shotClip->ID(), G = grade->ID();
    const qvtl::QvID none = qvtl::QvID::Null();
    const Case cases[] = {
        {"a text clip", {{1203, T}}, none, 1000, TextClip, true},
        {"two clips", {{1203, N}, {1203, G}}, none, 1000, None, false},
        {"the other text clip", {{1203, N}}, none, 1000, NextClip, true},
        {"two clips with the Text tool", {{1203, N}, {1203, G}}, none, 1003, None, true},
        // The sequence adds the linked audio: visual and audio clips resolve to the first visual one.
        {"two text clips, one with linked audio", {{1203, T}, {1203, N}}, none, 1000, TextClip, true},
        {"a text clip with its linked audio", {{1203, T}, {1204, sound->ID()}}, none, 1000, TextClip, true},
        {"a clip and a transition", {{1203, T}, {1205, transition->ID()}}, none, 1000, None, false},
        {"a shot clip sub-selecting a text layer", {{1203, S}}, shotText->ID(), 1000, ShotLayer, true},
        {"a shot clip sub-selecting an image layer keeps the box", {{1203, S}}, layer->ID(), 1000, Keep, true},
        {"a shot clip without a sub-selection keeps the box", {{1203, S}}, none, 1000, Keep, true},
        {"nothing", {}, none, 1000, None, false},
        {"a grade clip enables the groups", {{1203, G}}, none, 1000, Keep, true},
        {"a text clip again", {{1203, T}}, none, 1000, TextClip, true},
        {"a grade clip keeps the box", {{1203, G}}, none, 1000, Keep, true},
        {"a solid's clip keeps the box", {{1203, solidClip->ID()}}, none, 1000, Keep, true},
    };
    const ledra::TextBox* previous = nullptr;
    for (const Case& c : cases) {
        project->Metadata().SetIntegerValue(project->ID(), 4700, c.toolMode);
        shotClip->SetSubSelectionID(c.shotSubSelection);
        Selection selection;
        for (const auto& [kind, id] : c.picked)
            selection[kind].append(id);
        Select(selection);
        const ledra::TextBox* expected = nullptr;
        switch (c.box) {
        case None: expected = nullptr; break;
        case Keep: expected = previous; break;
        case TextClip: expected = textClip->Text().get(); break;
        case NextClip: expected = nextText->Text().get(); break;
        case ShotLayer: expected = shotText->Text().get(); break;
        }
        EXPECT_EQ(panel->CurrentTextBox().get(), expected) << c.name;
        EXPECT_EQ(GroupsEnabled(), c.groupsEnabled) << c.name;
        previous = panel->CurrentTextBox().get();
    }
    EXPECT_EQ(Stack().count(), 0);
}

// A sub-selected layer that is no longer in its shot is ignored with a warning; the box shown
// stays and edits still reach it.
TEST_F(TextPanelSequenceTest, ASubSelectedLayerMissingFromItsShotKeepsTheCurrentBox)
{
    Select({{1203, {textClip->ID()}}});
    ASSERT_EQ(panel->CurrentTextBox(), textClip->Text());
    shotClip->SetSubSelectionID(qvtl::QvID::Generate());
    {
        zdtest::ExpectQtMessage expected(QStringLiteral("could not read"));
        Select({{1203, {shotClip->ID()}}});
    }
    EXPECT_EQ(panel->CurrentTextBox(), textClip->Text());
    SelectCharacters(0, 4);
    rows->SetRow(Row::RowSize, 30);
    EXPECT_EQ(Stack().count(), 1);
    EXPECT_EQ(Characters().at(0)->Format()->Size(), 30);
}

// Editing a text clip: the panel follows its caret and selection, and its edits are commands on
// the clip's text pushed through the sequence's model.
TEST_F(TextPanelSequenceTest, ATextClipsCaretAndSelectionAreShownAndEdited)
{
    const auto chars = Characters();
    auto world = Box()->GetOrAddFormat(DejaVu(30, ledra::KespColor(1, 0, 0, 1, false)));
    for (std::size_t i = 6; i < chars.size(); ++i)
        chars[i]->SetFormat(world);
    Box()->SetBackgroundOpacity(35.0f);
    Box()->SetBackgroundRoundness(6.0f);
    Select({{1203, {textClip->ID()}}});
    ASSERT_EQ(panel->CurrentTextBox(), Box());
    // The text clip's background is shown as soon as the clip is selected.
    EXPECT_EQ(rows->RowValue(Row::RowBackgroundOpacity).toFloat(), 35.0f);
    EXPECT_EQ(rows->RowValue(Row::RowBackgroundRoundness).toFloat(), 6.0f);

    CaretAt(2);
    EXPECT_EQ(rows->RowValue(Row::RowSize).toInt(), 12);
    EXPECT_EQ(rows->RowValue(Row::RowColor).value<QColor>(), QColor(Qt::white));
    CaretAt(8);
    EXPECT_EQ(rows->RowValue(Row::RowSize).toInt(), 30);
    EXPECT_EQ(rows->RowValue(Row::RowColor).value<QColor>(), QColor(Qt::red));

    // Without a selection only the typing format follows a change.
    rows->SetRow(Row::RowSize, 20);
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_EQ(sequence->CurrentTextFormat()->Size(), 20);
    EXPECT_EQ(chars[8]->Format()->Size(), 30);

    // A drag over "o Wor" is one step; undo gives each character its own format back.
    SelectCharacters(4, 8);
    for (int size = 31; size <= 44; ++size)
        rows->SetRow(Row::RowSize, size);
    Release();
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Set Text Format"));
    for (std::size_t i = 4; i <= 8; ++i)
        EXPECT_EQ(chars[i]->Format()->Size(), 44) << i;
    EXPECT_EQ(chars[3]->Format()->Size(), 12);
    EXPECT_EQ(chars[9]->Format(), world);
    QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("toolButtonUnderline")), Qt::LeftButton);
    ASSERT_EQ(Stack().count(), 2);
    EXPECT_TRUE(chars[6]->Format()->Underline());
    EXPECT_FALSE(chars[9]->Format()->Underline());

    Stack().undo();
    Stack().undo();
    for (std::size_t i = 4; i <= 5; ++i)
        EXPECT_EQ(chars[i]->Format()->Size(), 12) << i;
    for (std::size_t i = 6; i <= 8; ++i)
        EXPECT_EQ(chars[i]->Format(), world) << i;
    // The panel shows the restored text at the caret.
    CaretAt(7);
    EXPECT_EQ(rows->RowValue(Row::RowSize).toInt(), 30);
    EXPECT_FALSE(rows->RowValue(Row::RowUnderline).toBool());
}
