/*
 * Drives a running server and checks how it opens, reloads, replaces and renders project files.
 * ProjectText yields the text of a valid file, WithRoot alters its root element and WriteText puts
 * it where the server can read it. CacheServer then sends one work item at a time and reads its
 * fixed-size reply, whose first field is the status: 11 is success, while 2, 3 and 6 are the
 * failures met here. Log lines show what a reply can't, such as why a file was refused.
 */
#include "TestHost.h"

#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "projectio/ProjectIO.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zdtest;
using kesp::hostserver::WorkItemType;

namespace {

// Goes through the real writer and reads the saved file back, so the cases start from what
// ProjectIO produces. The checks are EXPECT because ASSERT can't be used in a function that
// returns a value.
QString ProjectText(int width, int height, int frames)
{
    kesp::ledra::AudioVideoSettings settings;
    settings.SetWidth(width);
    settings.SetHeight(height);
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(frames);
    auto project = kesp::ledra::Project::Create(settings);
    TempFolder folder;
    const QString path = folder.Path(QStringLiteral("p.zavpx"));
    EXPECT_TRUE(kesp::ui::common::ProjectIO::SaveProject(5000, path, project, 0, QString(), QString(), false));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// A failed ASSERT leaves only this helper; the calling test runs on without the file.
void WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// The root element's start tag with the given name and "Version" attribute (null: none).
QString WithRoot(QString text, const QString& name, const QString& version)
{
    // Matches the whole start tag up to its first '>', so the attributes the writer put there are
    // dropped, and only AppEdition and the wanted Version are written back.
    static const QRegularExpression start(QStringLiteral("<ZavoraDazezovProject[^>]*>"));
    const QString attribute = version.isNull() ? QString() : QStringLiteral(" Version=\"%1\"").arg(version);
    text.replace(start, QStringLiteral("<%1 AppEdition=\"5000\"%2>").arg(name, attribute));
    text.replace(QStringLiteral("</ZavoraDazezovProject>"), QStringLiteral("</%1>").arg(name));
    return text;
}

// The installation is declared before the host because the host is built from it; members are
// destroyed in reverse, so the host goes first.
struct CacheServer {
    ServerInstallation installation;
    TestHost host{installation};

    CacheServer()
    {
        // Logging has to be on before the start, as the tests read the server's log lines.
        installation.EnableLogging();
        host.Start();
        EXPECT_TRUE(host.WaitReady());
    }
    ~CacheServer()
    {
        // Each test using this type therefore also checks that the server still obeys a shutdown
        // and exits with 0. No reply is read for this item.
        host.Send(TypeBytes(1));
        EXPECT_TRUE(host.Exited(30000));
        EXPECT_EQ(host.ExitStatus(), 0);
    }
    int Open(const QString& path)
    {
        host.Send(PathItemBytes(WorkItemType::OpenProject, path));
        return Field(host.Receive(8), 0);
    }
    QByteArray VideoInfo(const QString& path)
    {
        // The offsets read from this reply are 0 for the status, 8 for the width, 12 for the
        // height and 24 for the frame count. A path that isn't open still gets the full 48 bytes.
        host.Send(PathItemBytes(WorkItemType::VideoInfo, path));
        return host.Receive(48);
    }
    QByteArray Frame(const QString& path, int frame, int width, int height, HostBuffer& buffer)
    {
        host.Send(VideoFrameBytes(path, frame, width, height, buffer.Token()));
        return host.Receive(16);
    }
    /// The lines written since the last call.
    QStringList NewLines()
    {
        // The host's list keeps growing, so m_seen marks where the unread part begins. Calling
        // this and ignoring the result discards the lines so far.
        const QStringList lines = host.OutputLines();
        const QStringList fresh = lines.mid(m_seen);
        m_seen = lines.size();
        return fresh;
    }

private:
    int m_seen = 0;
};

} // namespace

TEST(ProjectCache, FilesAreCheckedInOrderAndEachRefusalIsLogged)
{
    struct Case {
        const char* name;
        QString text; ///< null: no file
        int status;
        // An empty string means the log isn't checked for that case.
        const char* line; ///< the log line of a refusal
    };
    const QString good = ProjectText(64, 36, 10);
    const QString ref =
        QStringLiteral("<?xml version=\"1.0\"?><ZavoraDazezovProject Version=\"0\"><ProjectRef><Timeline>"
                       "<Width>320</Width><Height>240</Height></Timeline><Media><Filename>clip.mp4"
                       "</Filename></Media></ProjectRef></ZavoraDazezovProject>");
    // The root's name is compared without regard to letter case. A missing or non-numeric version
    // passes like 0, while 1 is refused. The case with neither node has no version either, yet it
    // fails on the missing node, so it got past both root checks.
    const std::vector<Case> cases = {
        {"root in other letter case", WithRoot(good, QStringLiteral("zavoradazezovproject"), QStringLiteral("0")), 11,
         ""},
        {"another root", WithRoot(good, QStringLiteral("OtherProject"), QStringLiteral("0")), 3,
         "Unexpected root element node"},
        {"no version", WithRoot(good, QStringLiteral("ZavoraDazezovProject"), QString()), 11, ""},
        {"version x", WithRoot(good, QStringLiteral("ZavoraDazezovProject"), QStringLiteral("x")), 11, ""},
        {"version 1", WithRoot(good, QStringLiteral("ZavoraDazezovProject"), QStringLiteral("1")), 3,
         "Validation of root element node version failed"},
        {"neither project nor reference",
         QStringLiteral("<?xml version=\"1.0\"?><ZavoraDazezovProject><Other/></ZavoraDazezovProject>"), 3,
         "Missing project node"},
        {"a reference alone", ref, 11, ""},
        {"no file", QString(), 3, "File not found"},
        {"not XML", QStringLiteral("<ZavoraDazezovProject><Project>"), 3, "Cannot load file"},
    };
    CacheServer server;
    int index = 0;
    for (const Case& c : cases) {
        // A fresh name per case (case0.zavpx, case1.zavpx and so on) keeps an earlier project from
        // answering for a later one, and leaves the path of the null text without a file.
        const QString path = server.installation.Path(QStringLiteral("case%1.zavpx").arg(index++));
        if (!c.text.isNull())
            WriteText(path, c.text);
        server.NewLines();
        EXPECT_EQ(server.Open(path), c.status) << c.name;
        const QStringList lines = server.NewLines();
        if (*c.line) {
            // On a string list, contains compares whole lines, so the message has to match exactly
            // and not merely occur within a line.
            EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line))) << c.name << ": " << lines.join('|').toStdString();
        }
    }
}

TEST(ProjectCache, ReopeningReloadsAndAFailedReloadClosesThePath)
{
    CacheServer server;
    const QString path = server.installation.Path(QStringLiteral("shot.zavpx"));
    WriteText(path, ProjectText(64, 36, 10));
    EXPECT_EQ(server.Open(path), 11);
    WriteText(path, ProjectText(80, 40, 10));
    EXPECT_EQ(server.Open(path), 11);
    // The width of 80 can only come from the second file, so the second open read the disk again
    // and didn't reuse the project of width 64.
    EXPECT_EQ(Field(server.VideoInfo(path), 8), 80);
    WriteText(path, QStringLiteral("broken"));
    EXPECT_EQ(server.Open(path), 3);
    // The failed open also dropped the project loaded before it: the path now answers 2, not the
    // old 80 by 40.
    EXPECT_EQ(Field(server.VideoInfo(path), 0), 2);
}

TEST(ProjectCache, TimelinesBeyondTheTextureLimitAreServedAsOneMessageProject)
{
    CacheServer server;
    const QString wide = server.installation.Path(QStringLiteral("wide.zavpx"));
    const QString tall = server.installation.Path(QStringLiteral("tall.zavpx"));
    // Each timeline exceeds 8192 by one pixel on one side only, so width and height are tested
    // separately. The 50 frames must shrink to 1.
    WriteText(wide, ProjectText(8193, 100, 50));
    WriteText(tall, ProjectText(100, 8193, 50));
    for (const QString& path : {wide, tall}) {
        EXPECT_EQ(server.Open(path), 11);
        const QByteArray info = server.VideoInfo(path);
        EXPECT_EQ(Field(info, 8), 600);
        EXPECT_EQ(Field(info, 12), 600);
        EXPECT_EQ(Field(info, 24), 1);
    }
    // Its one frame: text in white on a red field; a corner is the field.
    HostBuffer buffer = HostBuffer::Shared(600 * 600 * 4);
    const QByteArray reply = server.Frame(wide, 0, 600, 600, buffer);
    EXPECT_EQ(Field(reply, 0), 11);
    // The bytes run blue, green, red, alpha, so 0, 0, 255, 255 is opaque red.
    const unsigned char* corner = buffer.Data();
    EXPECT_EQ(corner[0], 0);
    EXPECT_EQ(corner[1], 0);
    EXPECT_EQ(corner[2], 255);
    EXPECT_EQ(corner[3], 255);
    // A pixel counts when blue, green and red are all above 200, which lets slightly blended glyph
    // pixels in. The plain field has 0 in two of them and never counts.
    int white = 0;
    for (int i = 0; i < 600 * 600; ++i)
        if (buffer.Data()[i * 4] > 200 && buffer.Data()[i * 4 + 1] > 200 && buffer.Data()[i * 4 + 2] > 200)
            ++white;
    EXPECT_GT(white, 100);
}

TEST(ProjectCache, OneRendererIsMadeAndRepointedBetweenPaths)
{
    CacheServer server;
    const QString first = server.installation.Path(QStringLiteral("first.zavpx"));
    const QString second = server.installation.Path(QStringLiteral("second.zavpx"));
    WriteText(first, ProjectText(32, 16, 10));
    WriteText(second, ProjectText(32, 16, 10));
    EXPECT_EQ(server.Open(first), 11);
    EXPECT_EQ(server.Open(second), 11);
    HostBuffer buffer = HostBuffer::Shared(32 * 16 * 4);
    // Takes all new log lines but keeps only those about the renderer, so each check sees just
    // what the latest request caused.
    auto renderLines = [&]() {
        QStringList lines;
        for (const QString& line : server.NewLines())
            if (line.contains(QStringLiteral("Glarn")))
                lines << line;
        return lines;
    };
    // Drops what start-up and the two opens logged.
    renderLines();
    EXPECT_EQ(Field(server.Frame(first, 0, 32, 16, buffer), 0), 11);
    EXPECT_EQ(renderLines(), QStringList{QStringLiteral("Creating Glarn with project")});
    EXPECT_EQ(Field(server.Frame(second, 0, 32, 16, buffer), 0), 11);
    EXPECT_EQ(renderLines(), QStringList{QStringLiteral("Setting project on Glarn")});
    // Another frame of the same path needs no hand-over, so nothing is logged; going back to the
    // first path repoints the renderer and doesn't create a second one.
    EXPECT_EQ(Field(server.Frame(second, 1, 32, 16, buffer), 0), 11);
    EXPECT_TRUE(renderLines().isEmpty());
    EXPECT_EQ(Field(server.Frame(first, 1, 32, 16, buffer), 0), 11);
    EXPECT_EQ(renderLines(), QStringList{QStringLiteral("Setting project on Glarn")});
}

TEST(ProjectCache, ARenderTheRendererRefusesIsAFailureNotASuccess)
{
    CacheServer server;
    const QString path = server.installation.Path(QStringLiteral("shot.zavpx"));
    WriteText(path, ProjectText(32, 16, 10));
    EXPECT_EQ(server.Open(path), 11);
    HostBuffer buffer = HostBuffer::Shared(64);
    // A frame of 0 by 0 pixels is what the renderer refuses. The project itself is open, so the 6
    // comes from the render and not from a missing path.
    EXPECT_EQ(Field(server.Frame(path, 0, 0, 0, buffer), 0), 6);
    // The next item is served.
    EXPECT_EQ(Field(server.VideoInfo(path), 0), 11);
}
