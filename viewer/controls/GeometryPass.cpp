/*
 * Keeps matrices, mappings, sizes, positions and view states for the length of one pass, so
 * callers look for a value first and make and keep it only on a miss. The outermost pass on the
 * GUI thread registers itself on construction and clears that on destruction. Entries are keyed by
 * address and are not refreshed, so whatever they were derived from must stay unchanged and alive
 * until the pass ends.
 */
#include "viewer/controls/GeometryPass.h"

namespace kesp::ui::viewer {

namespace {

// The pass in charge on the GUI thread.
GeometryPass* g_current = nullptr;

} // namespace

GeometryPass::GeometryPass()
    : m_outer(g_current)
{
    // Only a pass that finds no other in charge registers, so values kept during a nested pass
    // land in the outer one and outlive the inner.
    if (!m_outer) {
        g_current = this;
        SetCurrent(this);
    }
}

GeometryPass::~GeometryPass()
{
    // False for a nested pass, whose end leaves the outer pass and its entries in charge.
    if (g_current == this) {
        g_current = nullptr;
        SetCurrent(nullptr);
    }
}

GeometryPass* GeometryPass::Current() { return g_current; }

const GeometryPass::Matrix4f* GeometryPass::FindTransform(const void* object, Transform which) const
{
    const auto found = m_transforms.find(TransformKey{object, which});
    return found == m_transforms.end() ? nullptr : &found->second;
}

void GeometryPass::KeepTransform(const void* object, Transform which, const Matrix4f& matrix)
{
    // emplace does not overwrite: a second matrix for the same key is dropped and the first stays.
    m_transforms.emplace(TransformKey{object, which}, matrix);
}

const Control::ViewMapping* GeometryPass::FindMapping(const void* view, bool is3D, const void* shot) const
{
    for (const auto& kept : m_mappings) {
        if (kept.view == view && kept.is3D == is3D && kept.shot == shot)
            return &kept.mapping;
    }
    return nullptr;
}

void GeometryPass::KeepMapping(const void* view, bool is3D, const void* shot, const Control::ViewMapping& mapping)
{
    // May move the stored mappings, so a pointer from FindMapping holds only until the next
    // KeepMapping.
    m_mappings.push_back(KeptMapping{view, is3D, shot, mapping});
}

const std::pair<int, int>* GeometryPass::FindSize(const void* object) const
{
    const auto found = m_sizes.find(object);
    return found == m_sizes.end() ? nullptr : &found->second;
}

void GeometryPass::KeepSize(const void* object, std::pair<int, int> size) { m_sizes.emplace(object, size); }

const Control::Point3* GeometryPass::FindPosition(const void* properties, const void* name,
                                                  const void* animationKind) const
{
    const auto found = m_positions.find(PositionKey{properties, name, animationKind});
    return found == m_positions.end() ? nullptr : &found->second;
}

void GeometryPass::KeepPosition(const void* properties, const void* name, const void* animationKind,
                                const Control::Point3& position)
{
    m_positions.emplace(PositionKey{properties, name, animationKind}, position);
}

const ledra::PanelRenderState::State* GeometryPass::FindViewState(const void* view) const
{
    for (const auto& [kept, state] : m_viewStates) {
        if (kept == view)
            return state;
    }
    return nullptr;
}

void GeometryPass::KeepViewState(const void* view, const ledra::PanelRenderState::State& state)
{
    // Only the address is kept, so the state must outlive the pass.
    m_viewStates.emplace_back(view, &state);
}

const GeometryPass::Derived* GeometryPass::FindDerived(const void* object, const void* context, int tag, int time) const
{
    const auto found = m_derived.find(DerivedKey{object, context, tag, time});
    return found == m_derived.end() ? nullptr : &found->second;
}

void GeometryPass::KeepDerived(const void* object, const void* context, int tag, int time, const Derived& derived)
{
    m_derived.emplace(DerivedKey{object, context, tag, time}, derived);
}

} // namespace kesp::ui::viewer
