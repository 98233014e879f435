// Drags over the controls panel's tree while it shows the editing sequence, as real drag events
// with the tree's row formats sent to the shown panel's viewport: which rows take which formats,
// where a drop lands and where the line is drawn, and what the drops do to the clips' effects
// and masks, each one undo step.

#include "sequence/SequenceModelFixture.h"

#include "common/CommandProcessor.h"
#include "common/MimeFormat.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/dragdrop/DropManager.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/sequence/AssetAudioObject.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/testing/TestPlugin.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "sequence/tree/SequenceTreeDragDelegate.h"
#include "sequence/tree/SequenceTreeDropDelegate.h"
#include "shell/TimelineControlPanel.h"
#include "timeline/ControlPanelTimelineGraphicsView.h"

#include <QApplication>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace common = kesp::ui::common;
namespace ledra = kesp::ledra;
using common::DropManager;
using common::MimeFormat::EffectsResource;

namespace {

// Gives identifiers the text form that the drag payloads carry, both in the ID lists and in the
// mime text that names the owning sequence.
QString Id(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

// The mime format of a row dragged inside the tree, as opposed to EffectsResource, which names
// what the effects browser drags. The kind has to be plain Latin-1 text.
QString RowFormat(const char* kind) { return DropManager::Format(QLatin1String(kind)); }

/// Which part of a row the pointer is on.
enum class Half { Upper, Lower, Middle };

// Builds a small sequence, shows it in a real panel and plays drags against it. A test calls Show
// to open a clip's rows, At to turn a row into a viewport point, RowDrag or BrowserDrag to make a
// payload, then DragTo or Drop to send the events. It then reads Data, the effect and mask lists,
// the selection and the undo stack. Points have to be taken after Show, because they come from the
// tree's current layout.
class SequenceTreeDragDropTest : public zdtest::SequenceModelFixture {
protected:
    using EffectPtr = std::shared_ptr<ledra::EffectInstance>;

    void SetUp() override
    {
        // The base fixture goes first, since the document, project, tracks and model used below
        // come from it. The plug-ins are registered before any effect is made from their IDs.
        SequenceModelFixture::SetUp();
        plugins->AddPlugin(blur);
        plugins->AddPlugin(echo);
        plugins->AddPlugin(wiggle);
        document->SetPluginManager(plugins);
        project->Assets().All().PushBack(plane);
        project->Sequence()->InsertVideoTrack(0, ledra::VideoTrack::Create(L"V1"));
        project->Sequence()->InsertAudioTrack(0, ledra::AudioTrack::Create(L"A1"));
        x = Add(Video(0), 0, 40);
        y = Add(Video(0), 50, 90);
        z = Add(Video(0), 100, 140);
        sound = Add<ledra::AssetAudioObject>(Audio(0), 0, 40);
        words = ledra::TextVisualObject::Create();
        words->SetFrames(150, 190);
        Video(0)->InsertObject(words);
        a = Effect(x, L"A");
        b = Effect(x, L"B");
        c = Effect(x, L"C");
        d = Effect(y, L"D");
        e = Effect(sound, L"E", echo->ID(), ledra::EffectInstance::AudioEffect);
        w = Effect(words, L"W", wiggle->ID(), ledra::EffectInstance::BehaviorEffect);
        for (const char* name : {"M1", "M2"}) {
            // The iterator pair widens the two characters of the name into a wide string. It takes
            // exactly two, so a longer name added to the list would be cut short.
            auto mask = ledra::Mask::Create(y->ID(), std::wstring(name, name + 2));
            Visual(y)->Masks().PushBack(mask);
            masks.push_back(mask);
        }
        // The effects and masks above were put straight into the clips' lists without commands, so
        // the model is reset here, before the panel is given it.
        model->Reset();
        panel = std::make_unique<common::TimelineControlPanel>(qvtl::QvID::Generate(), nullptr, nullptr);
        panel->resize(900, 700);
        panel->SetModel(model);
        // Starts the tests from an empty undo history, so that a count of 1 later means exactly
        // one step came from the drop.
        Stack().clear();
    }
    void TearDown() override
    {
        // The panel lets go of the model before it is destroyed. The check covers a SetUp that
        // ended before the panel was made.
        if (panel)
            panel->SetModel(nullptr);
        panel.reset();
    }

    // Adds an effect at the end of the clip's list, so the order of calls is the order of rows. A
    // null plug-in ID means blur; a default argument can't name that member itself. The type picks
    // the list: behaviours go to BehaviorDazezov, picture and sound effects to Dazezov. Nothing is
    // pushed on the undo stack.
    EffectPtr Effect(const ClipPtr& clip, const wchar_t* name, const qvtl::QvID& plugin = qvtl::QvID::Null(),
                     int type = ledra::EffectInstance::VisualEffect)
    {
        auto effect = ledra::EffectInstance::Create(plugin.IsNull() ? blur->ID() : plugin, type, 1, std::wstring(name));
        // The effect records the clip that holds it; the move and copy tests read this back
        // through ParentID to see that it follows the effect to its new clip.
        effect->SetParent(clip->ID(), project->Sequence()->ID(), 1);
        if (type == ledra::EffectInstance::BehaviorEffect)
            clip->BehaviorDazezov().PushBack(effect);
        else
            clip->Dazezov().PushBack(effect);
        return effect;
    }
    // Gives null for a clip that is not a VisualObject. Callers use the result unchecked, so they
    // pass picture clips.
    static std::shared_ptr<ledra::VisualObject> Visual(const ClipPtr& clip)
    {
        return std::dynamic_pointer_cast<ledra::VisualObject>(clip);
    }
    QUndoStack& Stack() const { return *document->CommandProcessor().UndoStack(); }
    common::TimelinePropertyTree* Tree() const { return panel->PropertyTree(); }

    /// Selects the clip (or track) so that the panel shows its rows, all opened.
    void Show(const qvtl::QvID& id, int kind)
    {
        // Selection is what makes the panel change its rows, so the checks below confirm that it
        // now shows the wanted object before any point is measured. ASSERT macros need a void
        // function, and a failure here leaves Show but not the test that called it.
        SelectIds({{kind, {id}}});
        ASSERT_TRUE(panel->CurrentRow());
        ASSERT_EQ(panel->CurrentRow()->ID(), id);
        // The panel shows itself while it shows an object.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        // Opening the rows changes the layout. The pending events are run so that the row
        // rectangles At reads are the final ones.
        Tree()->expandAll();
        QApplication::processEvents();
    }
    void Show(const ClipPtr& clip)
    {
        // Anything that is not audio is selected as a visual clip, which includes the text clip.
        Show(clip->ID(),
             clip->ObjectKind() == ledra::AbstractSequenceObject::Audio ? common::TypeAudioClip
                                                                        : common::TypeVisualClip);
    }
    QModelIndex IndexOf(const qvtl::QvID& id) const
    {
        // The tree shows a filter proxy, so the index of the model's row has to be mapped through
        // it before the tree can use it. The result is invalid when the model has no such row or
        // the filter hides it.
        const auto row = model->Rows().FindByID(id);
        return row ? Tree()->FilterProxyModel()->mapFromSource(model->PropertyTreeModel().IndexFromItem(row))
                   : QModelIndex();
    }
    /// The viewport point over the row (its own rectangle, or with `block` the row and its
    /// opened descendants) in the given part.
    QPoint At(const qvtl::QvID& id, Half half, bool block = false) const
    {
        const QModelIndex index = IndexOf(id);
        // EXPECT rather than ASSERT, because this function returns a value.
        EXPECT_TRUE(index.isValid());
        // For a row at top 40 and 20 high, the rectangle's bottom is 59, so Upper gives 42, Lower
        // 57 and Middle 49. With `block`, the bottom is that of the last opened descendant, so
        // Lower falls on that descendant and not on the row itself.
        const QRect rect = block ? common::PropertyTree::SubtreeRect(Tree(), index) : Tree()->visualRect(index);
        const int y = half == Half::Upper ? rect.top() + 2
            : half == Half::Lower         ? rect.bottom() - 2
                                          : rect.center().y();
        return QPoint(rect.left() + 40, y);
    }
    /// The point below every row.
    QPoint Below() const { return QPoint(40, Tree()->viewport()->height() - 3); }

    /// A row drag of the tree: the identifiers under the format's kind code, owned by the
    /// sequence.
    std::unique_ptr<QMimeData> RowDrag(const QList<std::pair<QString, QList<qvtl::QvID>>>& rows) const
    {
        // One payload can hold several formats, such as effects and behaviours together.
        // Identifiers keep the order given, which the tests expect to find again in the target
        // clip.
        auto mime = std::make_unique<QMimeData>();
        for (const auto& [format, ids] : rows) {
            QStringList texts;
            for (const auto& id : ids)
                texts.append(Id(id));
            mime->setData(
                format,
                common::MimeFormat::WriteIdentifierDragList(common::MimeFormat::IdentifierDragListCode(format), texts));
        }
        // The text names the sequence the rows belong to. A browser drag carries no such text.
        mime->setText(Id(model->ID()));
        return mime;
    }
    /// An effects-browser drag of plug-ins.
    std::unique_ptr<QMimeData> BrowserDrag(const char* kind, const qvtl::QvID& plugin) const
    {
        // Carries plug-in IDs as a plain text list rather than IDs of existing effects, so a drop
        // has to make new instances.
        auto mime = std::make_unique<QMimeData>();
        mime->setData(EffectsResource(kind), common::MimeFormat::WriteTextList({Id(plugin)}));
        return mime;
    }
    /// An enter and a move at the point; whether the move was accepted with an action.
    bool DragTo(const QPoint& at, QMimeData* mime, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction)
    {
        // A drag has to enter before it moves, as Qt delivers it. sendEvent returns once the event
        // has been handled, so the answer can be read from the local event. Accepting the event is
        // not enough: an action of IgnoreAction also counts as refused.
        QDragEnterEvent enter(at, actions, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Tree()->viewport(), &enter);
        QDragMoveEvent move(at, actions, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Tree()->viewport(), &move);
        return move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
    }
    bool Drop(const QPoint& at, QMimeData* mime, Qt::DropAction action)
    {
        // Only the one action is offered, so the test decides between move and copy. A refused
        // move ends the attempt without a drop event, as in a real drag, and the caller sees
        // false.
        if (!DragTo(at, mime, action))
            return false;
        QDropEvent drop(at, action, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Tree()->viewport(), &drop);
        return drop.isAccepted();
    }
    // The drop manager's current record of the drag, with index and line position. It is a
    // reference, so it shows the latest drag at the time it is read.
    const DropManager::DropData& Data() const { return panel->TreeDropManager()->Data(); }

    // Names show order, but a copied effect keeps its name, so the tests also compare IDs where a
    // copy must differ from its source.
    static std::vector<std::wstring> Names(const ledra::AbstractSequenceObject::EffectList& list)
    {
        std::vector<std::wstring> names;
        for (const auto& effect : list)
            names.push_back(effect->Name());
        return names;
    }
    std::vector<qvtl::QvID> MaskIds(const ClipPtr& clip) const
    {
        std::vector<qvtl::QvID> ids;
        for (const auto& mask : Visual(clip)->Masks())
            ids.push_back(mask->ID());
        return ids;
    }

    // GoogleTest builds a new fixture object for each test, so plug-ins, IDs and clips are not
    // shared between tests.
    std::shared_ptr<ledra::testkit::TestPluginManager> plugins = std::make_shared<ledra::testkit::TestPluginManager>();
    std::shared_ptr<ledra::testkit::TestPlugin> blur = std::make_shared<ledra::testkit::TestPlugin>(
        qvtl::QvID::Generate(), L"Blur", ledra::AbstractPlugin::VisualEffect, 1);
    std::shared_ptr<ledra::testkit::TestPlugin> echo = std::make_shared<ledra::testkit::TestPlugin>(
        qvtl::QvID::Generate(), L"Echo", ledra::AbstractPlugin::AudioEffect, 1);
    std::shared_ptr<ledra::testkit::TestPlugin> wiggle = std::make_shared<ledra::testkit::TestPlugin>(
        qvtl::QvID::Generate(), L"Wiggle", static_cast<ledra::AbstractPlugin::PluginType>(5), 1);
    // x holds effects A, B and C; y holds effect D and masks M1 and M2; z holds neither; sound is
    // the audio clip, with effect E.
    ClipPtr x, y, z, sound;
    // The text clip starts with behaviour W and no picture effect.
    std::shared_ptr<ledra::TextVisualObject> words;
    EffectPtr a, b, c, d, e, w;
    std::vector<std::shared_ptr<ledra::Mask>> masks;
    std::unique_ptr<common::TimelineControlPanel> panel;
};

TEST_F(SequenceTreeDragDropTest, EachRowTakesTheFormatsOfWhatItsClipHolds)
{
    // EffectRow uses the clip's first entry in Dazezov and MaskRow uses the second mask, which is
    // on y. A new case has to name a clip that has such a row.
    enum Where { ClipRow, EffectRow, MaskRow, Nowhere };
    struct Case {
        const char* what;
        ClipPtr clip;
        Where where;
        QString format;
        bool taken;
    };
    const QString visual = EffectsResource("visualeffect");
    const QString audio = EffectsResource("audioeffect");
    const QString behavior = EffectsResource("behavior");
    const QString mask = RowFormat("mask");
    // The answer depends on the clip and not on the exact row: a mask is taken over an effect row
    // because the clip behind it is a picture clip. Over empty space there is no clip, so even a
    // matching format is refused.
    const Case cases[] = {
        {"visual effect on a visual clip", x, ClipRow, visual, true},
        {"visual effect on an effect row", x, EffectRow, visual, true},
        {"visual row on a visual clip", x, ClipRow, RowFormat("composition-visual-effect-instance"), true},
        {"visual effect on a sound clip", sound, ClipRow, visual, false},
        {"visual effect on a sound effect row", sound, EffectRow, visual, false},
        {"sound effect on a sound clip", sound, EffectRow, audio, true},
        {"sound row on a sound clip", sound, ClipRow, RowFormat("composition-audio-effect-instance"), true},
        {"sound effect on a visual clip", x, ClipRow, audio, false},
        {"behaviour on a visual clip", words, ClipRow, behavior, true},
        {"behaviour row on a visual clip", x, EffectRow, RowFormat("composition-behavior-instance"), true},
        {"behaviour on a sound clip", sound, ClipRow, behavior, false},
        {"text-only behaviour alone", words, ClipRow, EffectsResource("behavior-textonly"), false},
        {"mask on a visual clip", y, ClipRow, mask, true},
        {"mask on a mask row", y, MaskRow, mask, true},
        {"mask on an effect row", x, EffectRow, mask, true},
        {"mask on a sound clip", sound, ClipRow, mask, false},
        {"below the rows", x, Nowhere, visual, false},
        {"mask below the rows", y, Nowhere, mask, false},
    };
    for (const Case& row : cases) {
        // Puts the case's name in any failure message, since all cases share the same check.
        SCOPED_TRACE(row.what);
        Show(row.clip);
        QPoint at;
        switch (row.where) {
        case ClipRow: at = At(row.clip->ID(), Half::Middle); break;
        case EffectRow: at = At(row.clip->Dazezov().At(0)->ID(), Half::Middle); break;
        case MaskRow: at = At(masks[1]->ID(), Half::Middle); break;
        case Nowhere:
            // Collapsing frees the space under the rows. The next case's Show opens them again.
            Tree()->collapseAll();
            QApplication::processEvents();
            at = Below();
            // Without this check a refusal could come from a row under the pointer instead of from
            // the empty space being tested.
            ASSERT_FALSE(Tree()->indexAt(at).isValid());
            break;
        }
        auto mime = std::make_unique<QMimeData>();
        // Row drags carry A's ID under the picture, sound and behaviour formats alike, so the
        // expected answers rest on the format and the clip, not on the effect's own type.
        if (row.format == mask)
            mime = RowDrag({{mask, {masks[0]->ID()}}});
        else if (row.format.contains(QStringLiteral("instance")))
            mime = RowDrag({{row.format, {a->ID()}}});
        else
            mime->setData(row.format,
                          common::MimeFormat::WriteTextList({Id(row.format == audio        ? echo->ID()
                                                                    : row.format == visual ? blur->ID()
                                                                                           : wiggle->ID())}));
        EXPECT_EQ(DragTo(at, mime.get()), row.taken);
    }
}

TEST_F(SequenceTreeDragDropTest, AMaskOverATrackRowIsRefusedWithoutEndingTheDrag)
{
    // The track's row has no clip to take the mask; the drag must not throw out of the event.
    Show(Video(0)->ID(), common::TypeVideoTrack);
    auto mime = RowDrag({{RowFormat("mask"), {masks[0]->ID()}}});
    // Starts as true so that a throw, which would skip the assignment, also fails the check below.
    bool taken = true;
    EXPECT_NO_THROW(taken = DragTo(At(Video(0)->ID(), Half::Middle), mime.get()));
    EXPECT_FALSE(taken);
    // Takes a global position, unlike DragTo, which takes a viewport point. A track's row gives
    // null.
    EXPECT_EQ(
        kesp::ui::sequence::SequenceObjectAt(Tree(), Tree()->viewport()->mapToGlobal(At(Video(0)->ID(), Half::Middle))),
        nullptr);
    // The lookup throws for a track's ID, because its row holds no clip, while a mask's ID leads
    // to the clip that has the mask. Code that runs during a drag therefore has to deal with the
    // throw before it can leave the event handler.
    EXPECT_THROW(kesp::ui::sequence::OwnerSequenceObject(*model, Video(0)->ID()), boost::bad_any_cast);
    EXPECT_EQ(kesp::ui::sequence::OwnerSequenceObject(*model, masks[0]->ID()), y);
}

TEST_F(SequenceTreeDragDropTest, TheIndexIsTheRowsPlaceOrTheNextAndTheLineIsDrawnThere)
{
    const QString visualRows = RowFormat("composition-visual-effect-instance");
    const QString mask = RowFormat("mask");
    struct Case {
        const char* what;
        ClipPtr clip;
        qvtl::QvID row;
        Half half;
        QString format;
        qint64 index;
        bool line;
    };
    // On an effect or mask row the upper half gives the row's own place and the lower half the
    // next: B is at 1, so 1 or 2. On a clip's row, effects go before the last one: three effects
    // give 2, one gives 0, none gives 0. Masks go after the last: two give 2, none gives 0. A
    // clip's row draws no line.
    const Case cases[] = {
        {"upper half of B", x, b->ID(), Half::Upper, visualRows, 1, true},
        {"lower half of B's block", x, b->ID(), Half::Lower, visualRows, 2, true},
        {"upper half of A", x, a->ID(), Half::Upper, visualRows, 0, true},
        {"lower half of C's block", x, c->ID(), Half::Lower, visualRows, 3, true},
        {"the row of a clip of three effects", x, x->ID(), Half::Middle, visualRows, 2, false},
        {"the row of a clip of one effect", y, y->ID(), Half::Middle, EffectsResource("visualeffect"), 0, false},
        {"the row of a clip of none", z, z->ID(), Half::Middle, EffectsResource("visualeffect"), 0, false},
        {"a mask on the row of a clip of two masks", y, y->ID(), Half::Middle, mask, 2, false},
        {"a mask on the upper half of the second mask", y, masks[1]->ID(), Half::Upper, mask, 1, true},
        {"a mask on the lower half of the second mask", y, masks[1]->ID(), Half::Lower, mask, 2, true},
        {"a mask on a clip without masks", z, z->ID(), Half::Middle, mask, 0, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        Show(row.clip);
        // The lower half is that of the row with its opened rows, so the pointer is placed near
        // the end of the whole block.
        const bool block = row.half == Half::Lower;
        const QPoint at = At(row.row, row.half, block);
        // D belongs to y, so the picture-effect cases on x test a drag from another clip. The mask
        // cases on y drag a mask over its own clip.
        auto mime = row.format == mask ? RowDrag({{mask, {masks[0]->ID()}}})
            : row.format == visualRows ? RowDrag({{visualRows, {d->ID()}}})
                                       : std::make_unique<QMimeData>();
        // Cases that are neither of the two row formats start with an empty payload and get a
        // browser drag of blur here.
        if (!mime->hasFormat(row.format))
            mime->setData(row.format, common::MimeFormat::WriteTextList({Id(blur->ID())}));
        ASSERT_TRUE(DragTo(at, mime.get()));
        EXPECT_EQ(Data().dropIndex, row.index);
        EXPECT_TRUE(Data().hasDropIndex);
        if (!row.line) {
            // The zero point is how the drop data says that there is an index but no line to draw.
            EXPECT_EQ(Data().indicatorPos, QPoint(0, 0));
            continue;
        }
        // Above the row, or below the row and its opened rows; the tree draws its line there.
        const QRect rect = common::PropertyTree::SubtreeRect(Tree(), IndexOf(row.row));
        // The position is global and is mapped back to the viewport. For a block with top 60 and
        // bottom 79, the line is at 59 for the upper half and at 79 for the lower. This `y` is a
        // height and hides the clip of that name.
        const int y = Tree()->viewport()->mapFromGlobal(Data().indicatorPos).y();
        EXPECT_EQ(y, row.half == Half::Upper ? rect.top() - 1 : rect.bottom());
        EXPECT_TRUE(Tree()->IsDropIndicatorShown());
        EXPECT_EQ(Tree()->DropIndicatorY(), y);
        // The key-frame rows beside the tree draw it at the same height.
        QWidget* rows = panel->KeyFrameRows()->viewport();
        // The same global point is mapped through the other viewport, because the two may start at
        // different heights in the panel.
        EXPECT_EQ(panel->KeyFrameRows()->HorizontalDropIndicatorY(), rows->mapFromGlobal(Data().indicatorPos).y());
    }

    // Behaviours together with picture effects have no index.
    Show(words);
    auto mixed = RowDrag({{visualRows, {a->ID()}}, {RowFormat("composition-behavior-instance"), {w->ID()}}});
    // The drag is still accepted; it merely has no place, since the two kinds live in separate
    // lists. The last test shows where such a drop lands.
    ASSERT_TRUE(DragTo(At(words->ID(), Half::Middle), mixed.get()));
    EXPECT_FALSE(Data().hasDropIndex);
    EXPECT_EQ(Data().dropIndex, 0);
    EXPECT_EQ(Data().indicatorPos, QPoint(0, 0));
}

TEST_F(SequenceTreeDragDropTest, MovingEffectRowsReordersThemOrSendsThemToAnotherClipInOneStep)
{
    const QString rows = RowFormat("composition-visual-effect-instance");
    Show(x);
    // A below C: index 3 before the move, its last place after it.
    auto drag = RowDrag({{rows, {a->ID()}}});
    // The index counts places before A is taken out. In A, B, C it is 3; without A only B and C
    // are left, so the effect lands at 2, the end.
    ASSERT_TRUE(Drop(At(c->ID(), Half::Lower, true), drag.get(), Qt::MoveAction));
    EXPECT_EQ(Names(x->Dazezov()), (std::vector<std::wstring>{L"B", L"C", L"A"}));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Move Effect(s)"));
    Stack().undo();
    EXPECT_EQ(Names(x->Dazezov()), (std::vector<std::wstring>{L"A", L"B", L"C"}));

    // C to the top.
    Show(x);
    drag = RowDrag({{rows, {c->ID()}}});
    ASSERT_TRUE(Drop(At(a->ID(), Half::Upper), drag.get(), Qt::MoveAction));
    EXPECT_EQ(Names(x->Dazezov()), (std::vector<std::wstring>{L"C", L"A", L"B"}));
    EXPECT_EQ(Stack().index(), 1);
    Stack().undo();

    // Onto its own place, from above and from below: nothing, no step.
    for (const QPoint& at : {At(a->ID(), Half::Upper), At(b->ID(), Half::Upper)}) {
        Show(x);
        drag = RowDrag({{rows, {a->ID()}}});
        ASSERT_TRUE(Drop(at, drag.get(), Qt::MoveAction));
        EXPECT_EQ(Names(x->Dazezov()), (std::vector<std::wstring>{L"A", L"B", L"C"}));
        // A is at place 0, so index 0 and index 1 both leave it there, and the drop is accepted
        // all the same. The stack's index is checked because count() still includes the move
        // undone above.
        EXPECT_EQ(Stack().index(), 0);
    }

    // B and C of X onto Y below D: Y's places 1 and 2, both gone from X, one undo.
    Show(y);
    // B and C are rows of x while the panel shows y. The payload's IDs, not the rows in view, say
    // which effects move.
    drag = RowDrag({{rows, {b->ID(), c->ID()}}});
    ASSERT_TRUE(Drop(At(d->ID(), Half::Lower, true), drag.get(), Qt::MoveAction));
    EXPECT_EQ(Names(y->Dazezov()), (std::vector<std::wstring>{L"D", L"B", L"C"}));
    EXPECT_EQ(Names(x->Dazezov()), (std::vector<std::wstring>{L"A"}));
    EXPECT_EQ(b->ParentID(), y->ID());
    ASSERT_EQ(Stack().index(), 1);
    // One undo has to restore both clips, so taking out of x and putting into y belong to the same
    // step.
    Stack().undo();
    EXPECT_EQ(Names(x->Dazezov()), (std::vector<std::wstring>{L"A", L"B", L"C"}));
    EXPECT_EQ(Names(y->Dazezov()), (std::vector<std::wstring>{L"D"}));
}

// The panel shows one clip's rows at a time and a held drag lets no other clip be shown, so no
// user drops an effect row on another clip's row: the tree still takes its own payload of a row
// (made as its drag start makes it) there as a move of the effect, one step.
TEST_F(SequenceTreeDragDropTest, TheTreesOwnPayloadOfAnEffectRowDroppedOnAnotherClipsRowMovesTheEffect)
{
    Show(x);
    // The payload is made while x is shown, because A's row is in the tree only then.
    const QModelIndex row = IndexOf(a->ID());
    ASSERT_TRUE(row.isValid());
    // The proxy makes this payload itself, unlike RowDrag, so the test covers the format the tree
    // really writes. Qt leaves the returned object to the caller, hence the unique_ptr.
    std::unique_ptr<QMimeData> payload(Tree()->FilterProxyModel()->mimeData({row}));
    ASSERT_TRUE(payload);
    ASSERT_FALSE(payload->formats().isEmpty());
    // The proxy's payload gets the owning sequence's ID here, in the same way that RowDrag adds
    // it.
    payload->setText(Id(model->ID()));
    Show(y);
    ASSERT_TRUE(Drop(At(d->ID(), Half::Lower, true), payload.get(), Qt::MoveAction));
    EXPECT_EQ(Names(y->Dazezov()), (std::vector<std::wstring>{L"D", L"A"}));
    EXPECT_EQ(Names(x->Dazezov()), (std::vector<std::wstring>{L"B", L"C"}));
    EXPECT_EQ(a->ParentID(), y->ID());
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Move Effect(s)"));
    Stack().undo();
    EXPECT_EQ(Names(x->Dazezov()), (std::vector<std::wstring>{L"A", L"B", L"C"}));
    EXPECT_EQ(Names(y->Dazezov()), (std::vector<std::wstring>{L"D"}));
}

TEST_F(SequenceTreeDragDropTest, CopiedMasksGetFreshIdentifiersAndBecomeTheSelection)
{
    Show(z);
    auto drag = RowDrag({{RowFormat("mask"), {masks[0]->ID(), masks[1]->ID()}}});
    ASSERT_TRUE(Drop(At(z->ID(), Half::Middle), drag.get(), Qt::CopyAction));
    // The list is read after the drop because the copies' IDs are not known before it. Their order
    // has to match the payload's, which the names M1 and M2 show.
    const std::vector<qvtl::QvID> copies = MaskIds(z);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(Visual(z)->Masks().At(0)->Name(), L"M1");
    EXPECT_EQ(Visual(z)->Masks().At(1)->Name(), L"M2");
    for (const auto& id : copies) {
        EXPECT_NE(id, masks[0]->ID());
        EXPECT_NE(id, masks[1]->ID());
    }
    // A copy leaves the source clip's masks, and their IDs, as they were.
    EXPECT_EQ(MaskIds(y), (std::vector<qvtl::QvID>{masks[0]->ID(), masks[1]->ID()}));
    EXPECT_EQ(model->Selection().value(common::TypeMask), (QList<qvtl::QvID>{copies[0], copies[1]}));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Copy Mask(s)"));
    Stack().undo();
    EXPECT_TRUE(Visual(z)->Masks().IsEmpty());

    // The second mask moved above the first, within its clip.
    Show(y);
    drag = RowDrag({{RowFormat("mask"), {masks[1]->ID()}}});
    ASSERT_TRUE(Drop(At(masks[0]->ID(), Half::Upper), drag.get(), Qt::MoveAction));
    // A move keeps the masks' IDs and changes only their order, in contrast to the copy above.
    EXPECT_EQ(MaskIds(y), (std::vector<qvtl::QvID>{masks[1]->ID(), masks[0]->ID()}));
    // Index minus one is the step done last, whatever was pushed or undone before it.
    EXPECT_EQ(Stack().text(Stack().index() - 1), QStringLiteral("Move Mask(s)"));
}

TEST_F(SequenceTreeDragDropTest, CopiedEffectsLandAtTheIndexAndAreSelected)
{
    Show(z);
    auto drag = RowDrag({{RowFormat("composition-visual-effect-instance"), {a->ID(), c->ID()}}});
    ASSERT_TRUE(Drop(At(z->ID(), Half::Middle), drag.get(), Qt::CopyAction));
    // z has no effects, so the index is 0 and the copies keep the payload's order, although B lay
    // between A and C in the source.
    ASSERT_EQ(Names(z->Dazezov()), (std::vector<std::wstring>{L"A", L"C"}));
    EXPECT_NE(z->Dazezov().At(0)->ID(), a->ID());
    EXPECT_EQ(z->Dazezov().At(0)->ParentID(), z->ID());
    EXPECT_EQ(Names(x->Dazezov()), (std::vector<std::wstring>{L"A", L"B", L"C"}));
    // The copies may be selected under the general effect kind or the visual one. Adding both
    // counts keeps the test independent of which is used.
    EXPECT_EQ(model->Selection().value(common::TypeAnyEffect).size()
                  + model->Selection().value(common::TypeVisualEffect).size(),
              2);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Copy Effect(s)"));
}

TEST_F(SequenceTreeDragDropTest, ABrowserEffectOnAClipRowGoesBeforeItsLastEffectAndToTheOtherSelectedClips)
{
    Show(x);
    // X shown, Z selected with it.
    SelectIds({{common::TypeVisualClip, {x->ID(), z->ID()}}});
    QApplication::processEvents();
    ASSERT_EQ(panel->CurrentRow()->ID(), x->ID());
    Tree()->expandAll();
    auto drag = BrowserDrag("visualeffect", blur->ID());
    ASSERT_TRUE(Drop(At(x->ID(), Half::Middle), drag.get(), Qt::CopyAction));
    ASSERT_EQ(x->Dazezov().size(), 4u);
    // Three effects on the clip's row give index 2, so the new one comes between B and C.
    EXPECT_EQ(Names(x->Dazezov()), (std::vector<std::wstring>{L"A", L"B", L"Blur", L"C"}));
    EXPECT_EQ(z->Dazezov().size(), 1u);
    // y is not selected and keeps just D, so the effect goes to the selected clips and not to all
    // clips on the track.
    EXPECT_EQ(y->Dazezov().size(), 1u);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Insert Effect(s)"));
    // The selection is grouped by kind; joining the lists lets the test look for the two new
    // effects without naming the kind.
    QList<qvtl::QvID> selected;
    for (const auto& ids : model->Selection())
        selected += ids;
    EXPECT_EQ(selected.size(), 2);
    EXPECT_TRUE(selected.contains(x->Dazezov().At(2)->ID()));
    EXPECT_TRUE(selected.contains(z->Dazezov().At(0)->ID()));
}

TEST_F(SequenceTreeDragDropTest, DropsOfNothingTheClipsTakeChangeNothing)
{
    Show(x);
    const QPoint row = At(x->ID(), Half::Middle);
    // The delegate is called directly with drop data made by hand. A real drag would be refused
    // earlier for some of these, so this checks that the delegate itself also turns them away.
    DropManager::DropData data;
    data.globalPos = Tree()->viewport()->mapToGlobal(row);
    data.dropIndex = 1;
    // A sound effect from outside onto a picture clip: nothing inserted, nothing selected.
    const auto sounds = ledra::EffectInstance::Create(echo->ID(), ledra::EffectInstance::AudioEffect, 1, L"Echo");
    panel->DropDelegate()->DropExternal({{common::TypeAnyEffect, {boost::any(sounds)}}}, data);
    EXPECT_EQ(x->Dazezov().size(), 3u);
    EXPECT_EQ(Stack().count(), 0);
    // Show left x selected, so the selection need not be empty; it must just hold no effect.
    EXPECT_TRUE(model->Selection().isEmpty() || model->Selection().value(common::TypeAnyEffect).isEmpty());

    // Rows of kinds the tree does not move, identifiers the sequence does not know, a sound
    // effect moved onto a picture clip: nothing, no step.
    panel->DropDelegate()->DropMove({{common::TypeVisualClip, {y->ID()}}}, data);
    panel->DropDelegate()->DropMove({{common::TypeAnyEffect, {qvtl::QvID::Generate()}}}, data);
    // Neither ID is a mask: one is unknown and the other belongs to effect A, which has to stay
    // where it is.
    panel->DropDelegate()->DropMove({{common::TypeMask, {qvtl::QvID::Generate(), a->ID()}}}, data);
    panel->DropDelegate()->DropCopy({{common::TypeAnyEffect, {qvtl::QvID::Generate()}}}, data);
    panel->DropDelegate()->DropMove({{common::TypeAnyEffect, {e->ID()}}}, data);
    EXPECT_EQ(Stack().count(), 0);
    EXPECT_EQ(Names(x->Dazezov()), (std::vector<std::wstring>{L"A", L"B", L"C"}));
    // E must still be in the sound clip: a move that the target refuses may not take the effect
    // out of its source.
    EXPECT_EQ(sound->Dazezov().size(), 1u);

    // An unknown identifier beside a known one: the known one moves.
    auto drag = RowDrag({{RowFormat("composition-visual-effect-instance"), {qvtl::QvID::Generate(), d->ID()}}});
    // The unknown ID is passed over rather than failing the whole drop. D arrives at index 0,
    // ahead of A.
    ASSERT_TRUE(Drop(At(a->ID(), Half::Upper), drag.get(), Qt::MoveAction));
    EXPECT_EQ(Names(x->Dazezov()), (std::vector<std::wstring>{L"D", L"A", L"B", L"C"}));
    EXPECT_EQ(Stack().count(), 1);
}

TEST_F(SequenceTreeDragDropTest, ADragOfPictureEffectsAndBehavioursArrivesAsTwoStepsEachFromTheTop)
{
    auto second = Effect(words, L"V", blur->ID(), ledra::EffectInstance::VisualEffect);
    auto third = Effect(words, L"W2", wiggle->ID(), ledra::EffectInstance::BehaviorEffect);
    // The two effects were added to the lists directly, so the model is reset before their rows
    // are shown. The text clip now holds picture effect V and behaviours W and W2.
    model->Reset();
    Show(words);
    // C of X and the second behaviour of the text clip, dropped on the text clip's row.
    auto drag = RowDrag({{RowFormat("composition-visual-effect-instance"), {c->ID()}},
                         {RowFormat("composition-behavior-instance"), {third->ID()}}});
    ASSERT_TRUE(Drop(At(words->ID(), Half::Middle), drag.get(), Qt::MoveAction));
    // A mixed drag has no index and its drop position stays 0, which is used in each list
    // separately: C comes before V, and W2 before W.
    EXPECT_EQ(Names(words->Dazezov()), (std::vector<std::wstring>{L"C", L"V"}));
    EXPECT_EQ(Names(words->BehaviorDazezov()), (std::vector<std::wstring>{L"W2", L"W"}));
    EXPECT_EQ(Names(x->Dazezov()), (std::vector<std::wstring>{L"A", L"B"}));
    // Each list is changed by its own command, so undoing the whole drag takes two undos.
    ASSERT_EQ(Stack().count(), 2);
    EXPECT_EQ(Stack().text(0), QStringLiteral("Move Effect(s)"));
    EXPECT_EQ(Stack().text(1), QStringLiteral("Move Effect(s)"));
}

} // namespace
