// Effect preset files: what is written, what a drop target gets back, the header the effects
// browser lists, the upgrade of old files and the messages of the result codes.

#include "projectio/PresetUtilities.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/effects/Abstract3DEffect.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/properties/KeyFrame.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/testing/TestControlsPlugin.h"
#include "engines/ledra/testing/TestPlugin.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/ledra/xml/InvalidProjectVersionException.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlParseException.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "platform/RegistryHives.h"
#include "platform/RegistryKey.h"
#include "support/BoxAnswerer.h"
#include "support/RenewedIdentifiers.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

#include <boost/variant/get.hpp>

#include <gtest/gtest.h>

using namespace kesp::ledra;
using namespace kesp::ui::common;
namespace Preset = kesp::ui::common::PresetUtilities;

namespace {

// A plug-in double whose type and flag word are chosen by the test. The base class receives a
// newly generated identifier on each construction, so two plug-ins with equal names are still told
// apart by their IDs, which the preset code uses to find them.
class FlaggedPlugin : public testkit::TestPlugin {
public:
    FlaggedPlugin(const wchar_t* name, PluginType type, std::uint32_t flags)
        : TestPlugin(qvtl::QvID::Generate(), name, type, 1)
        , m_flags(flags)
    {
    }
    std::uint32_t Flags() const override { return m_flags; }

private:
    std::uint32_t m_flags;
};

// Shared setting of the tests: a temporary folder with "user" and "installed" preset folders,
// announced through the user preference and the machine registry key, and a plug-in manager that
// knows six plug-ins. A test that needs an unregistered plug-in makes its own.
class PresetUtilitiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The organisation and application names belong to the whole process, so the old ones are
        // kept here and put back in TearDown. The new ones match the two path parts of the
        // registry key created below.
        organisation = QCoreApplication::organizationName();
        application = QCoreApplication::applicationName();
        QCoreApplication::setOrganizationName("Tessaro");
        QCoreApplication::setApplicationName("Zavora Dazezov");
        // The machine folder has to be redirected before the key is created further down, because
        // that key is opened under LocalMachine and the test's values are meant to stay in the
        // temporary folder.
        kesp::platform::RegistryHives::SetMachineFolder(folder.Path("machine"));
        kesp::platform::RegistryHives::SetElevatedOverride(1);
        QDir().mkpath(folder.Path("user"));
        QDir().mkpath(folder.Path("installed"));
        KespUserPref::SetValue("Options", "PresetsPath", folder.Path("user"));
        kesp::platform::RegistryKey key;
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test runs with
        // half of the folders configured. TearDown still runs and restores the process state.
        ASSERT_EQ(key.Create(kesp::platform::RegistryHive::LocalMachine, "SOFTWARE\\Tessaro\\Zavora Dazezov\\Paths"),
                  kesp::platform::RegistryStatus::Ok);
        ASSERT_EQ(key.WriteString("Presets", folder.Path("installed")), kesp::platform::RegistryStatus::Ok);
        for (const auto& plugin : {visual, audio, geometry, behavior, shotOnly, textOnly})
            plugins->AddPlugin(plugin);
    }
    void TearDown() override
    {
        // The redirection ends here while the temporary folder still exists: the fixture's members
        // are destroyed after TearDown has returned.
        kesp::platform::RegistryHives::SetMachineFolder(QString());
        kesp::platform::RegistryHives::SetElevatedOverride(-1);
        QCoreApplication::setOrganizationName(organisation);
        QCoreApplication::setApplicationName(application);
    }
    // Makes a new instance on every call, so passing the same plug-in twice gives two separate
    // instances of it, as the tests with repeated plug-ins need.
    EffectInstancePtr Instance(const std::shared_ptr<AbstractPlugin>& plugin)
    {
        return EffectInstance::Create(plugins, plugin);
    }
    // Replaces whatever the file held, since WriteOnly truncates, and returns the path so that a
    // call can stand directly inside another call's arguments. The QFile closes when the function
    // returns, so the text is on disk before the caller reads it. The check is an EXPECT because
    // ASSERT macros cannot be used in a function that returns a value.
    static QString Write(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // Declared first and therefore destroyed last, after the plug-ins and the manager.
    zdtest::TempFolder folder;
    QString organisation, application;
    std::shared_ptr<testkit::TestPluginManager> plugins = std::make_shared<testkit::TestPluginManager>();
    std::shared_ptr<AbstractPlugin> visual =
        std::make_shared<FlaggedPlugin>(L"Visual", AbstractPlugin::VisualEffect, 0);
    std::shared_ptr<AbstractPlugin> audio = std::make_shared<FlaggedPlugin>(L"Audio", AbstractPlugin::AudioEffect, 0);
    // The types 4 and 5 of this plug-in and the next are given as numbers. The tests tie 4 to
    // "HasGeometryDazezov" and accept bit 0x8, and 5 to "HasBehaviorDazezov" and accept bit 0x20.
    std::shared_ptr<AbstractPlugin> geometry =
        std::make_shared<FlaggedPlugin>(L"Geometry", AbstractPlugin::PluginType(4), 0);
    std::shared_ptr<AbstractPlugin> behavior =
        std::make_shared<FlaggedPlugin>(L"Behavior", AbstractPlugin::PluginType(5), 0);
    // A visual plug-in with flag 0x200000. A preset holding it is marked "HasCompositeShotOnly",
    // and a drop target has to accept 0x4 in addition to 0x1 to receive it.
    std::shared_ptr<AbstractPlugin> shotOnly =
        std::make_shared<FlaggedPlugin>(L"ShotOnly", AbstractPlugin::VisualEffect, 0x200000);
    // A visual plug-in with flag 0x200, which the header read reports through its text output.
    std::shared_ptr<AbstractPlugin> textOnly =
        std::make_shared<FlaggedPlugin>(L"TextOnly", AbstractPlugin::VisualEffect, 0x200);
};

} // namespace

// Saves through the file and looks at the element order first, then checks the flag attributes on
// documents in memory, where many plug-in mixes are cheap to try.
TEST_F(PresetUtilitiesTest, APresetHoldsItsElementsInOrderAndTheFlagsOfItsPlugins)
{
    const QString path = folder.Path("user/two.cvpr");
    ASSERT_EQ(Preset::SavePresetFile({Instance(visual), Instance(visual)}, path), Preset::Success);
    XmlDocument document;
    ASSERT_EQ(document.ReadFile(path), XmlDocument::ReadOk);
    const XmlNode root = document.RootElementNode();
    EXPECT_EQ(root.Name(), "Preset");
    EXPECT_EQ(root.FirstChildNode().Name(), "ID");
    // 36 characters is the plain text form of an identifier: 32 hexadecimal digits and 4 hyphens,
    // without braces.
    EXPECT_EQ(root.FirstChildNode().Text().size(), 36);
    EXPECT_EQ(root.FirstChildNode().NextSiblingNode().Name(), "DazezovPreset");
    EXPECT_EQ(root.Attribute("Type"), "2D");
    EXPECT_EQ(root.Attribute("Version"), "1");
    EXPECT_EQ(root.Attribute("Editable"), "1");
    const XmlNode instance = root.ChildNode("DazezovPreset").FirstChildNode();
    EXPECT_EQ(instance.Name(), "Instance");
    EXPECT_EQ(instance.ChildNode("PluginID").Text(), QString::fromStdString(visual->ID().ToStdString()));
    EXPECT_EQ(root.ChildNode("DazezovPreset").ChildNodeCount(), 2);

    // Each flags string has one digit per attribute, in the order of the name loop below. Visual
    // with audio gives "11000"; the shot-only plug-in gives "10001" because it is a visual one
    // too. An empty preset still has to carry all five attributes, each "0".
    const struct {
        std::vector<std::shared_ptr<AbstractPlugin>> used;
        const char* flags; // visual, audio, geometry, behaviour, composite shot only
    } cases[] = {
        {{visual, visual}, "10000"}, {{visual, audio}, "11000"}, {{geometry}, "00100"},
        {{behavior}, "00010"},       {{shotOnly}, "10001"},      {{}, "00000"},
    };
    for (const auto& c : cases) {
        std::vector<EffectInstancePtr> instances;
        for (const auto& plugin : c.used)
            instances.push_back(Instance(plugin));
        // A new document for each case, as Write2DPreset appends the root element itself.
        XmlDocument written;
        Preset::Write2DPreset(written, instances);
        QString flags;
        for (const char* name : {"HasVisualDazezov", "HasAudioDazezov", "HasGeometryDazezov", "HasBehaviorDazezov",
                                 "HasCompositeShotOnly"})
            flags += written.RootElementNode().Attribute(name);
        EXPECT_EQ(flags, c.flags);
    }
}

// Compares two routes to the same preset: the file from SavePresetFile and the document built by
// Write2DPreset. A change to the output of one has to be made in the other as well.
TEST_F(PresetUtilitiesTest, APresetFileHoldsTheTextOfItsDocument)
{
    // The file is written straight as text: it must be the text of the preset's document, byte for
    // byte, also for names and values with markup characters, key frames and visibility entries.
    const EffectInstancePtr first = Instance(visual);
    // The name holds every character that needs care in XML text or attributes, and the label
    // below adds a tab, so a difference in escaping between the two writers shows up as a byte
    // difference.
    first->SetName(L"A <b> & \"c\"");
    first->Properties()->CreateProperty("radius", 4.5f);
    first->Properties()->CreateProperty("label", std::wstring(L"x < y & \"z\"\ttab"));
    // One hidden and one visible entry, so that both values of the visibility record are compared.
    first->SetPropertyVisible("radius", false);
    first->SetPropertyVisible("label", true);
    const EffectInstancePtr second = Instance(audio);
    second->SetEnabled(false);
    // The null entry makes both writers deal with a gap in the list in the same way. It counts in
    // size(), so this case is saved as text4.cvpr and the empty one as text0.cvpr.
    const std::vector<EffectInstancePtr> instances = {first, nullptr, second, Instance(shotOnly)};
    for (const auto& used : {std::vector<EffectInstancePtr>{}, instances}) {
        SCOPED_TRACE(used.size());
        const QString path = folder.Path(QStringLiteral("user/text%1.cvpr").arg(used.size()));
        ASSERT_EQ(Preset::SavePresetFile(used, path), Preset::Success);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();

        XmlDocument document;
        // Write2DPreset leaves the XML declaration to its caller. Without this line the document
        // would lack the first line that the saved file has.
        document.AppendXmlDeclaration();
        Preset::Write2DPreset(document, used);
        // Each preset gets an identifier of its own: the document takes the file's.
        XmlDocument read;
        ASSERT_TRUE(read.Read(saved));
        document.RootElementNode().ChildNode("ID").SetText(read.RootElementNode().ChildNode("ID").Text());
        EXPECT_EQ(saved, document.ToByteArray());
        // The comparison above would also hold if both writers changed together; these two checks
        // pin the literal beginning and end of the file.
        EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset "));
        EXPECT_TRUE(saved.endsWith("</Preset>\n"));
    }
}

// Reads one preset with different accept masks. The mask filters the saved instances, and those
// that pass keep the order in which they were saved.
TEST_F(PresetUtilitiesTest, ADropTargetGetsTheInstancesItAccepts)
{
    XmlDocument document;
    const std::vector<EffectInstancePtr> saved = {Instance(visual), Instance(audio), Instance(geometry),
                                                  Instance(behavior), Instance(shotOnly)};
    saved[0]->Properties()->CreateProperty("radius", 4.5f);
    Preset::Write2DPreset(document, saved);
    // Bits 0x1, 0x2, 0x8 and 0x20 admit visual, audio, geometry and behavior plug-ins. Bit 0x4
    // admits nothing by itself: ShotOnly comes through when 0x1 and 0x4 are both set, so 0x1 gives
    // Visual alone and 0x5 gives Visual and ShotOnly. A filtered-out instance is no error, so the
    // result is Success even for an empty list.
    const struct {
        unsigned accept;
        std::vector<std::wstring> names;
    } cases[] = {
        {0x1, {L"Visual"}},
        {0x2, {L"Audio"}},
        {0x4, {}},
        {0x1 | 0x4, {L"Visual", L"ShotOnly"}},
        {0x8, {L"Geometry"}},
        {0x20, {L"Behavior"}},
        {0x1 | 0x2 | 0x4 | 0x8 | 0x20, {L"Visual", L"Audio", L"Geometry", L"Behavior", L"ShotOnly"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accept);
        QList<EffectInstancePtr> read;
        EXPECT_EQ(Preset::Read2DPreset(document, plugins, c.accept, read), Preset::Success);
        std::vector<std::wstring> names;
        for (const auto& each : read) {
            names.push_back(each->Name());
            // A read instance must not take over the identifier stored in the file, or dropping a
            // preset beside its source would give two instances with one ID.
            EXPECT_NE(each->ID(), saved[0]->ID());
        }
        EXPECT_EQ(names, c.names);
    }
    QList<EffectInstancePtr> read;
    Preset::Read2DPreset(document, plugins, 0x1, read);
    // Mask 0x1 leaves just the first saved instance, the one given a radius above. The size is
    // asserted before the list is indexed.
    ASSERT_EQ(read.size(), 1);
    EXPECT_TRUE(read[0]->Properties()->StaticValue("radius") == PropertyValue(4.5f));
}

// Instances read back from a preset end as copies of the saved ones would: the same content,
// every identifier fresh (their key frames and a Curves effect's own curves too), a new set on
// every read. Each instance of a plug-in gets the parameters its plug-in defines and the file
// lacks, and an instance of another plug-in between them gets its own plug-in's.
TEST_F(PresetUtilitiesTest, ReadInstancesEndAsCopiesOfTheSavedOnesWithFreshIdentifiersOnEveryRead)
{
    const auto controls = testkit::TestControlsPlugin::EveryKind();
    const auto curves = testkit::TestControlsPlugin::Curves();
    plugins->AddPlugin(controls);
    plugins->AddPlugin(curves);
    // Serialises a whole list under one root, so that sets of instances can be compared as text
    // with everything they contain.
    const auto textOf = [](const std::vector<EffectInstancePtr>& instances) {
        XmlDocument document;
        XmlNode root = document.AppendRootElementNode(QStringLiteral("Instances"));
        for (const auto& each : instances)
            each->Serialize(root);
        return document.ToXmlString();
    };
    // Sorted, because a parameter filled in from the plug-in may end up at a different position
    // than in a newly created instance. The set of names matters here, not their order.
    const auto sortedNames = [](const EffectInstance& instance) {
        std::vector<std::string> names = instance.Properties()->PropertyNames();
        std::sort(names.begin(), names.end());
        return names;
    };

    // The two instances of one plug-in are separated by one of another, so a reader that carried
    // the previous plug-in's parameter list over to the next instance would be noticed at index 1
    // or 2.
    const std::vector<EffectInstancePtr> saved = {Instance(controls), Instance(curves), Instance(controls),
                                                  Instance(visual)};
    saved[3]->Properties()->CreateProperty("radius", 4.5f);
    // Key frames have identifiers of their own, so this property puts them among those that have
    // to be renewed.
    saved[3]->Properties()->KeyFrames("radius").Add(KeyFrame::Create(0, PropertyValue(1.0f), KeyFrame::TemporalLinear));
    saved[3]->Properties()->KeyFrames("radius").Add(
        KeyFrame::Create(40, PropertyValue(2.0f), KeyFrame::TemporalLinear));
    XmlDocument document;
    Preset::Write2DPreset(document, saved);
    // The copies are the yardstick: EffectInstance::Copy shows what a renewed instance looks like,
    // and the reads must come out equivalent.
    std::vector<EffectInstancePtr> copies;
    for (const auto& each : saved)
        copies.push_back(EffectInstance::Copy(*each, 0));
    QList<EffectInstancePtr> first, second;
    ASSERT_EQ(Preset::Read2DPreset(document, plugins, 0x1, first), Preset::Success);
    ASSERT_EQ(Preset::Read2DPreset(document, plugins, 0x1, second), Preset::Success);
    ASSERT_EQ(first.size(), 4);
    ASSERT_EQ(second.size(), 4);
    // Taken before parameters are removed from the saved instances further down, so it describes
    // what the first document holds.
    const QString savedText = textOf(saved);
    zdtest::ExpectRenewedAsCopied(savedText, textOf(copies), textOf({first.begin(), first.end()}));
    // Here the first read plays the original. Identifiers handed out once and reused for the
    // second read would therefore count as not renewed.
    zdtest::ExpectRenewedAsCopied(textOf({first.begin(), first.end()}), textOf(copies),
                                  textOf({second.begin(), second.end()}));

    // The file lacks one parameter of the first plug-in in both of its instances.
    const std::string dropped = saved[0]->Properties()->PropertyNames().front();
    // Removed from both instances of the plug-in, at 0 and 2, because filling in only the first
    // one met would pass with a single gap.
    saved[0]->Properties()->RemoveProperty(dropped);
    saved[2]->Properties()->RemoveProperty(dropped);
    XmlDocument lacking;
    Preset::Write2DPreset(lacking, saved);
    QList<EffectInstancePtr> read;
    ASSERT_EQ(Preset::Read2DPreset(lacking, plugins, 0x1, read), Preset::Success);
    ASSERT_EQ(read.size(), 4);
    // A newly created instance has every parameter its plug-in defines and serves as the expected
    // set.
    EXPECT_EQ(sortedNames(*read[0]), sortedNames(*Instance(controls)));
    EXPECT_EQ(sortedNames(*read[2]), sortedNames(*Instance(controls)));
    EXPECT_EQ(sortedNames(*read[1]), sortedNames(*Instance(curves)));
    // The filled-in parameter must also have the plug-in's starting value, not merely the right
    // name. The later of the two instances is checked.
    EXPECT_TRUE(read[2]->Properties()->StaticValue(dropped) == Instance(controls)->Properties()->StaticValue(dropped));
}

// Separates three kinds of unusable content: an identifier no plug-in answers to, a null
// identifier, and a document without the expected elements.
TEST_F(PresetUtilitiesTest, AMissingPluginEmptiesTheListAndANullOneIsSkipped)
{
    // Never added to the manager, so its identifier can be written to a preset but not found when
    // reading.
    const auto absent = std::make_shared<FlaggedPlugin>(L"Absent", AbstractPlugin::VisualEffect, 0);
    XmlDocument document;
    Preset::Write2DPreset(document, {Instance(visual), EffectInstance::Create(plugins, absent)});
    QList<EffectInstancePtr> read;
    EXPECT_EQ(Preset::Read2DPreset(document, plugins, 0x1, read), Preset::CannotUse);
    // The visual instance comes first in the file and could be read, but the result is all or
    // nothing: one unknown plug-in leaves the list empty.
    EXPECT_TRUE(read.isEmpty());

    // A null plug-in identifier: the drop read skips it, the header read looks it up.
    XmlDocument nulled;
    Preset::Write2DPreset(nulled, {Instance(visual), Instance(visual)});
    nulled.RootElementNode()
        .ChildNode("DazezovPreset")
        .FirstChildNode()
        .ChildNode("PluginID")
        .SetText("00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(Preset::Read2DPreset(nulled, plugins, 0x1, read), Preset::Success);
    // The first of the two instances has the null identifier and is left out; the second is still
    // delivered and the read counts as a success.
    EXPECT_EQ(read.size(), 1);
    // Not const, because ReadPresetInfo takes the path by reference and changes it when it
    // upgrades a file.
    QString path = folder.Path("user/nulled.cvpr");
    ASSERT_EQ(nulled.WriteFile(path), XmlDocument::WriteOk);
    int kind = 0;
    bool v = false, a = false, s = false, g = false, b = false, t = false, e = false;
    qvtl::QvID id;
    EXPECT_FALSE(Preset::ReadPresetInfo(path, plugins, kind, v, a, s, g, b, t, e, id));

    // Broken structure.
    XmlDocument broken;
    broken.AppendRootElementNode("Preset");
    EXPECT_EQ(Preset::Read2DPreset(broken, plugins, 0x1, read), Preset::CannotUse);
}

// Follows one path through successive contents: a saved preset, the same one with a new
// identifier, a newer version, an unreadable flag and a cut-off file.
TEST_F(PresetUtilitiesTest, TheHeaderReadReportsKindFlagsAndIdentifier)
{
    QString path = folder.Path("user/text.cvpr");
    ASSERT_EQ(Preset::SavePresetFile({Instance(textOnly), Instance(audio)}, path), Preset::Success);
    int kind = 0;
    // Each flag starts with the opposite of the value expected below, so an output that the call
    // leaves untouched fails the test.
    bool visualOut = false, audioOut = false, shot = true, geometryOut = true, behaviorOut = true, text = false,
         editable = false;
    qvtl::QvID id = qvtl::QvID::Null();
    ASSERT_TRUE(Preset::ReadPresetInfo(path, plugins, kind, visualOut, audioOut, shot, geometryOut, behaviorOut, text,
                                       editable, id));
    EXPECT_EQ(kind, Preset::Kind2D);
    // One text plug-in among the two is enough for the text flag; the audio plug-in does not have
    // it.
    EXPECT_TRUE(visualOut && audioOut && text && editable);
    EXPECT_FALSE(shot || geometryOut || behaviorOut);
    EXPECT_FALSE(id.IsNull());
    // A file of the current version is not moved, so the path comes back as it was passed in.
    EXPECT_EQ(path, folder.Path("user/text.cvpr"));

    // A new identifier replaces the old one.
    const qvtl::QvID fresh = qvtl::QvID::Generate();
    // The check that follows reads the file again. The id variable still holds the old identifier,
    // so a failed read or an unwritten change both show as a mismatch.
    ASSERT_TRUE(Preset::WritePresetID(path, fresh));
    Preset::ReadPresetInfo(path, plugins, kind, visualOut, audioOut, shot, geometryOut, behaviorOut, text, editable,
                           id);
    EXPECT_EQ(id, fresh);

    // A newer root version is the browser's to handle; "Editable" = "abc" reads as false.
    Write(path,
          "<Preset Type=\"3D\" Version=\"2\"><ID>" + QByteArray::fromStdString(fresh.ToStdString()) + "</ID></Preset>");
    // The exception passes through ReadPresetInfo instead of turning into false, so every caller
    // has to be ready for it.
    EXPECT_THROW(Preset::ReadPresetInfo(path, plugins, kind, visualOut, audioOut, shot, geometryOut, behaviorOut, text,
                                        editable, id),
                 InvalidProjectVersionException);
    Write(path,
          "<Preset Type=\"3D\" Version=\"1\" Editable=\"abc\"><ID>" + QByteArray::fromStdString(fresh.ToStdString())
              + "</ID><DazezovPreset Version=\"1\"/></Preset>");
    // Set to true first, so that the false below must come from reading "abc".
    editable = true;
    EXPECT_TRUE(Preset::ReadPresetInfo(path, plugins, kind, visualOut, audioOut, shot, geometryOut, behaviorOut, text,
                                       editable, id));
    EXPECT_EQ(kind, Preset::Kind3D);
    EXPECT_FALSE(editable);
    // A truncated file is not listed.
    Write(path, "<Preset Type=\"2D\" Version=\"1\"><ID>");
    // Unlike the newer version above, unreadable XML gives false and no exception.
    EXPECT_FALSE(Preset::ReadPresetInfo(path, plugins, kind, visualOut, audioOut, shot, geometryOut, behaviorOut, text,
                                        editable, id));
    XmlDocument truncated;
    EXPECT_EQ(truncated.ReadFile(path), XmlDocument::ContentUnreadable);
}

// Lets the header read meet files without a root version. An upgrade rewrites such a file in the
// user folder and removes the source; if the target name is taken, neither file is touched and the
// preset is not listed.
TEST_F(PresetUtilitiesTest, OldPresetsAreUpgradedIntoTheUserFolderWithoutReplacingAnything)
{
    const QByteArray old = "<Preset Type=\"2D\"><DazezovPreset/></Preset>";
    QDir().mkpath(folder.Path("installed/Fire"));
    QDir().mkpath(folder.Path("elsewhere"));
    struct Case {
        const char* what;
        QString from;
        QString expected; // empty: not listed
        bool occupied;
    };
    // The sub-folder below a known presets folder is kept: installed/Fire/old.cvpr becomes
    // user/Fire/old.cvpr. A file from elsewhere has no such sub-folder and goes straight to
    // user/old.cvpr. In the first case user/Fire does not exist yet, so the upgrade has to create
    // it.
    const std::vector<Case> cases = {
        {"installed sub-folder", folder.Path("installed/Fire/old.cvpr"), folder.Path("user/Fire/old.cvpr"), false},
        {"outside both folders", folder.Path("elsewhere/old.cvpr"), folder.Path("user/old.cvpr"), false},
        {"target taken", folder.Path("installed/Fire/taken.cvpr"), QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.from, old);
        if (c.occupied) {
            QDir().mkpath(folder.Path("user/Fire"));
            Write(folder.Path("user/Fire/taken.cvpr"), "mine");
        }
        // Goes in as the source path and, after an upgrade, comes out as the path of the new file.
        QString path = c.from;
        int kind = 0;
        bool v = false, a = false, s = false, g = false, b = false, t = false, e = false;
        qvtl::QvID id = qvtl::QvID::Null();
        const bool listed = Preset::ReadPresetInfo(path, plugins, kind, v, a, s, g, b, t, e, id);
        EXPECT_EQ(listed, !c.expected.isEmpty());
        if (listed) {
            // The returned path may use backslashes, while the expected one is written with
            // forward slashes.
            EXPECT_EQ(QDir::fromNativeSeparators(path), c.expected);
            EXPECT_FALSE(QFile::exists(c.from));
            XmlDocument upgraded;
            ASSERT_EQ(upgraded.ReadFile(path), XmlDocument::ReadOk);
            EXPECT_EQ(upgraded.RootElementNode().Attribute("Version"), "1");
            EXPECT_EQ(upgraded.RootElementNode().Attribute("Editable"), "1");
            // The old file has no ID element, so the identifier is made during the upgrade; the
            // one reported must be the one stored.
            EXPECT_EQ(upgraded.RootElementNode().ChildNode("ID").Text(), QString::fromStdString(id.ToStdString()));
            EXPECT_TRUE(e);
        } else {
            EXPECT_TRUE(QFile::exists(c.from));
            QFile mine(folder.Path("user/Fire/taken.cvpr"));
            ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
            // The occupying file keeps its content byte for byte, which a check of its existence
            // alone would not prove.
            EXPECT_EQ(mine.readAll(), "mine");
        }
    }
    EXPECT_EQ(Preset::PresetsFolder(folder.Path("installed/Fire/a.cvpr")), QStringList{"Fire"});
    // The result lists the folder names from the presets folder down to the file, outermost first.
    // The parentheses keep the preprocessor from taking the comma inside the braces as a separator
    // of macro arguments.
    EXPECT_EQ(Preset::PresetsFolder(folder.Path("user/A/B/a.cvpr")), (QStringList{"A", "B"}));
    EXPECT_TRUE(Preset::PresetsFolder(folder.Path("elsewhere/a.cvpr")).isEmpty());
}

// Saving must not bring a vanished folder back: the missing folder has a result code of its own
// and no file appears.
TEST_F(PresetUtilitiesTest, SavingIntoADeletedFolderWritesNothing)
{
    const QString gone = folder.Path("gone");
    // Made and then removed, so that the path is one that really existed before.
    QDir().mkpath(gone);
    QDir(gone).removeRecursively();
    EXPECT_EQ(Preset::SavePresetFile({Instance(visual)}, gone + "/a.cvpr"), Preset::FolderMissing);
    EXPECT_FALSE(QFile::exists(gone + "/a.cvpr"));
}

// The attribute is read as an unsigned 16-bit number and any non-zero value counts as true; text
// that is no such number counts as false.
TEST_F(PresetUtilitiesTest, ReadUShortAttributeReadsFlags)
{
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode("Preset");
    const struct {
        const char* text;
        // "70000" is above 65535. Cut down to 16 bits it would be 4464 and so true, which is why
        // the expected false shows that the range is checked.
        bool value;
    } cases[] = {{"1", true}, {"0", false}, {"7", true}, {"abc", false}, {"70000", false}, {"", false}};
    for (const auto& c : cases) {
        root.SetAttribute("Editable", c.text);
        EXPECT_EQ(Preset::ReadUShortAttribute(root, "Editable"), c.value) << c.text;
    }
    // A missing attribute is an error, unlike an unreadable one, so callers have to expect the
    // exception.
    EXPECT_THROW(Preset::ReadUShortAttribute(root, "Missing"), XmlParseException);
}

TEST_F(PresetUtilitiesTest, ShowErrorShowsTheMessageOfTheCode)
{
    // The codes are written as numbers, so renumbering the constants is noticed here. Code 1000
    // shows no box at all.
    const struct {
        int code;
        QString text;
    } cases[] = {
        {1000, QString()},
        {1004, "Unable to retrieve the choosen path, the preset will not be saved."},
        {1005,
         "This preset cannot be used. It may have been saved using a newer version of "
             + QCoreApplication::applicationName() + "."},
        {1006, "Error during preset creation."},
    };
    for (const auto& c : cases) {
        // Must exist before ShowError is called: the message box is modal and would wait for a
        // user otherwise. A new one per case starts with an empty list of texts.
        zdtest::BoxAnswerer answerer(QMessageBox::Ok);
        Preset::ShowError(nullptr, c.code);
        EXPECT_EQ(answerer.texts, c.text.isEmpty() ? QStringList() : QStringList{c.text});
    }
}

namespace {

/// A 3D effect layer of the particle library's bonfire, one of its float values changed.
struct Bonfire {
    std::shared_ptr<Effect3DLayer> layer;
    // Stays empty when the effect has no float property, so it has to be checked before it is used
    // for a lookup.
    std::string key; // the changed effect property
    float value = 0;
};

// Builds the source layer of the 3D tests with values a new layer or effect would not have, so
// that a value found after reading must have come from the preset.
Bonfire MakeBonfire()
{
    Bonfire fire;
    const auto effect = kesp::pyxa::EffectTypes::Create(kesp::pyxa::EffectGUID::Bonfire3DEffect, L"Fire");
    for (const std::string& key : effect->Properties()->PropertyNames()) {
        // The pointer form of boost::get returns null for a value of another type, so properties
        // that are not floats are passed over without an exception.
        if (const float* f = boost::get<float>(&effect->Properties()->StaticValue(key))) {
            fire.key = key;
            // Computed from the current value, so it differs from the default whatever that is:
            // 1.0 would become 8.25. The value is read before it is overwritten in the next step.
            fire.value = *f + 7.25f;
            effect->Properties()->SetStaticValue(key, PropertyValue(fire.value));
            break;
        }
    }
    fire.layer = Effect3DLayer::Create(L"Original", effect, 640, 360, 5, 80);
    // 42 is distinct from the 100 that the tests expect of a newly created layer.
    fire.layer->Properties()->SetStaticValue("opacity", PropertyValue(42.0f));
    return fire;
}

// The reference form of boost::get throws when the property is not a float, so a wrong type fails
// the test instead of giving a number.
float FloatOf(const PropertyManager& properties, const std::string& key)
{
    return boost::get<float>(properties.StaticValue(key));
}

} // namespace

// Runs the whole round trip twice. Without the layer, the preset carries the effect and the reader
// builds a layer from the name and size passed in; with it, the layer's own name, size and
// properties win over those arguments.
TEST_F(PresetUtilitiesTest, A3DPresetKeepsItsEffectAndTheLayerWhenAsked)
{
    const Bonfire fire = MakeBonfire();
    // The value comparison below looks this key up, so it would prove nothing if no float property
    // had been changed.
    ASSERT_FALSE(fire.key.empty());
    for (const bool withLayer : {false, true}) {
        SCOPED_TRACE(withLayer);
        XmlDocument document;
        document.AppendXmlDeclaration();
        Preset::Write3DPreset(document, "Saved", fire.layer, withLayer);
        const XmlNode root = document.RootElementNode();
        EXPECT_EQ(root.Attribute("Type"), "3D");
        EXPECT_EQ(root.Attribute("Version"), "1");
        EXPECT_EQ(root.Attribute("Editable"), "1");
        EXPECT_EQ(root.FirstChildNode().Name(), "ID");
        const XmlNode preset = root.FirstChildNode().NextSiblingNode();
        ASSERT_EQ(preset.Name(), "DazezovPreset");
        EXPECT_EQ(preset.Attribute("Version"), "1");
        ASSERT_EQ(preset.ChildNodeCount(), 1);
        EXPECT_EQ(preset.FirstChildNode().Name(), withLayer ? "Layer" : "Effect");
        if (withLayer) {
            // With the layer, the effect sits two levels deeper: Layer, then Effect3DLayer, then
            // Effect.
            EXPECT_FALSE(preset.FirstChildNode().ChildNode("Effect3DLayer").ChildNode("Effect").IsNull());
        }

        // Written to a file it is listed as a 3D preset.
        const QString path = folder.Path(withLayer ? "user/with.cvpr" : "user/without.cvpr");
        ASSERT_EQ(document.WriteFile(path, XmlDocument::UserFile), XmlDocument::WriteOk);
        // A separate copy, since the header read may change its path argument while
        // ApplyPresetFile below needs the original one.
        QString listed = path;
        int kind = 0;
        bool v = false, a = false, c = false, g = false, b = false, t = false, editable = false;
        qvtl::QvID id = qvtl::QvID::Null();
        EXPECT_TRUE(Preset::ReadPresetInfo(listed, plugins, kind, v, a, c, g, b, t, editable, id));
        EXPECT_EQ(kind, Preset::Kind3D);

        std::shared_ptr<AbstractLayer> read;
        ASSERT_EQ(Preset::Read3DPreset("Dropped", document, plugins, 1280, 720, read), Preset::Success);
        const auto layer = std::dynamic_pointer_cast<Effect3DLayer>(read);
        ASSERT_TRUE(layer);
        EXPECT_NE(layer->ID(), fire.layer->ID());
        EXPECT_NE(layer->Effect()->ID(), fire.layer->Effect()->ID());
        // The effect has to point to the new layer. Both received new identifiers, so a parent ID
        // kept from the file would refer to the source layer.
        EXPECT_EQ(layer->Effect()->ParentLayerID(), layer->ID());
        EXPECT_EQ(layer->Effect()->TypeID(), kesp::pyxa::EffectGUID::Bonfire3DEffect);
        EXPECT_FLOAT_EQ(FloatOf(*layer->Effect()->Properties(), fire.key), fire.value);
        // With the layer: its own name, size and properties; without: a new layer of the target.
        EXPECT_EQ(layer->Name(), withLayer ? L"Saved" : L"Dropped");
        EXPECT_EQ(layer->Width(), withLayer ? 640 : 1280);
        EXPECT_EQ(layer->Height(), withLayer ? 360 : 720);
        EXPECT_FLOAT_EQ(FloatOf(*layer->Properties(), "opacity"), withLayer ? 42.0f : 100.0f);

        // The same file through ApplyPresetFile: named after the file.
        std::shared_ptr<AbstractLayer> applied;
        ASSERT_EQ(Preset::ApplyPresetFile(path, plugins, 1280, 720, applied), Preset::Success);
        // ApplyPresetFile takes no name: the preset without a layer is called "without" after
        // without.cvpr, while the stored layer stays "Saved" although its file is with.cvpr.
        EXPECT_EQ(applied->Name(), withLayer ? L"Saved" : L"without");
    }
}

// Covers the older element layout first and then everything that has to be refused, with the
// result code that belongs to each kind of failure.
TEST_F(PresetUtilitiesTest, AnOld3DPresetBringsItsLayerValuesAndBroken3DPresetsCannotBeUsed)
{
    const Bonfire fire = MakeBonfire();
    // The old layout: the effect and the layer's properties, no version on "DazezovPreset".
    const auto old = [&](bool withProperties) {
        auto document = std::make_shared<XmlDocument>();
        document->AppendXmlDeclaration();
        XmlNode root = document->AppendRootElementNode("Preset");
        root.SetAttribute("Type", "3D");
        root.SetAttribute("Version", "1");
        XmlNode preset = root.AppendElementNode("DazezovPreset");
        XmlNode effect = preset.AppendElementNode("Effect");
        fire.layer->Effect()->SerializePreset(effect);
        if (withProperties)
            fire.layer->Properties()->Serialize(preset);
        return document;
    };
    std::shared_ptr<AbstractLayer> layer;
    ASSERT_EQ(Preset::Read3DPreset("Old", *old(true), plugins, 320, 240, layer), Preset::Success);
    EXPECT_FLOAT_EQ(FloatOf(*layer->Properties(), "opacity"), 42.0f);
    EXPECT_FLOAT_EQ(FloatOf(*std::static_pointer_cast<Effect3DLayer>(layer)->Effect()->Properties(), fire.key),
                    fire.value);
    ASSERT_EQ(Preset::Read3DPreset("Old", *old(false), plugins, 320, 240, layer), Preset::Success);
    // Without stored properties the layer keeps the default opacity, so the 42 above can only have
    // come from the file.
    EXPECT_FLOAT_EQ(FloatOf(*layer->Properties(), "opacity"), 100.0f);

    // A valid effect element as text, without an XML declaration, so it can be placed inside
    // another document.
    const QByteArray effect = [&] {
        XmlDocument document;
        XmlNode root = document.AppendRootElementNode("Effect");
        fire.layer->Effect()->SerializePreset(root);
        return root.ToXmlString().toUtf8();
    }();
    // All of these are well-formed XML and fail for their structure. The first contains a usable
    // effect, which leaves the version 2 as the reason for its refusal.
    const struct {
        const char* what;
        QByteArray text;
    } broken[] = {
        {"newer version",
         "<Preset Type=\"3D\" Version=\"1\"><DazezovPreset Version=\"2\">" + effect + "</DazezovPreset></Preset>"},
        {"neither effect nor layer",
         "<Preset Type=\"3D\" Version=\"1\"><DazezovPreset Version=\"1\"><Other/>"
         "</DazezovPreset></Preset>"},
        {"layer without its element",
         "<Preset Type=\"3D\" Version=\"1\"><DazezovPreset Version=\"1\"><Layer/>"
         "</DazezovPreset></Preset>"},
        {"effect without its element",
         "<Preset Type=\"3D\" Version=\"1\"><DazezovPreset Version=\"1\"><Effect/>"
         "</DazezovPreset></Preset>"},
        {"old layout without effect", "<Preset Type=\"3D\"><DazezovPreset><PropertyManager/></DazezovPreset></Preset>"},
        {"no preset element", "<Preset Type=\"3D\" Version=\"1\"/>"},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.what);
        XmlDocument document;
        ASSERT_TRUE(document.Read(b.text));
        // The output starts as a real layer, so finding it null afterwards proves that the reader
        // clears it on failure and no stale layer reaches the caller.
        layer = fire.layer;
        EXPECT_EQ(Preset::Read3DPreset("x", document, plugins, 10, 10, layer), Preset::CannotUse);
        EXPECT_FALSE(layer);
    }

    // Files that cannot be opened or parsed.
    EXPECT_EQ(Preset::ApplyPresetFile(folder.Path("none.cvpr"), plugins, 10, 10, layer), Preset::CannotOpen);
    EXPECT_EQ(
        Preset::ApplyPresetFile(Write(folder.Path("cut.cvpr"), "<Preset Type=\"3D\"><Dazez"), plugins, 10, 10, layer),
        Preset::CannotParse);
    EXPECT_FALSE(layer);
}
