#pragma once

#include "engines/ledra/properties/PropertyValue.h"
#include "qvtl/matl/QvMatrix.h"

#include <memory>

namespace kesp::ledra {
class Project;
}

namespace kesp::ui::viewer {

class TimelineObject;

/// How a control reads its object's geometry at the current frame without knowing the object's
/// kind: whether it exists now, whether it lives in 3D, its frames, its source size, its
/// transforms and its property values at its own time. One per control; holds the object's
/// handle strongly and the project weakly; the subclasses keep the data-model objects weakly.
/// Every answer is read afresh from the data model, but for the layer transforms a living
/// `GeometryPass` keeps. Every operation that
/// needs the project raises std::bad_weak_ptr once the project is gone. GUI thread.
class AbstractObjectAnimation {
public:
    using Matrix4f = qvtl::matl::QvMatrix4_32f;

    AbstractObjectAnimation(const std::shared_ptr<TimelineObject>& object,
                            const std::shared_ptr<ledra::Project>& project);
    virtual ~AbstractObjectAnimation();
    AbstractObjectAnimation(const AbstractObjectAnimation&) = delete;
    AbstractObjectAnimation& operator=(const AbstractObjectAnimation&) = delete;

    /// The object exists at the current frame.
    virtual bool isAlive() const = 0;
    /// Whether the object's controls show in the active view; nonCameraView is true for every
    /// view type above 1.
    virtual bool isShownInView(bool nonCameraView, bool hasCamera) const = 0;
    virtual bool is3D() const { return threeDFlag() != 0; }
    virtual int threeDFlag() const = 0;
    /// Source size in pixels for layers of media kinds; 0 where the object has none.
    virtual int sourceWidth() const { return 0; }
    virtual int sourceHeight() const { return 0; }
    /// How wide one source pixel is drawn in the object's own space, as the renderer stretches
    /// the picture's x; 1 where the transform already does it or the pixels are square.
    virtual double pixelAspectRatio() const { return 1.0; }
    /// Where the object's picture lies in its own space when its content sets it rather than a
    /// source size (text: the bounds its layout gives): `area` receives its corner of smallest x
    /// and y, then its width and height. False for the others.
    virtual bool contentArea(float area[4]) const
    {
        (void)area;
        return false;
    }
    virtual int startFrame() const { return 0; }
    /// Exclusive.
    virtual int endFrame() const { return 0; }
    /// The transform at a time of the object's own (milliseconds) from parts chosen by flags:
    /// 2 the parent chain, 4 the object's own transform, 8 the composition's layer simulation
    /// (which replaces the result); 1 is passed on to the data model's queries. The base
    /// answers `parentTransform()` whatever the arguments.
    virtual Matrix4f transformAtTime(int time, int flags) const;
    virtual Matrix4f parentTransform() const = 0;
    virtual Matrix4f localTransform() const = 0;
    /// The object's space to world. A layer's or clip's picture is centred on the origin of its
    /// space, W x H with W its width times `pixelAspectRatio()`: a point given from the
    /// picture's corner, from (0, 0) to (W, H), lies half the size lower here.
    virtual Matrix4f worldTransform() const = 0;
    virtual Matrix4f anchorOrientation() const { return Matrix4f(); }
    /// The object's own time at the playhead (milliseconds).
    virtual int currentTime() const = 0;
    /// The object turns towards another layer (a layer aligned towards a layer that is set).
    virtual bool hasParent() const { return false; }

    /// The property at the object's own time. Raises std::bad_weak_ptr when the project is gone.
    ledra::PropertyValue ValueAtTime(const char* name) const;

    const std::shared_ptr<TimelineObject>& Object() const;
    /// Empty once the project is gone.
    std::shared_ptr<ledra::Project> Project() const;

protected:
    /// The project; raises std::bad_weak_ptr once it is gone.
    std::shared_ptr<ledra::Project> LockedProject() const;
    /// Raises std::bad_weak_ptr once the project is gone, without taking hold of it.
    void RequireProject() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::viewer
