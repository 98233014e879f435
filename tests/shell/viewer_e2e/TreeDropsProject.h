#pragma once

// A saved project for the drops on a composite shot's tree: a 640 x 360 shot holding a red plane,
// and a blue plane in the bin only, opened in the real main window with the shot's panel.

#include "ViewerE2EFixture.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/assets/SolidAsset.h"
#include "engines/ledra/core/KespColor.h"
#include "engines/ledra/project/Project.h"
#include "inspector/PropertyTree.h"

#include "support/TempFolder.h"

namespace {

inline QString Text(const qvtl::QvID& id) { return QString::fromStdString(id.ToStdString()); }

struct TreeDropsIds {
    qvtl::QvID shot = qvtl::QvID::Null();
    qvtl::QvID layer = qvtl::QvID::Null();
    qvtl::QvID blue = qvtl::QvID::Null();
};

/// Writes the project as "drops.zavpx" into `folder`; its path.
inline QString WriteTreeDropsProject(zdtest::TempFolder& folder, TreeDropsIds& ids)
{
    using namespace kesp::ledra;
    Editor writer;
    const auto [shot, layer] = writer.NewRedPlaneShotProject();
    const auto blue = SolidAsset::Create(L"Blue", KespColor(0.0f, 0.0f, 1.0f, 1.0f, false), 120, 60, 1.0);
    writer.Project()->Assets().All().PushBack(blue);
    ids = {shot->ID(), layer->ID(), blue->ID()};
    const QString path = folder.Path("drops.zavpx");
    EXPECT_TRUE(writer.window->SaveProjectToFile(path));
    return path;
}

/// The project written and opened in an editor with the render services, the shot opened from
/// the bin by a double click on its row.
struct OpenedProject {
    zdtest::TempFolder folder;
    TreeDropsIds ids;
    QString path = WriteTreeDropsProject(folder, ids);
    Editor editor;
    kesp::ui::DazezovScreen* screen = nullptr;
    ShownShot shown = (GiveRenderServices(editor), LoadAndOpenShotFromTheBin(editor, path, ids.shot, screen));
    QWidget* shotPanel = screen ? screen->PanelManager().PanelByID(ids.shot) : nullptr;
    kesp::ui::common::TimelinePropertyTree* tree = shotPanel
        ? shotPanel->findChild<kesp::ui::common::TimelinePropertyTree*>(QStringLiteral("treeViewProperties"))
        : nullptr;
};

/// Where the first layer's row block of an opened project has its lower half, in the tree's
/// viewport; the row is shown closed. (-1, -1) when the row is not there.
inline QPoint LowerHalfOfFirstRow(OpenedProject& opened,
                                  const std::shared_ptr<kesp::ui::composition::CompositionModel>& model)
{
    kesp::ui::common::TimelinePropertyTree* tree = opened.tree;
    const QModelIndex row0 = tree->FilterProxyModel()->mapFromSource(
        model->PropertyTreeModel().IndexFromItem(model->Rows().FindByID(opened.ids.layer)));
    if (!row0.isValid() || tree->isExpanded(row0))
        return QPoint(-1, -1);
    const QRect block = kesp::ui::common::PropertyTree::SubtreeRect(tree, row0);
    return QPoint(block.left() + 60, block.top() + block.height() * 3 / 4);
}

/// The opened shot's tree at a drop case's start: its model and shot, once the tree is shown
/// taller than a few rows, and where the first layer's row block has its lower half.
struct TreeDropStart {
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
    std::shared_ptr<kesp::ledra::CompositionAsset> shot;
    QPoint lower{-1, -1};
};

inline void StartTreeDrop(OpenedProject& opened, TreeDropStart& start)
{
    ASSERT_TRUE(opened.screen && opened.tree);
    kesp::ui::common::TimelinePropertyTree* tree = opened.tree;
    start.model = std::dynamic_pointer_cast<kesp::ui::composition::CompositionModel>(tree->Model());
    ASSERT_TRUE(start.model);
    start.shot = start.model->Composition();
    QTRY_VERIFY_WITH_TIMEOUT(tree->isVisible() && tree->viewport()->height() > 60, 10000);
    start.lower = LowerHalfOfFirstRow(opened, start.model);
    ASSERT_GE(start.lower.y(), 0) << "the first layer's row is shown closed";
}

} // namespace
