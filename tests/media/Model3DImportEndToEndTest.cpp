// A 3D model into the bin from the real main window under Xvfb: File > Import > "3D Model" and
// the bin's context menu pick a model file in Qt's own file dialog, "3D Model Properties" reads
// it in the background, and its OK files it under the typed name as one undo step; a file with
// nothing to draw is refused with the bin's warning and files nothing.

#include "MediaEndToEnd.h"
#include "engines/glarn/Model3DCubeFile.h"
#include "shell/viewer_e2e/ViewerE2EFixture.h"
#include "support/BoxAnswerer.h"
#include "support/ComboBoxPick.h"
#include "support/ContextMenuPick.h"
#include "support/FileDialogAnswer.h"
#include "support/GLTestContext.h"
#include "support/ModalDialogAnswer.h"
#include "support/TabPick.h"
#include "support/TempFolder.h"
#include "support/ViewScalePick.h"

#include "common/rows/TreeItem.h"
#include "common/settings/KespUserPref.h"
#include "engines/kivo/ColorEditorWidget.h"
#include "engines/kivo/CursorUtilities.h"
#include "engines/kivo/DoubleScrubberSpinBox.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/ledra/assets/Model3DAnimationAsset.h"
#include "engines/ledra/assets/Model3DAsset.h"
#include "engines/ledra/assets/Model3DMaterial.h"
#include "engines/ledra/layers/CameraLayer.h"
#include "engines/ledra/layers/Model3DLayer.h"
#include "engines/ledra/project/Project.h"
#include "media/CompositionSettingsDialog.h"
#include "media/MediaActions.h"
#include "media/MediaCommon.h"
#include "media/MediaImportMenu.h"
#include "media/MediaModel.h"
#include "media/MediaTreeWidget.h"
#include "media/model3d/Model3DAdvancedPane.h"
#include "media/model3d/Model3DGroupsPane.h"
#include "media/model3d/Model3DMaterialItemModel.h"
#include "media/model3d/Model3DMaterialWidget.h"
#include "media/model3d/Model3DMaterialsTree.h"
#include "media/model3d/Model3DSettingsDialog.h"
#include "media/model3d/Model3DViewer.h"
#include "shell/WindowHeaderWidget.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

/// File > Import > 3D Model picked in the main window's menu bar, as a user opens the import.
bool ImportFromFileMenu(Editor& editor)
{
    auto* header = editor.window->Header();
    return editor.PickFromMenuBar(header->menuFile, {header->menuImport->title(), QStringLiteral("3D Model")});
}

/// A closed box 40 wide, 20 high and 10 deep around the origin, as a Wavefront file.
void WriteBox(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const double half[3] = {20, 10, 5};
    QByteArray text;
    for (int i = 0; i < 8; ++i)
        text += "v " + QByteArray::number(i & 1 ? half[0] : -half[0]) + ' '
            + QByteArray::number(i & 2 ? half[1] : -half[1]) + ' ' + QByteArray::number(i & 4 ? half[2] : -half[2])
            + '\n';
    const int quads[6][4] = {{5, 6, 8, 7}, {1, 3, 4, 2}, {2, 4, 8, 6}, {1, 5, 7, 3}, {3, 7, 8, 4}, {1, 2, 6, 5}};
    for (const auto& q : quads)
        text += "f " + QByteArray::number(q[0]) + ' ' + QByteArray::number(q[1]) + ' ' + QByteArray::number(q[2]) + ' '
            + QByteArray::number(q[3]) + '\n';
    ASSERT_EQ(file.write(text), text.size());
}

std::vector<std::shared_ptr<Model3DAsset>> Models(const std::shared_ptr<Project>& project)
{
    std::vector<std::shared_ptr<Model3DAsset>> models;
    for (const auto& asset : project->Assets().GetByType(AssetType_Model3D))
        models.push_back(std::static_pointer_cast<Model3DAsset>(asset));
    return models;
}

/// Clicks the check box on its box itself: the check box's widget reaches past it.
void ClickIndicator(QCheckBox* box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

/// The corners of a triangle, counter-clockwise seen from +z.
using Triangle = std::array<std::array<float, 3>, 3>;

/// A glTF file of one triangle on node "body" and three animations moving it: "Walk" over two
/// seconds, "Pose" with a single key (no frames) and "Run" over one second. With `colour` the
/// triangle has a material of that straight RGBA base colour.
void WriteAnimatedGltf(const QString& path, const Triangle& corners = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                       const QJsonArray& colour = {})
{
    QByteArray buffer;
    QJsonArray views;
    QJsonArray accessors;
    auto add = [&](const QByteArray& bytes, int count, const char* type, QJsonArray min, QJsonArray max) {
        views.append(QJsonObject{{"buffer", 0}, {"byteOffset", buffer.size()}, {"byteLength", bytes.size()}});
        buffer += bytes;
        QJsonObject accessor{
            {"bufferView", views.size() - 1}, {"componentType", 5126}, {"count", count}, {"type", type}};
        if (!min.isEmpty()) {
            accessor.insert("min", min);
            accessor.insert("max", max);
        }
        accessors.append(accessor);
        return accessors.size() - 1;
    };
    auto floats = [](std::initializer_list<float> values) {
        QByteArray bytes;
        for (float v : values)
            bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        return bytes;
    };
    QByteArray corner;
    QJsonArray low;
    QJsonArray high;
    for (int axis = 0; axis < 3; ++axis) {
        low.append(std::min({corners[0][axis], corners[1][axis], corners[2][axis]}));
        high.append(std::max({corners[0][axis], corners[1][axis], corners[2][axis]}));
    }
    for (const auto& c : corners)
        corner += floats({c[0], c[1], c[2]});
    const int positions = add(corner, 3, "VEC3", low, high);
    QJsonArray animations;
    const struct {
        const char* name;
        float end;
    } clips[] = {{"Walk", 2.0f}, {"Pose", 0.0f}, {"Run", 1.0f}};
    for (const auto& clip : clips) {
        const bool still = clip.end == 0.0f;
        const int times =
            still ? add(floats({0}), 1, "SCALAR", {0}, {0}) : add(floats({0, clip.end}), 2, "SCALAR", {0}, {clip.end});
        const int moves =
            still ? add(floats({0, 0, 0}), 1, "VEC3", {}, {}) : add(floats({0, 0, 0, 1, 0, 0}), 2, "VEC3", {}, {});
        animations.append(QJsonObject{
            {"name", clip.name},
            {"samplers", QJsonArray{QJsonObject{{"input", times}, {"output", moves}}}},
            {"channels",
             QJsonArray{QJsonObject{{"sampler", 0}, {"target", QJsonObject{{"node", 0}, {"path", "translation"}}}}}}});
    }
    QJsonObject primitive{{"attributes", QJsonObject{{"POSITION", positions}}}};
    QJsonObject gltf{
        {"asset", QJsonObject{{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", QJsonArray{QJsonObject{{"nodes", QJsonArray{0}}}}},
        {"nodes", QJsonArray{QJsonObject{{"name", "body"}, {"mesh", 0}}}},
        {"animations", animations},
        {"accessors", accessors},
        {"bufferViews", views},
        {"buffers",
         QJsonArray{QJsonObject{{"byteLength", buffer.size()},
                                {"uri", QString("data:application/octet-stream;base64,") + buffer.toBase64()}}}}};
    if (!colour.isEmpty()) {
        primitive.insert("material", 0);
        gltf.insert("materials",
                    QJsonArray{QJsonObject{
                        {"name", "Paint"},
                        {"pbrMetallicRoughness", QJsonObject{{"baseColorFactor", colour}, {"metallicFactor", 0}}}}});
    }
    gltf.insert("meshes", QJsonArray{QJsonObject{{"primitives", QJsonArray{primitive}}}});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(gltf).toJson());
}

std::vector<std::shared_ptr<Model3DAnimationAsset>> Animations(const std::shared_ptr<Project>& project)
{
    std::vector<std::shared_ptr<Model3DAnimationAsset>> animations;
    for (const auto& asset : project->Assets().GetByType(AssetType_Model3DAnimation))
        animations.push_back(std::static_pointer_cast<Model3DAnimationAsset>(asset));
    return animations;
}

class Model3DImportEndToEnd : public ::testing::TestWithParam<const char*> { };

TEST_P(Model3DImportEndToEnd, APickedModelReadInTheDialogIsFiledUnderItsNewNameAsOneStepThatUndoes)
{
    const QByteArray road = GetParam();
    zdtest::TempFolder folder;
    const QString path = folder.Path("crate.obj");
    WriteBox(path);
    Editor editor;
    const zdtest::BinProject bin = zdtest::NewBinProject(editor);
    ASSERT_TRUE(bin);
    media::MediaPanelWidget* content = bin.content;
    media::MediaTreeWidget* tree = content->Tree();
    const auto project = bin.project;
    common::KespUserPref::SetValue("RecentFolders", "AddModel3D", QDir::tempPath());
    const int steps = editor.Undo()->count();

    QString shownName;
    QString shownPath;
    bool loaded = false;
    const bool answered = zdtest::AnswerModalDialog<common::Model3DSettingsDialog>(
        [&](common::Model3DSettingsDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("3D Model Properties"));
            shownName = dialog->NameEdit()->text();
            shownPath = dialog->PathEdit()->text();
            EXPECT_EQ(dialog->NameEdit()->selectedText(), shownName);
            auto* ok = dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK"));
            loaded = QTest::qWaitFor([ok] { return ok->isEnabled(); }, 20000);
            if (!loaded) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            EXPECT_FALSE(dialog->IsLoading());
            EXPECT_TRUE(zdtest::TypeIntoField(dialog->NameEdit(), QStringLiteral("Crate"))) << "the new name typed";
            EXPECT_TRUE(zdtest::ClickButton(ok)) << "OK";
        },
        [&] {
            zdtest::AnswerFileDialog(
                [&](QFileDialog* dialog) {
                    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Import 3D Model"));
                    EXPECT_TRUE(dialog->nameFilters().first().startsWith("All Supported 3D Models"));
                    EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, path, QDialogButtonBox::Open));
                },
                [&] {
                    if (road == "menu") {
                        EXPECT_TRUE(ImportFromFileMenu(editor)) << "File > Import > 3D Model";
                    } else {
                        // The bin's own menu, opened by a right click into its empty part.
                        media::MediaTreeWidget* tree = content->Tree();
                        const QPoint empty(tree->viewport()->width() / 2, tree->viewport()->height() - 5);
                        EXPECT_TRUE(zdtest::RightClickAndPick(
                            tree, empty, {QStringLiteral("Import"), QStringLiteral("3D Model...")}))
                            << "Import > 3D Model... from the bin's menu";
                    }
                });
        });
    ASSERT_TRUE(answered);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(shownName, QStringLiteral("crate.obj"));
    EXPECT_EQ(shownPath, QDir::toNativeSeparators(path));
    EXPECT_EQ(common::KespUserPref::Value("RecentFolders", "AddModel3D").toString(), QFileInfo(path).absolutePath());

    // One step; the model under its new name, read from the file, its row selected.
    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    EXPECT_EQ(editor.Undo()->text(steps), QStringLiteral("Import 3D Model"));
    const auto models = Models(project);
    ASSERT_EQ(models.size(), 1u);
    const auto model = models.front();
    EXPECT_EQ(QString::fromStdWString(model->Name()), QStringLiteral("Crate"));
    EXPECT_EQ(QString::fromStdWString(model->Filename()), path);
    ASSERT_TRUE(model->Geometry());
    // The default options scale the model to a standard size: the box keeps its proportions.
    const auto box = model->BoundingBox();
    ASSERT_GT(box[5], 0.0f);
    EXPECT_NEAR(box[3] / box[5], 4.0f, 0.001f);
    EXPECT_NEAR(box[4] / box[5], 2.0f, 0.001f);
    ASSERT_TRUE(tree->ItemForID(model->ID()));
    EXPECT_TRUE(tree->ItemForID(model->ID())->isSelected());

    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(Models(project).empty());
    EXPECT_FALSE(tree->ItemForID(model->ID()));
}

INSTANTIATE_TEST_SUITE_P(Roads, Model3DImportEndToEnd, ::testing::Values("menu", "context"));

/// The Materials tab of the dialog brought forward by its tab, the row of material `material`
/// opened by a click on its arrow, and `levels` (red, green, blue from 0 to 255) typed into the
/// fields of its "Diffuse Color" row, each taken with Tab; the colour the row's editor then
/// holds, as the model would store it. Fails the test when a tab, row or field is not there to
/// use.
void TypeDiffuseColour(common::Model3DSettingsDialog* dialog, int material, const std::array<int, 3>& levels,
                       KespColor& typed)
{
    QTabWidget* tabs = dialog->Tabs();
    if (tabs->currentWidget() != dialog->MaterialsTree()) {
        ASSERT_TRUE(zdtest::ClickTab(tabs, tabs->indexOf(dialog->MaterialsTree()))) << "the Materials tab";
    }
    QTreeView* view = dialog->MaterialsTree()->View();
    const QAbstractItemModel* shown = view->model();
    const QModelIndex top = shown->index(material, 0);
    ASSERT_TRUE(top.isValid()) << "no row of material " << material;
    if (!view->isExpanded(top)) {
        const QRect row = view->visualRect(top);
        ASSERT_TRUE(view->viewport()->rect().contains(row.center())) << "the material's row is out of view";
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(row.left() - view->indentation() / 2, row.center().y()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isExpanded(top); }, 5000)) << "the material's row opened";
    }
    QModelIndex cell;
    for (int row = 0; row < shown->rowCount(top) && !cell.isValid(); ++row) {
        const QModelIndex at = shown->index(row, 1, top);
        const auto item = at.data(common::Model3DMaterialItemModel::ItemRole).value<common::TreeItemPtr>();
        if (item && item->FieldID() == 9503)
            cell = at;
    }
    ASSERT_TRUE(cell.isValid()) << "no Diffuse Color row";
    kivo::ColorEditorWidget* editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            editor = qobject_cast<kivo::ColorEditorWidget*>(view->indexWidget(cell));
            return editor && editor->isVisible();
        },
        5000))
        << "the Diffuse Color row's editor";
    ASSERT_TRUE(view->viewport()->rect().contains(view->visualRect(cell).center())) << "the row is out of view";
    for (int channel = 0; channel < 3; ++channel) {
        const QString text = editor->IsFloatingPoint() ? QString::number(levels[channel] / 255.0, 'f', 4)
                                                       : QString::number(levels[channel]);
        ASSERT_TRUE(zdtest::TypeIntoField(editor->ChannelSpinBox(channel), text)) << "channel " << channel;
    }
    const QColor colour = editor->Color();
    typed =
        KespColor(float(colour.redF()), float(colour.greenF()), float(colour.blueF()), float(colour.alphaF()), false);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR((channel == 0       ? colour.redF()
                         : channel == 1 ? colour.greenF()
                                        : colour.blueF())
                        * 255.0,
                    levels[channel], 0.5)
            << "channel " << channel;
}

/// The preview's centre pixel once it shows something lit; black when it never does.
QRgb PreviewCentre(common::Model3DViewer* viewer)
{
    QRgb centre = qRgb(0, 0, 0);
    const bool lit = QTest::qWaitFor(
        [&] {
            const QImage image = viewer->grabFramebuffer();
            centre = image.pixel(image.width() / 2, image.height() / 2);
            return qRed(centre) + qGreen(centre) + qBlue(centre) > 30;
        },
        60000);
    return lit ? centre : qRgb(0, 0, 0);
}

// A two-material model through the bin's import: the preview draws each mesh in its material's
// colour as the file gives it, an edit of "Diffuse Color" in the Materials tab repaints it, and OK
// files the model with the edited material as one step.
TEST(Model3DImportEndToEndMaterials, ADiffuseColourEditRepaintsThePreviewAndIsFiledWithTheModel)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("cube.gltf");
    // The front face on a node of its own, under the cube's.
    ASSERT_TRUE(zdtest::WriteCubeFile(path, 30.0f, {0.9f, 0.1f, 0.1f, 1}, {0.1f, 0.1f, 0.9f, 1}, true));
    Editor editor;
    // The editor as start-up makes it: a shared OpenGL context, so the project gets a render thread.
    const zdtest::BinProject bin = zdtest::NewBinProject(editor, zdtest::SharedGLContext());
    ASSERT_TRUE(bin);
    media::MediaPanelWidget* content = bin.content;
    const auto project = bin.project;
    const int steps = editor.Undo()->count();

    QRgb before = 0, after = 0;
    KespColor green;
    bool loaded = false;
    const bool answered = zdtest::AnswerModalDialog<common::Model3DSettingsDialog>(
        [&](common::Model3DSettingsDialog* dialog) {
            auto* ok = dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK"));
            loaded = QTest::qWaitFor([ok] { return ok->isEnabled(); }, 60000);
            if (!loaded) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            EXPECT_EQ(dialog->Tabs()->currentWidget(), dialog->MaterialsTree());
            // Importing, the Groups tab lists the node under the file's root.
            const QAbstractItemModel* groups = dialog->GroupsPane()->View()->model();
            ASSERT_TRUE(groups);
            ASSERT_EQ(groups->rowCount(), 1);
            EXPECT_EQ(groups->index(0, 0).data().toString(), QStringLiteral("Front"));
            // The front face, which the preview's camera faces, in the file's red.
            before = PreviewCentre(dialog->Viewer());
            common::Model3DMaterialItemModel& rows = *dialog->MaterialsTree()->Model();
            // The rows follow the asset's materials (the reader may add a default one after the file's).
            const auto& materials = dialog->WorkingAsset()->Materials();
            int frontRow = -1;
            for (std::size_t i = 0; i < materials.size(); ++i)
                if (materials[i]->Name() == L"Front")
                    frontRow = int(i);
            EXPECT_EQ(rows.rowCount(), int(materials.size()));
            ASSERT_GE(frontRow, 0);
            // Green typed into the front material's Diffuse Color.
            ASSERT_NO_FATAL_FAILURE(TypeDiffuseColour(dialog, frontRow, {26, 230, 26}, green));
            EXPECT_EQ(dialog->WorkingAsset()->Materials()[frontRow]->DiffuseColor(), green);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    const QImage image = dialog->Viewer()->grabFramebuffer();
                    after = image.pixel(image.width() / 2, image.height() / 2);
                    return qGreen(after) > qRed(after);
                },
                60000));
            EXPECT_TRUE(zdtest::ClickButton(ok)) << "OK";
        },
        [&] {
            zdtest::AnswerFileDialog(
                [&](QFileDialog* dialog) {
                    EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, path, QDialogButtonBox::Open));
                },
                [&] { EXPECT_TRUE(ImportFromFileMenu(editor)) << "File > Import > 3D Model"; });
        });
    ASSERT_TRUE(answered);
    ASSERT_TRUE(loaded);
    EXPECT_GT(qRed(before), 2 * qGreen(before));
    EXPECT_GT(qRed(before), 2 * qBlue(before));
    EXPECT_GT(qGreen(after), 2 * qRed(after));
    EXPECT_GT(qGreen(after), 2 * qBlue(after));
    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    EXPECT_EQ(editor.Undo()->text(steps), QStringLiteral("Import 3D Model"));
    const auto models = Models(project);
    ASSERT_EQ(models.size(), 1u);
    ASSERT_GE(models.front()->Materials().size(), 2u);
    EXPECT_EQ(models.front()->Materials()[0]->Name(), L"Front");
    EXPECT_EQ(models.front()->Materials()[0]->DiffuseColor(), green);
    EXPECT_EQ(models.front()->Materials()[1]->Name(), L"Rest");

    // The filed model's Properties from the bin: the same dialog edits a copy, and OK files the
    // change as one step that undoes.
    const auto filed = models.front();
    const KespColor rest = filed->Materials()[1]->DiffuseColor();
    ASSERT_TRUE(content->Tree()->ItemForID(filed->ID()));
    ASSERT_TRUE(content->Tree()->ItemForID(filed->ID())->isSelected());
    bool editMode = false;
    KespColor yellow;
    const bool edited = zdtest::AnswerModalDialog<common::Model3DSettingsDialog>(
        [&](common::Model3DSettingsDialog* dialog) {
            editMode = !dialog->IsImportMode() && dialog->WorkingAsset() && dialog->WorkingAsset() != filed;
            // Yellow typed into the second material's Diffuse Color.
            EXPECT_NO_FATAL_FAILURE(TypeDiffuseColour(dialog, 1, {230, 230, 26}, yellow));
            EXPECT_TRUE(zdtest::ClickButton(dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK")))) << "OK";
        },
        [&] {
            EXPECT_TRUE(zdtest::PickFromBinRowMenu(content->Tree(), filed->ID(), QStringLiteral("Properties")))
                << "Properties";
        });
    ASSERT_TRUE(edited);
    EXPECT_TRUE(editMode);
    ASSERT_EQ(editor.Undo()->count(), steps + 2);
    EXPECT_EQ(editor.Undo()->text(steps + 1), QStringLiteral("Edit 3D Model Asset"));
    EXPECT_EQ(filed->Materials()[1]->DiffuseColor(), yellow);
    EXPECT_NE(yellow, rest);
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(filed->Materials()[1]->DiffuseColor(), rest);
}

/// A glTF file of two top-level nodes: "Panel", a square of side 100 facing +z in material "Skin"
/// with the PNG diffuse map "skin.png" (its top half red, its bottom half blue) upright across it,
/// and "Stand", a smaller square behind it in the grey material "Frame".
void WriteTexturedPanel(const QString& folder)
{
    QImage skin(32, 32, QImage::Format_RGBA8888);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            skin.setPixelColor(x, y, y < 16 ? QColor(230, 20, 20) : QColor(20, 20, 230));
    ASSERT_TRUE(skin.save(folder + "/skin.png", "PNG"));
    QByteArray buffer;
    QJsonArray views, accessors;
    const auto add = [&](const std::vector<float>& values, int count, const char* type) {
        QByteArray bytes(reinterpret_cast<const char*>(values.data()), int(values.size() * sizeof(float)));
        views.append(QJsonObject{{"buffer", 0}, {"byteOffset", buffer.size()}, {"byteLength", bytes.size()}});
        buffer += bytes;
        QJsonObject accessor{
            {"bufferView", views.size() - 1}, {"componentType", 5126}, {"count", count}, {"type", type}};
        if (QByteArray(type) == "VEC3") {
            float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
            for (std::size_t i = 0; i < values.size(); ++i) {
                lo[i % 3] = std::min(lo[i % 3], values[i]);
                hi[i % 3] = std::max(hi[i % 3], values[i]);
            }
            accessor.insert("min", QJsonArray{lo[0], lo[1], lo[2]});
            accessor.insert("max", QJsonArray{hi[0], hi[1], hi[2]});
        }
        accessors.append(accessor);
        return accessors.size() - 1;
    };
    const auto square = [](float h, float z) {
        return std::vector<float>{-h, -h, z, h, -h, z, h, h, z, -h, -h, z, h, h, z, -h, h, z};
    };
    const std::vector<float> up(18, 0.0f);
    std::vector<float> normals;
    for (int i = 0; i < 6; ++i)
        normals.insert(normals.end(), {0, 0, 1});
    const int panel = add(square(50, 0), 6, "VEC3");
    const int panelNormals = add(normals, 6, "VEC3");
    // glTF's v runs down the picture: the top vertices read its top row.
    const int panelUvs = add({0, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 0}, 6, "VEC2");
    const int stand = add(square(30, -40), 6, "VEC3");
    const int standNormals = add(normals, 6, "VEC3");
    const auto primitive = [](int position, int normal, int uv, int material) {
        QJsonObject attributes{{"POSITION", position}, {"NORMAL", normal}};
        if (uv >= 0)
            attributes.insert("TEXCOORD_0", uv);
        return QJsonObject{{"attributes", attributes}, {"material", material}};
    };
    const QJsonObject gltf{
        {"asset", QJsonObject{{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", QJsonArray{QJsonObject{{"nodes", QJsonArray{0, 1}}}}},
        {"nodes", QJsonArray{QJsonObject{{"name", "Panel"}, {"mesh", 0}}, QJsonObject{{"name", "Stand"}, {"mesh", 1}}}},
        {"images", QJsonArray{QJsonObject{{"uri", "skin.png"}}}},
        {"textures", QJsonArray{QJsonObject{{"source", 0}}}},
        {"materials",
         QJsonArray{
             QJsonObject{{"name", "Skin"},
                         {"pbrMetallicRoughness",
                          QJsonObject{{"baseColorFactor", QJsonArray{1, 1, 1, 1}},
                                      {"baseColorTexture", QJsonObject{{"index", 0}}},
                                      {"metallicFactor", 0}}}},
             QJsonObject{{"name", "Frame"},
                         {"pbrMetallicRoughness",
                          QJsonObject{{"baseColorFactor", QJsonArray{0.4, 0.4, 0.4, 1}}, {"metallicFactor", 0}}}}}},
        {"meshes",
         QJsonArray{QJsonObject{{"primitives", QJsonArray{primitive(panel, panelNormals, panelUvs, 0)}}},
                    QJsonObject{{"primitives", QJsonArray{primitive(stand, standNormals, -1, 1)}}}}},
        {"accessors", accessors},
        {"bufferViews", views},
        {"buffers",
         QJsonArray{QJsonObject{{"byteLength", buffer.size()},
                                {"uri", QString("data:application/octet-stream;base64,") + buffer.toBase64()}}}}};
    QFile file(folder + "/panel.gltf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(gltf).toJson());
}

/// The preview's pixels a quarter of its height above and below its centre, once it shows the
/// model lit there.
std::pair<QRgb, QRgb> PreviewAboveAndBelow(common::Model3DViewer* viewer, const std::function<bool(QRgb, QRgb)>& until)
{
    std::pair<QRgb, QRgb> seen{0, 0};
    (void)QTest::qWaitFor(
        [&] {
            const QImage image = viewer->grabFramebuffer();
            seen = {image.pixel(image.width() / 2, image.height() / 2 - image.height() / 8),
                    image.pixel(image.width() / 2, image.height() / 2 + image.height() / 8)};
            return until(seen.first, seen.second);
        },
        60000);
    return seen;
}

bool Reddish(QRgb c) { return qRed(c) > 40 && qRed(c) > 2 * qBlue(c) && qRed(c) > 2 * qGreen(c); }
bool Bluish(QRgb c) { return qBlue(c) > 40 && qBlue(c) > 2 * qRed(c) && qBlue(c) > 2 * qGreen(c); }

// A model with a PNG diffuse map and two top-level nodes through the bin's import: the preview
// draws the picture upright, the Groups tab lists both nodes, Flip UV with Update Preview turns
// the picture over, and OK files it; the filed model's Properties renames a material as one step
// that undoes.
TEST(Model3DImportEndToEndMaterials, ATexturedModelShowsItsMapFlipsItsUVsAndRenamesAMaterial)
{
    zdtest::TempFolder folder;
    WriteTexturedPanel(folder.Path());
    const QString path = folder.Path("panel.gltf");
    Editor editor;
    const zdtest::BinProject bin = zdtest::NewBinProject(editor, zdtest::SharedGLContext());
    ASSERT_TRUE(bin);
    media::MediaPanelWidget* content = bin.content;
    const auto project = bin.project;
    const int steps = editor.Undo()->count();

    std::pair<QRgb, QRgb> upright{0, 0}, flipped{0, 0};
    QStringList groupNames;
    bool loaded = false;
    const bool answered = zdtest::AnswerModalDialog<common::Model3DSettingsDialog>(
        [&](common::Model3DSettingsDialog* dialog) {
            auto* ok = dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK"));
            loaded = QTest::qWaitFor([ok] { return ok->isEnabled(); }, 60000);
            if (!loaded) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            const QAbstractItemModel* groups = dialog->GroupsPane()->View()->model();
            for (int row = 0; groups && row < groups->rowCount(); ++row)
                groupNames << groups->index(row, 0).data().toString();
            upright = PreviewAboveAndBelow(dialog->Viewer(),
                                           [](QRgb above, QRgb below) { return Reddish(above) && Bluish(below); });
            // Flip UV in the Advanced tab, then Update Preview.
            ASSERT_TRUE(zdtest::ClickTab(dialog->Tabs(), dialog->Tabs()->indexOf(dialog->AdvancedPane())))
                << "the Advanced tab";
            auto* flip = dialog->AdvancedPane()->findChild<QCheckBox*>(QStringLiteral("checkBoxFlipUVCoordinates"));
            auto* update = dialog->AdvancedPane()->findChild<QToolButton*>(QStringLiteral("toolButtonUpdatePreview"));
            EXPECT_TRUE(flip && update);
            if (flip && update) {
                ClickIndicator(flip);
                EXPECT_TRUE(flip->isChecked());
                EXPECT_TRUE(update->isEnabled());
                EXPECT_TRUE(zdtest::ClickButton(update)) << "Update Preview";
            }
            flipped = PreviewAboveAndBelow(dialog->Viewer(),
                                           [](QRgb above, QRgb below) { return Bluish(above) && Reddish(below); });
            EXPECT_TRUE(zdtest::ClickButton(ok)) << "OK";
        },
        [&] {
            zdtest::AnswerFileDialog(
                [&](QFileDialog* dialog) {
                    EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, path, QDialogButtonBox::Open));
                },
                [&] { EXPECT_TRUE(ImportFromFileMenu(editor)) << "File > Import > 3D Model"; });
        });
    ASSERT_TRUE(answered);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(groupNames, (QStringList{"Panel", "Stand"}));
    EXPECT_TRUE(Reddish(upright.first) && Bluish(upright.second))
        << std::hex << upright.first << " above, " << upright.second << " below";
    EXPECT_TRUE(Bluish(flipped.first) && Reddish(flipped.second))
        << std::hex << flipped.first << " above, " << flipped.second << " below";
    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    EXPECT_EQ(editor.Undo()->text(steps), QStringLiteral("Import 3D Model"));
    const auto models = Models(project);
    ASSERT_EQ(models.size(), 1u);
    const auto filed = models.front();
    ASSERT_GE(filed->Materials().size(), 2u);
    EXPECT_EQ(filed->Materials()[0]->Name(), L"Skin");
    EXPECT_EQ(QFileInfo(QString::fromStdWString(filed->Materials()[0]->TextureMapFilename(Model3DMaterial::Diffuse))),
              QFileInfo(folder.Path("skin.png")));

    // Properties, then Rename on the material's row, a new name and Return, then OK.
    ASSERT_TRUE(content->Tree()->ItemForID(filed->ID()));
    bool renamed = false;
    const bool edited = zdtest::AnswerModalDialog<common::Model3DSettingsDialog>(
        [&](common::Model3DSettingsDialog* dialog) {
            common::Model3DMaterialWidget* row = nullptr;
            (void)QTest::qWaitFor(
                [&] {
                    for (auto* widget : dialog->findChildren<common::Model3DMaterialWidget*>())
                        if (widget->isVisible() && widget->NameEdit()->text() == QStringLiteral("Skin"))
                            row = widget;
                    return row != nullptr;
                },
                60000);
            EXPECT_TRUE(row);
            if (row) {
                // A right click on the row beside its fields: Rename, then the new name typed.
                QPoint bare(1, row->height() / 2);
                while (bare.x() < row->width() && row->childAt(bare))
                    bare.rx() += 2;
                ASSERT_LT(bare.x(), row->width()) << "no part of the row is bare";
                ASSERT_TRUE(zdtest::PickFromContextMenu(row, bare, {QStringLiteral("Rename")})) << "Rename";
                QTest::keyClick(row->NameEdit(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(row->NameEdit(), QStringLiteral("Leather"));
                QTest::keyClick(row->NameEdit(), Qt::Key_Return);
                renamed = dialog->WorkingAsset() && dialog->WorkingAsset()->Materials()[0]->Name() == L"Leather";
            }
            EXPECT_TRUE(zdtest::ClickButton(dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK")))) << "OK";
        },
        [&] {
            EXPECT_TRUE(zdtest::PickFromBinRowMenu(content->Tree(), filed->ID(), QStringLiteral("Properties")))
                << "Properties";
        });
    ASSERT_TRUE(edited);
    EXPECT_TRUE(renamed);
    ASSERT_EQ(editor.Undo()->count(), steps + 2);
    EXPECT_EQ(editor.Undo()->text(steps + 1), QStringLiteral("Edit 3D Model Asset"));
    EXPECT_EQ(filed->Materials()[0]->Name(), L"Leather");
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_EQ(filed->Materials()[0]->Name(), L"Skin");
}

/// The box around the pixels of `image` within `within` brighter than black (any channel
/// above 12).
QRect LitBox(const QImage& image, const QRect& within)
{
    QRect box;
    const QRect area = within & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 12 || c.green() > 12 || c.blue() > 12)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// The textured model filed through the bin's import, put on a shot's layer with the bin's Make
// Composite Shot and shown in the main viewer: the shot has no lights, so its panel shows the
// picture itself, placed where the shot's camera puts it (worked out here), upright and square
// as the dialog's preview drew it.
TEST(Model3DImportEndToEndMaterials, AFiledModelOnAShotsLayerShowsInTheMainViewerAsThePreviewDrewIt)
{
    zdtest::TempFolder folder;
    WriteTexturedPanel(folder.Path());
    const QString path = folder.Path("panel.gltf");
    Editor editor;
    const zdtest::BinProject bin = zdtest::NewBinProject(editor, zdtest::SharedGLContext());
    ASSERT_TRUE(bin);
    media::MediaPanelWidget* content = bin.content;
    const auto project = bin.project;

    QImage preview;
    const bool answered = zdtest::AnswerModalDialog<common::Model3DSettingsDialog>(
        [&](common::Model3DSettingsDialog* dialog) {
            auto* ok = dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK"));
            if (!QTest::qWaitFor([ok] { return ok->isEnabled(); }, 60000)) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            PreviewAboveAndBelow(dialog->Viewer(),
                                 [](QRgb above, QRgb below) { return Reddish(above) && Bluish(below); });
            preview = dialog->Viewer()->grabFramebuffer();
            EXPECT_TRUE(zdtest::ClickButton(ok)) << "OK";
        },
        [&] {
            zdtest::AnswerFileDialog(
                [&](QFileDialog* dialog) {
                    EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, path, QDialogButtonBox::Open));
                },
                [&] { EXPECT_TRUE(ImportFromFileMenu(editor)) << "File > Import > 3D Model"; });
        });
    ASSERT_TRUE(answered);
    ASSERT_FALSE(preview.isNull());
    const auto models = Models(project);
    ASSERT_EQ(models.size(), 1u);

    // Make Composite Shot on the filed model, at 1200 x 900.
    QApplication::setActiveWindow(editor.window.get());
    ASSERT_TRUE(zdtest::ClickBinRow(content->Tree(), models.front()->ID()));
    QAction* make = content->Actions()->MakeCompositeShotAction();
    ASSERT_TRUE(make->isEnabled());
    const int steps = editor.Undo()->count();
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<media::CompositionSettingsDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        seen = true;
        EXPECT_TRUE(zdtest::TypeIntoField(dialog->findChild<QLineEdit*>(QStringLiteral("lineEditName")),
                                          QStringLiteral("Panel Shot")))
            << "the name typed";
        EXPECT_TRUE(
            zdtest::TypeIntoField(dialog->findChild<QSpinBox*>(QStringLiteral("spinBoxWidth")), QStringLiteral("1200")))
            << "the width typed";
        EXPECT_TRUE(
            zdtest::TypeIntoField(dialog->findChild<QSpinBox*>(QStringLiteral("spinBoxHeight")), QStringLiteral("900")))
            << "the height typed";
        EXPECT_TRUE(zdtest::ClickButton(dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK")))) << "OK";
    });
    QTest::keyClick(content->Tree(), Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(seen);
    ASSERT_EQ(editor.Undo()->count(), steps + 1);
    EXPECT_EQ(editor.Undo()->text(steps), QStringLiteral("Make Composite Shot"));
    std::shared_ptr<CompositionAsset> shot;
    for (const auto& made : zdtest::ShotsOf(project))
        if (made->Name() == L"Panel Shot")
            shot = made;
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->Width(), 1200);
    ASSERT_EQ(shot->Height(), 900);
    std::shared_ptr<Model3DLayer> modelLayer;
    std::shared_ptr<CameraLayer> camera;
    for (const auto& layer : shot->Layers()) {
        if (const auto asModel = std::dynamic_pointer_cast<Model3DLayer>(layer))
            modelLayer = asModel;
        if (const auto asCamera = std::dynamic_pointer_cast<CameraLayer>(layer))
            camera = asCamera;
    }
    ASSERT_TRUE(modelLayer && camera);

    // Where the panel's front face lands in the shot, worked out from the model's box, the layer's
    // placement and the shot's camera: it stands at its "position", looking along -z with no
    // turn, and a point at depth d in front of it is drawn zoom / d times its size. The panel is
    // the model's widest part and its front.
    const auto box = models.front()->BoundingBox();
    const auto world = modelLayer->WorldTransformationAtTime(0, project, true);
    const auto eye = boost::get<qvtl::matl::QvPoint<3, float>>(camera->Properties()->StaticValue("position"));
    const double zoom = boost::get<float>(camera->Properties()->StaticValue("zoom"));
    const auto inShot = [&](double x, double y, double z) {
        double w[3];
        for (int r = 0; r < 3; ++r)
            w[r] = world(r, 0) * x + world(r, 1) * y + world(r, 2) * z + world(r, 3);
        const double depth = eye.z - w[2];
        return QPointF(shot->Width() / 2.0 + zoom * (w[0] - eye.x) / depth,
                       shot->Height() / 2.0 - zoom * (w[1] - eye.y) / depth);
    };
    const double front = box[2] + box[5] / 2;
    const QPointF topLeft = inShot(box[0] - box[3] / 2, box[1] + box[4] / 2, front);
    const QPointF bottomRight = inShot(box[0] + box[3] / 2, box[1] - box[4] / 2, front);
    const QRectF expected(topLeft, bottomRight);
    ASSERT_GT(expected.width(), 100);
    ASSERT_TRUE(QRectF(0, 0, shot->Width(), shot->Height()).adjusted(60, 60, -60, -60).contains(expected))
        << expected.left() << ", " << expected.top() << " " << expected.width() << " x " << expected.height();

    // The new shot opens in the viewer; at 25 % four shot pixels make one view pixel across.
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    const ShownShot inViewer = WaitForShownShot(screen, shot->ID(), QSize(320, 240));
    viewer::OpenGLView* view = inViewer.view;
    ASSERT_TRUE(view);
    constexpr double kScale = 0.25;
    ASSERT_TRUE(zdtest::PickViewScale(inViewer.viewer, QStringLiteral("25%"))) << "25% from the viewer's scale menu";
    const double ratio = view->devicePixelRatioF();
    const auto toView = [&](const QImage& image, const QPointF& shotPoint) {
        return QPointF(image.width() / 2.0 + (shotPoint.x() - shot->Width() / 2.0) * kScale * ratio,
                       image.height() / 2.0 + (shotPoint.y() - shot->Height() / 2.0) * kScale * ratio);
    };

    // Probes at fractions of the panel: its picture's top half red (230, 20, 20), its bottom half
    // blue (20, 20, 230), drawn as they are since the shot has no light; the stand behind is
    // smaller and hidden by it. Just outside it the shot is clear (black).
    const QColor red(230, 20, 20), blue(20, 20, 230), clear(0, 0, 0);
    struct Probe {
        double fx, fy;
        QColor colour;
    };
    const Probe probes[] = {{0.5, 0.25, red},   {0.5, 0.75, blue}, {0.15, 0.15, red},  {0.85, 0.85, blue},
                            {0.85, 0.4, red},   {0.15, 0.6, blue}, {0.5, -0.1, clear}, {1.1, 0.5, clear},
                            {-0.1, 0.7, clear}, {0.3, 1.1, clear}};
    const auto at = [&](const QImage& image, const Probe& p) {
        const QPointF point = toView(
            image, QPointF(expected.left() + p.fx * expected.width(), expected.top() + p.fy * expected.height()));
        return image.pixelColor(int(std::floor(point.x())), int(std::floor(point.y())));
    };
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
            && std::abs(a.blue() - b.blue()) <= 3;
    };
    QImage shown;
    (void)QTest::qWaitFor(
        [&] {
            shown = view->grabFramebuffer();
            return std::all_of(std::begin(probes), std::end(probes),
                               [&](const Probe& p) { return near(at(shown, p), p.colour); });
        },
        60000);
    for (const Probe& p : probes)
        EXPECT_TRUE(near(at(shown, p), p.colour))
            << p.fx << ", " << p.fy << ": " << std::hex << at(shown, p).rgb() << " for " << p.colour.rgb();
    // The panel's edges where the camera puts them.
    const QRectF frameInView(toView(shown, QPointF(2, 2)),
                             toView(shown, QPointF(shot->Width() - 2, shot->Height() - 2)));
    const QRect panel = LitBox(shown, frameInView.toRect());
    const QPointF expectedTopLeft = toView(shown, expected.topLeft());
    const QPointF expectedBottomRight = toView(shown, expected.bottomRight());
    EXPECT_NEAR(panel.left(), expectedTopLeft.x(), 2);
    EXPECT_NEAR(panel.top(), expectedTopLeft.y(), 2);
    EXPECT_NEAR(panel.right() + 1, expectedBottomRight.x(), 2);
    EXPECT_NEAR(panel.bottom() + 1, expectedBottomRight.y(), 2);

    // The preview framed the same panel by its bounding sphere and lit it with its own light: it
    // is as square there, and each probe on it shows the same half of the picture.
    const QRect framed = LitBox(preview, preview.rect());
    ASSERT_GT(framed.width(), 20);
    EXPECT_NEAR(double(framed.width()) / framed.height(), double(panel.width()) / panel.height(), 0.04);
    for (const Probe& p : probes) {
        if (p.colour == clear)
            continue;
        const QRgb inPreview =
            preview.pixel(framed.left() + int(p.fx * framed.width()), framed.top() + int(p.fy * framed.height()));
        const QRgb inViewer = at(shown, p).rgb();
        EXPECT_TRUE(p.colour == red ? Reddish(inPreview) : Bluish(inPreview))
            << p.fx << ", " << p.fy << ": " << std::hex << inPreview;
        EXPECT_TRUE(p.colour == red ? Reddish(inViewer) : Bluish(inViewer)) << p.fx << ", " << p.fy;
    }
}

TEST(Model3DImportRefused, AFileWithNothingToDrawClosesTheDialogWarnsAndFilesNothing)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("empty.obj");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# no vertices, no faces\n");
    }
    Editor editor;
    const zdtest::BinProject bin = zdtest::NewBinProject(editor);
    ASSERT_TRUE(bin);
    const auto project = bin.project;
    const int steps = editor.Undo()->count();

    zdtest::BoxAnswerer boxes(QMessageBox::Ok);
    // The import returns once the dialog has closed itself: the read failed, nothing to confirm.
    zdtest::AnswerFileDialog(
        [&](QFileDialog* dialog) { EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, path, QDialogButtonBox::Open)); },
        [&] { EXPECT_TRUE(ImportFromFileMenu(editor)) << "File > Import > 3D Model"; });
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("The 3D model could not be imported.")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.window->findChildren<common::Model3DSettingsDialog*>().isEmpty());
    EXPECT_FALSE(kesp::ui::kivo::CursorUtilities::IsMouseCursorSet());
    EXPECT_EQ(editor.Undo()->count(), steps);
    EXPECT_TRUE(Models(project).empty());
}

TEST(Model3DAnimationImport, EveryAnimationOfAFileIsAnAssetWithItsLengthAndEmptyOnesOnlyWhenKept)
{
    zdtest::TempFolder folder;
    const QString path = folder.Path("walker.gltf");
    WriteAnimatedGltf(path);
    Editor editor;
    const zdtest::BinProject bin = zdtest::NewBinProject(editor);
    ASSERT_TRUE(bin);
    const auto model = bin.content->Tree()->Model();
    const auto project = bin.project;
    // glTF counts in milliseconds: its animations are counted at 30 frames a second.
    const struct {
        bool keepEmpty;
        QStringList names;
        std::vector<int> frames;
    } cases[] = {
        {true, {"walker.gltf (Walk)", "walker.gltf (Pose)", "walker.gltf (Run)"}, {60, 0, 30}},
        {false, {"walker.gltf (Walk)", "walker.gltf (Run)"}, {60, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keepEmpty);
        const int steps = editor.Undo()->index();
        const auto ids = media::MediaCommon::InsertModelAnimationAssets(model, nullptr, {path}, c.keepEmpty);
        ASSERT_EQ(editor.Undo()->index(), steps + 1);
        EXPECT_EQ(editor.Undo()->text(steps), QStringLiteral("Insert Assets"));
        const auto animations = Animations(project);
        ASSERT_EQ(animations.size(), std::size_t(c.names.size()));
        ASSERT_EQ(ids.size(), animations.size());
        for (std::size_t i = 0; i < animations.size(); ++i) {
            const auto& animation = std::static_pointer_cast<Model3DAnimationAsset>(project->Assets().GetByID(ids[i]));
            ASSERT_TRUE(animation);
            EXPECT_EQ(QString::fromStdWString(animation->Name()), c.names[int(i)]);
            EXPECT_EQ(animation->FrameCount(), c.frames[i]);
            EXPECT_DOUBLE_EQ(animation->FrameRate(), 30.0);
            EXPECT_EQ(QString::fromStdWString(animation->Filename()), path);
        }
        ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
        EXPECT_TRUE(Animations(project).empty());
    }
    // A file that cannot be read still gives its one asset when empty ones are kept.
    const QString broken = folder.Path("broken.fbx");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an animation");
    }
    EXPECT_EQ(media::MediaCommon::InsertModelAnimationAssets(model, nullptr, {broken}, true).size(), 1u);
    EXPECT_TRUE(media::MediaCommon::InsertModelAnimationAssets(model, nullptr, {broken}, false).empty());
}

TEST(Model3DAnimationImport, TheBinsImportTakesPickedFilesInOneStepAndAGltfModelBringsItsAnimationsAlong)
{
    zdtest::TempFolder folder;
    const QString animated = folder.Path("walker.gltf");
    WriteAnimatedGltf(animated);
    // The suffix in capitals: a model file whose animations come with it all the same.
    const QString loud = folder.Path("ROBOT.GLTF");
    ASSERT_TRUE(QFile::copy(animated, loud));
    Editor editor;
    const zdtest::BinProject bin = zdtest::NewBinProject(editor);
    ASSERT_TRUE(bin);
    media::MediaPanelWidget* content = bin.content;
    media::MediaTreeWidget* tree = content->Tree();
    const auto project = bin.project;
    int steps = editor.Undo()->index();

    // File > Import > "3D Model Animation": the three animations, one step, selected.
    zdtest::AnswerFileDialog(
        [&](QFileDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Import 3D Model Animation"));
            EXPECT_TRUE(dialog->nameFilters().first().startsWith("All Supported Animation Files"));
            EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, animated, QDialogButtonBox::Open));
        },
        [&] {
            auto* header = editor.window->Header();
            EXPECT_TRUE(editor.PickFromMenuBar(header->menuFile,
                                               {header->menuImport->title(), QStringLiteral("3D Model Animation")}))
                << "File > Import > 3D Model Animation";
        });
    ASSERT_EQ(editor.Undo()->index(), steps + 1);
    EXPECT_EQ(editor.Undo()->text(steps), QStringLiteral("Insert Assets"));
    const auto animations = Animations(project);
    ASSERT_EQ(animations.size(), 3u);
    for (const auto& animation : animations) {
        ASSERT_TRUE(tree->ItemForID(animation->ID()));
        EXPECT_TRUE(tree->ItemForID(animation->ID())->isSelected());
    }
    EXPECT_EQ(common::KespUserPref::Value("RecentFolders", "AddModel3D").toString(),
              QFileInfo(animated).absolutePath());
    // In the list the two animations with frames show as 3D content, the still one as offline.
    auto* list = content->findChild<QToolButton*>(QStringLiteral("toolButtonFileListSmall"));
    ASSERT_TRUE(list);
    QTest::mouseClick(list, Qt::LeftButton);
    const auto shown = [&](const std::shared_ptr<Model3DAnimationAsset>& animation) {
        return tree->ItemForID(animation->ID())
            ->icon(0)
            .pixmap(QSize(16, 16))
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    };
    const auto picture = [](const char* name) {
        return QImage(QStringLiteral(":/images/images/%1.png").arg(QLatin1String(name)))
            .convertToFormat(QImage::Format_ARGB32);
    };
    for (const auto& animation : animations) {
        SCOPED_TRACE(QString::fromStdWString(animation->Name()).toStdString());
        EXPECT_EQ(shown(animation), picture(animation->FrameCount() > 0 ? "three-d-unrolled" : "file-offline"));
    }
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    ASSERT_TRUE(Animations(project).empty());

    // "3D Model" on the glTF model: its two animations with frames and the model, one step.
    steps = editor.Undo()->index();
    const bool answered = zdtest::AnswerModalDialog<common::Model3DSettingsDialog>(
        [&](common::Model3DSettingsDialog* dialog) {
            auto* ok = dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK"));
            EXPECT_TRUE(QTest::qWaitFor([ok] { return ok->isEnabled(); }, 20000));
            EXPECT_TRUE(zdtest::ClickButton(ok)) << "OK";
        },
        [&] {
            zdtest::AnswerFileDialog(
                [&](QFileDialog* dialog) {
                    EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, loud, QDialogButtonBox::Open));
                },
                [&] { EXPECT_TRUE(ImportFromFileMenu(editor)) << "File > Import > 3D Model"; });
        });
    ASSERT_TRUE(answered);
    ASSERT_EQ(editor.Undo()->index(), steps + 1);
    EXPECT_EQ(editor.Undo()->text(steps), QStringLiteral("Import 3D Model"));
    ASSERT_EQ(Models(project).size(), 1u);
    QStringList names;
    for (const auto& animation : Animations(project))
        names << QString::fromStdWString(animation->Name());
    EXPECT_EQ(names, (QStringList{"ROBOT.GLTF (Walk)", "ROBOT.GLTF (Run)"}));
    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(Models(project).empty());
    EXPECT_TRUE(Animations(project).empty());
}

/// Where a point of the shot's space (x right, y up, z towards the viewer, the frame's centre at
/// the origin) falls in a frame of `width` x `height` seen by a camera that stands at `camera`
/// looking along -z with `zoom` pixels of focal length: x right and y down from the frame's
/// top-left corner. A point in the frame's plane (z = 0) of a camera standing its zoom in front
/// falls on its own pixel.
QPointF Projected(const std::array<float, 3>& point, const std::array<float, 3>& camera, float zoom, int width,
                  int height)
{
    const double depth = camera[2] - point[2];
    const double k = zoom / depth;
    return QPointF(width / 2.0 + (point[0] - camera[0]) * k, height / 2.0 - (point[1] - camera[1]) * k);
}

/// The signed distance of `p` from the triangle's nearest edge: positive inside.
double InsideBy(const QPointF& p, const std::array<QPointF, 3>& t)
{
    double nearest = 1e9;
    // The corners' turn (the picture's y runs down) tells which side of each edge is inside.
    const double turn = (t[1].x() - t[0].x()) * (t[2].y() - t[0].y()) - (t[1].y() - t[0].y()) * (t[2].x() - t[0].x());
    for (int i = 0; i < 3; ++i) {
        const QPointF a = t[i];
        const QPointF b = t[(i + 1) % 3];
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        const double cross = (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
        nearest = std::min(nearest, (turn > 0 ? cross : -cross) / length);
    }
    return nearest;
}

// A glTF model with two animations through File > Import > "3D Model", its own origin and size
// kept in the dialog's Advanced tab (one unit a pixel), then Make Composite Shot on it at
// 640 x 360: the shot opens in the main viewer with the model
// layer under the camera the tool adds, and the model's white triangle, leaning towards the
// camera, covers just the pixels where the camera's perspective puts it. Each corner is
// projected here from the camera's position and zoom; two view pixels either side of each edge
// are left out, for the edge's smoothing.
TEST(Model3DShotInTheViewer, AShotMadeFromAGltfModelDrawsItWhereTheShotsCameraProjectsIt)
{
    Editor editor;
    const zdtest::BinProject bin = zdtest::NewBinProject(editor, zdtest::SharedGLContext());
    ASSERT_TRUE(bin);
    media::MediaPanelWidget* content = bin.content;
    media::MediaTreeWidget* tree = content->Tree();
    const auto project = bin.project;
    const Triangle corners = {{{-150, -100, 0}, {150, -100, 0}, {0, 110, 200}}};
    const QString path = editor.folder.Path("kite.gltf");
    WriteAnimatedGltf(path, corners, QJsonArray{1, 1, 1, 1});

    // In the Advanced tab the model keeps its own origin and size, one unit a pixel.
    const bool answered = zdtest::AnswerModalDialog<common::Model3DSettingsDialog>(
        [&](common::Model3DSettingsDialog* dialog) {
            auto* ok = dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK"));
            EXPECT_TRUE(QTest::qWaitFor([ok] { return ok->isEnabled(); }, 20000));
            ASSERT_TRUE(zdtest::ClickTab(dialog->Tabs(), dialog->Tabs()->indexOf(dialog->AdvancedPane())))
                << "the Advanced tab";
            QWidget* pane = dialog->AdvancedPane();
            for (const char* name : {"checkBoxCenterAnchorPoint", "checkBoxAutoNormalize"}) {
                auto* box = pane->findChild<QCheckBox*>(QLatin1String(name));
                ASSERT_TRUE(box && box->isChecked()) << name;
                ClickIndicator(box);
                EXPECT_FALSE(box->isChecked()) << name;
            }
            auto* units = pane->findChild<QComboBox*>(QStringLiteral("comboBoxSingleUnitType"));
            ASSERT_TRUE(units);
            ASSERT_TRUE(zdtest::PickFromComboBox(units, QStringLiteral("Pixel")));
            EXPECT_TRUE(zdtest::ClickButton(ok)) << "OK";
        },
        [&] {
            zdtest::AnswerFileDialog(
                [&](QFileDialog* dialog) {
                    EXPECT_TRUE(zdtest::TypeIntoFileDialog(dialog, path, QDialogButtonBox::Open));
                },
                [&] { EXPECT_TRUE(ImportFromFileMenu(editor)) << "File > Import > 3D Model"; });
        });
    ASSERT_TRUE(answered);
    ASSERT_EQ(Models(project).size(), 1u);
    const auto model = Models(project).front();
    QStringList names;
    for (const auto& animation : Animations(project))
        names << QString::fromStdWString(animation->Name());
    EXPECT_EQ(names, (QStringList{"kite.gltf (Walk)", "kite.gltf (Run)"}));

    // Make Composite Shot on the model, 640 x 360.
    QApplication::setActiveWindow(editor.window.get());
    ASSERT_TRUE(zdtest::ClickBinRow(tree, model->ID()));
    QAction* make = content->Actions()->MakeCompositeShotAction();
    ASSERT_TRUE(make->isEnabled());
    const auto before = zdtest::ShotsOf(project);
    const bool made = zdtest::AnswerModalDialog<media::CompositionSettingsDialog>(
        [&](media::CompositionSettingsDialog* dialog) {
            auto* width = dialog->findChild<QSpinBox*>(QStringLiteral("spinBoxWidth"));
            auto* height = dialog->findChild<QSpinBox*>(QStringLiteral("spinBoxHeight"));
            EXPECT_TRUE(zdtest::TypeIntoField(width, QStringLiteral("640"))) << "the width typed";
            EXPECT_TRUE(zdtest::TypeIntoField(height, QStringLiteral("360"))) << "the height typed";
            EXPECT_EQ(width->value(), 640);
            EXPECT_TRUE(zdtest::ClickButton(dialog->findChild<QToolButton*>(QStringLiteral("toolButtonOK")))) << "OK";
        },
        [&] { QTest::keyClick(tree, Qt::Key_M, Qt::ControlModifier); });
    ASSERT_TRUE(made);
    const auto shots = zdtest::ShotsOf(project);
    ASSERT_EQ(shots.size(), before.size() + 1);
    std::shared_ptr<CompositionAsset> shot;
    for (const auto& candidate : shots)
        if (std::find(before.begin(), before.end(), candidate) == before.end())
            shot = candidate;
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->Settings().Width(), 640);
    ASSERT_EQ(shot->Settings().Height(), 360);
    ASSERT_DOUBLE_EQ(shot->Settings().PixelAspectRatioValue(), 1.0);
    ASSERT_EQ(shot->Layers().size(), 2u);
    const auto camera = std::dynamic_pointer_cast<CameraLayer>(shot->Layers()[0]);
    ASSERT_TRUE(camera);
    ASSERT_TRUE(std::dynamic_pointer_cast<Model3DLayer>(shot->Layers()[1]));
    const float zoom = boost::get<float>(camera->Properties()->StaticValue("zoom"));
    const auto standing = boost::get<qvtl::matl::QvPoint<3, float>>(camera->Properties()->StaticValue("position"));
    const std::array<float, 3> eye{standing.x, standing.y, standing.z};

    // The new shot is open and the viewer shows it at half size.
    DazezovScreen* screen = editor.window->ExistingDazezovScreen();
    ASSERT_TRUE(screen);
    const ShownShot shown = WaitForShownShot(screen, shot->ID(), QSize(340, 200));
    viewer::OpenGLView* view = shown.view;
    ASSERT_TRUE(view);
    ASSERT_TRUE(zdtest::PickViewScale(shown.viewer, QStringLiteral("50%"))) << "50% from the viewer's scale menu";
    const double scale = 0.5 * view->devicePixelRatioF();

    // The frame: the view pixels that are not the view's own colour; the triangle in it.
    const QColor surround = view->BackgroundColor();
    auto frameOf = [&surround](const QImage& image) { return FrameOnSurround(image, surround); };
    auto lit = [](const QColor& c) { return std::max({c.red(), c.green(), c.blue()}) > 60; };
    auto dark = [](const QColor& c) { return std::max({c.red(), c.green(), c.blue()}) < 16; };
    QImage image;
    QRect frame;
    std::array<QPointF, 3> triangle;
    int wrong = 0;
    int inside = 0;
    int outside = 0;
    auto drawn = [&] {
        image = view->grabFramebuffer();
        frame = frameOf(image);
        if (std::abs(frame.width() - 640 * scale) > 2 || std::abs(frame.height() - 360 * scale) > 2)
            return false;
        for (int i = 0; i < 3; ++i) {
            const QPointF p = Projected(corners[i], eye, zoom, 640, 360);
            triangle[i] = QPointF(frame.left() + p.x() * scale, frame.top() + p.y() * scale);
        }
        wrong = inside = outside = 0;
        for (int y = frame.top() + 2; y <= frame.bottom() - 2; ++y)
            for (int x = frame.left() + 2; x <= frame.right() - 2; ++x) {
                const double by = InsideBy(QPointF(x + 0.5, y + 0.5), triangle);
                const QColor c = image.pixelColor(x, y);
                if (by > 2.0) {
                    ++inside;
                    wrong += !lit(c);
                } else if (by < -2.0) {
                    ++outside;
                    wrong += !dark(c);
                }
            }
        return wrong == 0;
    };
    const bool shows = QTest::qWaitFor(drawn, 30000);
    EXPECT_TRUE(shows) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
                       << ": " << wrong << " pixels on the wrong side of the projected triangle";
    // The perspective shows: the two corners in the frame's plane fall on their own pixels, the
    // nearer one above its place there.
    EXPECT_GT(inside, 5000);
    EXPECT_GT(outside, 20000);
    EXPECT_LT(triangle[2].y(), frame.top() + (180 - 110) * scale - 10);
}

} // namespace
