/*
 * Pins the exact text of the file dialog filters and the contents of the format lists for the
 * edition numbers 5000 and 6000, with 7000 as a number that has no project or composite shot
 * types. The functions are static and most take the edition as input, so the tests share no state
 * and can run in any order. In the filter strings ";;" separates the entries, as Qt's file dialogs
 * expect, and the order of entries and patterns is part of what is checked.
 */
#include "projectio/KespFileFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using kesp::ui::KespFileFilter;

TEST(KespFileFilter, ProjectAndCompositeShotFiltersFollowTheEdition)
{
    struct Row {
        int edition;
        const char* project;
        const char* openProject;
        const char* shot;
        const char* openShot;
    };
    // Edition 5000 opens only its own projects, so its open filter is the same single entry as its
    // save filter. Edition 6000 also opens the files of 5000, so a combined entry comes first,
    // followed by one entry for each type. The filters for opening composite shots accept project
    // files as well.
    const Row rows[] = {
        {5000, "Zavora Dazezov Projects (*.zavpx)", "Zavora Dazezov Projects (*.zavpx)",
         "Zavora Dazezov Composite Shots (*.zavpxcs)",
         "Composite Shots (*.zavpxcs *.zavpx);;Zavora Dazezov Composite Shots (*.zavpxcs);;Zavora Dazezov Projects "
         "(*.zavpx)"},
        {6000, "Corvel Projects (*.cvp)",
         "Projects (*.cvp *.zavpx);;Corvel Projects (*.cvp);;Zavora Dazezov Projects (*.zavpx)",
         "Corvel Composite Shots (*.cvcs)",
         "Composite Shots (*.cvcs *.cvp *.zavpxcs *.zavpx);;Corvel Composite Shots (*.cvcs);;Corvel Projects "
         "(*.cvp);;Zavora Dazezov Composite Shots (*.zavpxcs);;Zavora Dazezov Projects (*.zavpx)"},
        {7000, "", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.edition);
        EXPECT_EQ(KespFileFilter::ProjectFilter(row.edition), row.project);
        EXPECT_EQ(KespFileFilter::OpenProjectFilter(row.edition), row.openProject);
        EXPECT_EQ(KespFileFilter::CompositeShotFilter(row.edition), row.shot);
        EXPECT_EQ(KespFileFilter::OpenCompositeShotFilter(row.edition), row.openShot);
    }
    EXPECT_EQ(KespFileFilter::CompositeShotFormats(5000), QStringList{"ZAVPXCS"});
    // The edition's own format comes first. The extra parentheses keep the preprocessor from
    // splitting the braced list at its comma.
    EXPECT_EQ(KespFileFilter::CompositeShotFormats(6000), (QStringList{"CVCS", "ZAVPXCS"}));
    EXPECT_TRUE(KespFileFilter::CompositeShotFormats(7000).isEmpty());
}

TEST(KespFileFilter, ProjectFilesAreRecognisedThroughAutosaveSuffixes)
{
    struct Row {
        const char* path;
        bool zavora;
        bool corvel;
    };
    // The extension is matched in any case, and ".autosave" with or without a number is looked
    // through: "/a/b.cvp.autosave17" counts as "/a/b.cvp". Only the file name matters, so the dot
    // in the folder "/a.zavpx" does not make "b" a project. Edition 6000 accepts both project
    // types, 5000 only its own.
    const Row rows[] = {
        {"C:/a/b.ZAVPX", true, true},
        {"/a/b.zavpx", true, true},
        {"/a/b.cvp", false, true},
        {"/a/b.zavpx.autosave", true, true},
        {"/a/b.zavpx.autosave2", true, true},
        {"/a/b.cvp.autosave17", false, true},
        {"/a/b.zavpx.AUTOSAVE2", false, false}, // the autosave suffix is matched case-sensitively
        {"/a/b.zavpxcs", false, false},
        {"/a/b", false, false},
        {"/a/b.", false, false},
        {"/a.zavpx/b", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(KespFileFilter::ProjectFormats(5000, row.path), row.zavora);
        EXPECT_EQ(KespFileFilter::ProjectFormats(6000, row.path), row.corvel);
        // Edition 7000 has no project type, so it refuses even the rows that both other editions
        // accept.
        EXPECT_FALSE(KespFileFilter::ProjectFormats(7000, row.path));
    }
}

TEST(KespFileFilter, MediaFiltersListEveryImportablePattern)
{
    const QString zavora =
        "All Supported Media (*.aac *.ac3 *.avi *.bmp *.braw *.dremo *.exr *.gif *.hdr *.jpeg *.jpg *.m2t *.m2ts "
        "*.m2v *.m4a *.m4v *.mov *.mp3 *.mp4 *.mpe *.mpeg *.mpg *.mts *.mxf *.png *.tga *.tif *.tiff *.ts *.tsa "
        "*.tsv *.wav *.wma *.wmv *.zavimg *.zavpxcs)";
    EXPECT_EQ(KespFileFilter::AllSupportedMedia(5000), zavora);
    QString corvel = zavora;
    // The patterns are in alphabetical order, so the composite shot entry moves with its name:
    // "*.zavpxcs" leaves the end together with the space before it, and "*.cvcs" goes in between
    // "*.braw" and "*.dremo". Both calls change the string in place.
    corvel.remove(" *.zavpxcs").replace("*.braw *.dremo", "*.braw *.cvcs *.dremo");
    EXPECT_EQ(KespFileFilter::AllSupportedMedia(6000), corvel);
    // With no composite shot extension the entry shrinks to the bare pattern "*.", which sorts
    // ahead of "*.aac".
    EXPECT_TRUE(KespFileFilter::AllSupportedMedia(7000).contains("(*. *.aac"));

    const QStringList filters = KespFileFilter::ImageFilesFilter(5000).split(";;");
    // An ASSERT, because the checks below index up to 13.
    ASSERT_EQ(filters.size(), 14);
    EXPECT_EQ(filters[0], "All Files (*.*)");
    EXPECT_EQ(filters[1], zavora);
    EXPECT_EQ(filters[2],
              "Image Files (*.jpg *.jpeg *.png *.gif *.bmp *.tif *.tiff *.tga *.exr *.hdr *.dremo *.zavimg)");
    // The image patterns without *.hdr, *.dremo and *.zavimg: 9 of the 12, the same nine that
    // StillImageFormats lists.
    EXPECT_EQ(filters[3], "Image Sequence Files (*.jpg *.jpeg *.png *.gif *.bmp *.tif *.tiff *.tga *.exr)");
    EXPECT_EQ(filters[6],
              "MPEG (*.mpg *.mpeg *.mpe *.m2t *.m2ts *.m2v *.m4a *.m4v *.mp3 *.mp4 *.mts *.ts *.tsa *.tsv)");
    EXPECT_EQ(filters[13], "Windows Media Video (*.wmv)");
    EXPECT_EQ(KespFileFilter::PresetFilter(), "Presets (*.cvpr)");
    EXPECT_EQ(KespFileFilter::CameraDataFilter(), "Autodesk Maya (*.ma)");
    EXPECT_EQ(KespFileFilter::FbxCameraFilter(), "Autodesk FilmBox(*.fbx)");
    EXPECT_TRUE(KespFileFilter::Model3DFilter().startsWith("All Supported 3D Models (*.3ds *.lwo *.obj *.fbx *.abc "
                                                           "*.gltf *.glb);;"));
    // Four separators mean five entries.
    EXPECT_EQ(KespFileFilter::AnimationFilter().count(";;"), 4);
}

TEST(KespFileFilter, FormatListsAreUpperCaseButTheCompositeShotEntry)
{
    const QStringList zavora = KespFileFilter::MediaFormats(5000);
    // One format for each of the 36 patterns in the "All Supported Media" filter, though not in
    // the same order. The positions 33 to 35 used below rely on this size.
    ASSERT_EQ(zavora.size(), 36);
    EXPECT_EQ(zavora.first(), "AAC");
    EXPECT_EQ(zavora.at(33), "zavpxcs");
    EXPECT_EQ(zavora.mid(34), (QStringList{"DREMO", "ZAVIMG"}));
    EXPECT_EQ(KespFileFilter::MediaFormats(6000).at(33), "cvcs");
    // The slot stays in the list as an empty string when the edition has no composite shot format.
    EXPECT_EQ(KespFileFilter::MediaFormats(7000).at(33), "");
    for (int i = 0; i < zavora.size(); ++i) {
        // Index 33 holds the composite shot format, the one entry kept in lower case.
        if (i != 33) {
            EXPECT_EQ(zavora[i], zavora[i].toUpper()) << zavora[i].toStdString();
        }
    }
    EXPECT_EQ(KespFileFilter::ImageFormats().size(), 12);
    EXPECT_EQ(KespFileFilter::StillImageFormats(),
              (QStringList{"JPG", "JPEG", "PNG", "GIF", "BMP", "TIF", "TIFF", "TGA", "EXR"}));
}
