#pragma once

#include <memory>

namespace kesp::ledra {
class AssetLayer;
class CompositionAsset;
class Project;
class SolidAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {
class KespDocument;
class KespRenderContext;
} // namespace kesp::ui::common

namespace kesp::ui::composition {
class CompositionModel;
}

namespace kesp::ui::viewer {
class ControlManager;
class TimelineProxy;
} // namespace kesp::ui::viewer

/// The shared render context made by the benchmark program's main.
std::shared_ptr<kesp::ui::common::KespRenderContext> BenchRenderContext();

/// What the viewer benchmarks start from: a document on the shared render context, and a project
/// with one 1920 x 1080 shot of 100 frames at 25 fps and a red plane asset of the given size.
struct BenchShot {
    std::shared_ptr<kesp::ui::common::KespDocument> document;
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> shot;
    std::shared_ptr<kesp::ledra::SolidAsset> plane;
};
BenchShot MakeBenchShot(int planeWidth, int planeHeight);

/// One layer on the bench shot's plane (1800 x 1000 unless told), seen through a 1920 x 1080 view at zoom 1
/// with a control manager. The constructor makes the layer outside the shot: fill it (masks, key
/// frames), then `Show` puts it in the shot and makes the model, the view and the manager.
struct BenchLayerScene {
    BenchLayerScene(int planeWidth = 1800, int planeHeight = 1000);
    void Show();

    BenchShot base;
    std::shared_ptr<kesp::ui::common::KespDocument> document;
    std::shared_ptr<kesp::ledra::CompositionAsset> shot;
    std::shared_ptr<kesp::ledra::AssetLayer> layer;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;
    std::shared_ptr<kesp::ui::viewer::TimelineProxy> proxy;
    std::shared_ptr<kesp::ui::viewer::ControlManager> manager;
};
