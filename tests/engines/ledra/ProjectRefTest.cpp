/*
 * Builds a project from a ProjectRef element and converts file paths between absolute and
 * folder-relative form, checking both against fixed expected results. The project test parses XML,
 * hands the root node to ProjectRef and inspects the sequence settings, asset list and bin of what
 * CreateProject returns, with an offline backend that records the paths it was asked to open.
 * Broken elements must already fail in the ProjectRef constructor with a numbered error. The path
 * test sends each path out and back again through the same folder.
 */
#include "engines/ledra/project/ProjectRef.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/project/FilePathHelper.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/testing/OfflineMediaBackend.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace kesp::ledra;

namespace {

// A parse failure is recorded without stopping the test, so the caller still gets a document and
// goes on.
XmlDocument Parse(const char* text)
{
    XmlDocument document;
    EXPECT_TRUE(document.Read(QString::fromUtf8(text)));
    return document;
}

} // namespace

TEST(ProjectRefTest, MakesAProjectAroundTheMediaFile)
{
    const XmlDocument document = Parse("<ProjectRef><Timeline><Width>1280</Width><Height>720</Height></Timeline>"
                                       "<Media><Filename>/footage/beach day.mov</Filename></Media></ProjectRef>");
    const ProjectRef ref(document.RootElementNode());
    auto backend = std::make_shared<testkit::OfflineMediaBackend>();
    const auto project = ref.CreateProject(0, CreationOption_OpenProject, backend);
    // The project's name is the file's last path part without its extension: "/footage/beach
    // day.mov" gives "beach day".
    EXPECT_EQ(project->Name(), L"beach day");
    EXPECT_EQ(project->Sequence()->Settings().Width(), 1280);
    EXPECT_EQ(project->Sequence()->Settings().Height(), 720);
    ASSERT_EQ(project->Assets().Count(), 1u);
    const auto media = std::static_pointer_cast<MediaAsset>(project->Assets().All()[0]);
    EXPECT_EQ(media->Filename(), L"/footage/beach day.mov");
    // The bin must file the very object that the asset list holds, so this compares pointers, not
    // contents.
    EXPECT_EQ(project->Bin()->Assets().at(0), media);
    EXPECT_TRUE(media->IsOffline());
    // One opening is attempted even though the asset ends up offline.
    EXPECT_EQ(backend->OpenedPaths().size(), 1u);
    EXPECT_THROW(ref.CreateProject(1, 0), std::invalid_argument);
}

TEST(ProjectRefTest, RefusesAnIncompleteReference)
{
    // Code 4 stands for a wrong root element, 5 for a missing Timeline or Media, and 7 for a width
    // that is zero or not a number. The rows for 7 carry both child elements, so that the width is
    // the only thing wrong.
    const struct {
        const char* text;
        int code;
    } rows[] = {
        {"<Project/>", 4},
        {"<ProjectRef><Media><Filename>a</Filename></Media></ProjectRef>", 5},
        {"<ProjectRef><Timeline><Width>1</Width><Height>1</Height></Timeline></ProjectRef>", 5},
        {"<ProjectRef><Timeline><Width>0</Width><Height>1</Height></Timeline><Media><Filename>a</Filename></Media>"
         "</ProjectRef>",
         7},
        {"<ProjectRef><Timeline><Width>x</Width><Height>1</Height></Timeline><Media><Filename>a</Filename></Media>"
         "</ProjectRef>",
         7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const XmlDocument document = Parse(row.text);
        try {
            ProjectRef ref(document.RootElementNode());
            // Reached only when the constructor accepts the row. FAIL returns from the test at
            // once, so the rows after it are not tried.
            FAIL();
        } catch (const XmlParseException& e) {
            EXPECT_EQ(e.Code(), row.code);
        }
    }
}

TEST(FilePathHelperTest, RelativePathsTurnBackIntoTheSameAbsolutePaths)
{
    const QString folder = QStringLiteral("/projects/show/edit");
    // Seen from /projects/show/edit, /projects/show/footage/x.mov shares two folders and needs one
    // "..", while /other/y.wav shares none and needs three.
    const struct {
        const char* absolute;
        const char* relative;
    } rows[] = {
        {"/projects/show/edit/clip.mov", "clip.mov"},
        {"/projects/show/edit/media/a b.png", "media/a b.png"},
        {"/projects/show/footage/x.mov", "../footage/x.mov"},
        {"/other/y.wav", "../../../other/y.wav"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.absolute);
        const QString relative = FilePathHelper::NativeRelativePath(QString::fromUtf8(row.absolute), folder);
        EXPECT_EQ(relative, QString::fromUtf8(row.relative));
        EXPECT_EQ(FilePathHelper::NativeAbsolutePath(relative, folder), QString::fromUtf8(row.absolute));
    }
    // A path that is absolute already ignores the folder but still has its "." and ".." parts
    // resolved.
    EXPECT_EQ(FilePathHelper::NativeAbsolutePath(QStringLiteral("/a/./b/../c.png"), folder),
              QStringLiteral("/a/c.png"));
    // A path that is relative already is only tidied, not measured against the folder.
    EXPECT_EQ(FilePathHelper::NativeRelativePath(QStringLiteral("media/./x.png"), folder),
              QStringLiteral("media/x.png"));
    // An empty path stays empty and does not turn into the folder itself.
    EXPECT_TRUE(FilePathHelper::NativeAbsolutePath(QString(), folder).isEmpty());
}
