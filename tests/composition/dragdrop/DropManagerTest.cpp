// The drop manager over real drag and drop events on a widget: the course of a drag (signals,
// refusals, actions, the owner check, the formats' order, refreshes), and what each format
// hands the delegate at the drop.

#include "composition/dragdrop/DropManager.h"
#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "media/MediaCommon.h"
#include "support/ShotModelFixture.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kesp::ui::common;
using namespace kesp::ledra;

namespace {

// Identifiers travel as text in the payloads, so the tests convert them here before writing any
// list.
QString Text(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

/// Says yes or no as told and writes down every call it gets.
class Recorder : public DropManager::Validator, public DropManager::Delegate {
public:
    QStringList AcceptedFormats() const override { return accepted; }
    Qt::DropActions SupportedActions() const override { return actions; }
    bool CanDrop(DropManager::DropData&) override
    {
        calls << "can";
        return can;
    }
    // The answers 7, 3 and 4 of this and the next two methods differ from each other and from the
    // defaults, so "enter 7 3 4" shows that each landed in its own field. The indicator position
    // is written straight into the record passed in, which proves that the manager hands over a
    // record it keeps.
    qint64 DropIndex(DropManager::DropData& data) override
    {
        calls << "index";
        data.indicatorPos = QPoint(40, 50);
        return 7;
    }
    int DropFrame(DropManager::DropData&) override
    {
        calls << "frame";
        return 3;
    }
    int DropLength(DropManager::DropData&) override
    {
        calls << "length";
        return 4;
    }
    // Writes one entry per kind as code x count, such as "external 1403x2". The keys are sorted so
    // that the text doesn't depend on the order in which the table is walked. The call is noted
    // before the exception is thrown, so a failing drop still leaves its trace.
    void DropExternal(const DropManager::ObjectTable& objects, DropManager::DropData&) override
    {
        QStringList keys;
        for (auto it = objects.cbegin(); it != objects.cend(); ++it)
            keys << QStringLiteral("%1x%2").arg(int(it.key())).arg(it.value().size());
        keys.sort();
        calls << "external " + keys.join(',');
        if (throwing)
            throw std::runtime_error("broken");
    }
    void DropMove(const DropManager::IdTable& ids, DropManager::DropData&) override { calls << Ids("move", ids); }
    void DropCopy(const DropManager::IdTable& ids, DropManager::DropData&) override { calls << Ids("copy", ids); }

    // Turns a table into text such as "move 1508x1": the call's name, then code x count for each
    // kind, in the table's own order.
    static QString Ids(const char* what, const DropManager::IdTable& ids)
    {
        QString text = QLatin1String(what);
        for (auto it = ids.cbegin(); it != ids.cend(); ++it)
            text += QStringLiteral(" %1x%2").arg(int(it.key())).arg(it.value().size());
        return text;
    }

    QStringList accepted;
    // A link is left out on purpose of the tests: a drag that offers only a link then has no
    // action in common with the validator. The test of links adds it.
    Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    bool can = true;
    bool throwing = false;
    QStringList calls;
};

class DropManagerTest : public zdtest::ShotModelFixture {
protected:
    // The shot comes first, because the plane goes into its project and the plugin manager into
    // its document. Both matter for payloads: a bin item has to be found in the project, and an
    // effect among the installed plugins. The plane and the blur effect are the ones the tests can
    // name.
    void SetUp() override
    {
        BuildShot(0, 100);
        plane = SolidAsset::Create(L"Plane", KespColor(1, 0, 0, 1, false), 64, 48, 1.0);
        project->Assets().All().PushBack(plane);
        plugins = std::make_shared<testkit::TestPluginManager>();
        document->SetPluginManager(plugins);
        // Qt delivers a drag enter only to a widget that accepts drops; without this the event
        // filter would see none.
        target.setAcceptDrops(true);
        Make(qvtl::QvID::Null());
    }

    // Puts a new manager on the target and connects its signals to the log. The old manager is
    // destroyed when the pointer is assigned, and Qt then drops its event filter and connections,
    // so a second call in a test doesn't log signals twice. The one recorder serves as both
    // validator and delegate, which puts questions and drops into a single ordered list of calls.
    void Make(const qvtl::QvID& owner)
    {
        manager = std::make_unique<DropManager>(owner, &recorder, &recorder, nullptr);
        manager->SetModel(model);
        target.installEventFilter(manager.get());
        QObject::connect(manager.get(), &DropManager::SignalDragAccepted, [this] { signals_ << "accepted"; });
        QObject::connect(manager.get(), &DropManager::SignalDragEnter, [this](const DropManager::DropData& data) {
            signals_ << QStringLiteral("enter %1 %2 %3").arg(data.dropIndex).arg(data.dropFrame).arg(data.dropLength);
            // Only the address is kept, to be compared with the manager's own record later.
            seen = &data;
        });
        QObject::connect(manager.get(), &DropManager::SignalDragMoved,
                         [this](const DropManager::DropData&) { signals_ << "moved"; });
        QObject::connect(manager.get(), &DropManager::SignalDragRejected, [this] { signals_ << "rejected"; });
        QObject::connect(manager.get(), &DropManager::SignalDrop, [this] { signals_ << "drop"; });
    }

    /// A drag enter; the event's acceptance and drop action.
    /// Ctrl and Shift together propose a link, as the platform's drag does.
    std::pair<bool, Qt::DropAction> Enter(const QMimeData& data, Qt::DropActions actions = Qt::CopyAction,
                                          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Qt creates drop events in the ignored state, so an accepted one was accepted by the
        // manager. sendEvent returns after the handling is over, so the result can be read at
        // once.
        QDragEnterEvent enter(QPoint(10, 10), actions, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(&target, &enter);
        return {enter.isAccepted(), enter.dropAction()};
    }

    // Sends the drop alone. The callers send an enter first, since a drop ends a drag that is
    // already under way.
    bool Drop(const QMimeData& data, Qt::DropActions actions, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QDropEvent drop(QPoint(10, 10), actions, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(&target, &drop);
        return drop.isAccepted();
    }

    // Builds the XML of a drag from the media bin, with one Asset element for each identifier.
    // Duplicates are kept: the plane given twice reaches the delegate as two objects.
    QString MediaPayload(const QList<qvtl::QvID>& ids) const
    {
        QString xml = QStringLiteral("<?xml version=\"1.0\"?><MediaData><Folders/><Assets>");
        for (const auto& id : ids)
            xml += QStringLiteral("<Asset Type=\"2\" ID=\"%1\"/>").arg(Text(id));
        return xml + QStringLiteral("</Assets></MediaData>");
    }

    QWidget target;
    Recorder recorder;
    std::unique_ptr<DropManager> manager;
    std::shared_ptr<SolidAsset> plane;
    std::shared_ptr<testkit::TestPluginManager> plugins;
    // The underscore is needed: Qt defines signals as a macro, so the plain word can't serve as a
    // member's name.
    QStringList signals_;
    const DropManager::DropData* seen = nullptr;
};

TEST_F(DropManagerTest, AFreshRecordAppendsNothingAndANewDragStartsFromOne)
{
    const DropManager::DropData fresh;
    // These defaults show through when the validator says no: the next test then reads 0 for the
    // index and a null indicator position.
    EXPECT_TRUE(fresh.hasDropIndex);
    EXPECT_EQ(fresh.dropMode, 100);
    EXPECT_EQ(fresh.dropIndex, 0);
    EXPECT_TRUE(fresh.indicatorPos.isNull());
    EXPECT_TRUE(fresh.targetIDs[0].IsNull());
}

TEST_F(DropManagerTest, AnEnterSignalsAcceptedThenEnterAndAsksForTheTargetOnlyWhenTheValidatorSaysYes)
{
    const QString mask = MimeFormat::Mask();
    recorder.accepted = QStringList{mask};
    QMimeData data;
    data.setData(mask, MimeFormat::WriteIdentifierDragList(1600, {Text(qvtl::QvID::Generate())}));
    // The order of the rows counts. The yes fills the record with 7, 3, 4 and a position; the no
    // after it must report 0 0 0 and a null point, so an enter doesn't inherit values from the
    // drag before it.
    const struct {
        bool can;
        QStringList calls;
        QString enter;
        Qt::DropAction action;
    } rows[] = {
        {true, {"can", "index", "frame", "length"}, "enter 7 3 4", Qt::CopyAction},
        {false, {"can"}, "enter 0 0 0", Qt::IgnoreAction},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.can);
        recorder.can = row.can;
        recorder.calls.clear();
        signals_.clear();
        const auto [accepted, action] = Enter(data);
        // Accepted either way, so that moves to a better place still arrive.
        EXPECT_TRUE(accepted);
        // The validator's no shows in the action, not in the acceptance: the event stays accepted
        // but carries IgnoreAction.
        EXPECT_EQ(action, row.action);
        EXPECT_EQ(recorder.calls, row.calls);
        EXPECT_EQ(signals_, (QStringList{"accepted", row.enter}));
        // The signal passed the manager's own record.
        EXPECT_EQ(seen, &manager->Data());
        EXPECT_EQ(manager->DragAccepted(), row.can);
        EXPECT_EQ(manager->Data().indicatorPos, row.can ? QPoint(40, 50) : QPoint());
    }
}

TEST_F(DropManagerTest, DragsAreRefusedAtEnterWithoutACommonActionAnotherOwnersTextOrNoAcceptedFormat)
{
    const qvtl::QvID owner = qvtl::QvID::Generate();
    // Replaces the manager from SetUp, which had no owner and so would let any text pass.
    Make(owner);
    const QString mask = MimeFormat::Mask();
    recorder.accepted = QStringList{mask};
    const QByteArray payload = MimeFormat::WriteIdentifierDragList(1600, {Text(qvtl::QvID::Generate())});
    // The text is compared with the owner only when there is one, so a drag without text passes.
    // Text that isn't the owner's identifier is refused, whether it is another identifier or no
    // identifier at all. The link fails because the recorder supports only copy and move, and the
    // last row because its format isn't on the accepted list.
    const struct {
        const char* what;
        QString text; // null: no text
        QString format;
        Qt::DropActions actions;
        bool accepted;
    } rows[] = {
        {"no text", QString(), mask, Qt::CopyAction, true},
        {"the owner's id", Text(owner), mask, Qt::CopyAction, true},
        {"another id", Text(qvtl::QvID::Generate()), mask, Qt::CopyAction, false},
        {"no id at all", QStringLiteral("layer"), mask, Qt::CopyAction, false},
        {"a link only", QString(), mask, Qt::LinkAction, false},
        {"another edition's format", QString(), QStringLiteral("application/kesp-mask-corvel"), Qt::CopyAction, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QMimeData data;
        data.setData(row.format, payload);
        // A null string means that no text is set at all, which differs from a text that is empty.
        if (!row.text.isNull())
            data.setText(row.text);
        recorder.calls.clear();
        signals_.clear();
        EXPECT_EQ(Enter(data, row.actions).first, row.accepted);
        // A refusal gives the one signal "rejected", with neither "accepted" nor "enter" before
        // it.
        const QStringList expected = row.accepted ? QStringList{"accepted", "enter 7 3 4"} : QStringList{"rejected"};
        EXPECT_EQ(signals_, expected);
        // A refused drag is not read further: the validator is never asked.
        if (!row.accepted) {
            EXPECT_TRUE(recorder.calls.isEmpty());
        }
    }
    // A manager without an owner takes any text.
    Make(qvtl::QvID::Null());
    QMimeData data;
    data.setData(mask, payload);
    data.setText(QStringLiteral("anything"));
    EXPECT_TRUE(Enter(data).first);
}

TEST_F(DropManagerTest, DamagedOrForeignPayloadsAreRefusedAtEnter)
{
    const QString layers = MimeFormat::CompositionLayer();
    const QString visual = MimeFormat::EffectsResource("visualeffect");
    recorder.accepted = QStringList{layers, visual, MimeFormat::MediaTree()};
    const QString id = Text(qvtl::QvID::Generate());
    // Two identifiers with the last ten bytes cut off: the code and count are still in order, but
    // the second identifier can't be read to its end.
    QByteArray cut = MimeFormat::WriteIdentifierDragList(1508, {id, id});
    cut.chop(10);
    QByteArray huge;
    {
        QDataStream out(&huge, QIODevice::WriteOnly);
        // Code, count, identifier: the count claims a million entries while the bytes hold one.
        // The reader has to refuse this from the data, whatever the count says.
        out << qint32(1508) << qint32(1000000) << id;
    }
    // A right format name isn't enough. The code inside must belong to the format (1600 under the
    // layers' format fails), the entries must be identifiers, and effects and bin items must also
    // be known here: a well-formed identifier that no plugin or project asset has is refused.
    const struct {
        const char* what;
        QString format;
        QByteArray bytes;
        bool accepted;
    } rows[] = {
        {"layers", layers, MimeFormat::WriteIdentifierDragList(1508, {id}), true},
        {"a count past the bytes", layers, huge, false},
        {"ends early", layers, cut, false},
        {"another kind's code", layers, MimeFormat::WriteIdentifierDragList(1600, {id}), false},
        {"no identifier", layers, MimeFormat::WriteIdentifierDragList(1508, {QStringLiteral("x")}), false},
        {"an installed effect", visual, MimeFormat::WriteTextList({Text(testkit::TestPluginManager::BlurID)}), true},
        {"an effect nobody installed", visual, MimeFormat::WriteTextList({id}), false},
        {"a bin item", MimeFormat::MediaTree(), MediaPayload({plane->ID()}).toUtf8(), true},
        {"an asset of another project", MimeFormat::MediaTree(), MediaPayload({qvtl::QvID::Generate()}).toUtf8(),
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QMimeData data;
        data.setData(row.format, row.bytes);
        EXPECT_EQ(Enter(data).first, row.accepted);
    }
}

TEST_F(DropManagerTest, FormatsFollowTheValidatorsOrderAndALinkBecomesAMove)
{
    // Masks stand first in this list but aren't in the data, and the data gets forces before
    // layers. The record must therefore list layers, then forces: the validator's order, less what
    // is absent.
    recorder.accepted = QStringList{MimeFormat::Mask(), MimeFormat::CompositionLayer(), MimeFormat::Force()};
    // With links supported, the proposed link isn't refused for want of a common action, and the
    // change to a move can be seen.
    recorder.actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QMimeData data;
    const QString id = Text(qvtl::QvID::Generate());
    data.setData(MimeFormat::Force(), MimeFormat::WriteIdentifierDragList(1706, {id}));
    data.setData(MimeFormat::CompositionLayer(), MimeFormat::WriteIdentifierDragList(1508, {id}));
    // Bytes that are no identifier list: the format isn't accepted, so they must neither refuse
    // the drag nor appear among its formats.
    data.setData(MimeFormat::Tracker(), QByteArray("ignored"));
    const Qt::KeyboardModifiers link = Qt::ControlModifier | Qt::ShiftModifier;
    const auto [accepted, action] = Enter(data, Qt::LinkAction | Qt::CopyAction | Qt::MoveAction, link);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(action, Qt::MoveAction);
    EXPECT_EQ(manager->Data().formats, (QStringList{MimeFormat::CompositionLayer(), MimeFormat::Force()}));

    // Another point than the enter's (10, 10), so the global position checked below can only come
    // from the move.
    QDragMoveEvent move(QPoint(12, 12), Qt::LinkAction | Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, link);
    // Checks the premise: if the platform didn't propose a link here, the move action below would
    // prove nothing.
    ASSERT_EQ(move.proposedAction(), Qt::LinkAction);
    QApplication::sendEvent(&target, &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::MoveAction);
    EXPECT_EQ(manager->Data().globalPos, target.mapToGlobal(QPoint(12, 12)));

    // Both identifier formats reach the move, in the validator's order.
    recorder.calls.clear();
    // The drop asks the validator once more, then calls the delegate once per format instead of
    // joining both kinds in one table.
    EXPECT_TRUE(Drop(data, Qt::LinkAction | Qt::CopyAction | Qt::MoveAction, link));
    EXPECT_EQ(recorder.calls, (QStringList{"can", "move 1508x1", "move 1706x1"}));
}

TEST_F(DropManagerTest, ARefreshReasksOnlyWhileTheDragIsAccepted)
{
    recorder.accepted = QStringList{MimeFormat::Mask()};
    QMimeData data;
    data.setData(MimeFormat::Mask(), MimeFormat::WriteIdentifierDragList(1600, {Text(qvtl::QvID::Generate())}));
    Enter(data);
    signals_.clear();
    // No event is sent here: the refresh repeats the question for the drag as it stands and
    // reports it as a move.
    manager->RefreshDragState();
    EXPECT_EQ(signals_, QStringList{"moved"});

    recorder.can = false;
    QDragMoveEvent move(QPoint(12, 12), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &move);
    // A no during a move leaves the event unaccepted, unlike a no at the enter.
    EXPECT_FALSE(move.isAccepted());
    // The validator would say yes again, so the silence after the refresh comes from the refused
    // state of the drag and not from a fresh refusal.
    recorder.can = true;
    signals_.clear();
    recorder.calls.clear();
    manager->RefreshDragState();
    EXPECT_TRUE(signals_.isEmpty());
    EXPECT_TRUE(recorder.calls.isEmpty());
}

TEST_F(DropManagerTest, TheDropHandsEachFormatsObjectsToTheDelegate)
{
    recorder.accepted = QStringList{MimeFormat::MediaTree(), MimeFormat::EffectsResource("visualeffect"),
                                    MimeFormat::EffectsResource("visualeffect-componly"), MimeFormat::Mask(),
                                    MimeFormat::SequenceObject()};
    const QString blur = Text(testkit::TestPluginManager::BlurID);
    const QString id = Text(qvtl::QvID::Generate());
    // Mime data is a QObject and can't be copied, so the rows hold it by shared pointer.
    const auto shape = [](std::initializer_list<std::pair<QString, QByteArray>> entries) {
        auto data = std::make_shared<QMimeData>();
        for (const auto& [format, bytes] : entries)
            data->setData(format, bytes);
        return data;
    };
    // Objects of one kind from several formats are gathered into one external call: one blur from
    // the first effect format and two from the second give 1902x3. Masks follow the action of the
    // drop, copy or move. Clips don't: offered as a copy but without Ctrl, they still arrive as a
    // move. The row of clips has to stay last, because the offset checked after the loop is read
    // from its payload.
    const struct {
        const char* what;
        std::shared_ptr<QMimeData> data;
        Qt::DropAction action;
        QStringList calls;
    } rows[] = {
        {"bin items: the asset under its kind",
         shape({{MimeFormat::MediaTree(), MediaPayload({plane->ID(), plane->ID()}).toUtf8()}}),
         Qt::CopyAction,
         {"external 1403x2"}},
        {"effects of two formats accumulate",
         shape({{MimeFormat::EffectsResource("visualeffect"), MimeFormat::WriteTextList({blur})},
                {MimeFormat::EffectsResource("visualeffect-componly"), MimeFormat::WriteTextList({blur, blur})}}),
         Qt::CopyAction,
         {"external 1902x3"}},
        {"masks copied",
         shape({{MimeFormat::Mask(), MimeFormat::WriteIdentifierDragList(1600, {id, id})}}),
         Qt::CopyAction,
         {"copy 1600x2"}},
        {"masks moved",
         shape({{MimeFormat::Mask(), MimeFormat::WriteIdentifierDragList(1600, {id})}}),
         Qt::MoveAction,
         {"move 1600x1"}},
        {"clips without Ctrl move",
         shape({{MimeFormat::SequenceObject(), MimeFormat::WriteSequenceDragList(5, {id})}}),
         Qt::CopyAction,
         {"move 1206x1"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A row needs its own enter, since the drop before it ended the drag.
        ASSERT_TRUE(Enter(*row.data, row.action).first);
        recorder.calls.clear();
        signals_.clear();
        EXPECT_TRUE(Drop(*row.data, row.action));
        // The validator's question at the drop is covered elsewhere; taking it out leaves the
        // calls to the delegate.
        recorder.calls.removeAll("can");
        EXPECT_EQ(recorder.calls, row.calls);
        EXPECT_EQ(signals_, QStringList{"drop"});
        EXPECT_FALSE(manager->DragAccepted());
    }
    // The 5 is the first argument of the clips' list in the last row; the record still holds it
    // after the drop is over.
    EXPECT_EQ(manager->Data().grabOffset, 5);
}

TEST_F(DropManagerTest, AFailingDelegateIsToldOnceAndTheDropEndsAsADrop)
{
    QStringList shown;
    // Messages go into a list instead of to the user. The setter is static, so the function
    // belongs to the class and not to this one manager.
    DropManager::SetMessageFunction([&shown](QWidget*, const QString& text) { shown << text; });
    recorder.accepted = QStringList{MimeFormat::MediaTree()};
    recorder.throwing = true;
    QMimeData data;
    data.setData(MimeFormat::MediaTree(), MediaPayload({plane->ID()}).toUtf8());
    ASSERT_TRUE(Enter(data).first);
    signals_.clear();
    // The exception stays inside the manager: the event is accepted and the drop signal sent as
    // after a success, and the exception's text reaches the user in one message.
    EXPECT_TRUE(Drop(data, Qt::CopyAction));
    EXPECT_EQ(signals_, QStringList{"drop"});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().contains("broken"));
    // The function holds a reference to the local list, so an empty one takes its place before the
    // list goes away.
    DropManager::SetMessageFunction({});
}

} // namespace
