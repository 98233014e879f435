// Reading and checking screen-layout and open-composite-shots texts: the built-in layouts,
// every damaged fixture with its exact failure, and seeded damage that must end in a clean
// failure or a clean read.

#include "DeepLayout.h"

#include "shell/docking/DazezovLayoutMarshall.h"
#include "shell/docking/ScreenLayoutXml.h"
#include "shell/docking/ScreenXmlException.h"
#include "shell/docking/XmlUtilities.h"

#include "resources/Resources.h"
#include "support/XmlMutator.h"

#include <QDomDocument>
#include <QFile>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using kesp::ui::DazezovLayoutMarshall;
using kesp::ui::ScreenLayoutXml;
using kesp::ui::common::ScreenXmlException;
using kesp::ui::common::XmlUtilities;

namespace {

// Edition numbers given to the marshall; they decide which panel type a layout must contain.
constexpr int kZavora = 5000;
constexpr int kCorvel = 6000;

QString ReadText(const QString& path)
{
    // A file that cannot be opened is recorded as a failure without stopping the test, and the
    // caller goes on with an empty text.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

QString Fixture(const QString& name) { return ReadText(QStringLiteral(ZD_TEST_DATA_DIR "/") + name); }

QString DefaultLayout(int edition)
{
    // Paths starting with ":/" are found only among registered resources, so this has to run
    // before the read.
    kesp::ui::InitResources();
    return ReadText(edition == kCorvel ? QStringLiteral(":/XML/Corvel/DefaultScreenLayout.xml")
                                       : QStringLiteral(":/XML/ZavoraDazezov/DefaultScreenLayout.xml"));
}

/// Reads and validates `text`; the failure text, or an empty string when it passed.
std::string ReadAndValidate(const QString& text, int edition)
{
    // Validate runs only when the read succeeded, so the text returned belongs to the first
    // problem met. Other exception types are not caught here and reach the test framework, which
    // reports them as a failure of the test.
    DazezovLayoutMarshall marshall(edition);
    try {
        marshall.ReadScreen(text);
        marshall.Validate();
    } catch (const ScreenXmlException& e) {
        return e.what();
    }
    return {};
}

std::string Failure(int line, const char* text, const char* detail)
{
    return "Line number: " + std::to_string(line) + " - " + text + " - " + detail;
}

using Node = DazezovLayoutMarshall::NAbstractContainer;
using Container = DazezovLayoutMarshall::NContainer;
using Group = DazezovLayoutMarshall::NContainerGroup;

/// The layout as a short text: containers as [stretch: types, current marked *, active !],
/// groups as (stretch o<orientation>: ...).
std::string Describe(const DazezovLayoutMarshall::NLayout& layout)
{
    // The orientation of the layout passed in is not printed, only that of the groups inside it,
    // so tests check the root's orientation on its own. A container with stretch 0.5, the focus
    // and one panel that is both current and active gives "[0.5 focus: 2056*!]".
    std::string out;
    for (const auto& child : layout.children) {
        if (!out.empty())
            out += ' ';
        if (const auto* group = dynamic_cast<const Group*>(child.get())) {
            // QString::number prints up to six significant digits without padding, which is why
            // the expected trees hold values such as 1.54244 and a plain 1. std::to_string would
            // write 1.000000.
            out += '(' + QString::number(group->stretch).toStdString() + " o"
                + std::to_string(group->layout.orientation) + ": " + Describe(group->layout) + ')';
        } else if (const auto* container = dynamic_cast<const Container*>(child.get())) {
            out +=
                '[' + QString::number(container->stretch).toStdString() + (container->hasFocus ? " focus" : "") + ':';
            for (const auto& panel : container->panels)
                out += ' ' + std::to_string(panel->type) + (panel->isCurrentPanel ? "*" : "")
                    + (panel->isActive ? "!" : "");
            out += ']';
        }
    }
    return out;
}

} // namespace

TEST(ScreenLayoutXml, BuiltInLayoutsHoldTheirEditionsArrangement)
{
    struct Row {
        int edition;
        std::string tree;
    };
    // The expected trees mirror the built-in resources, so a change to a stretch, a panel or the
    // tab order there has to be repeated here.
    const Row rows[] = {
        {kZavora,
         "(1.54244 o1: [0.77386: 1* 128] [2.17997: 32* 2050 2057] [0.578357: 4* 2 2055 1024]) "
         "[1.01475: 2056*!]"},
        {kCorvel,
         "(1.52315 o1: [1.23119: 2050*] [1.20606: 32* 2057]) "
         "(1.14938 o1: [0.668982 focus: 2059* 1 4 2 256 128] [2.10186: 16*!] [0.0709111: 2051*])"},
    };
    for (const Row& row : rows) {
        DazezovLayoutMarshall marshall(row.edition);
        marshall.ReadScreen(DefaultLayout(row.edition));
        marshall.Validate();
        EXPECT_EQ(Describe(marshall.Root()), row.tree) << row.edition;
        EXPECT_EQ(marshall.Root().orientation, 2);
        EXPECT_EQ(marshall.Root().spacing, 0);
        // The order is left, top, right, bottom. Margins of groups do come from the text, as the
        // pruning test below shows with 2, 3, 4, 5, so root and groups are checked separately.
        EXPECT_EQ(marshall.Root().margins, (std::array<int, 4>{{3, 2, 3, 3}})) << "written margins are not read";
        EXPECT_TRUE(marshall.FloatingWindows().empty());
        for (const auto& child : marshall.Root().children) {
            // Looks at the root's direct children only, which covers both trees because neither
            // nests a group in another.
            if (const auto* group = dynamic_cast<const Group*>(child.get())) {
                EXPECT_EQ(group->layout.margins, (std::array<int, 4>{{0, 0, 0, 0}}));
                EXPECT_EQ(group->layout.spacing, 0);
            }
        }
    }
}

TEST(ScreenLayoutXml, EachEditionNeedsItsOwnHomePanel)
{
    EXPECT_EQ(ReadAndValidate(DefaultLayout(kZavora), kZavora), "");
    EXPECT_EQ(ReadAndValidate(DefaultLayout(kCorvel), kCorvel), "");
    // The same text passes for one edition and fails for the other, so the required type follows
    // from the constructor argument and not from the layout. The line is 0 because the check looks
    // at the whole tree after reading, when no single element is to blame.
    EXPECT_EQ(ReadAndValidate(DefaultLayout(kZavora), kCorvel), Failure(0, "Concrete panel type not found", ""));
    EXPECT_EQ(ReadAndValidate(DefaultLayout(kCorvel), kZavora), Failure(0, "Concrete panel type not found", ""));
    EXPECT_EQ(ReadAndValidate(Fixture("layouts/start-panel-missing.xml"), kZavora),
              Failure(0, "Concrete panel type not found", ""));
    EXPECT_EQ(ReadAndValidate(Fixture("layouts/start-panel-missing.xml"), kCorvel), "");
}

TEST(ScreenLayoutXml, DamagedLayoutsFailWithLineTextAndDetail)
{
    struct Row {
        const char* fixture;
        std::string failure;
    };
    // The line numbers count lines of the fixtures, so adding or removing a line there changes the
    // expected text. Three attribute failures are told apart: absent ("Missing attribute"), not
    // parsable, like the word true for a flag ("Attribute conversion error"), and parsable but not
    // allowed, like orientation 3 ("Invalid attribute value"). The detail is the attribute's name,
    // except for a version, where it is the value found.
    const Row rows[] = {
        {"missing-stretch.xml", Failure(7, "Missing attribute", "Stretch")},
        {"version-3.xml", Failure(1, "Invalid version", "3")},
        {"panel-type-2058.xml", Failure(5, "Invalid attribute value", "Type")},
        {"composition-id-missing.xml", Failure(11, "Missing attribute", "CompositionId")},
        {"composition-id-null.xml", Failure(11, "Invalid attribute value", "CompositionId")},
        {"composition-id-braces.xml", Failure(11, "Attribute conversion error", "CompositionId")},
        {"active-word-true.xml", Failure(14, "Attribute conversion error", "IsActive")},
        {"orientation-3.xml", Failure(8, "Invalid attribute value", "Orientation")},
        {"floating-without-geometry.xml", Failure(19, "Missing attribute", "Geometry")},
        {"cut-inside-container.xml", Failure(0, "Failed to load Dazezov Screen", "")},
        {"empty.xml", Failure(0, "Failed to load Dazezov Screen", "")},
        {"no-active-panel.xml", Failure(0, "No active panel found", "")},
        {"two-active-docked-and-floating.xml", Failure(0, "Two panels are active", "")},
        {"floating-without-current.xml", Failure(0, "Floating container doesn't have a current panel", "")},
        {"floating-empty.xml", Failure(0, "Floating container doesn't have a current panel", "")},
        {"start-panel-missing.xml", Failure(0, "Concrete panel type not found", "")},
        {"groups-nested-past-the-limit.xml", Failure(0, "Failed to load Dazezov Screen", "")},
    };
    // The undamaged layout has to pass first; otherwise the failures below could come from the
    // reader refusing everything.
    EXPECT_EQ(ReadAndValidate(Fixture("layouts/small-valid.xml"), kZavora), "");
    for (const Row& row : rows)
        EXPECT_EQ(ReadAndValidate(Fixture(QStringLiteral("layouts/") + row.fixture), kZavora), row.failure)
            << row.fixture;
}

// Layouts nested far past the limit are refused before any node is read: neither the readers
// nor the validation and the text edits recurse on the input's depth.
TEST(ScreenLayoutXml, DeepLayoutsAreRefusedBeforeTheirTreeIsRead)
{
    // Also proves that the builder works. It returns an empty text when its fixture cannot be
    // opened, and an empty text fails with the very message expected in the loop below, so without
    // this line the loop could pass on nothing.
    EXPECT_EQ(ReadAndValidate(zdtest::DeepLayout(100), kZavora), "") << "100 groups are 202 levels";
    // Counted as above, two levels a group plus two, 127 groups are 256 levels: 202 is accepted
    // and 256 refused. The two large counts would use up the stack if any step recursed before the
    // depth was checked.
    for (int groups : {127, 20000, 40000}) {
        SCOPED_TRACE(groups);
        const QString text = zdtest::DeepLayout(groups);
        EXPECT_EQ(ReadAndValidate(text, kZavora), Failure(0, "Failed to load Dazezov Screen", ""));
        // The edits report refusal through their result and not by throwing: they return what an
        // empty document prints.
        EXPECT_EQ(ScreenLayoutXml::PruneEmptyContainers(text), QDomDocument().toString(1));
        EXPECT_EQ(ScreenLayoutXml::StripPanels(text, 2056, 1), QDomDocument().toString(1));
    }
}

TEST(ScreenLayoutXml, ChecksRunInTheirOrder)
{
    // No active panel and a required type missing: the active panel is checked first.
    QString text = Fixture("layouts/no-active-panel.xml");
    // 2050 is a valid type, so the changed text still reads and both faults are left for Validate
    // to find.
    text.replace(QStringLiteral("Type=\"32\""), QStringLiteral("Type=\"2050\""));
    EXPECT_EQ(ReadAndValidate(text, kZavora), Failure(0, "No active panel found", ""));
}

TEST(ScreenLayoutXml, SmallLayoutReadsIntoTheTree)
{
    DazezovLayoutMarshall marshall(kZavora);
    // Validate is not called, so the tree below is what the text says, before any pruning or
    // change of current panels.
    marshall.ReadScreen(Fixture("layouts/small-valid.xml"));
    EXPECT_EQ(Describe(marshall.Root()), "[1: 1* 128] (2 o1: [1.5: 32* 64] [0.5 focus: 2056*!])");
    // The three containers are the one at the root and the two inside the group; their panels add
    // up to 2 + 2 + 1 = 5.
    EXPECT_EQ(marshall.Containers().size(), 3u) << "groups are not in the container table";
    EXPECT_EQ(marshall.Panels().size(), 5u);
    for (const auto& entry : marshall.Panels()) {
        const auto& panel = *entry.second;
        EXPECT_EQ(marshall.Containers().count(panel.containerId), 1u) << "each panel names its container";
        EXPECT_FALSE(panel.isUndocked);
        // Only panels of type 64 carry a composition id in this layout; the others must hold a
        // null id and not a leftover value.
        if (panel.type == 64) {
            EXPECT_EQ(panel.compositionId.ToStdString(), "6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab");
        } else {
            EXPECT_TRUE(panel.compositionId.IsNull());
        }
    }
    // Reset has to empty the lookup tables along with the tree, since they describe the same
    // nodes. The root margins go back to 5 on each side, unlike the 3, 2, 3, 3 found after reading
    // a built-in layout.
    marshall.Reset();
    EXPECT_TRUE(marshall.Root().children.empty());
    EXPECT_TRUE(marshall.Containers().empty());
    EXPECT_TRUE(marshall.Panels().empty());
    EXPECT_EQ(marshall.Root().margins, (std::array<int, 4>{{5, 5, 5, 5}}));
}

TEST(ScreenLayoutXml, ValidationPrunesEmptyNodesAndFixesCurrentPanels)
{
    // Covers several cases at once: an empty container beside a full one, a group holding only an
    // empty container, the same one level deeper, and a container whose panels are all not
    // current. The root has no margins and the panels no names, so neither may be required. The
    // flags "+1", "-0" and "001" use the looser spellings the boolean rule allows.
    const QString text = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- a declaration, comments and unknown attributes are welcome -->
<Screen Version="2" Extra="x">
  <ScreenLayout Orientation="1" Spacing="4">
    <Container HasFocus="0" Stretch="1"/>
    <Container HasFocus="0" Stretch="1">
      <Panel Type="1" IsActive="0" IsCurrentPanel="0"/>
      <Panel Type="128" IsActive="0" IsCurrentPanel="0"/>
    </Container>
    <ContainerGroup Stretch="1">
      <ContainerLayout Orientation="2" Spacing="1" MarginsLeft="2" MarginsTop="3" MarginsRight="4" MarginsBottom="5">
        <Container HasFocus="0" Stretch="1"/>
        <ContainerGroup Stretch="1">
          <ContainerLayout Orientation="1" Spacing="0" MarginsLeft="0" MarginsTop="0" MarginsRight="0" MarginsBottom="0">
            <Container HasFocus="0" Stretch="1"/>
          </ContainerLayout>
        </ContainerGroup>
        <Container HasFocus="0" Stretch="3">
          <Panel Type="32" IsActive="+1" IsCurrentPanel="-0"/>
          <Panel Type="2056" IsActive="0" IsCurrentPanel="001"/>
        </Container>
      </ContainerLayout>
    </ContainerGroup>
    <ContainerGroup Stretch="1">
      <ContainerLayout Orientation="1" Spacing="0" MarginsLeft="0" MarginsTop="0" MarginsRight="0" MarginsBottom="0">
        <Container HasFocus="0" Stretch="1"/>
      </ContainerLayout>
    </ContainerGroup>
  </ScreenLayout>
</Screen>)");
    DazezovLayoutMarshall marshall(kZavora);
    marshall.ReadScreen(text);
    // Reading keeps empty containers: four empty ones and two with panels. Removing them is left
    // to Validate.
    EXPECT_EQ(marshall.Containers().size(), 6u);
    marshall.Validate();
    // In the first container no panel was current, so the first one, 1, becomes current. In the
    // other, 32 stays active while 2056 stays current, so the two flags may sit on different
    // panels. The surviving group keeps its place although it has one child left.
    EXPECT_EQ(Describe(marshall.Root()), "[1: 1* 128] (1 o2: [3: 32! 2056*])");
    EXPECT_EQ(marshall.Containers().size(), 2u) << "pruned containers leave the table";
    // The last group in the text was pruned, so the last child is now the group with orientation
    // 2. The assertion guards the dereferences below.
    const auto* group = dynamic_cast<const Group*>(marshall.Root().children.back().get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->layout.margins, (std::array<int, 4>{{2, 3, 4, 5}}));
    EXPECT_EQ(group->layout.spacing, 1);
    EXPECT_EQ(marshall.Root().spacing, 4);
    EXPECT_EQ(marshall.Root().orientation, 1);
}

TEST(ScreenLayoutXml, VersionIsOptionalButBounded)
{
    struct Row {
        const char* screen;
        std::string failure;
    };
    // A version that is absent or not an unsigned number is ignored, and 3 is the first one
    // refused. "-1" must pass while 4294967295, the value it would wrap to in 32 bits, must fail;
    // a reader that let the sign wrap would refuse both.
    const Row rows[] = {
        {"<Screen Type=\"Dazezov\">", ""},
        {"<Screen Version=\"abc\">", ""},
        {"<Screen Version=\"-1\">", ""},
        {"<Screen Version=\"0\">", ""},
        {"<Screen Version=\"3\">", Failure(1, "Invalid version", "3")},
        {"<Screen Version=\"4294967295\">", Failure(1, "Invalid version", "4294967295")},
    };
    const QString valid = Fixture("layouts/small-valid.xml");
    for (const Row& row : rows) {
        QString text = valid;
        // The searched tag has to match the fixture's letter for letter. If it did not, the text
        // would stay valid and the rows that expect a failure would show it.
        text.replace(QStringLiteral("<Screen Type=\"Dazezov\" Version=\"2\">"), QString::fromLatin1(row.screen));
        EXPECT_EQ(ReadAndValidate(text, kZavora), row.failure) << row.screen;
    }
}

TEST(ScreenLayoutXml, BooleansFollowTheStrictDigitRule)
{
    struct Row {
        const char* text;
        bool ok;
        bool value;
    };
    // The accepted form is one optional sign followed by digits whose value is 0 or 1. Leading
    // zeros are fine, so "001" is true and "+000" is false, while "10" and "-1" have values
    // outside the pair. Blanks are not trimmed, and words are refused.
    const Row rows[] = {
        {"0", true, false},     {"1", true, true},       {"001", true, true},   {"+1", true, true},
        {"-0", true, false},    {"+000", true, false},   {"-1", false, false},  {"10", false, false},
        {"true", false, false}, {"false", false, false}, {"", false, false},    {" 1", false, false},
        {"1 ", false, false},   {"+", false, false},     {"+-0", false, false}, {"2", false, false},
    };
    for (const Row& row : rows) {
        // Starts as the opposite of the expected result, so a parser that never sets the flag
        // fails the row.
        bool ok = !row.ok;
        const bool value = XmlUtilities::ParseBool(QString::fromLatin1(row.text), &ok);
        EXPECT_EQ(ok, row.ok) << '"' << row.text << '"';
        // The returned value is compared only for accepted texts; for refused ones the test leaves
        // it open.
        if (row.ok) {
            EXPECT_EQ(value, row.value) << '"' << row.text << '"';
        }
    }
}

TEST(OpenCompositeShotsXml, ReadsTheRecordOrFailsCleanly)
{
    const auto record = DazezovLayoutMarshall::ReadOpenCompositeShots(Fixture("open-composite-shots/valid.xml"));
    EXPECT_EQ(record.timelineType, 1404);
    EXPECT_EQ(record.timelineId.ToStdString(), "6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab");
    ASSERT_EQ(record.compositionIds.size(), 2);
    EXPECT_EQ(record.compositionIds[1].ToStdString(), "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");

    // An empty text counts as no record and gives defaults, unlike ReadScreen, which refuses an
    // empty layout. Type 1000 is the default here, yet the same number written in a text is
    // refused in the first row below.
    const auto empty = DazezovLayoutMarshall::ReadOpenCompositeShots(QString());
    EXPECT_EQ(empty.timelineType, 1000);
    EXPECT_TRUE(empty.timelineId.IsNull());
    EXPECT_TRUE(empty.compositionIds.isEmpty());

    struct Row {
        const char* fixture;
        std::string failure;
    };
    const Row rows[] = {
        {"timeline-type-1000.xml", Failure(1, "Invalid attribute value", "TimelineType")},
        {"version-1.xml", Failure(1, "Invalid version", "1")},
        {"shot-without-name.xml", Failure(2, "Missing attribute", "Name")},
        {"shot-null-id.xml", Failure(2, "Invalid attribute value", "CompositionId")},
        {"cut-off.xml", Failure(0, "Failed to load open composite shot list", "")},
    };
    for (const Row& row : rows) {
        std::string failure;
        // The record is dropped because only the exception matters. A fixture that reads without
        // one leaves the failure empty and so misses its row.
        try {
            DazezovLayoutMarshall::ReadOpenCompositeShots(
                Fixture(QStringLiteral("open-composite-shots/") + row.fixture));
        } catch (const ScreenXmlException& e) {
            failure = e.what();
        }
        EXPECT_EQ(failure, row.failure) << row.fixture;
    }
}

namespace {

// Values handed to both mutators, chosen to stop at different checks. Some do not parse as
// numbers, 99999999999999999999 is too large for 64 bits, and 1e400 is beyond the range of a
// double. Others, such as 3 and 64, parse well and can only be stopped by a check of the value
// itself. The two ids are a null one and one in braces, both of which the layout fixtures show
// being refused.
const std::vector<QString> kGarbage = {
    QString(),
    QStringLiteral("garbage"),
    QStringLiteral("-1"),
    QStringLiteral("3"),
    QStringLiteral("64"),
    QStringLiteral("99999999999999999999"),
    QStringLiteral("1e400"),
    QStringLiteral("nan"),
    QStringLiteral("00000000-0000-0000-0000-000000000000"),
    QStringLiteral("{6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab}"),
    QString::fromUtf8("\xc3\xa9\xe4\xb8\xad"),
    QString(3000, QLatin1Char('<')),
};

/// Either reads and validates, or fails with a `ScreenXmlException`; never anything else.
bool ReadsCleanly(const QString& text, int edition, const std::string& what)
{
    DazezovLayoutMarshall marshall(edition);
    // The result tells the caller only whether the text was accepted. An exception of another
    // standard type fails the test and is also counted as a refusal, so the loop goes on to the
    // next text; `what` names the text that caused it.
    try {
        marshall.ReadScreen(text);
        marshall.Validate();
        return true;
    } catch (const ScreenXmlException&) {
        return false;
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": unexpected " << e.what();
        return false;
    }
}

} // namespace

TEST(ScreenLayoutXml, SeededDamageEndsInACleanResult)
{
    struct Seed {
        QString text;
        int edition;
    };
    // The third text has two active panels as it stands and would be refused. Clearing the flag of
    // the floating one makes it valid and gives the mutations a floating window to damage.
    const Seed seeds[] = {{DefaultLayout(kZavora), kZavora},
                          {DefaultLayout(kCorvel), kCorvel},
                          {Fixture("layouts/two-active-docked-and-floating.xml")
                               .replace("IsActive=\"1\" IsCurrentPanel=\"1\" IsUndocked=\"1\"",
                                        "IsActive=\"0\" IsCurrentPanel=\"1\" IsUndocked=\"1\""),
                           kZavora}};
    for (const Seed& seed : seeds) {
        // The seed must be accepted before it is damaged, or the refusals counted below would
        // prove nothing. This also catches a replacement above that no longer matches the fixture.
        ASSERT_TRUE(ReadsCleanly(seed.text, seed.edition, "seed"));
        const zdtest::XmlMutator mutator(seed.text, kGarbage, QStringLiteral("Stretch"));
        // A fixed start value makes each run produce the same numbers, so a reported mutation can
        // be repeated: 1313 + 5000 = 6313 for the first and third seed, 7313 for the second.
        std::mt19937 random(1313u + unsigned(seed.edition));
        int reads = 0;
        int failures = 0;
        for (int i = 0; i < 400; ++i) {
            // The remainder steps through the mutation kinds in turn, so each gets an almost equal
            // share of the 400 rounds.
            const QString text = mutator.Mutate(random, i % zdtest::XmlMutator::KindCount);
            (ReadsCleanly(text, seed.edition, "mutation " + std::to_string(i)) ? reads : failures) += 1;
        }
        // Both outcomes have to occur. With no reads the damage would be too coarse to get past
        // the parser, and with no failures it would not reach anything that is checked.
        EXPECT_GT(reads, 0);
        EXPECT_GT(failures, 0);
        // Every cut of the text fails, never hangs.
        for (int cut = 0; cut < seed.text.lastIndexOf('>'); cut += 7) {
            // Even the longest prefix stops before the last ">", so the root element is never
            // closed. The first cut is the empty text, and the step of 7 keeps the number of
            // parses down.
            EXPECT_FALSE(ReadsCleanly(seed.text.left(cut), seed.edition, "cut " + std::to_string(cut))) << cut;
        }
    }
}

TEST(OpenCompositeShotsXml, SeededDamageEndsInACleanResult)
{
    const QString seed = Fixture("open-composite-shots/valid.xml");
    const zdtest::XmlMutator mutator(seed, kGarbage, QStringLiteral("TimelineType"));
    std::mt19937 random(4041u);
    int reads = 0;
    int failures = 0;
    for (int i = 0; i < 300; ++i) {
        try {
            // Reading is the whole check here, as these records have no separate validation step.
            // An exception of another type is not caught, so it ends the test as a failure instead
            // of being counted.
            DazezovLayoutMarshall::ReadOpenCompositeShots(mutator.Mutate(random, i % zdtest::XmlMutator::KindCount));
            ++reads;
        } catch (const ScreenXmlException&) {
            ++failures;
        }
    }
    EXPECT_GT(reads, 0);
    EXPECT_GT(failures, 0);
}
