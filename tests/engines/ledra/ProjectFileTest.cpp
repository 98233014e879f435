/*
 * Checks how a whole project is written to XML and read back, from fixture files and from
 * generated sample projects. LoadFixture turns a file into a project, ProjectText serializes a
 * project again, and ProjectElementText gives the text of the file's own element, so a round trip
 * is a comparison of two strings. Damaged files are run through one parameterized test that
 * matches the exception against a table row. The remaining tests edit or feed XML nodes directly
 * to check element names, element order and refused input.
 */
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/testing/SampleProject.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/ledra/xml/InvalidProjectVersionException.h"
#include "engines/ledra/xml/XmlParseException.h"

#include "support/TempFolder.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace kesp::ledra;

namespace {

// The slash is joined to ZD_TEST_DATA_DIR at compile time, so the macro has to be a string literal
// without a trailing slash of its own. Fixture names are taken as Latin-1.
QString FixturePath(const char* name) { return QStringLiteral(ZD_TEST_DATA_DIR "/") + QString::fromLatin1(name); }

/// Reads a project file's "Project" element into a new project.
std::shared_ptr<Project> LoadFixture(const char* name)
{
    XmlDocument document;
    const int result = document.ReadFile(FixturePath(name));
    // A document that cannot be read raises the same exception type as bad contents, so the table
    // of bad files can check both through one handler.
    if (result != XmlDocument::ReadOk)
        throw XmlParseException(XmlParseException::UnreadableDocument, document.ErrorText().toStdString());
    // The project is a child of the file's root element; the root's own name is not looked at
    // here.
    const XmlNode element = document.RootElementNode().ChildNode(QStringLiteral("Project"));
    return Project::CreateFromXml(element, std::make_shared<testkit::TestPluginManager>(), nullptr,
                                  CreationOption_OpenProject);
}

// The expected side of the round-trip comparisons. The fixture is parsed and printed by the same
// ToXmlString as ProjectText uses, so both texts come from one writer.
QString ProjectElementText(const char* name)
{
    XmlDocument document;
    // EXPECT rather than ASSERT: a fatal assertion returns without a value and does not compile in
    // a function that returns a string.
    EXPECT_EQ(document.ReadFile(FixturePath(name)), XmlDocument::ReadOk);
    return document.RootElementNode().ChildNode(QStringLiteral("Project")).ToXmlString();
}

// Serializes into a fresh document and prints only the element that Serialize returns, so the
// placeholder root name never enters the compared text.
QString ProjectText(const Project& project)
{
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    return project.Serialize(document, root).ToXmlString();
}

// One damaged fixture with the exception it has to raise. A row is matched by kind, code and a
// piece of the message.
struct BadFileRow {
    const char* file;
    int kind;
    int code; // 0 when the kind has no code
    // Searched for as a substring, so the rest of the message may change without breaking the row.
    const char* textPart;
};

class BadProjectFileTest : public ::testing::TestWithParam<BadFileRow> { };

} // namespace

TEST(ProjectFileTest, TheReleasedFormatLoadsAndWritesBackUnchanged)
{
    const auto project = LoadFixture("project-v1.zavpx");
    EXPECT_EQ(project->Name(), L"Sample project");
    EXPECT_EQ(project->Assets().Count(), 6u);
    EXPECT_EQ(project->Settings().ColorBitDepth(), BPC_16BitFloat);
    EXPECT_EQ(project->Metadata().IntegerValue(project->ID(), 11000), 1200);
    EXPECT_EQ(project->Metadata().QvIDValue(project->ID(), 11001), project->Sequence()->ID());
    EXPECT_EQ(project->Sequence()->CurrentFrame(), 42);
    const auto& stills = project->Bin()->Folders().at(0);
    EXPECT_EQ(stills->Name(), L"Stills");
    ASSERT_EQ(stills->Assets().size(), 2u);
    // Compares pointers: the folder must hold the very object of the asset list, not an equal one.
    EXPECT_EQ(stills->Assets()[0], project->Assets().All()[1]) << "folders file the project's own assets";
    EXPECT_EQ(stills->Folders().at(0)->Assets().at(0)->ParentFolderID(), stills->Folders()[0]->ID());
    const auto composition = project->Assets().GetByType(AssetType_Composition).at(0);
    EXPECT_TRUE(composition->IsHidden());
    // Compared exactly as doubles. The rate is about 29.97003, so a value rounded to 29.97 on its
    // way through the file would fail.
    EXPECT_EQ(std::static_pointer_cast<CompositionAsset>(composition)->Settings().FrameRate(), 30000.0 / 1001.0);

    EXPECT_EQ(ProjectText(*project).toStdString(), ProjectElementText("project-v1.zavpx").toStdString());
}

TEST(ProjectFileTest, AWrittenProjectOfEveryAssetKindReadsBackAndWritesTheSameBytes)
{
    // Every asset kind many times over, filed in ten folders; the file is written, opened and
    // written again.
    const auto project = testkit::SampleProject::CreateLarge(120);
    // Writes the project to disk and also returns the bytes from memory. The final comparison uses
    // the returned bytes; the first file is the one opened again.
    const auto fileBytes = [](const Project& p, const QString& path) {
        XmlDocument document;
        document.AppendXmlDeclaration();
        XmlNode root = document.AppendRootElementNode(QStringLiteral("ZavoraDazezovProject"));
        p.Serialize(document, root);
        EXPECT_EQ(document.WriteFile(path), XmlDocument::WriteOk);
        return document.ToByteArray();
    };
    zdtest::TempFolder folder;
    const QString first = folder.Path(QStringLiteral("first.zavpx"));
    const QByteArray written = fileBytes(*project, first);
    XmlDocument document;
    ASSERT_EQ(document.ReadFile(first), XmlDocument::ReadOk) << document.ErrorText().toStdString();
    const auto read =
        Project::CreateFromXml(document.RootElementNode().ChildNode(QStringLiteral("Project")),
                               std::make_shared<testkit::TestPluginManager>(), nullptr, CreationOption_OpenProject);
    // 120 assets in ten folders give the 12 per folder expected below.
    ASSERT_EQ(read->Assets().Count(), 120u);
    ASSERT_EQ(read->Bin()->Folders().size(), 10u);
    for (const auto& binFolder : read->Bin()->Folders()) {
        EXPECT_EQ(binFolder->Assets().size(), 12u);
        for (const auto& asset : binFolder->Assets())
            EXPECT_EQ(read->Assets().GetByID(asset->ID()), asset) << "folders file the project's own assets";
    }
    // Equal bytes need more than equal values: identifiers and the order of assets and folders
    // have to survive the reading too.
    EXPECT_EQ(fileBytes(*read, folder.Path(QStringLiteral("second.zavpx"))), written);
}

TEST(ProjectFileTest, UnknownElementsAreIgnored)
{
    const auto project = LoadFixture("project-unknown-elements.zavpx");
    EXPECT_EQ(project->Assets().Count(), 6u) << "an element of an unknown asset kind is skipped";
    // Compared with project-v1, not with the fixture just loaded: unknown elements are dropped
    // when reading and do not reappear in the written text.
    EXPECT_EQ(ProjectText(*project).toStdString(), ProjectElementText("project-v1.zavpx").toStdString());
}

TEST(ProjectFileTest, TheElementsTheEditorRewritesKeepTheirNames)
{
    XmlDocument document;
    ASSERT_EQ(document.ReadFile(FixturePath("project-v1.zavpx")), XmlDocument::ReadOk);
    const XmlNode project = document.RootElementNode().ChildNode(QStringLiteral("Project"));
    // Paths are relative to the Project element, one element name per step.
    const QStringList paths = {
        QStringLiteral("Name"),
        QStringLiteral("AssetList/Assets/MediaAsset/Filename"),
        QStringLiteral("AssetList/Assets/MediaAsset/MergedAudioFilename"),
        QStringLiteral("AssetList/Assets/ImageAsset/Filename"),
        QStringLiteral("AssetList/Assets/SolidAsset/Color"),
        QStringLiteral("AssetList/Assets/Model3DAnimationAsset/Filename"),
        QStringLiteral("AssetList/Assets/Model3DAsset/Materials/Material/DiffuseTextureFilename"),
        QStringLiteral("AssetList/Assets/Model3DAsset/Materials/Material/SG_GlossinessTextureFilename"),
        QStringLiteral("AssetList/Assets/CompositionAsset/ID"),
        QStringLiteral("AssetList/Assets/CompositionAsset/Name"),
        QStringLiteral("AssetList/Assets/CompositionAsset/ParentFolderID"),
        QStringLiteral("AssetList/Assets/CompositionAsset/IsHidden"),
        QStringLiteral("AssetList/Assets/CompositionAsset/ThumbnailPath"),
        QStringLiteral("AssetList/Assets/CompositionAsset/AudioVideoSettings/Width"),
        QStringLiteral("AssetList/Assets/CompositionAsset/AudioVideoSettings/Height"),
        QStringLiteral("AssetList/Assets/CompositionAsset/Layers"),
    };
    for (const QString& path : paths) {
        // Starts again from the Project element for each path.
        // "AssetList/Assets/MediaAsset/Filename" takes four steps, and only the node reached at
        // the end is checked.
        XmlNode node = project;
        for (const QString& step : path.split(QLatin1Char('/')))
            node = node.ChildNode(step);
        EXPECT_FALSE(node.IsNull()) << path.toStdString();
    }
}

TEST_P(BadProjectFileTest, RaisesTheDocumentedException)
{
    const BadFileRow& row = GetParam();
    try {
        LoadFixture(row.file);
        // FAIL returns from the test, so an accepted file is reported here and not by a handler.
        FAIL() << "the file was accepted";
    } catch (const XmlParseException& e) {
        EXPECT_EQ(e.Kind(), row.kind);
        EXPECT_EQ(e.Code(), row.code);
        EXPECT_NE(e.NarrowText().find(row.textPart), std::string::npos) << e.NarrowText();
    } catch (const XmlException& e) {
        EXPECT_EQ(e.Kind(), row.kind);
        // Keeps a row that expects a parse code from passing with the general exception: a row
        // with code 7 fails here.
        EXPECT_EQ(row.code, 0);
        EXPECT_TRUE(e.Text().empty());
        EXPECT_NE(std::string(e.what()).find(row.textPart), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BadProjectFileTest,
    ::testing::Values(BadFileRow{"project-newer-version.zavpx", XmlException::NewerFileVersion, 0, "newer version"},
                      BadFileRow{"project-missing-sequence.zavpx", 0, 5, "Expected: EditorSequence"},
                      BadFileRow{"project-model-without-materials.zavpx", 0, 5, "Expected: Materials"},
                      BadFileRow{"project-bad-identifier.zavpx", 0, 7, "not-an-identifier"},
                      BadFileRow{"project-bad-frame-rate.zavpx", 0, 7, "FrameRate"},
                      BadFileRow{"project-master-not-master.zavpx", 0, 7, "IsMaster"},
                      BadFileRow{"project-truncated.zavpx", 0, 3, "line"}),
    [](const auto& info) {
        std::string name = info.param.file;
        // Cuts the eight characters of "project-" and the extension. For
        // "project-newer-version.zavpx" the dot is at 21, so 13 characters remain:
        // "newer-version". Every file in the table therefore needs that prefix, and the results
        // must differ from each other.
        name = name.substr(8, name.find('.') - 8);
        // GoogleTest allows only letters, digits and underscores in a parameter name, so
        // "newer-version" becomes "newer_version".
        for (char& c : name) {
            if (c == '-')
                c = '_';
        }
        return name;
    });

TEST(ProjectFileTest, AFailedReadLeavesTheLiveProjectAlone)
{
    const auto live = testkit::SampleProject::Create();
    const QString before = ProjectText(*live);
    std::shared_ptr<Project> loaded;
    // The exception leaves before the assignment happens, so the pointer stays null.
    EXPECT_THROW(loaded = LoadFixture("project-bad-frame-rate.zavpx"), XmlParseException);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(ProjectText(*live), before);
}

TEST(ProjectFileTest, AnElementThatIsNoProjectIsRefused)
{
    XmlDocument document;
    ASSERT_TRUE(document.Read(QStringLiteral("<ProjectRef><Media/></ProjectRef>")));
    try {
        Project::CreateFromXml(document.RootElementNode(), nullptr, nullptr, 1);
        FAIL();
    } catch (const XmlParseException& e) {
        EXPECT_EQ(e.Code(), 4);
        EXPECT_EQ(e.NarrowText(), "Expected: Project\nFound: ProjectRef");
    }
    // A null node raises the parse exception as well, instead of giving an empty project.
    EXPECT_THROW(Project::CreateFromXml(XmlNode(), nullptr, nullptr, 1), XmlParseException);
}

TEST(ProjectFileTest, APathElementMovedToTheEndStillReads)
{
    // The editor rewrites a path by removing its element and appending a new one last.
    XmlDocument document;
    ASSERT_EQ(document.ReadFile(FixturePath("project-v1.zavpx")), XmlDocument::ReadOk);
    const XmlNode projectElement = document.RootElementNode().ChildNode(QStringLiteral("Project"));
    // A handle into the document: the changes made through it are seen when the project is read
    // from projectElement.
    XmlNode media = projectElement.ChildNode(QStringLiteral("AssetList"))
                        .ChildNode(QStringLiteral("Assets"))
                        .ChildNode(QStringLiteral("MediaAsset"));
    media.RemoveChildNode(media.ChildNode(QStringLiteral("Filename")));
    media.AppendTextElementNode(QStringLiteral("Filename"), QStringLiteral("../relinked/clip.mov"));
    const auto project = Project::CreateFromXml(projectElement, nullptr, nullptr, CreationOption_OpenProject);
    const auto asset = std::static_pointer_cast<MediaAsset>(project->Assets().GetByType(AssetType_Media).at(0));
    // The relative path is kept as written and not resolved against a folder.
    EXPECT_EQ(asset->Filename(), L"../relinked/clip.mov");
}
