// How each kind of bin row lays out its parts: the names, spacings and margins of its layouts,
// what each layout holds and in which order, and the spacer below the description.

#include "engines/ledra/assets/BinFolder.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/ImageAsset.h"
#include "engines/ledra/assets/MediaAsset.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "media/AbstractMediaWidget.h"
#include "media/BinFolderTreeWidget.h"
#include "media/CompositionAssetTreeWidget.h"
#include "media/ImageAssetTreeWidget.h"
#include "media/MediaAssetTreeWidget.h"
#include "media/MediaPreviewer.h"
#include "media/Model3DAssetTreeWidget.h"
#include "media/SolidAssetTreeWidget.h"
#include "support/FixedMediaBackend.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QSpacerItem>
#include <QStringList>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kesp;
using namespace kesp::ui::media;

namespace {

/// The object names of the widgets and layouts a layout holds, in order; "spacer WxH" for a
/// spacer and "name" for the space the name is painted into before its editor exists.
QStringList Items(const QLayout* layout)
{
    QStringList names;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // A layout item is a widget, a nested layout or a spacer, so the branches exclude one
        // another. An object without a name still adds an empty string, so it shows up when the
        // lists are compared.
        if (item->widget())
            names << item->widget()->objectName();
        else if (item->layout())
            names << item->layout()->objectName();
        else if (const QSpacerItem* spacer = item->spacerItem())
            names << QStringLiteral("spacer %1x%2").arg(spacer->sizeHint().width()).arg(spacer->sizeHint().height());
    }
    return names;
}

// Looks one level down only, at the direct items of `layout`. Widgets and spacers give a null
// layout() and are passed over; a null `layout` ends the loop before its first step and yields
// null.
const QLayout* Child(const QLayout* layout, const QString& name)
{
    for (int i = 0; layout && i < layout->count(); ++i)
        if (const QLayout* inner = layout->itemAt(i)->layout(); inner && inner->objectName() == name)
            return inner;
    return nullptr;
}

} // namespace

// Builds one row per table entry and walks it from the outside in: the row, its text column, then
// the name line in that column. Each level is found by name inside the one before, so a missing
// level stops the test with an assertion.
TEST(BinRowLayouts, EachKindOfRowLaysOutItsPartsInItsOwnNamedLayouts)
{
    const auto previewer = std::make_shared<MediaPreviewer>();
    const auto folder = ledra::BinFolder::Create(L"Shots");
    // Media with a variable frame rate, so that the media row has its warning icon.
    ledra::MediaInfo variable;
    variable.hasVideo = true;
    variable.width = 640;
    variable.height = 360;
    variable.frameRate = 25.0;
    variable.frameCount = 50;
    variable.variableFrameRate = true;
    const auto media = ledra::MediaAsset::Create(L"/nowhere/clip.mov");
    media->Open(std::make_shared<zdtest::FixedMedia>(variable));
    const auto plane = ledra::SolidAsset::Create(L"Plane", ledra::KespColor(1, 0, 0, 1, false), 32, 16, 1.0);
    const auto image = ledra::ImageAsset::Create(L"/nowhere/still.png");
    const auto shot = ledra::CompositionAsset::Create(L"Shot", ledra::AudioVideoSettings());
    const auto model = ledra::Model3DAsset::Create(L"/nowhere/model.gltf");
    const auto animation = ledra::Model3DAnimationAsset::Create(L"/nowhere/walk.gltf");

    // What one kind of row must look like. `make` is a factory, so each widget is built only when
    // its turn in the loop comes.
    struct Case {
        const char* what;
        std::function<AbstractMediaWidget*()> make;
        QString row;
        int rowSpacing;
        // The other three margins are expected to be 0.
        int rowLeftMargin;
        QString text;
        QString nameLine;
        int nameLineSpacing;
        QStringList nameLineItems; // after the name editor
        // Written the way Items() prints it: a size hint 20 wide and 40 high reads "spacer 20x40".
        QString spacer;
    };
    // Ends each name line in the table. For the media row the sum gives labelProxyProgress,
    // labelWarning, toolButtonProperties.
    const QStringList cog = {"toolButtonProperties"};
    // The same layout name can stand for different levels: "horizontalLayout_2" is the whole row
    // for media but the name line for an image.
    const Case cases[] = {
        {"media", [&] { return new MediaAssetTreeWidget(media, previewer, nullptr); }, "horizontalLayout_2", 4, 4,
         "verticalLayout", "horizontalLayout", 3, QStringList{"labelProxyProgress", "labelWarning"} + cog,
         "spacer 20x0"},
        {"plane", [&] { return new SolidAssetTreeWidget(plane, nullptr); }, "horizontalLayout_2", 4, 4,
         "verticalLayout", "horizontalLayout", 4, cog, "spacer 20x40"},
        {"image", [&] { return new ImageAssetTreeWidget(image, previewer, nullptr); }, "horizontalLayout_3", 4, 4,
         "verticalLayout_2", "horizontalLayout_2", 4, cog, "spacer 20x40"},
        {"composite shot", [&] { return new CompositionAssetTreeWidget(shot, previewer, nullptr); }, "horizontalLayout",
         4, 4, "verticalLayout", "horizontalLayout_2", 3,
         QStringList{"labelPublished", "labelPreRenderProgress", "toolButtonPrimary"} + cog, "spacer 20x40"},
        {"3D model", [&] { return new Model3DAssetTreeWidget(model, nullptr); }, "horizontalLayout_2", 4, 4,
         "verticalLayout", "horizontalLayout", 4, cog, "spacer 20x40"},
        {"3D animation", [&] { return new Model3DAnimationAssetTreeWidget(animation, nullptr); }, "horizontalLayout_2",
         4, 4, "verticalLayout", "horizontalLayout", 4, cog, "spacer 20x40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row has no parent, so this pointer owns it and deletes it at the end of each pass,
        // also when an assertion returns early.
        std::unique_ptr<AbstractMediaWidget> pane(c.make());
        pane->SetDisplayMode(AbstractMediaWidget::PreviewMode);
        // Called for its effect, not its result: the name line is expected to begin with
        // "lineEditName", which needs the editor to exist.
        pane->NameEditor();

        const auto* row = qobject_cast<const QHBoxLayout*>(pane->layout());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->objectName(), c.row);
        EXPECT_EQ(row->spacing(), c.rowSpacing);
        EXPECT_EQ(row->contentsMargins(), QMargins(c.rowLeftMargin, 0, 0, 0));
        EXPECT_EQ(Items(row), QStringList({"labelPreview", c.text}));

        // The cast gives null both for a missing layout and for one that is not vertical, so one
        // assertion covers both.
        const auto* text = qobject_cast<const QVBoxLayout*>(Child(row, c.text));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->spacing(), 0);
        EXPECT_EQ(Items(text), QStringList({c.nameLine, "labelDescription", c.spacer}));
        const QSpacerItem* spacer = text->itemAt(2)->spacerItem();
        ASSERT_NE(spacer, nullptr);
        // Items() prints only the size hint, so the policies are checked here. Expanding
        // vertically lets the spacer take up spare height below the description.
        EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);

        const auto* nameLine = qobject_cast<const QHBoxLayout*>(Child(text, c.nameLine));
        ASSERT_NE(nameLine, nullptr);
        EXPECT_EQ(nameLine->spacing(), c.nameLineSpacing);
        // For the plane this expects lineEditName, then toolButtonProperties, with nothing between
        // or after them.
        EXPECT_EQ(Items(nameLine), QStringList({"lineEditName"}) + c.nameLineItems);
    }
    // The media, image and composite shot rows shared this previewer; by now the loop has deleted
    // them all.
    previewer->Clear();

    // The folder row holds its name alone, flush with the row.
    BinFolderTreeWidget folderRow(folder, QString(), nullptr);
    folderRow.NameEditor();
    const QLayout* row = folderRow.layout();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->objectName(), "horizontalLayout");
    EXPECT_EQ(row->spacing(), 0);
    EXPECT_EQ(row->contentsMargins(), QMargins(0, 0, 0, 0));
}
