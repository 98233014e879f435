// The particle part commands on a real composite-shot model: what each does to the lists and
// the parent identifiers, and the messages the model's observers receive.

#include "../composition/tools/ToolsShotFixture.h"

#include "commands/particles/ParticleListCommands.h"
#include "commands/particles/ParticleMoveCommands.h"
#include "commands/particles/SetEmitterShapeCmd.h"
#include "commands/particles/SetEmitterStrategyCmd.h"
#include "commands/particles/SetForceStrategyCmd.h"
#include "common/CommandTransaction.h"
#include "common/CommonModel.h"
#include "common/FieldChangeMsg.h"
#include "common/InsertMsg.h"
#include "common/ModelObserverAdaptor.h"
#include "common/MoveMsg.h"
#include "common/RemoveMsg.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/panel/CompositionPanelWidget.h"
#include "composition/tools/CompositionTools.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/parts/DirectionStrategy.h"
#include "engines/pyxa/parts/EmitterShape.h"
#include "engines/pyxa/parts/ForceStrategy.h"
#include "inspector/TimelinePropertyTree.h"

#include <QApplication>

#include <boost/any.hpp>

#include <functional>
#include <set>
#include <sstream>

using namespace kesp::ui::common;
using kesp::ui::common::TimelinePropertyTree;
namespace pyxa = kesp::pyxa;
namespace ledra = kesp::ledra;

namespace {

/// The messages of a model, one line each: "insert 1706 <id> parent <id> at 1", "remove ...",
/// "move 1705 <id> field 4202 <old parent>:0 -> <new parent>:1", "field 2500 <id> 5600".
class Recorder : public ModelObserverAdaptor<CommonModel> {
public:
    // Runs once per model message and stores at most one line for it. A kind outside `watch` is
    // dropped first; then the switch on the message type picks the cast and the text. The two
    // `return` statements inside the switch skip the `push_back` at the end, so a dropped message
    // leaves no empty line behind.
    void OnMessage(const Message& message) override
    {
        // The model follows a part's message with those of the parts it carries; only the
        // watched kinds are the commands' own.
        if (!watch.count(MessageKind(message)))
            return;
        std::ostringstream line;
        switch (message.Type()) {
        case MsgInsert: {
            const auto& m = static_cast<const InsertMsg&>(message);
            line << "insert " << m.type << ' ' << m.id.ToStdString() << " parent " << m.parentId.ToStdString() << " at "
                 << m.index;
            objects.push_back(m.object);
            break;
        }
        case MsgRemove: {
            const auto& m = static_cast<const RemoveMsg&>(message);
            line << "remove " << m.type << ' ' << m.id.ToStdString() << " parent " << m.parentId.ToStdString() << " at "
                 << m.index << " flags " << m.flags;
            objects.push_back(m.object);
            // The hook runs while the removal is still being delivered and before its line is
            // stored, so a test can look at the part in the state the observers find it in.
            if (onRemove)
                onRemove();
            break;
        }
        case MsgMove: {
            const auto& m = static_cast<const MoveMsg&>(message);
            line << "move " << m.type << ' ' << m.id.ToStdString() << " field " << m.field << ' '
                 << m.oldParentID.ToStdString() << ':' << m.oldIndex << " -> " << m.newParentID.ToStdString() << ':'
                 << m.newIndex;
            break;
        }
        case MsgFieldChange: {
            const auto& m = static_cast<const FieldChangeMsg&>(message);
            // Of the field changes only those of tree rows are kept. A field change of a watched
            // part, such as an emitter, passes the `watch` test but is dropped here, so it can't
            // upset a test that compares the whole list.
            if (m.type != TypeTreeItem)
                return;
            line << "field " << m.type << ' ' << m.id.ToStdString() << ' ' << m.field;
            break;
        }
        default: return;
        }
        lines.push_back(line.str());
    }
    // Starts a new recording. `watch` and `onRemove` stay as they are, so a test that narrows the
    // filter keeps it across its undo and redo steps.
    void Clear()
    {
        lines.clear();
        objects.clear();
    }
    // Reads the part type out of the message, which the message classes hold in their own `type`
    // members; the cast is right only because `Type()` has been matched first. For other messages
    // it gives 0, and even if 0 were watched the switch in `OnMessage` would still drop them.
    static int MessageKind(const Message& message)
    {
        switch (message.Type()) {
        case MsgInsert: return static_cast<const InsertMsg&>(message).type;
        case MsgRemove: return static_cast<const RemoveMsg&>(message).type;
        case MsgMove: return static_cast<const MoveMsg&>(message).type;
        case MsgFieldChange: return static_cast<const FieldChangeMsg&>(message).type;
        default: return 0;
        }
    }
    // The default kinds leave out `TypeForceType`, `TypeEmitterShape` and `TypeEmitterTrajectory`.
    // Tests that replace one of those assign a set of their own, otherwise the replacement would
    // record nothing.
    std::set<int> watch{TypeEmitter, TypeParticleSystem, TypeDeflector, TypeForce, TypeMobileEmitter, TypeTreeItem};
    std::vector<std::string> lines;
    std::vector<boost::any> objects;
    // Optional; an empty function is skipped when a removal arrives.
    std::function<void()> onRemove;
};

std::string Id(const qvtl::QvID& id) { return id.ToStdString(); }

/// The lines about the object that `expected`'s first line names: the model follows a part's
/// message with messages of the parts it carries.
std::vector<std::string> About(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    // With nothing expected there is no object to filter by, so all lines are returned and the
    // comparison fails if anything was recorded.
    if (expected.empty())
        return lines;
    // The third word of a line is the object's identifier: "insert 1706 X parent Y at 1" gives
    // word "insert", kind "1706" and id "X".
    std::istringstream first(expected.front());
    std::string word, kind, id;
    first >> word >> kind >> id;
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string w, k, i;
        in >> w >> k >> i;
        // Only the identifier is matched, not the verb, so a second or a wrong message about the
        // same object is kept and makes the comparison fail. Lines about other objects and row
        // changes are left out.
        if (i == id && w != "field")
            kept.push_back(line);
    }
    return kept;
}

// This and the next two helpers build the text a test expects. The comparison is by string, so
// their wording and spacing must match what `Recorder::OnMessage` writes; change both together.
std::string Insert(int type, const qvtl::QvID& id, const qvtl::QvID& parent, int index)
{
    return "insert " + std::to_string(type) + ' ' + Id(id) + " parent " + Id(parent) + " at " + std::to_string(index);
}

std::string Remove(int type, const qvtl::QvID& id, const qvtl::QvID& parent, int index)
{
    // The flags are fixed at 0, so a removal posted with any other flags fails the tests that use
    // this helper.
    return "remove " + std::to_string(type) + ' ' + Id(id) + " parent " + Id(parent) + " at " + std::to_string(index)
        + " flags 0";
}

// Source first, then destination, each as parent and index. The expected undo of a move is the
// same call with the two ends swapped.
std::string Move(int type, const qvtl::QvID& id, int field, const qvtl::QvID& from, int fromIndex, const qvtl::QvID& to,
                 int toIndex)
{
    return "move " + std::to_string(type) + ' ' + Id(id) + " field " + std::to_string(field) + ' ' + Id(from) + ':'
        + std::to_string(fromIndex) + " -> " + Id(to) + ':' + std::to_string(toIndex);
}

class ParticleCommandsTest : public zdtest::ToolsShotFixture {
protected:
    void SetUp() override
    {
        ToolsShotFixture::SetUp();
        // Attached only after the base fixture has set itself up, because `model` comes from
        // there.
        recorder.SetModel(model);
    }
    void TearDown() override { recorder.SetModel(nullptr); }

public:
    // Public, like the two using-declarations after it, because the lambdas in `kStructureCases`
    // are not members and reach the fixture through a reference.
    void Push(AbstractCommand* command) { CommonModel::Push(model, command); }
    using ShotModelFixture::model;
    using ToolsShotFixture::System;
    Recorder recorder;
};

/// One of the fifteen commands: how to build it on the fixture's objects, what it moves, the
/// messages of its redo and the undo text.
struct StructureCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores, as GoogleTest demands.
    const char* name;
    // Builds the command but doesn't push it. It may first push other commands to prepare the
    // lists, and then has to clear the recorder itself.
    std::function<AbstractCommand*(ParticleCommandsTest&)> make;
    const char* text;
    // `redo` and `undo` are functions rather than ready lists because the identifiers they print
    // belong to objects of the running fixture, or to a part that `make` has only just created.
    // Call them after `make`.
    std::function<std::vector<std::string>(ParticleCommandsTest&)> redo;
    std::function<std::vector<std::string>(ParticleCommandsTest&)> undo;
};

class StructureCommands : public ParticleCommandsTest, public ::testing::WithParamInterface<StructureCase> { };

// Takes one table row through push, undo and redo. The last step is compared with the same lines
// as the first, so a command that loses its index or its object on undo is caught when it runs
// again.
TEST_P(StructureCommands, RedoUndoRedoPostOneMessageEach)
{
    const StructureCase& row = GetParam();
    // The test owns the command only until it is pushed; from then on the undo stack does. The
    // text is read before that, so a command has to set it in its constructor.
    AbstractCommand* command = row.make(*this);
    EXPECT_EQ(command->text(), QString::fromLatin1(row.text));
    Push(command);
    EXPECT_EQ(About(recorder.lines, row.redo(*this)), row.redo(*this));
    recorder.Clear();
    // Undoes only the command under test. Anything `make` pushed to prepare the lists lies below
    // it on the stack and stays in effect.
    Stack().undo();
    EXPECT_EQ(About(recorder.lines, row.undo(*this)), row.undo(*this));
    recorder.Clear();
    Stack().redo();
    EXPECT_EQ(About(recorder.lines, row.redo(*this)), row.redo(*this));
}

using P = ParticleCommandsTest&;
using Lines = std::vector<std::string>;

// Parts created by a `make` lambda, kept so that the `redo` and `undo` lambdas of the same row can
// name their identifiers. Each is null until its `make` has run and is overwritten when that runs
// again.
std::shared_ptr<pyxa::Force> gNewForce;
std::shared_ptr<pyxa::Deflector> gNewDeflector;
std::shared_ptr<pyxa::RootEmitterSystem> gNewEmitter;
std::shared_ptr<pyxa::FreeEmitterSystem> gNewMobile;
std::shared_ptr<pyxa::ParticleSystem> gNewSystem;

// Rows come in groups of insert, remove and move for each kind of part. An insert's undo is a
// removal at the same index and the other way round. The fixture's force, deflector and emitter
// are expected at index 0 of `particles`, the mobile emitter and the particle system at index 0 of
// `emitter`.
const StructureCase kStructureCases[] = {
    {"InsertForce",
     [](P t) { return new InsertForceCmd(t.model, gNewForce = pyxa::Force::Create(L"F"), t.particles, 0); },
     "Insert Force", [](P t) { return Lines{Insert(TypeForce, gNewForce->ID(), t.particles->ID(), 0)}; },
     [](P t) { return Lines{Remove(TypeForce, gNewForce->ID(), t.particles->ID(), 0)}; }},
    {"RemoveForce", [](P t) { return new RemoveForceCmd(t.model, t.force, t.particles); }, "Remove Force",
     [](P t) { return Lines{Remove(TypeForce, t.force->ID(), t.particles->ID(), 0)}; },
     [](P t) { return Lines{Insert(TypeForce, t.force->ID(), t.particles->ID(), 0)}; }},
    {"MoveForce",
     [](P t) {
         // A move from 0 to 1 needs a second entry, since index 1 is past the end of a list whose
         // only entry has been taken out. The recorder is cleared so that this preparing insert
         // isn't taken for part of the move.
         t.Push(new InsertForceCmd(t.model, pyxa::Force::Create(L"Second"), t.particles, 1));
         t.recorder.Clear();
         return new MoveForceCmd(t.model, t.force, t.particles, 0, t.particles, 1);
     },
     "Move Force",
     [](P t) { return Lines{Move(TypeForce, t.force->ID(), 4303, t.particles->ID(), 0, t.particles->ID(), 1)}; },
     [](P t) { return Lines{Move(TypeForce, t.force->ID(), 4303, t.particles->ID(), 1, t.particles->ID(), 0)}; }},
    {"InsertDeflector",
     [](P t) { return new InsertDeflectorCmd(t.model, gNewDeflector = pyxa::Deflector::Create(L"D"), t.particles, 1); },
     "Insert Deflector", [](P t) { return Lines{Insert(TypeDeflector, gNewDeflector->ID(), t.particles->ID(), 1)}; },
     [](P t) { return Lines{Remove(TypeDeflector, gNewDeflector->ID(), t.particles->ID(), 1)}; }},
    {"RemoveDeflector", [](P t) { return new RemoveDeflectorCmd(t.model, t.deflector, t.particles); },
     "Remove Deflector", [](P t) { return Lines{Remove(TypeDeflector, t.deflector->ID(), t.particles->ID(), 0)}; },
     [](P t) { return Lines{Insert(TypeDeflector, t.deflector->ID(), t.particles->ID(), 0)}; }},
    {"MoveDeflector",
     [](P t) {
         // Same preparation as for the force: two deflectors, so that the fixture's one can go
         // from 0 to 1.
         t.Push(new InsertDeflectorCmd(t.model, pyxa::Deflector::Create(L"Second"), t.particles, 1));
         t.recorder.Clear();
         return new MoveDeflectorCmd(t.model, t.deflector, t.particles, 0, t.particles, 1);
     },
     "Move Deflector",
     [](P t) {
         return Lines{Move(TypeDeflector, t.deflector->ID(), 4202, t.particles->ID(), 0, t.particles->ID(), 1)};
     },
     [](P t) {
         return Lines{Move(TypeDeflector, t.deflector->ID(), 4202, t.particles->ID(), 1, t.particles->ID(), 0)};
     }},
    {"InsertEmitter",
     [](P t) {
         // Index 1 places the new emitter behind the fixture's own, which is at 0.
         return new InsertRootEmitterSystemCmd(t.model, gNewEmitter = pyxa::RootEmitterSystem::Create(L"E"),
                                               t.particles, 1);
     },
     "Insert Emitter", [](P t) { return Lines{Insert(TypeEmitter, gNewEmitter->ID(), t.particles->ID(), 1)}; },
     [](P t) { return Lines{Remove(TypeEmitter, gNewEmitter->ID(), t.particles->ID(), 1)}; }},
    {"RemoveEmitter", [](P t) { return new RemoveRootEmitterSystemCmd(t.model, t.emitter, t.particles); },
     "Remove Emitter", [](P t) { return Lines{Remove(TypeEmitter, t.emitter->ID(), t.particles->ID(), 0)}; },
     [](P t) { return Lines{Insert(TypeEmitter, t.emitter->ID(), t.particles->ID(), 0)}; }},
    {"MoveEmitter",
     [](P t) {
         t.Push(new InsertRootEmitterSystemCmd(t.model, pyxa::RootEmitterSystem::Create(L"Second"), t.particles, 1));
         t.recorder.Clear();
         return new MoveRootEmitterSystemCmd(t.model, t.emitter, t.particles, 0, t.particles, 1);
     },
     "Move Emitter",
     [](P t) { return Lines{Move(TypeEmitter, t.emitter->ID(), 4103, t.particles->ID(), 0, t.particles->ID(), 1)}; },
     [](P t) { return Lines{Move(TypeEmitter, t.emitter->ID(), 4103, t.particles->ID(), 1, t.particles->ID(), 0)}; }},
    {"InsertMobileEmitter",
     [](P t) {
         // Inserted at 0, ahead of the fixture's mobile emitter. The undo must take out the entry
         // at 0 again, which is the new one and not the one that was there first.
         return new InsertFreeEmitterSystemCmd(t.model, gNewMobile = pyxa::FreeEmitterSystem::Create(L"M"), t.emitter,
                                               0);
     },
     "Insert Mobile Emitter",
     [](P t) { return Lines{Insert(TypeMobileEmitter, gNewMobile->ID(), t.emitter->ID(), 0)}; },
     [](P t) { return Lines{Remove(TypeMobileEmitter, gNewMobile->ID(), t.emitter->ID(), 0)}; }},
    {"RemoveMobileEmitter", [](P t) { return new RemoveFreeEmitterSystemCmd(t.model, t.mobile, t.emitter); },
     "Remove Mobile Emitter", [](P t) { return Lines{Remove(TypeMobileEmitter, t.mobile->ID(), t.emitter->ID(), 0)}; },
     [](P t) { return Lines{Insert(TypeMobileEmitter, t.mobile->ID(), t.emitter->ID(), 0)}; }},
    {"MoveMobileEmitter",
     [](P t) {
         // Here the parent is the emitter, not the effect. The expected field is 4103, as in the
         // emitter's own move, so the type and the parent are what tell the two kinds of line
         // apart.
         t.Push(new InsertFreeEmitterSystemCmd(t.model, pyxa::FreeEmitterSystem::Create(L"Second"), t.emitter, 1));
         t.recorder.Clear();
         return new MoveFreeEmitterSystemCmd(t.model, t.mobile, t.emitter, 0, t.emitter, 1);
     },
     "Move Mobile Emitter",
     [](P t) { return Lines{Move(TypeMobileEmitter, t.mobile->ID(), 4103, t.emitter->ID(), 0, t.emitter->ID(), 1)}; },
     [](P t) { return Lines{Move(TypeMobileEmitter, t.mobile->ID(), 4103, t.emitter->ID(), 1, t.emitter->ID(), 0)}; }},
    {"InsertParticleSystem",
     [](P t) { return new InsertParticleSystemCmd(t.model, gNewSystem = t.System(L"S"), EmitterVariant(t.mobile), 1); },
     "Insert Particle System",
     [](P t) { return Lines{Insert(TypeParticleSystem, gNewSystem->ID(), t.mobile->ID(), 1)}; },
     [](P t) { return Lines{Remove(TypeParticleSystem, gNewSystem->ID(), t.mobile->ID(), 1)}; }},
    {"RemoveParticleSystem",
     [](P t) { return new RemoveParticleSystemCmd(t.model, t.system, EmitterVariant(t.emitter)); },
     "Remove Particle System",
     [](P t) { return Lines{Remove(TypeParticleSystem, t.system->ID(), t.emitter->ID(), 0)}; },
     [](P t) { return Lines{Insert(TypeParticleSystem, t.system->ID(), t.emitter->ID(), 0)}; }},
    {"MoveParticleSystem",
     [](P t) {
         // The one move in the table that changes the parent: from index 0 of the emitter to index
         // 1 of the mobile emitter, which needs a system of its own already at 0. This command's
         // text also carries the two indices, "(0->1)", where the other moves have a fixed text.
         return new MoveParticleSystemCmd(t.model, t.system, EmitterVariant(t.emitter), 0, EmitterVariant(t.mobile), 1);
     },
     "Move Particle System (0->1)",
     [](P t) { return Lines{Move(TypeParticleSystem, t.system->ID(), 4410, t.emitter->ID(), 0, t.mobile->ID(), 1)}; },
     [](P t) { return Lines{Move(TypeParticleSystem, t.system->ID(), 4410, t.mobile->ID(), 1, t.emitter->ID(), 0)}; }},
};

// Names each instance after its row, for example
// `Each/StructureCommands.RedoUndoRedoPostOneMessageEach/InsertForce`, so a failure points at the
// command rather than at a number.
INSTANTIATE_TEST_SUITE_P(Each, StructureCommands, ::testing::ValuesIn(kStructureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleCommandsTest, InsertSetsTheParentAndRemoveClearsItOnlyAfterItsMessage)
{
    const auto added = System(L"Added");
    std::string parentSeenByObservers;
    // Notes the parent at the moment the removal message arrives. Observers need it to find where
    // the part was, so the command may clear it only once the message has gone out.
    recorder.onRemove = [&] { parentSeenByObservers = Id(added->ParentID()); };
    // An index equal to the list's size is allowed and means the end. The fixture's emitter holds
    // one system, so the new one goes to index 1.
    Push(new InsertParticleSystemCmd(model, added, EmitterVariant(emitter), emitter->ParticleSystems().size()));
    EXPECT_EQ(emitter->ParticleSystems().Back(), added) << "the count appends";
    EXPECT_EQ(added->ParentID(), emitter->ID());
    Stack().undo();
    EXPECT_EQ(parentSeenByObservers, Id(emitter->ID()));
    EXPECT_TRUE(added->ParentID().IsNull());
    EXPECT_EQ(emitter->ParticleSystems().size(), 1u);
}

TEST_F(ParticleCommandsTest, RemovingTheSecondOfThreeForcesAndTwoInOneTransaction)
{
    const auto second = pyxa::Force::Create(L"Second");
    const auto third = pyxa::Force::Create(L"Third");
    Push(new InsertForceCmd(model, second, particles, 1));
    Push(new InsertForceCmd(model, third, particles, 2));
    // Forgets the two preparing inserts without undoing them: the list keeps its three forces, and
    // the transaction below becomes the only step, which the checks on `count()` and `text(0)`
    // count on.
    Stack().clear();
    recorder.Clear();
    {
        // Gathers the commands pushed during its lifetime into one undo step. The braces matter:
        // the step is complete only when this object is destroyed, so the stack is looked at after
        // them.
        const CommandTransaction step(model, "Remove Force(s)");
        Push(new RemoveForceCmd(model, second, particles));
        // Built after the first ran: the list is one shorter.
        auto* last = new RemoveForceCmd(model, third, particles);
        Push(last);
    }
    // Both removals report index 1. `second` leaves index 1, `third` slides from 2 to 1 and is
    // then removed from there. The list is compared unfiltered, so any further watched message
    // fails the test.
    EXPECT_EQ(recorder.lines,
              (Lines{Remove(TypeForce, second->ID(), particles->ID(), 1),
                     Remove(TypeForce, third->ID(), particles->ID(), 1)}));
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), "Remove Force(s)");
    // One undo runs the two removals backwards: `third` returns to index 1, then `second` returns
    // to index 1 and pushes `third` back to 2. In the other order they would end up swapped.
    Stack().undo();
    ASSERT_EQ(particles->Forces().size(), 3u);
    EXPECT_EQ(particles->Forces()[1], second);
    EXPECT_EQ(particles->Forces()[2], third);
    EXPECT_EQ(second->ParentID(), particles->ID());
}

TEST_F(ParticleCommandsTest, DeflectorMovesWithinOneEffect)
{
    const auto a = deflector;
    const auto b = pyxa::Deflector::Create(L"B");
    const auto c = pyxa::Deflector::Create(L"C");
    Push(new InsertDeflectorCmd(model, b, particles, 1));
    Push(new InsertDeflectorCmd(model, c, particles, 2));
    Stack().clear();
    // Writes the present list as letters, so "BCA" means `b`, `c`, `a`; whatever is neither `a`
    // nor `b` counts as C.
    const auto order = [&] {
        std::string out;
        for (const auto& each : particles->Deflectors())
            out += each == a ? 'A' : each == b ? 'B' : 'C';
        return out;
    };
    struct Row {
        std::size_t to;
        const char* after;
    };
    // The target index counts in the list after the moved entry has been taken out. From ABC,
    // removing A leaves BC; inserting at 1 gives BAC and at 2 gives BCA.
    for (const Row row : {Row{1, "BAC"}, Row{2, "BCA"}}) {
        Push(new MoveDeflectorCmd(model, a, particles, 0, particles, row.to));
        EXPECT_EQ(order(), row.after) << row.to;
        Stack().undo();
        EXPECT_EQ(order(), "ABC") << row.to;
    }
    // The constructors check their arguments, so a bad command never reaches the stack. With three
    // deflectors a move within the list has two others left and may go to 0 to 2, so 3 throws. An
    // insert may go to 0 to 3, so 4 throws. Removing a deflector that isn't in the list throws as
    // well.
    EXPECT_THROW(MoveDeflectorCmd(model, a, particles, 0, particles, 3), std::out_of_range);
    EXPECT_THROW(InsertDeflectorCmd(model, pyxa::Deflector::Create(L"D"), particles, 4), std::out_of_range);
    EXPECT_THROW(RemoveDeflectorCmd(model, pyxa::Deflector::Create(L"D"), particles), std::logic_error);
}

TEST_F(ParticleCommandsTest, ParticleSystemFromAnEmitterToAMobileEmitter)
{
    const auto second = System(L"Second");
    const auto third = System(L"Third");
    // Added straight to the list, without commands, so the stack holds no steps for them. With the
    // fixture's own system at 0, `third` ends up at index 2, the source index the move is given.
    emitter->ParticleSystems().PushBack(second);
    emitter->ParticleSystems().PushBack(third);
    auto* command = new MoveParticleSystemCmd(model, third, EmitterVariant(emitter), 2, EmitterVariant(mobile), 0);
    EXPECT_EQ(command->text(), "Move Particle System (2->0)");
    Push(command);
    EXPECT_EQ(recorder.lines, (Lines{Move(TypeParticleSystem, third->ID(), 4410, emitter->ID(), 2, mobile->ID(), 0)}));
    EXPECT_EQ(third->ParentID(), mobile->ID());
    EXPECT_EQ(mobile->ParticleSystems().Front(), third);
    Stack().undo();
    EXPECT_EQ(emitter->ParticleSystems().Back(), third);
    EXPECT_EQ(third->ParentID(), emitter->ID());
}

TEST_F(ParticleCommandsTest, RemovingAnEmitterWithChildrenPostsOneMessageAndUndoBringsTheSameObjects)
{
    // Narrowed to emitters because the emitter's children are expected to have messages of their
    // own, which would hide whether the emitter itself got exactly one.
    recorder.watch = {TypeEmitter};
    // Taken before the removal, so that the checks after the undo compare with the old identifiers
    // and not with whatever the restored objects then say.
    const qvtl::QvID systemId = system->ID();
    const qvtl::QvID mobileId = mobile->ID();
    Push(new RemoveRootEmitterSystemCmd(model, emitter, particles));
    EXPECT_EQ(recorder.lines, (Lines{Remove(TypeEmitter, emitter->ID(), particles->ID(), 0)}));
    recorder.Clear();
    Stack().undo();
    EXPECT_EQ(recorder.lines, (Lines{Insert(TypeEmitter, emitter->ID(), particles->ID(), 0)}));
    ASSERT_EQ(particles->RootEmitterSystems().Front(), emitter);
    // Compares pointers, not contents: the undo has to put back the same system object, still
    // attached to the emitter, and not a copy of it.
    EXPECT_EQ(emitter->ParticleSystems().Front(), system);
    EXPECT_EQ(emitter->ParticleSystems().Front()->ID(), systemId);
    EXPECT_EQ(emitter->FreeEmitterSystems().Front()->ID(), mobileId);
    EXPECT_TRUE(model->TreeItemForID(systemId)) << "the children's rows come back";
}

TEST_F(ParticleCommandsTest, ARemovalClearsTheSelectionAndAnInsertKeepsIt)
{
    // Selects the force and also its layer. The layer isn't removed later, yet its selection must
    // be gone too: a removal empties the whole selection, not just the entry of the removed part.
    Select({{TypeForce, {force->ID()}}, {TypeEffect3DLayer, {particleLayer->ID()}}});
    Push(new InsertForceCmd(model, pyxa::Force::Create(L"Added"), particles, 1));
    EXPECT_EQ(model->Selection().value(TypeForce), QList<qvtl::QvID>{force->ID()});
    Push(new RemoveForceCmd(model, force, particles));
    EXPECT_TRUE(model->Selection().value(TypeForce).isEmpty());
    EXPECT_TRUE(model->Selection().value(TypeEffect3DLayer).isEmpty());
}

// Shape and trajectory replacements.

TEST_F(ParticleCommandsTest, AForceTypeGoesAsARemovalAndAnInsertAndUndoBringsTheSameObjectBack)
{
    recorder.watch = {TypeForceType, TypeEmitterShape, TypeEmitterTrajectory, TypeTreeItem};
    const auto old = force->Strategy();
    const auto incoming = pyxa::ForceStrategy::Create(1);
    Push(new SetForceStrategyCmd(model, force, incoming));
    // A force holds one strategy, so replacing it is reported as a removal and an insert under the
    // same parent, both at index 0, with the removal first.
    EXPECT_EQ(recorder.lines,
              (Lines{Remove(TypeForceType, old->ID(), force->ID(), 0),
                     Insert(TypeForceType, incoming->ID(), force->ID(), 0)}));
    recorder.Clear();
    Stack().undo();
    EXPECT_EQ(recorder.lines,
              (Lines{Remove(TypeForceType, incoming->ID(), force->ID(), 0),
                     Insert(TypeForceType, old->ID(), force->ID(), 0)}));
    // The very object from before the command is back, and it names the force as its parent again.
    EXPECT_EQ(force->Strategy(), old);
    EXPECT_EQ(old->ParentID(), force->ID());
}

TEST_F(ParticleCommandsTest, APointShapeOnAnExplodingEmitterAlsoMakesItsTrajectoryRandom)
{
    recorder.watch = {TypeForceType, TypeEmitterShape, TypeEmitterTrajectory, TypeTreeItem};
    // The same steps for a root emitter and a mobile one; `EmitterOf` gives the common part of the
    // two, so the body needs no second version.
    for (const bool mobileEmitter : {false, true}) {
        const EmitterVariant owner = mobileEmitter ? EmitterVariant(mobile) : EmitterVariant(emitter);
        const auto held = EmitterOf(owner);
        held->SetShape(pyxa::EmitterShape::Create(3));
        const auto explode = pyxa::DirectionStrategy::Create(1);
        held->SetDirectionStrategy(explode);
        // Shape and trajectory were set on the emitter directly, without commands, so the model is
        // reset before anything is recorded.
        model->Reset();
        const auto oldShape = held->Shape();
        const auto point = pyxa::EmitterShape::Create(0);
        recorder.Clear();
        Push(new SetEmitterShapeCmd(model, owner, point));
        // Nobody passed this trajectory in: the command made it, so it can only be read from the
        // emitter after the push.
        const auto random = held->DirectionStrategy();
        ASSERT_NE(random, explode);
        EXPECT_EQ(random->TypeCode(), 4);
        const qvtl::QvID o = held->ID();
        // The trajectory is exchanged first and the shape second. The undo below expects the
        // reverse, shape and then trajectory, and within each pair the object now in place is
        // removed before the earlier one is inserted.
        const Lines redo{Remove(TypeEmitterTrajectory, explode->ID(), o, 0),
                         Insert(TypeEmitterTrajectory, random->ID(), o, 0),
                         Remove(TypeEmitterShape, oldShape->ID(), o, 0), Insert(TypeEmitterShape, point->ID(), o, 0)};
        std::vector<std::string> seen;
        for (const auto& line : recorder.lines)
            if (line.rfind("field", 0) != 0)
                seen.push_back(line);
        EXPECT_EQ(seen, redo) << mobileEmitter;
        recorder.Clear();
        Stack().undo();
        seen.clear();
        for (const auto& line : recorder.lines)
            if (line.rfind("field", 0) != 0)
                seen.push_back(line);
        EXPECT_EQ(seen,
                  (Lines{Remove(TypeEmitterShape, point->ID(), o, 0), Insert(TypeEmitterShape, oldShape->ID(), o, 0),
                         Remove(TypeEmitterTrajectory, random->ID(), o, 0),
                         Insert(TypeEmitterTrajectory, explode->ID(), o, 0)}))
            << mobileEmitter;
        EXPECT_EQ(held->DirectionStrategy(), explode);
    }
}

TEST_F(ParticleCommandsTest, OnlyAPointShapeOverExplodeOrImplodeBuildsAChild)
{
    struct Row {
        int shape;
        int trajectory;
        int children;
    };
    // Only shape 0 together with trajectory 1 or 2 gives a child command. The rows {1, 1} and {3,
    // 2} show that the trajectory alone isn't enough, the rows with trajectory 0, 3, 4 and 5 that
    // the shape alone isn't either.
    for (const Row row : {Row{0, 0, 0}, Row{0, 3, 0}, Row{0, 4, 0}, Row{0, 5, 0}, Row{1, 1, 0}, Row{3, 2, 0},
                          Row{0, 1, 1}, Row{0, 2, 1}}) {
        emitter->SetDirectionStrategy(pyxa::DirectionStrategy::Create(row.trajectory));
        // The command is only built, never pushed, so it doesn't run and is destroyed at the end
        // of each pass. The child is therefore chosen in the constructor, from the trajectory the
        // emitter has at that time.
        SetEmitterShapeCmd command(model, EmitterVariant(emitter), pyxa::EmitterShape::Create(row.shape));
        EXPECT_EQ(command.childCount(), row.children) << row.shape << ' ' << row.trajectory;
    }
}

TEST_F(ParticleCommandsTest, TheNewShapeRowTakesTheOldRowsExpansion)
{
    recorder.watch = {TypeForceType, TypeEmitterShape, TypeEmitterTrajectory, TypeTreeItem};
    const auto oldRow = model->TreeItemForID(emitter->Shape()->ID());
    ASSERT_TRUE(oldRow);
    oldRow->SetState(oldRow->State() | 0x02);
    const auto point = pyxa::EmitterShape::Create(1);
    Push(new SetEmitterShapeCmd(model, EmitterVariant(emitter), point));
    const auto newRow = model->TreeItemForID(point->ID());
    ASSERT_TRUE(newRow);
    // Looks at two state bits only: 0x02, set on the old row above, must have been carried over,
    // and 0x04 must be clear.
    EXPECT_EQ(newRow->State() & 0x06, 0x02);
    ASSERT_GE(recorder.lines.size(), 3u);
    EXPECT_EQ(recorder.lines[1], Insert(TypeEmitterShape, point->ID(), emitter->ID(), 0));
    // The state change comes after the insert because the new shape's row exists only from then
    // on. Exactly three lines in all also means that shape 1 brought no exchange of the trajectory
    // with it.
    EXPECT_EQ(recorder.lines[2], "field 2500 " + Id(newRow->ID()) + " 5600");
    EXPECT_EQ(recorder.lines.size(), 3u);
}

// The composite shot open in its panel: the Remove tool and a shape change as the tree shows them.
class ParticlePanelTest : public ParticleCommandsTest {
protected:
    void SetUp() override
    {
        ParticleCommandsTest::SetUp();
        panel = std::make_unique<kesp::ui::composition::CompositionPanelWidget>(model, nullptr);
        panel->resize(1100, 900);
        panel->show();
        tree = panel->findChild<TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
        ASSERT_TRUE(tree);
        // Lets the work that showing the panel has queued run before a test begins.
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The panel was built on the model, so it goes first, while the model is still there.
        panel.reset();
        ParticleCommandsTest::TearDown();
    }
    // Gives an invalid index when the model has no row for the identifier, so `isValid()` on the
    // result answers whether the part has a row in the tree.
    QModelIndex IndexOf(const qvtl::QvID& id) const
    {
        const auto row = model->TreeItemForID(id);
        return row ? model->PropertyTreeModel().IndexFromItem(row) : QModelIndex();
    }
    std::unique_ptr<kesp::ui::composition::CompositionPanelWidget> panel;
    TimelinePropertyTree* tree = nullptr;
};

TEST_F(ParticlePanelTest, RemovingAParticleSystemDropsItsRowAndUndoBringsItBack)
{
    const qvtl::QvID id = system->ID();
    ASSERT_TRUE(IndexOf(id).isValid());
    Select({{TypeParticleSystem, {id}}});
    // Takes the route of the tool instead of building a command: it removes whatever is selected.
    // The step's text has the plural "(s)" even for a single system.
    kesp::ui::composition::CompositionTools::RemoveSelection(model);
    ASSERT_EQ(Stack().count(), 1);
    EXPECT_EQ(Stack().text(0), "Remove Particle System(s)");
    EXPECT_FALSE(IndexOf(id).isValid());
    EXPECT_TRUE(emitter->ParticleSystems().IsEmpty());
    Stack().undo();
    ASSERT_TRUE(IndexOf(id).isValid());
    // It isn't enough that a row is back; it must also hang under its own layer again.
    EXPECT_EQ(TreeItem::TopLevelItem(model->TreeItemForID(id))->ID(), particleLayer->ID());
    EXPECT_EQ(emitter->ParticleSystems().Front(), system);
    EXPECT_EQ(system->ParentID(), emitter->ID());
}

TEST_F(ParticlePanelTest, AnUndoneRemovalBringsTheRowBackOpenedOrClosedAsItWas)
{
    const qvtl::QvID id = system->ID();
    const uint32_t both = TreeItem::StateExpanded | TreeItem::StateExpandedInTimeline;
    // Tries both flags set, none set, and one without the other, so a restore that treats the two
    // as one flag fails in the third pass.
    for (const uint32_t bits : {both, 0u, uint32_t(TreeItem::StateExpanded)}) {
        Stack().clear();
        model->Reset();
        QApplication::processEvents();
        const auto row = model->TreeItemForID(id);
        ASSERT_TRUE(row);
        // Both bits are cleared before the wanted ones are set, so the row's earlier state can't
        // leak into this pass.
        row->SetStateFlags(both, false);
        row->SetStateFlags(bits, true);
        Select({{TypeParticleSystem, {id}}});
        kesp::ui::composition::CompositionTools::RemoveSelection(model);
        ASSERT_FALSE(model->TreeItemForID(id));
        Stack().undo();
        const auto back = model->TreeItemForID(id);
        ASSERT_TRUE(back) << bits;
        // The undo makes another row instead of reusing the old one, so its state bits don't come
        // back by themselves; they have to be remembered when the row is removed.
        EXPECT_NE(back, row) << "a new row";
        EXPECT_EQ(back->State() & both, bits) << bits;
        // Redo and undo again: the second removal remembers the restored state.
        Stack().redo();
        Stack().undo();
        ASSERT_TRUE(model->TreeItemForID(id));
        EXPECT_EQ(model->TreeItemForID(id)->State() & both, bits) << bits;
    }
}

TEST_F(ParticlePanelTest, APointShapeOnAnExplodingEmitterShowsARandomTrajectoryAndUndoRestoresBoth)
{
    emitter->SetShape(pyxa::EmitterShape::Create(3));
    emitter->SetDirectionStrategy(pyxa::DirectionStrategy::Create(1));
    model->Reset();
    QApplication::processEvents();
    const auto sphere = emitter->Shape();
    const auto explode = emitter->DirectionStrategy();
    // The old trajectory must have a row to begin with, or the later check that it has gone would
    // prove nothing.
    ASSERT_TRUE(IndexOf(explode->ID()).isValid());
    Push(new SetEmitterShapeCmd(model, EmitterVariant(emitter), pyxa::EmitterShape::Create(0)));
    const auto random = emitter->DirectionStrategy();
    EXPECT_EQ(random->TypeCode(), 4);
    EXPECT_FALSE(IndexOf(explode->ID()).isValid());
    EXPECT_FALSE(IndexOf(sphere->ID()).isValid());
    EXPECT_TRUE(IndexOf(random->ID()).isValid());
    EXPECT_TRUE(IndexOf(emitter->Shape()->ID()).isValid());
    Stack().undo();
    EXPECT_EQ(emitter->Shape(), sphere);
    EXPECT_EQ(emitter->DirectionStrategy(), explode);
    EXPECT_TRUE(IndexOf(explode->ID()).isValid());
    EXPECT_TRUE(IndexOf(sphere->ID()).isValid());
    // The trajectory that the command added on its own account must lose its row on undo too, or
    // the emitter would show two.
    EXPECT_FALSE(IndexOf(random->ID()).isValid());
}

TEST_F(ParticleCommandsTest, AnEmitterMovedIntoAnotherLayersEffectForgetsThatLayerInItsPickers)
{
    const auto target = std::static_pointer_cast<pyxa::Particle3DEffect>(
        kesp::pyxa::EffectTypes::Create(kesp::pyxa::EffectGUID::Particle3DEffect, L"Other"));
    const auto targetLayer = AddLayer(ledra::Effect3DLayer::Create(L"Other", target, 640, 360, 0, 100));
    const auto shape = emitter->Shape();
    struct Row {
        const char* name;
        std::function<void()> dress;
        bool reset;
    };
    // The picker is to be reset only when it holds the layer the emitter moves into as a plain
    // value. Another layer's identifier, or a picker with key frames, is to stay as it is. The
    // keyframed row comes last because nothing takes its key frame off the shape again.
    const Row rows[] = {
        {"HoldingTheTargetLayer",
         [&] { shape->Properties()->SetStaticValue("layerID", ledra::PropertyValue(targetLayer->ID())); }, true},
        {"HoldingAnotherLayer",
         [&] { shape->Properties()->SetStaticValue("layerID", ledra::PropertyValue(particleLayer->ID())); }, false},
        {"Keyframed",
         [&] {
             shape->Properties()->SetStaticValue("layerID", ledra::PropertyValue(targetLayer->ID()));
             shape->Properties()->KeyFrames("layerID").Add(
                 ledra::KeyFrame::Create(0, ledra::PropertyValue(targetLayer->ID()), 2));
         },
         false},
    };
    for (const Row& row : rows) {
        row.dress();
        model->Reset();
        // Read after `dress`, so it is the value the move starts from and the one the undo has to
        // bring back.
        const ledra::PropertyValue before = shape->Properties()->StaticValue("layerID");
        Push(new MoveRootEmitterSystemCmd(model, emitter, particles, 0, target, 0));
        EXPECT_EQ(target->RootEmitterSystems().Front(), emitter) << row.name;
        // The value must have changed exactly when the row says `reset`.
        EXPECT_EQ(!(shape->Properties()->StaticValue("layerID") == before), row.reset) << row.name;
        // Reads as "if `reset`, then the default": rows that keep their value pass without a look
        // at the picker.
        EXPECT_TRUE(!row.reset || shape->Properties()->IsDefault("layerID")) << row.name;
        Stack().undo();
        EXPECT_EQ(particles->RootEmitterSystems().Front(), emitter) << row.name;
        EXPECT_TRUE(shape->Properties()->StaticValue("layerID") == before) << row.name;
    }
}

} // namespace
