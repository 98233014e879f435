// Real bundles built by the test tree, found in a temporary search folder, loaded and described
// in this process; the description cache; the real sandbox describing them, crash included.
#include "engines/zelk/PluginManager.h"
#include "engines/zelk/ofx/OfxBundle.h"
#include "engines/zelk/ofx/OfxDescriptionCache.h"
#include "engines/zelk/ofx/OfxSandboxRunner.h"
#include "platform/SharedLibrary.h"
#include "support/OfxTestBundles.h"
#include "support/TempFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace kesp::zelk::ofx;

namespace {

// Points the search path at a temporary folder for each test and puts the old value back
// afterwards. The variable belongs to the whole process, so a test that changes it again, as the
// first one does, relies on TearDown.
class OfxBundles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = qgetenv("OFX_PLUGIN_PATH");
        m_plugins = m_folder.Path(QStringLiteral("plugins"));
        QDir().mkpath(m_plugins);
        // Two entries joined by a colon. SetUp creates only "plugins", so each search also meets a
        // path entry with no folder behind it.
        qputenv("OFX_PLUGIN_PATH", (m_folder.Path(QStringLiteral("none")) + ":" + m_plugins).toUtf8());
    }
    void TearDown() override { qputenv("OFX_PLUGIN_PATH", m_saved); }

    zdtest::TempFolder m_folder;
    QString m_plugins;
    QByteArray m_saved;
};

// The folder "none" is expected in the list although SetUp does not make it: the list follows the
// variable's text and not what exists on disk. An empty variable adds no empty entry, and leaves
// the system folder alone.
TEST_F(OfxBundles, TheSearchFoldersAreThoseOfThePathThenTheSystemFolder)
{
    EXPECT_EQ(OfxBundle::SearchFolders(),
              (QStringList{m_folder.Path(QStringLiteral("none")), m_plugins, QStringLiteral("/usr/OFX/Plugins")}));
    qputenv("OFX_PLUGIN_PATH", "");
    EXPECT_EQ(OfxBundle::SearchFolders(), QStringList{QStringLiteral("/usr/OFX/Plugins")});
}

// Sets up three cases: a whole bundle one folder down, which is found only if the search descends
// into plain folders; a bundle with its architecture folder but no object; and a folder without
// the bundle suffix. The system folder is searched as well, so the counts presume that it holds no
// bundles.
TEST_F(OfxBundles, FindsBundlesInTheirLayoutAndNamesOnesWithoutTheirObject)
{
    const QString effects = zdtest::CopyTestBundle(QStringLiteral("ZDTestEffects"), m_plugins + "/deeper");
    QDir().mkpath(m_plugins + "/Empty.ofx.bundle/Contents/Linux-x86-64");
    QDir().mkpath(m_plugins + "/NotABundle");
    QStringList problems;
    const std::vector<OfxBundleFile> found = OfxBundle::Find(OfxBundle::SearchFolders(), &problems);
    // In name order within a folder: "Empty.ofx.bundle" comes before the folder "deeper".
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].Name(), QStringLiteral("Empty"));
    // A bundle without its object is still returned, with an empty binary, so a caller has to look
    // at that before loading.
    EXPECT_TRUE(found[0].binary.isEmpty());
    EXPECT_EQ(found[1].folder, effects);
    EXPECT_EQ(found[1].binary, effects + "/Contents/Linux-x86-64/ZDTestEffects.ofx");
    EXPECT_GT(found[1].size, 0);
    // One problem in all: neither the search folder that does not exist nor the plain folder
    // "NotABundle" adds another.
    EXPECT_EQ(problems.size(), 1);
    EXPECT_TRUE(OfxBundle::IsUnder(found[1].binary, OfxBundle::SearchFolders()));
    EXPECT_FALSE(OfxBundle::IsUnder(QStringLiteral("/tmp/x.ofx"), {m_plugins}));
    // This path begins with the same text as m_plugins but lies beside it, so a bare prefix
    // comparison would wrongly accept it.
    EXPECT_FALSE(OfxBundle::IsUnder(m_plugins + "-other/x.ofx", {m_plugins}));
}

// What the test bundle's two effects say of themselves reaches the description whole.
TEST_F(OfxBundles, DescribesEachPluginWithItsClipsAndParameters)
{
    const QString effects = zdtest::CopyTestBundle(QStringLiteral("ZDTestEffects"), m_plugins);
    QStringList problems;
    const auto bundle = OfxBundle::Load(OfxBundle::FileOf(effects), "Zavora Dazezov", &problems);
    ASSERT_TRUE(bundle) << problems.join('\n').toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    ASSERT_EQ(bundle->Plugins().size(), 2u);

    // The expected description is built whole and compared with ==, so a field not set here is
    // expected at its default. A field added to the description and filled by the loader has to be
    // set here too.
    OfxPluginDescription invert;
    invert.index = 0;
    invert.identifier = "org.zdtest.Invert";
    invert.label = "Invert";
    invert.grouping = "ZD Test";
    invert.versionMajor = 1;
    invert.context = kOfxImageEffectContextFilter;
    invert.clips = {"Source", "Output"};
    OfxParamDescription alpha;
    alpha.name = "invertAlpha";
    alpha.type = kOfxParamTypeBoolean;
    alpha.label = "Invert Alpha";
    // Defaults are numbers whatever the parameter's type: a boolean that is off is a single 0.
    alpha.defaults = {0};
    invert.params = {alpha};
    EXPECT_TRUE(bundle->Plugins()[0] == invert);

    // The plug-ins keep their order in the bundle, Invert at index 0 and Box Blur at 1. This one
    // is checked field by field, for its numeric range.
    const OfxPluginDescription& blur = bundle->Plugins()[1];
    EXPECT_EQ(blur.identifier, "org.zdtest.BoxBlur");
    EXPECT_EQ(blur.label, "Box Blur");
    EXPECT_EQ(blur.versionMinor, 2u);
    ASSERT_EQ(blur.params.size(), 1u);
    EXPECT_EQ(blur.params[0].label, "Radius");
    // Default, minimum and maximum are vectors with one entry per component, so a plain radius has
    // one of each.
    EXPECT_EQ(blur.params[0].defaults, std::vector<double>{2.0});
    EXPECT_EQ(blur.params[0].minimum, std::vector<double>{0.0});
    EXPECT_EQ(blur.params[0].maximum, std::vector<double>{50.0});
    EXPECT_TRUE(blur.params[0].animates);
    EXPECT_NE(bundle->Entry("org.zdtest.BoxBlur"), nullptr);
    EXPECT_EQ(bundle->Entry("org.zdtest.Nothing"), nullptr);
}

// Covers two kinds of refusal: a file in the right place that the system cannot load, and a real
// shared object that lacks the entry point. In both a message must be left for the log.
TEST_F(OfxBundles, AnObjectThatIsNoSharedObjectOrHasNoEntryPointsIsRefused)
{
    {
        // The inner scope closes the file, which flushes its text to disk before Load opens it.
        const QString fake = m_plugins + "/Fake.ofx.bundle/Contents/Linux-x86-64";
        QDir().mkpath(fake);
        QFile file(fake + "/Fake.ofx");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an object");
    }
    QStringList problems;
    EXPECT_FALSE(OfxBundle::Load(OfxBundle::FileOf(m_plugins + "/Fake.ofx.bundle"), "", &problems));
    // One problem for the one failure, led by the bundle's name so that a log of many bundles
    // stays readable.
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].startsWith("Fake: ")) << problems[0].toStdString();

    // The system's own C library is a shared object, but no plug-in.
    kesp::platform::SharedLibrary library;
    ASSERT_TRUE(library.Open(QStringLiteral("libc.so.6"))) << library.ErrorText().toStdString();
    EXPECT_NE(library.Symbol("malloc"), nullptr);
    // A failed lookup gives null and sets the error text, while the library stays open.
    EXPECT_EQ(library.Symbol("OfxGetPlugin"), nullptr);
    EXPECT_FALSE(library.ErrorText().isEmpty());
    kesp::platform::SharedLibrary missing;
    EXPECT_FALSE(missing.Open(m_plugins + "/none.so"));
    EXPECT_TRUE(missing.ErrorText().contains("none.so")) << missing.ErrorText().toStdString();
}

// Writes one bundle with awkward values and one failed bundle, reads them back into a second
// cache, then feeds the reader files it has to refuse.
TEST(OfxDescriptionCache, KeepsWhatItWasGivenAndRefusesDamagedOrNewerFiles)
{
    zdtest::TempFolder folder;
    OfxDescriptionCache cache;
    OfxCachedBundle bundle;
    // The last number does not fit in 32 bits, so a narrowing on the way to the file and back
    // would make Matches fail below.
    bundle.file = {QStringLiteral("/p/A.ofx.bundle"), QStringLiteral("/p/A.ofx.bundle/Contents/Linux-x86-64/A.ofx"),
                   1234, 1700000000123};
    OfxPluginDescription plugin;
    plugin.index = 1;
    plugin.identifier = "org.a.Blur";
    // The characters <, & and the quote have a meaning in XML and must be escaped on writing, or
    // the file could not be parsed again.
    plugin.label = "Blur <&\"";
    plugin.grouping = "Filters/Blur";
    plugin.versionMajor = 3;
    plugin.context = kOfxImageEffectContextGeneral;
    plugin.clips = {"Source", "Output"};
    OfxParamDescription param;
    param.name = "colour";
    param.type = kOfxParamTypeRGBA;
    param.label = "Colour";
    // 0.30000000000000004 is the double next to 0.3. Written with too few digits it would come
    // back as 0.3, and the comparison of the whole plug-in would fail.
    param.defaults = {0.1, 0.2, 0.30000000000000004, 1};
    param.animates = true;
    OfxParamDescription choice;
    choice.name = "mode";
    choice.type = kOfxParamTypeChoice;
    choice.defaults = {1};
    choice.options = {"Fast", "Good"};
    plugin.params = {param, choice};
    bundle.SetPlugins({plugin});
    cache.Put(bundle);
    // A failed bundle has no plug-ins, yet it is stored under its folder, so that the failure is
    // remembered.
    OfxCachedBundle failed;
    failed.file.folder = QStringLiteral("/p/Crash.ofx.bundle");
    failed.failed = true;
    cache.Put(failed);
    const QString path = OfxDescriptionCache::FilePath(folder.Path());
    ASSERT_TRUE(cache.Write(path));

    OfxDescriptionCache read;
    ASSERT_TRUE(read.Read(path));
    ASSERT_EQ(read.Bundles().size(), 2u);
    EXPECT_TRUE(read.Bundles()[0].Matches(bundle.file));
    EXPECT_FALSE(read.Bundles()[0].failed);
    ASSERT_EQ(read.Bundles()[0].Plugins().size(), 1u);
    EXPECT_TRUE(read.Bundles()[0].Plugins()[0] == plugin);
    EXPECT_TRUE(read.Find(QStringLiteral("/p/Crash.ofx.bundle"))->failed);

    OfxBundleFile changed = bundle.file;
    // One byte more in size is enough for the entry to count as out of date, which means the
    // bundle has to be described again.
    changed.size += 1;
    EXPECT_FALSE(read.Bundles()[0].Matches(changed));

    // Replaces the file's whole content; the QFile closes when the lambda returns, before the
    // cache reads it.
    const auto writeText = [&](const QByteArray& text) {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    };
    // Damaged, newer, another file, and what a plug-in's code may have left in it: characters
    // XML cannot hold, bytes that are no UTF-8, an attribute given twice.
    for (const QByteArray& bad :
         {QByteArray("<OpenFXCache version=\"1\"><Bundle"), QByteArray("<OpenFXCache version=\"2\"/>"),
          QByteArray("<Other version=\"1\"/>"),
          QByteArray("<OpenFXCache version=\"1\"><Bundle folder=\"/p/\x01.ofx.bundle\"/></OpenFXCache>"),
          QByteArray("<OpenFXCache version=\"1\"><Bundle folder=\"/p/\xff\xfe.ofx.bundle\"/></OpenFXCache>"),
          QByteArray("<OpenFXCache version=\"1\"><Bundle folder=\"/p/A\" folder=\"/p/B\"/></OpenFXCache>")}) {
        writeText(bad);
        OfxDescriptionCache damaged;
        QString error;
        EXPECT_FALSE(damaged.Read(path, &error)) << bad.toStdString();
        EXPECT_FALSE(error.isEmpty());
        // A refused file leaves the cache empty: entries parsed before the damage are not kept.
        EXPECT_TRUE(damaged.Bundles().empty());
    }
}

// The journal gets a "begin" line before a bundle is loaded and an "end" line after it. A begin
// with no end therefore names the bundle during which the process died: in the third row /a is
// closed and /b is the answer. An empty journal, or one with all entries closed, gives an empty
// string.
TEST(OfxDescriptionCache, TheJournalNamesTheBundleThatDidNotEnd)
{
    zdtest::TempFolder folder;
    const QString journal = folder.Path("journal.txt");
    struct Row {
        QByteArray text;
        QString open;
    };
    // The last row holds a space in its path: the folder is all the rest of the line, not its
    // first word.
    for (const Row& row : {Row{"", ""}, Row{"begin /a\nend /a\n", ""}, Row{"begin /a\nend /a\nbegin /b\n", "/b"},
                           Row{"begin /a b\n", "/a b"}}) {
        QFile file(journal);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(row.text);
        // Closed explicitly, since the text may still be in the buffer while the journal is opened
        // for reading.
        file.close();
        EXPECT_EQ(OfxDescriptionCache::OpenJournalEntry(journal), row.open) << row.text.toStdString();
    }
}

// The real sandbox describes the bundles; the one that aborts in its load action ends only that
// sandbox, is marked failed, and a second sandbox describes the rest. Run again, nothing
// unchanged is loaded again.
TEST_F(OfxBundles, TheSandboxDescribesTheBundlesAndSurvivesOneThatCrashes)
{
    const QString effects = zdtest::CopyTestBundle(QStringLiteral("ZDTestEffects"), m_plugins);
    const QString crash = zdtest::CopyTestBundle(QStringLiteral("Crash"), m_plugins);
    const QString cacheFolder = m_folder.Path(QStringLiteral("cache"));
    QDir().mkpath(cacheFolder);
    // Moves the per-user cache location into the temporary folder for this process and the
    // sandboxes that inherit its environment.
    qputenv("XDG_CACHE_HOME", m_folder.Path(QStringLiteral("xdg")).toUtf8());
    std::vector<std::string> log;
    const auto record = [&](const std::string& line) { log.push_back(line); };

    const OfxSandboxRunner::Result first =
        OfxSandboxRunner::Run(QStringLiteral(ZD_SANDBOX_PROGRAM), 2500, cacheFolder, 30000, record);
    EXPECT_TRUE(first.completed);
    // "Crash" comes before "ZDTestEffects" by name, so the first sandbox dies before it reaches
    // the effects and a second start is needed for them.
    EXPECT_EQ(first.starts, 2);
    EXPECT_EQ(first.failedBundles, QStringList{crash});

    OfxDescriptionCache cache;
    ASSERT_TRUE(cache.Read(OfxDescriptionCache::FilePath(cacheFolder)));
    ASSERT_EQ(cache.Bundles().size(), 2u);
    const OfxCachedBundle* described = cache.Find(effects);
    ASSERT_TRUE(described);
    EXPECT_FALSE(described->failed);
    ASSERT_EQ(described->Plugins().size(), 2u);
    EXPECT_EQ(described->Plugins()[1].label, "Box Blur");
    const OfxCachedBundle* crashed = cache.Find(crash);
    ASSERT_TRUE(crashed);
    EXPECT_TRUE(crashed->failed);
    // The failed entry carries the file data of the bundle, so an unchanged crashing bundle is
    // recognised in the next run and left alone. Once its file changes, the entry no longer
    // matches.
    EXPECT_TRUE(crashed->Matches(OfxBundle::FileOf(crash)));

    const OfxSandboxRunner::Result second =
        OfxSandboxRunner::Run(QStringLiteral(ZD_SANDBOX_PROGRAM), 2500, cacheFolder, 30000, record);
    EXPECT_TRUE(second.completed);
    // One sandbox is still started when nothing has changed; it just finds nothing to load.
    EXPECT_EQ(second.starts, 1);
    QFile journal(OfxDescriptionCache::JournalPath(cacheFolder));
    // A journal that is absent and one that is empty both mean that no bundle was begun, so either
    // is accepted.
    EXPECT_TRUE(!journal.open(QIODevice::ReadOnly) || journal.readAll().isEmpty())
        << "unchanged bundles, the failed one included, are not loaded again";
}

// A bundle described before the one that crashes is not described again by the sandbox that
// follows: each entry is appended to the pending entries as soon as it is made, and the last
// sandbox writes the file whole once and removes them.
TEST_F(OfxBundles, WhatASandboxDescribedBeforeACrashIsKept)
{
    // "AParams" (the parameter bundle under another name) comes before "Crash" by name.
    const QString copied = zdtest::CopyTestBundle(QStringLiteral("ZDTestParams"), m_folder.Path(QStringLiteral("tmp")));
    const QString early = m_plugins + QStringLiteral("/AParams.ofx.bundle");
    ASSERT_TRUE(QDir().rename(copied, early));
    // The object has to carry the bundle's name, as in the other bundles, so both are renamed. The
    // folder goes first, because this path already lies in the renamed one.
    ASSERT_TRUE(
        QFile::rename(early + "/Contents/Linux-x86-64/ZDTestParams.ofx", early + "/Contents/Linux-x86-64/AParams.ofx"));
    const QString crash = zdtest::CopyTestBundle(QStringLiteral("Crash"), m_plugins);
    const QString effects = zdtest::CopyTestBundle(QStringLiteral("ZDTestEffects"), m_plugins);
    const QString cacheFolder = m_folder.Path(QStringLiteral("cache"));
    QDir().mkpath(cacheFolder);
    std::vector<std::string> log;
    const OfxSandboxRunner::Result result =
        OfxSandboxRunner::Run(QStringLiteral(ZD_SANDBOX_PROGRAM), 2500, cacheFolder, 30000,
                              [&](const std::string& line) { log.push_back(line); });
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.starts, 2);
    EXPECT_EQ(result.failedBundles, QStringList{crash});

    QFile journal(OfxDescriptionCache::JournalPath(cacheFolder));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    // The first sandbox began AParams and then Crash, yet neither is in the journal now: it starts
    // afresh with each sandbox and shows only what the last one loaded.
    EXPECT_EQ(journal.readAll(), ("begin " + effects + "\nend " + effects + "\n").toUtf8())
        << "the second sandbox loads only the bundle the first did not reach";
    // A pending file left behind would be read over the finished cache the next time.
    EXPECT_FALSE(QFile::exists(OfxDescriptionCache::PendingPath(cacheFolder)));
    OfxDescriptionCache cache;
    ASSERT_TRUE(cache.Read(OfxDescriptionCache::FilePath(cacheFolder)));
    ASSERT_EQ(cache.Bundles().size(), 3u);
    // Find returns a pointer that may be null, so all three are asserted before they are
    // dereferenced below.
    ASSERT_TRUE(cache.Find(early) && cache.Find(crash) && cache.Find(effects));
    EXPECT_FALSE(cache.Find(early)->failed);
    ASSERT_EQ(cache.Find(early)->Plugins().size(), 1u);
    EXPECT_EQ(cache.Find(early)->Plugins()[0].label, "Fill");
    EXPECT_TRUE(cache.Find(crash)->failed);
    EXPECT_FALSE(cache.Find(effects)->failed);
}

// The pending entries count over the file's; ones cut short are left out and the file's stay.
TEST(OfxDescriptionCache, PendingEntriesAreReadOverTheFile)
{
    zdtest::TempFolder folder;
    // Makes an entry whose size tells its versions apart: B is written with size 1 and appended
    // later with size 2. Only an entry that did not fail gets a plug-in.
    const auto entry = [](const char* name, bool failed, qint64 size) {
        OfxCachedBundle bundle;
        bundle.file = {QStringLiteral("/p/%1.ofx.bundle").arg(name), QStringLiteral("/p/%1.ofx").arg(name), size, 1};
        bundle.failed = failed;
        if (!failed) {
            OfxPluginDescription plugin;
            plugin.identifier = std::string("org.p.") + name;
            bundle.SetPlugins({plugin});
        }
        return bundle;
    };
    OfxDescriptionCache written;
    written.Put(entry("A", false, 1));
    written.Put(entry("B", false, 1));
    ASSERT_TRUE(written.Write(OfxDescriptionCache::FilePath(folder.Path())));
    const QString pending = OfxDescriptionCache::PendingPath(folder.Path());
    ASSERT_TRUE(OfxDescriptionCache::AppendPending(pending, entry("B", true, 2)));
    ASSERT_TRUE(OfxDescriptionCache::AppendPending(pending, entry("C", false, 3)));

    OfxDescriptionCache read;
    ASSERT_TRUE(read.ReadFolder(folder.Path()));
    // A comes from the file alone, B from both and C from the pending entries alone, which makes
    // three bundles and not four.
    ASSERT_EQ(read.Bundles().size(), 3u);
    EXPECT_FALSE(read.Find("/p/A.ofx.bundle")->failed);
    EXPECT_TRUE(read.Find("/p/B.ofx.bundle")->failed) << "the later entry of a bundle wins";
    EXPECT_EQ(read.Find("/p/B.ofx.bundle")->file.size, 2);
    ASSERT_EQ(read.Find("/p/C.ofx.bundle")->Plugins().size(), 1u);
    EXPECT_EQ(read.Find("/p/C.ofx.bundle")->Plugins()[0].identifier, "org.p.C");

    {
        // Appends an entry that stops in the middle of a tag, as a sandbox killed while writing
        // would leave it. The scope closes the file before it is read.
        QFile cut(pending);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Append));
        cut.write("<Bundle folder=\"/p/D.ofx.bundle\" binary=");
    }
    OfxDescriptionCache damaged;
    ASSERT_TRUE(damaged.ReadFolder(folder.Path()));
    // The cut entry for D costs all pending entries, the whole ones for B and C included. What
    // remains is A and B as the file has them, so B is back to its earlier state, not failed.
    EXPECT_EQ(damaged.Bundles().size(), 2u) << "the file's entries, described again where pending ones were";
    EXPECT_FALSE(damaged.Find("/p/B.ofx.bundle")->failed);

    QFile::remove(OfxDescriptionCache::FilePath(folder.Path()));
    OfxDescriptionCache none;
    QString error;
    // With the file gone and the pending entries damaged there is nothing left to read, which is
    // reported as an error and not as an empty cache.
    EXPECT_FALSE(none.ReadFolder(folder.Path(), &error));
    EXPECT_FALSE(error.isEmpty());
    QFile::remove(pending);
    ASSERT_TRUE(OfxDescriptionCache::AppendPending(pending, entry("C", false, 3)));
    OfxDescriptionCache onlyPending;
    EXPECT_TRUE(onlyPending.ReadFolder(folder.Path())) << "a first sandbox that ended early";
    EXPECT_EQ(onlyPending.Bundles().size(), 1u);
}

// A sandbox that never finishes (its runtime comes back cancelled) is ended by the runner.
TEST_F(OfxBundles, AHungSandboxIsEnded)
{
    const QString cacheFolder = m_folder.Path(QStringLiteral("cache"));
    QDir().mkpath(cacheFolder);
    // Passed on through the environment the sandbox inherits; it is set just before the run.
    qputenv("ZD_ZELK_CREATE_ANSWER", "cancelled");
    std::vector<std::string> log;
    const OfxSandboxRunner::Result result =
        OfxSandboxRunner::Run(QStringLiteral(ZD_SANDBOX_PROGRAM), 2500, cacheFolder, 1500,
                              [&](const std::string& line) { log.push_back(line); });
    // Removed before the checks, so that sandboxes started by later tests in this process do not
    // hang as well.
    qunsetenv("ZD_ZELK_CREATE_ANSWER");
    EXPECT_FALSE(result.completed);
    // Unlike a crash, a hang does not lead to a second start.
    EXPECT_EQ(result.starts, 1);
    EXPECT_FALSE(log.empty());
}

} // namespace
