/*
 * Checks how asset file names are rewritten between the form held in memory and the form written
 * to a project file, and how that holds up through a save, a folder move and a load. The
 * table-driven path tests go through one helper, which builds a tiny XML document, rewrites it in
 * a given mode and returns the resulting text. Written forms are fed back through Resolve mode
 * against the same project file to prove the round trip. Package mode also copies files, so its
 * test inspects the folder afterwards. The last tests cover version parsing and texture size
 * limits, one of them with a live OpenGL context.
 */
#include "projectio/ProjectPaths.h"
#include "ProjectFileFixture.h"
#include "common/settings/KespUserPref.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/testing/SampleProject.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlParseException.h"
#include "projectio/ProjectIO.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <stdexcept>
#include <vector>

using namespace kesp::ui::common;
using namespace kesp::ui::common::ProjectIO;
using kesp::ledra::XmlDocument;
using kesp::ledra::XmlNode;
using projectiotest::ProjectFileTest;

namespace {

// Cleaning comes first and the platform's separators last, so expected values can be spelled with
// forward slashes: "/a/./x/../b" becomes "/a/b", or the same with backslashes on Windows.
QString N(const QString& path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); }

/// One asset element holding `path` as its file name, rewritten in `mode` against `projectFile`.
QString Rewritten(PathRewriteMode mode, const QString& projectFile, const QString& path,
                  const QString& element = "MediaAsset", const QString& child = "Filename")
{
    // A new document for each call keeps table rows independent; only files on disk can carry over
    // from one call to the next.
    XmlDocument document;
    XmlNode asset = document.AppendRootElementNode(element);
    asset.AppendTextElementNode(child, path);
    // A sibling element with plain text, to prove that the rewrite changes the file name and
    // nothing beside it.
    asset.AppendTextElementNode("Name", "kept");
    RewriteAssetPaths(mode, projectFile, document, asset);
    EXPECT_EQ(asset.ChildNode("Name").Text(), "kept");
    return asset.ChildNode(child).Text();
}

} // namespace

TEST_F(ProjectFileTest, PathsAreWrittenPortablyAndReadBack)
{
    const QString project = File("project.zavpx");
    const QString textures = Content("Textures");
    // The project's own folder is Textures/project, so one step up is Textures itself. That is why
    // its row expects "../wood/oak.png" in Relative mode, while Absolute mode still writes the
    // %Textures% form.
    const QString inside = Content("Textures") + "/project/project.zavpx"; // a project kept in the textures folder
    struct Row {
        const char* name;
        QString projectFile;
        QString path;
        QString relative; ///< written with SavePathsAsRelative on
        QString absolute; ///< written with it off
        QString readBack;
    };
    // For a project outside the content folders, the %...% form wins in both modes, so the two
    // columns differ only for media or for a project inside such a folder. The plain media rows
    // pass their input through N because only a path already in that form is made relative, as the
    // "dot steps" row shows.
    const std::vector<Row> rows = {
        {"texture", project, textures + "/wood/oak.png", N("%Textures%/wood/oak.png"), N("%Textures%/wood/oak.png"),
         N(textures + "/wood/oak.png")},
        {"environment map", project, Content("EnvironmentMaps") + "/sky.hdr", N("%EnvironmentMaps%/sky.hdr"),
         N("%EnvironmentMaps%/sky.hdr"), N(Content("EnvironmentMaps") + "/sky.hdr")},
        {"object", project, Content("Objects") + "/a/b.fbx", N("%Objects%/a/b.fbx"), N("%Objects%/a/b.fbx"),
         N(Content("Objects") + "/a/b.fbx")},
        // A sibling folder whose name begins with the content folder's is rewritten too, and reads back.
        {"sibling folder", project, textures + "Extra/x.png", N("%Textures%Extra/x.png"), N("%Textures%Extra/x.png"),
         N(textures + "Extra/x.png")},
        {"texture beside a project inside the textures folder", inside, textures + "/wood/oak.png",
         N("../wood/oak.png"), N("%Textures%/wood/oak.png"), N(textures + "/wood/oak.png")},
        {"media beside the project", project, N(File("media/clip.mp4")), N("media/clip.mp4"), N(File("media/clip.mp4")),
         N(File("media/clip.mp4"))},
        {"media elsewhere", project, N(Content("../elsewhere/clip.mp4")),
         QDir(Folder()).relativeFilePath(N(Content("../elsewhere/clip.mp4"))), N(Content("../elsewhere/clip.mp4")),
         N(Content("../elsewhere/clip.mp4"))},
        // Held in another form: written cleaned and absolute in both modes.
        {"dot steps", project, Folder() + "/media/./x/../clip.mp4", N(File("media/clip.mp4")),
         N(File("media/clip.mp4")), N(File("media/clip.mp4"))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString relative = Rewritten(PathRewriteMode::Relative, row.projectFile, row.path);
        const QString absolute = Rewritten(PathRewriteMode::Absolute, row.projectFile, row.path);
        EXPECT_EQ(relative, row.relative);
        EXPECT_EQ(absolute, row.absolute);
        // Both written forms must resolve to one and the same path. The project file has to be the
        // one used for writing, since a relative form has no meaning without its folder.
        EXPECT_EQ(Rewritten(PathRewriteMode::Resolve, row.projectFile, relative), row.readBack);
        EXPECT_EQ(Rewritten(PathRewriteMode::Resolve, row.projectFile, absolute), row.readBack);
    }
}

TEST_F(ProjectFileTest, FilesWrittenOnAnotherSystemAreRead)
{
    const QString project = File("project.zavpx");
    struct Row {
        const char* written;
        QString read;
    };
    // Backslashes and mixed separators are accepted whatever the platform. The drive and server
    // rows expect the literal input, not N of it, because such paths must come back character for
    // character.
    const std::vector<Row> rows = {
        {"%Objects%\\robots\\arm.fbx", N(Content("Objects") + "/robots/arm.fbx")},
        {"%Textures%/a\\b.png", N(Content("Textures") + "/a/b.png")},
        {"media\\clip.mp4", N(File("media/clip.mp4"))},
        {"..\\shared\\clip.mp4", N(Folder() + "/../shared/clip.mp4")},
        // Another system's absolute paths cannot be resolved here: they stay, and the asset is offline.
        {"C:\\Footage\\clip.mp4", "C:\\Footage\\clip.mp4"},
        {"\\\\server\\share\\clip.mp4", "\\\\server\\share\\clip.mp4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.written);
        EXPECT_EQ(Rewritten(PathRewriteMode::Resolve, project, row.written), row.read);
    }
}

TEST_F(ProjectFileTest, EveryPathOfEveryAssetKindIsRewritten)
{
    auto project = kesp::ledra::testkit::SampleProject::Create();
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode("ZavoraDazezovProject");
    XmlNode element = project->Serialize(document, root);
    // The rewrite works in place on the element that Serialize returned, so the text must be taken
    // from the document after this call.
    RewriteProjectAssetPaths(PathRewriteMode::Relative, File("p.zavpx"), document, element);
    // The searches below begin with ">" so that they match only element text that starts with an
    // absolute path; a relative result such as "../media/x" does not match ">/media/".
    const QString text = document.ToXmlString();
    // Every absolute path that the table names became relative: media and merged audio, images,
    // thumbnails, animations and material textures. The model's own file name is not one of them.
    for (const char* path : {">/media/", ">/images/", ">/thumbs/", ">/models/walk", ">/models/tex/"})
        EXPECT_FALSE(text.contains(path)) << path;
    EXPECT_TRUE(text.contains(">/models/robot"));
    EXPECT_TRUE(text.contains("<DiffuseTextureFilename>")) << "material textures are rewritten in place";

    // Incomplete XML is reported by an exception, not skipped. The same node is used twice: first
    // with no AssetList at all, then with an empty one, which is still not enough.
    XmlDocument missing;
    XmlNode bare = missing.AppendRootElementNode("Project");
    EXPECT_THROW(RewriteProjectAssetPaths(PathRewriteMode::Resolve, File("p.zavpx"), missing, bare),
                 kesp::ledra::XmlParseException);
    bare.AppendElementNode("AssetList");
    EXPECT_THROW(RewriteProjectAssetPaths(PathRewriteMode::Resolve, File("p.zavpx"), missing, bare),
                 kesp::ledra::XmlParseException);
    // An asset element without the children that its kind requires throws as well, here when the
    // single-asset function is called directly.
    XmlDocument model;
    XmlNode asset = model.AppendRootElementNode("Model3DAsset");
    EXPECT_THROW(RewriteAssetPaths(PathRewriteMode::Resolve, File("p.zavpx"), model, asset),
                 kesp::ledra::XmlParseException);
}

TEST_F(ProjectFileTest, RelativePathsFollowAMovedProjectFolder)
{
    // Must be set before the save, because the form of the written path is chosen then; an
    // absolute path would still point into "old" after the move.
    KespUserPref::SetValue("Options", "SavePathsAsRelative", true);
    Write(File("old/media/clip.mp4"), "x");
    auto project = kesp::ledra::testkit::SampleProject::Create();
    auto media = kesp::ledra::MediaAsset::Create(N(File("old/media/clip.mp4")).toStdWString());
    project->Assets().All().PushBack(media);
    ASSERT_TRUE(SaveProject(5000, File("old/p.zavpx"), project, 2, QString(), QString(), false));
    // Project and media move together, so "media/clip.mp4" stays right relative to the project
    // file while the old absolute path stops existing.
    ASSERT_TRUE(QDir().rename(File("old"), File("new")));

    ProjectLoadResult result;
    LoadProjectTask(File("new/p.zavpx"), std::make_shared<kesp::ledra::testkit::TestPluginManager>(), nullptr, nullptr,
                    5000, result, nullptr);
    ASSERT_TRUE(result.succeeded) << result.errorText.toStdString();
    // The loaded project holds new objects, so the asset is found by its ID, which has to survive
    // saving and loading. The static cast relies on that ID belonging to a media asset.
    const auto read = std::static_pointer_cast<kesp::ledra::MediaAsset>(result.project->Assets().GetByID(media->ID()));
    EXPECT_EQ(read->Filename(), N(File("new/media/clip.mp4")).toStdWString());
}

TEST_F(ProjectFileTest, APackageCopiesOnlyIntoItsOwnMediaFolder)
{
    Write(File("source/clip.mp4"), "clip");
    // The package already holds a different file under this name, which forces the choice of a
    // free name for source/kept.mp4.
    Write(File("package/Media/kept.mp4"), "older copy");
    Write(File("source/kept.mp4"), "newer");
    const QString package = File("package/shot.zavpxcs");
    struct Row {
        QString path;
        QString written; ///< empty: unchanged
    };
    // Row order matters, since all rows share one package folder: the second kept.mp4 row finds
    // the copy made by the row before it. The expected text is compared literally, so the absent
    // file's row repeats its own path.
    const std::vector<Row> rows = {
        {File("source/clip.mp4"), N("Media/clip.mp4")},
        // A name that climbs out of its folder is reduced to its last component.
        {File("source/../source/clip.mp4"), N("Media/clip.mp4")},
        // Another file of a name already taken gets a free name of its own...
        {File("source/kept.mp4"), N("Media/kept (2).mp4")},
        // ... and the same file again finds its copy.
        {File("source/kept.mp4"), N("Media/kept (2).mp4")},
        {File("source/absent.mp4"), File("source/absent.mp4")},
        {QString(), QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        EXPECT_EQ(Rewritten(PathRewriteMode::Package, package, row.path), row.written);
    }
    EXPECT_EQ(Read(File("package/Media/clip.mp4")), "clip");
    EXPECT_EQ(Read(File("package/Media/kept.mp4")), "older copy") << "an existing copy is not replaced";
    EXPECT_EQ(Read(File("package/Media/kept (2).mp4")), "newer");
    // Exactly clip.mp4, kept.mp4 and "kept (2).mp4": the repeated rows added no further copies,
    // and the absent file left no empty one.
    EXPECT_EQ(QDir(File("package/Media")).entryList(QDir::Files).size(), 3);
}

TEST(MajorAppVersion, ReadsTheNumberBeforeTheFirstPeriod)
{
    EXPECT_EQ(MajorAppVersion("5.0.1.2"), 5u);
    // Nothing needs to follow the period; only the text before it is converted.
    EXPECT_EQ(MajorAppVersion("12."), 12u);
    struct Row {
        const char* text;
        const char* error;
    };
    // The period is looked for before the number is converted, so "5" fails for lack of a period,
    // while ".5" has one but leaves an empty string to convert.
    const Row rows[] = {
        {"", "App version does not contain period separators."},
        {"5", "App version does not contain period separators."},
        {"v5.0", "Major app version could not be converted to an integer."},
        {".5", "Major app version could not be converted to an integer."},
        {"-1.0", "Major app version could not be converted to an integer."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            MajorAppVersion(row.text);
            // Reached only if the call returned normally; without it, a row that throws nothing
            // would pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), row.error);
        }
    }
}

TEST(TextureLimits, TimelinesFitTheRenderersLimitCappedAt8192)
{
    struct Row {
        int width, height, maxWidth, maxHeight;
        bool fits;
    };
    // Each side is held to the smaller of 8192 and its own maximum, inclusive. So 8193 fails on a
    // 16384 renderer, and 10x4097 fails on 8192x4096 because the height is measured against 4096,
    // not against the width's limit.
    const Row rows[] = {
        {8192, 8192, 16384, 16384, true}, {8193, 10, 16384, 16384, false}, {10, 8193, 16384, 16384, false},
        {4096, 4096, 4096, 4096, true},   {4097, 10, 4096, 4096, false},   {10, 4097, 8192, 4096, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FitsTextureLimits(row.width, row.height, row.maxWidth, row.maxHeight), row.fits)
            << row.width << "x" << row.height << " on " << row.maxWidth << "x" << row.maxHeight;
}

TEST(TextureLimits, TheRealContextsLimitDecides)
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    ASSERT_TRUE(context.create());
    // The limit can be queried only while a context is current, and FitsMaxTextureSize receives no
    // limit as an argument, so the context stays current until the checks are done.
    ASSERT_TRUE(context.makeCurrent(&surface));
    GLint limit = 0;
    context.functions()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    // The variable starts at zero, so a query that wrote nothing stops the test here instead of
    // giving a meaningless side length.
    ASSERT_GT(limit, 0);
    // With a limit of 16384 the side is 8192, and with 4096 it is 4096; one more pixel must fail
    // in either case.
    const int side = std::min(limit, 8192);
    EXPECT_TRUE(FitsMaxTextureSize(side, side));
    // The other side is kept at 10, so a rejection can come only from the side being tested.
    EXPECT_FALSE(FitsMaxTextureSize(side + 1, 10));
    EXPECT_FALSE(FitsMaxTextureSize(10, side + 1));
    context.doneCurrent();
}
