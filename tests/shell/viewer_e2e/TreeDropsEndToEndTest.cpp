// Drops on the composite-shot panel's tree in the real main window, through the window system's
// own drag and drop: a bin item dragged onto the lower half of the first layer's row becomes the
// second layer, selected, and one undo takes it away; drags that are not this shot's or this
// edition's, or that are damaged, end with no drop and change nothing.

#include "ViewerE2EFixture.h"
#include "common/DataType.h"
#include "common/MimeFormat.h"
#include "composition/CompositionModel.h"
#include "dazezov/DazezovPanelTreeWidget.h"
#include "dazezov/UICallbacks.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/zelk/BuiltInEffects.h"
#include "engines/zelk/PluginManager.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"
#include "inspector/TimelinePropertyTreeItemModel.h"
#include "shell/DazezovPanelManager.h"
#include "shell/PanelTypes.h"
#include "support/DragDriver.h"
#include "support/GLTestContext.h"
#include "widgets/DazezovPropertyTree.h"

#include <QDataStream>
#include <QMimeData>
#include <QUndoStack>

#include <gtest/gtest.h>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

QString Text(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

/// The bin's drag payload naming these assets.
QByteArray MediaDocument(const QList<qvtl::QvID>& ids)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><MediaData><Folders/><Assets>");
    for (const auto& id : ids)
        xml += QStringLiteral("<Asset Type=\"2\" ID=\"%1\"/>").arg(Text(id));
    return (xml + QStringLiteral("</Assets></MediaData>")).toUtf8();
}

struct Ids {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID layer = qvtl::QvID::Null();
    qvtl::QvID blue = qvtl::QvID::Null();
};

/// A 640 x 360 shot holding a red plane, and a blue plane in the bin only.
QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    Editor writer;
    const auto [shot, layer] = writer.NewRedPlaneShotProject();
    const auto blue = SolidAsset::Create(L"Blue", KespColor(0.0f, 0.0f, 1.0f, 1.0f, false), 120, 60, 1.0);
    writer.Project()->Assets().All().PushBack(blue);
    ids = {shot->ID(), layer->ID(), blue->ID()};
    const QString path = folder.Path("drops.zavpx");
    EXPECT_TRUE(writer.window->SaveProjectToFile(path));
    return path;
}

struct OpenedProject {
    zdtest::TempFolder folder;
    Ids ids;
    QString path = WriteProject(folder, ids);
    Editor editor;
    DazezovScreen* screen = OpenFixtureShot(editor, path, ids.shot);
    QWidget* shotPanel = screen ? screen->PanelManager().PanelByID(ids.shot) : nullptr;
    common::TimelinePropertyTree* tree =
        shotPanel ? shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties")) : nullptr;
};

TEST(TreeDropsEndToEnd, ABinItemDraggedOntoTheTreeBecomesALayerAndForeignDragsDropNothing)
{
    OpenedProject opened;
    ASSERT_TRUE(opened.screen && opened.tree);
    Editor& editor = opened.editor;
    common::TimelinePropertyTree* tree = opened.tree;
    const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(tree->Model());
    ASSERT_TRUE(model);
    const auto shot = model->Composition();
    ASSERT_EQ(shot->Layers().size(), 1u);
    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible() && tree->viewport()->height() > 60, 10000);
    const QModelIndex row0 = tree->FilterProxyModel()->mapFromSource(
        model->PropertyTreeModel().IndexFromItem(model->Rows().FindByID(opened.ids.layer)));
    ASSERT_TRUE(row0.isValid());
    tree->collapse(row0);
    QCoreApplication::processEvents();
    const QRect block = common::PropertyTree::SubtreeRect(tree, row0);
    const QPoint lower(block.left() + 60, block.top() + block.height() * 3 / 4);
    QUndoStack* undo = editor.Undo();
    const int steps = undo->count();

    // Foreign drags: another edition's format, another shot's text, a damaged count, an asset
    // of no project here.
    QByteArray damaged;
    {
        QDataStream out(&damaged, QIODevice::WriteOnly);
        out << qint32(1508) << qint32(100000) << Text(opened.ids.layer);
    }
    const struct {
        const char* what;
        QString format;
        QByteArray bytes;
        QString text;
    } foreign[] = {
        {"another edition", QStringLiteral("application/kesp-media-tree-corvel"), MediaDocument({opened.ids.blue}),
         QString()},
        {"another shot's layers", common::MimeFormat::CompositionLayer(),
         common::MimeFormat::WriteIdentifierDragList(1508, {Text(opened.ids.layer)}), Text(qvtl::QvID::Generate())},
        {"a damaged count", common::MimeFormat::CompositionLayer(), damaged, Text(opened.ids.shot)},
        {"an unknown asset", common::MimeFormat::MediaTree(), MediaDocument({qvtl::QvID::Generate()}), QString()},
    };
    for (const auto& drag : foreign) {
        SCOPED_TRACE(drag.what);
        auto* mime = new QMimeData;
        mime->setData(drag.format, drag.bytes);
        if (!drag.text.isNull())
            mime->setText(drag.text);
        EXPECT_EQ(zdtest::RealDrag(tree->viewport(), lower, mime), Qt::IgnoreAction);
        EXPECT_EQ(undo->count(), steps);
        EXPECT_EQ(shot->Layers().size(), 1u);
    }

    // The bin's blue plane onto the lower half of the first layer's row: the second layer.
    auto* mime = new QMimeData;
    mime->setData(common::MimeFormat::MediaTree(), MediaDocument({opened.ids.blue}));
    EXPECT_EQ(zdtest::RealDrag(tree->viewport(), lower, mime), Qt::CopyAction);
    ASSERT_EQ(shot->Layers().size(), 2u);
    const auto added = std::dynamic_pointer_cast<AssetLayer>(shot->Layers().At(1));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->AssetID(), opened.ids.blue);
    EXPECT_EQ(model->Selection().value(common::TypeAssetLayer), QList<qvtl::QvID>{added->ID()});
    ASSERT_EQ(undo->count(), steps + 1);
    EXPECT_EQ(undo->text(steps), QStringLiteral("Insert Layer(s)"));
    EXPECT_FALSE(tree->IsDropIndicatorShown());
    undo->undo();
    EXPECT_EQ(shot->Layers().size(), 1u);
    EXPECT_EQ(shot->Layers().At(0)->ID(), opened.ids.layer);
}

TEST(TreeDropsEndToEnd, GaussianBlurDraggedFromTheBrowserOntoTheLayerGoesIntoItAsOneStep)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    Editor editor;
    common::PluginHost::UICallbacks callbacks;
    const auto plugins = StartEffectRuntime(editor, callbacks);
    DazezovScreen* screen = nullptr;
    const ShownShot shown = LoadAndShowShot(editor, path, ids.shot, screen);
    ASSERT_TRUE(screen && shown.model);
    QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
    auto* tree =
        shotPanel ? shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties")) : nullptr;
    ASSERT_TRUE(tree);
    const auto model = std::dynamic_pointer_cast<composition::CompositionModel>(tree->Model());
    ASSERT_TRUE(model);
    const auto layer = model->Composition()->Layers().GetByID(ids.layer);
    ASSERT_TRUE(layer);

    // The browser's own payload for its "Gaussian Blur" entry.
    AbstractPanel* panel = screen->PanelManager().Panel(common::PanelTypeDazezov);
    auto* browser = panel ? panel->findChild<effects::DazezovPanelTreeWidget*>() : nullptr;
    ASSERT_TRUE(browser);
    QAbstractItemModel* entries = browser->Tree()->model();
    const QModelIndexList found = entries->match(entries->index(0, 0), Qt::DisplayRole, QStringLiteral("Gaussian Blur"),
                                                 1, Qt::MatchRecursive | Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    QMimeData* mime = entries->mimeData({found.front()});
    ASSERT_TRUE(mime);

    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible() && tree->viewport()->height() > 60, 10000);
    const QRect row = RowRect(tree, model, ids.layer);
    ASSERT_FALSE(row.isEmpty());
    QUndoStack* undo = editor.Undo();
    const int steps = undo->count();
    EXPECT_NE(zdtest::RealDrag(tree->viewport(), row.center(), mime), Qt::IgnoreAction);
    ASSERT_EQ(layer->Dazezov().size(), 1u);
    EXPECT_EQ(layer->Dazezov().At(0)->PluginID(), kesp::zelk::BuiltInEffects::GaussianBlurID);
    ASSERT_EQ(undo->count(), steps + 1);
    undo->undo();
    EXPECT_TRUE(layer->Dazezov().IsEmpty());
}

} // namespace
