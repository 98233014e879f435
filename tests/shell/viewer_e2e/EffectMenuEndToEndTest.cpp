// The searchable effect menu in the real main window, end to end: the "+" of a layer's "Dazezov"
// row in the composite-shot panel opens the menu, typing filters it, Return puts the chosen
// effect on that layer as one undo step, and one undo takes it off again.

#include "ViewerE2EFixture.h"
#include "WindowSteps.h"

#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TimelinePropertyTreeItemModel.h"
#include "common/rows/TreeItem.h"
#include "composition/CompositionModel.h"
#include "composition/rows/RowWidgets.h"
#include "dialogs/EffectTreeMenu.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/AssetLayer.h"
#include "inspector/PropertyTree.h"
#include "inspector/PropertyTreeFilterProxyModel.h"
#include "inspector/TimelinePropertyTree.h"

#include "support/ModalDialogAnswer.h"
#include "support/TempFolder.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QToolButton>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

/// A saved project with one shot holding the red plane and a second plane layer.
QString WriteTwoLayerProject(zdtest::TempFolder& folder, qvtl::QvID& shotId, qvtl::QvID& firstId, qvtl::QvID& secondId)
{
    Editor editor;
    EXPECT_TRUE(editor.NewProjectFromMenu()) << "File > New...";
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(50);
    settings.SetWidth(320);
    settings.SetHeight(180);
    const auto [shot, first] = editor.AddRedPlaneShot(settings);
    auto second = AssetLayer::Create(first->AssetID(), L"Second", 0, 50, true, true);
    second->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(second);
    shotId = shot->ID();
    firstId = first->ID();
    secondId = second->ID();
    const QString path = folder.Path("menu.zavpx");
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

/// The "Dazezov" row widget of the layer `layerId` in the shot panel's tree, once shown.
composition::LayerPropertyTreeEffect2DGroupWidget* EffectsRowOf(common::TimelinePropertyTree* tree,
                                                                const qvtl::QvID& layerId)
{
    for (auto* row : tree->findChildren<composition::LayerPropertyTreeEffect2DGroupWidget*>()) {
        if (row->Item() && row->Item()->OwnerID() == layerId && row->isVisible())
            return row;
    }
    return nullptr;
}

QString SelectedRow(common::EffectTreeMenu& menu)
{
    const QModelIndexList rows = menu.Tree()->selectionModel()->selectedRows(0);
    return rows.isEmpty() ? QString() : rows.first().data().toString();
}

} // namespace

TEST(EffectMenuEndToEnd, TheLayerRowsPlusOpensTheMenuAndReturnPutsTheTypedEffectOnThatLayerAsOneStep)
{
    zdtest::TempFolder folder;
    qvtl::QvID shotId, firstId, secondId;
    const QString path = WriteTwoLayerProject(folder, shotId, firstId, secondId);

    Editor editor;
    common::PluginHost::UICallbacks callbacks;
    StartEffectRuntime(editor, callbacks);
    DazezovScreen* screen = nullptr;
    const ShownShot shown = LoadAndShowShot(editor, path, shotId, screen);
    ASSERT_TRUE(screen && shown.model);
    const auto& model = shown.model;
    const auto first = model->Composition()->Layers().GetByID(firstId);
    const auto second = model->Composition()->Layers().GetByID(secondId);
    ASSERT_TRUE(first && second);
    QWidget* shotPanel = screen->PanelManager().PanelByID(shotId);
    ASSERT_TRUE(shotPanel);
    auto* tree = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    ASSERT_TRUE(tree);
    const std::shared_ptr<common::EffectTreeMenu> menu = editor.document->EffectTreeMenu();
    ASSERT_TRUE(menu) << "the effect runtime's plug-in list made the menu";

    // The second layer selected first: the "+" of the first layer's row moves the selection there.
    ASSERT_NO_FATAL_FAILURE(ClickRow(tree, model, secondId));

    // The first layer's rows opened by a click on its arrow.
    const auto layerRow = model->Rows().FindByID(firstId);
    ASSERT_TRUE(layerRow);
    const QModelIndex source = model->PropertyTreeModel().IndexFromItem(layerRow);
    ASSERT_NO_FATAL_FAILURE(
        OpenRowByItsArrow(tree, tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0))));
    composition::LayerPropertyTreeEffect2DGroupWidget* effectsRow = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((effectsRow = EffectsRowOf(tree, firstId)) != nullptr, 10000);
    QToolButton* plus = effectsRow->InsertButton();
    ASSERT_TRUE(plus);
    EXPECT_EQ(plus->toolTip(), QStringLiteral("Insert 2D Effect"));
    EXPECT_EQ(effectsRow->Categories(), (QList<int>{2, 11, 10})) << "a plane carries no audio";

    QUndoStack* undo = editor.Undo();
    const int before = undo->count();
    QTest::mouseClick(plus, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    EXPECT_EQ(menu->TargetID(), model->ID()) << "prepared for the shot";
    EXPECT_EQ(model->SelectionLayers().size(), 1u);
    EXPECT_EQ(*model->SelectionLayers().begin(), first) << "the row's layer alone is selected";
    EXPECT_EQ(undo->count(), before) << "opening the menu inserts nothing";

    // Typed as a user types; the first matching effect gets selected once the search ran.
    QApplication::setActiveWindow(menu.get());
    ASSERT_TRUE(zdtest::TypeIntoField(menu->SearchField(), QStringLiteral("gaussian"), Qt::Key_unknown))
        << "the search field clicked and typed into";
    QTRY_COMPARE_WITH_TIMEOUT(SelectedRow(*menu), QStringLiteral("Gaussian Blur"), 5000);
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    ASSERT_EQ(first->Dazezov().size(), 1u);
    EXPECT_EQ(first->Dazezov().At(0)->PluginID(), kesp::zelk::BuiltInEffects::GaussianBlurID);
    EXPECT_TRUE(second->Dazezov().IsEmpty());
    EXPECT_FALSE(menu->isVisible()) << "an insertion closes the menu";
    ASSERT_EQ(undo->count(), before + 1) << "one undo step";
    EXPECT_EQ(undo->text(undo->count() - 1), QStringLiteral("Insert Effect(s)"));

    ASSERT_TRUE(editor.UndoFromMenu()) << "Edit > Undo";
    EXPECT_TRUE(first->Dazezov().IsEmpty());
    EXPECT_TRUE(second->Dazezov().IsEmpty());
    // The search field's clear button fades on an animation that frees itself once done.
    QTest::qWait(400);
}
