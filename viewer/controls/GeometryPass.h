#pragma once

#include "engines/ledra/view/PanelRenderState.h"
#include "render/ViewStateMemo.h"
#include "viewer/controls/Control.h"

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kesp::ui::viewer {

/// One pass over many controls that reads the geometry of the objects and of the view once
/// instead of once per control: while a pass lives on the GUI thread, a layer's parent, own
/// and world transforms and a view's mapping are kept the first time they are made and
/// answered again from the pass, as are a layer's picture size and a view's active view
/// state. A hit test over every control of a large selection opens
/// one, so each layer's transforms come from its properties once per hit test.
///
/// Nothing may edit the project, move the playhead or change the view while a pass lives.
/// Passes nest: an inner one leaves the outer one in charge. GUI thread only.
class GeometryPass : public ViewStateMemo {
public:
    using Matrix4f = Control::Matrix4f;

    /// What of an object's geometry a kept matrix is.
    enum class Transform { Parent, Local, World };

    GeometryPass();
    ~GeometryPass() override;
    GeometryPass(const GeometryPass&) = delete;
    GeometryPass& operator=(const GeometryPass&) = delete;

    /// The pass in charge, or null when none lives.
    static GeometryPass* Current();

    /// The matrix kept for `object` (a data-model object, by address), or null.
    const Matrix4f* FindTransform(const void* object, Transform which) const;
    void KeepTransform(const void* object, Transform which, const Matrix4f& matrix);

    /// The mapping kept for a view (by address), whether 3D, and the shot whose camera a 3D
    /// mapping looks through (null for none), or null.
    const Control::ViewMapping* FindMapping(const void* view, bool is3D, const void* shot) const;
    void KeepMapping(const void* view, bool is3D, const void* shot, const Control::ViewMapping& mapping);

    /// The picture size kept for `object`, or null.
    const std::pair<int, int>* FindSize(const void* object) const;
    void KeepSize(const void* object, std::pair<int, int> size);

    /// The world position kept for a position property (the property manager and the name, by
    /// address) read through one kind of object animation, or null.
    const Control::Point3* FindPosition(const void* properties, const void* name, const void* animationKind) const;
    void KeepPosition(const void* properties, const void* name, const void* animationKind,
                      const Control::Point3& position);

    /// The active view state kept for a view (by address), or null.
    const ledra::PanelRenderState::State* FindViewState(const void* view) const override;
    void KeepViewState(const void* view, const ledra::PanelRenderState::State& state) override;

    /// A matrix that every control of one data-model object derives alike, such as a mask's
    /// space to world or from a view's pixels back to it: kept for the object and a context (a
    /// view or a kind of animation), both by address, a caller's tag and a time. `usable` is
    /// false where the matrix could not be made (an inverse that does not exist).
    struct Derived {
        Matrix4f matrix;
        bool usable = false;
    };
    const Derived* FindDerived(const void* object, const void* context, int tag, int time) const;
    void KeepDerived(const void* object, const void* context, int tag, int time, const Derived& derived);

private:
    struct TransformKey {
        const void* object;
        Transform which;
        bool operator==(const TransformKey& other) const { return object == other.object && which == other.which; }
    };
    struct TransformKeyHash {
        std::size_t operator()(const TransformKey& key) const
        {
            return std::hash<const void*>()(key.object) * 3u + static_cast<std::size_t>(key.which);
        }
    };
    struct PositionKey {
        const void* properties;
        const void* name;
        const void* animationKind;
        bool operator==(const PositionKey& other) const
        {
            return properties == other.properties && name == other.name && animationKind == other.animationKind;
        }
    };
    struct PositionKeyHash {
        std::size_t operator()(const PositionKey& key) const
        {
            const std::hash<const void*> hash;
            return hash(key.properties) ^ (hash(key.name) * 31u) ^ (hash(key.animationKind) * 131u);
        }
    };
    struct DerivedKey {
        const void* object;
        const void* context;
        int tag;
        int time;
        bool operator==(const DerivedKey& other) const
        {
            return object == other.object && context == other.context && tag == other.tag && time == other.time;
        }
    };
    struct DerivedKeyHash {
        std::size_t operator()(const DerivedKey& key) const
        {
            const std::hash<const void*> hash;
            return hash(key.object) ^ (hash(key.context) * 31u) ^ (static_cast<std::size_t>(key.tag) * 131u)
                ^ (static_cast<std::size_t>(key.time) * 8191u);
        }
    };
    struct KeptMapping {
        const void* view;
        bool is3D;
        const void* shot;
        Control::ViewMapping mapping;
    };

    GeometryPass* m_outer = nullptr;
    std::unordered_map<TransformKey, Matrix4f, TransformKeyHash> m_transforms;
    // A view has one or two mappings (flat and 3D), a few more with shots of their own.
    std::vector<KeptMapping> m_mappings;
    std::unordered_map<const void*, std::pair<int, int>> m_sizes;
    std::unordered_map<PositionKey, Control::Point3, PositionKeyHash> m_positions;
    std::vector<std::pair<const void*, const ledra::PanelRenderState::State*>> m_viewStates;
    std::unordered_map<DerivedKey, Derived, DerivedKeyHash> m_derived;
};

} // namespace kesp::ui::viewer
