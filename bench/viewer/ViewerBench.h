#pragma once

#include <memory>

namespace kesp::ledra {
class CompositionAsset;
class Project;
class SolidAsset;
} // namespace kesp::ledra

namespace kesp::ui::common {
class KespDocument;
class KespRenderContext;
} // namespace kesp::ui::common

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
