// The Lifetime panel in the real main window, end to end: a saved project's particle system
// chosen in the composite-shot panel's tree shows in the Lifetime panel; the "Decline" preset on
// "Scale" and a red stop on "Color" are one undo step each, and Ctrl+Z takes both back.

#include "ViewerE2EFixture.h"

#include "common/CommandProcessor.h"
#include "composition/CompositionModel.h"
#include "editors/LifeTimeColor.h"
#include "editors/LifeTimeGraph.h"
#include "editors/LifeTimeWidget.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/layers/Effect3DLayer.h"
#include "engines/ledra/properties/KeyFrameList.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/pyxa/core/EffectGUID.h"
#include "engines/pyxa/effects/EffectTypes.h"
#include "engines/pyxa/effects/Particle3DEffect.h"
#include "engines/pyxa/objects/ParticleSystem.h"
#include "engines/pyxa/objects/RootEmitterSystem.h"
#include "inspector/TimelinePropertyTree.h"
#include "inspector/TimelinePropertyTreeItemModel.h"
#include "inspector/TreeItem.h"

#include <QComboBox>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

using namespace kesp::ui;
using namespace kesp::ledra;

namespace {

struct Ids {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID system = qvtl::QvID::Null();
};

QString WriteProject(zdtest::TempFolder& folder, Ids& ids)
{
    Editor editor;
    const auto [shot, plane] = editor.NewRedPlaneShotProject();
    ids.shot = shot->ID();
    const auto effect = std::static_pointer_cast<kesp::pyxa::Particle3DEffect>(
        kesp::pyxa::EffectTypes::Create(kesp::pyxa::EffectGUID::Particle3DEffect, L"Particles"));
    auto emitter = kesp::pyxa::RootEmitterSystem::Create(L"Emitter");
    auto system = kesp::pyxa::ParticleSystem::Create(L"Sparks");
    emitter->ParticleSystems().PushBack(system);
    system->SetParentID(emitter->ID());
    effect->RootEmitterSystems().PushBack(emitter);
    emitter->SetParentID(effect->ID());
    ids.system = system->ID();
    auto particles = Effect3DLayer::Create(L"Particles", effect, 640, 360, 0, 50);
    particles->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(particles);
    const QString path = folder.Path("lifetime.zavpx");
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

TEST(LifetimeEndToEnd, ThePanelEditsTheSystemChosenInTheShotTreeAndUndoTakesItBack)
{
    zdtest::TempFolder folder;
    Ids ids;
    const QString path = WriteProject(folder, ids);
    Editor editor;
    DazezovScreen* screen = OpenFixtureShot(editor, path, ids.shot);
    ASSERT_TRUE(screen);
    const ShownShot shown = ShowShotInViewer(editor, screen, ids.shot);
    ASSERT_TRUE(shown.model);
    QWidget* shotPanel = screen->PanelManager().PanelByID(ids.shot);
    ASSERT_TRUE(shotPanel);
    auto* tree = shotPanel->findChild<common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"));
    ASSERT_TRUE(tree);

    // The Lifetime panel, opened as its Window menu entry does.
    if (!screen->PanelManager().Contains(common::PanelTypeLifetime))
        editor.window->TogglePanel(common::PanelTypeLifetime);
    ASSERT_TRUE(screen->PanelManager().Contains(common::PanelTypeLifetime));

    // Choose the particle system's row in the shot panel's tree, as a click does.
    const auto row = shown.model->TreeItemForID(ids.system);
    ASSERT_TRUE(row);
    for (auto up = row->Parent(); up; up = up->Parent()) {
        const QModelIndex source = shown.model->PropertyTreeModel().IndexFromItem(up);
        if (source.isValid())
            tree->expand(tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0)));
    }
    const QModelIndex source = shown.model->PropertyTreeModel().IndexFromItem(row);
    const QModelIndex index = tree->FilterProxyModel()->mapFromSource(source.sibling(source.row(), 0));
    ASSERT_TRUE(index.isValid());
    tree->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    composition::LifeTimeWidget* lifetime = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((lifetime = editor.window->findChild<composition::LifeTimeWidget*>()) != nullptr
                                 && lifetime->isVisible(),
                             20000);
    EXPECT_TRUE(lifetime->findChild<kivo::ElidedLabel*>("labelBreadcrumb")->text().endsWith("> Particles > Sparks"));
    const auto system = shown.model->Object(ids.system, common::TypeNone);
    const auto sparks = boost::any_cast<std::shared_ptr<kesp::pyxa::ParticleSystem>>(system);
    ASSERT_TRUE(sparks);

    auto* list = lifetime->findChild<QListView*>("listView");
    const auto choose = [&](const QString& label) {
        const auto rows = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, label);
        ASSERT_EQ(rows.size(), 1);
        list->selectionModel()->select(rows[0], QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current);
    };
    QUndoStack* stack = editor.document->CommandProcessor().UndoStack();
    const int before = stack->count();
    choose("Scale");
    auto* decline = lifetime->findChild<QToolButton*>("toolButtonPreset2");
    ASSERT_TRUE(decline && decline->isVisible());
    QTest::mouseClick(decline, Qt::LeftButton);
    ASSERT_EQ(stack->count(), before + 1);
    EXPECT_EQ(stack->text(before), "Set Preset");
    const KeyFrameList& scale = sparks->Properties()->KeyFrames("scaleOverlife");
    ASSERT_EQ(scale.Locations(), (std::vector<int>{0, 1000}));
    EXPECT_GT(boost::get<float>(scale.At(0)->Value()), boost::get<float>(scale.At(1000)->Value()));

    // "Color": type "Gradient", then a red stop at the end of life.
    choose("Color");
    auto* color = lifetime->findChild<composition::LifeTimeColor*>();
    ASSERT_TRUE(color && color->isVisible());
    auto* type = static_cast<QComboBox*>(color->TypeBox());
    const auto typeBefore = sparks->Color().ColorType();
    ASSERT_NE(typeBefore, kesp::pyxa::ColorSettings::Gradient);
    type->setCurrentIndex(1);
    EXPECT_EQ(sparks->Color().ColorType(), kesp::pyxa::ColorSettings::Gradient);
    color->SlotInsertStop(100, Qt::red);
    const KeyFrameList& colours = sparks->Properties()->KeyFrames("colorOverlife");
    ASSERT_TRUE(colours.Exists(1000));
    EXPECT_FLOAT_EQ(boost::get<KespColor>(colours.At(1000)->Value()).R(false), 1.0f);
    EXPECT_EQ(stack->count(), before + 3);

    // Ctrl+Z three times: the stop, the type and the preset go again.
    QApplication::setActiveWindow(editor.window.get());
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(editor.window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(colours.Exists(1000));
    EXPECT_EQ(sparks->Color().ColorType(), typeBefore);
    EXPECT_TRUE(scale.IsEmpty());
}

} // namespace
