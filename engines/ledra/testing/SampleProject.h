#pragma once

#include "engines/ledra/project/Project.h"

#include <memory>

namespace kesp::ledra::testkit {

/// Projects filled with one asset of every kind, for tests and benchmarks.
class SampleProject {
public:
    /// A 1920x1080 project at 29.97 fps with a media asset (merged audio, trimmer points),
    /// an image, a solid, a composite shot (thumbnail), a 3D model (two materials, a group
    /// tree) and an animation; the image and the 3D model are filed in a folder "Stills" with
    /// a sub-folder "Nested" holding the animation; the composite shot is hidden. Metadata
    /// keys 11000/11001 name the editing sequence.
    static std::shared_ptr<Project> Create();
    /// A project with `count` assets of the six kinds in turn, spread over ten folders.
    static std::shared_ptr<Project> CreateLarge(int count);
};

} // namespace kesp::ledra::testkit
