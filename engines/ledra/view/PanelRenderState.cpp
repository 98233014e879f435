#include "engines/ledra/view/PanelRenderState.h"

namespace kesp::ledra {

bool PanelRenderState::RenderOptions::operator==(const RenderOptions& other) const
{
    return downsample == other.downsample && bitDepth == other.bitDepth && backgroundColor == other.backgroundColor
        && motionBlur == other.motionBlur && depthOfField == other.depthOfField && shadows == other.shadows
        && reflections == other.reflections && fog == other.fog && antialiasing == other.antialiasing;
}

qvtl::QvID PanelRenderState::ViewStateForPosition(int layout, unsigned position)
{
    auto found = m_positions.find({layout, position});
    if (found != m_positions.end())
        return found->second;
    const qvtl::QvID id = qvtl::QvID::Generate();
    m_positions.emplace(std::make_pair(layout, position), id);
    m_states.emplace(id, State());
    return id;
}

qvtl::QvID PanelRenderState::ViewStateForPosition(int layout, unsigned position) const
{
    auto found = m_positions.find({layout, position});
    return found == m_positions.end() ? qvtl::QvID::Null() : found->second;
}

PanelRenderState::State& PanelRenderState::ViewState(const qvtl::QvID& id) { return m_states[id]; }

void PanelRenderState::ResetLayout(int layout)
{
    m_layout = layout;
    for (const auto& [key, id] : m_positions) {
        if (key.first == layout)
            m_states[id] = State();
    }
}

unsigned PanelRenderState::LayoutNumberOfViews() const
{
    return m_layout >= 1 && m_layout <= 4 ? static_cast<unsigned>(m_layout) : 1u;
}

bool PanelRenderState::HasViewStateForPosition(int layout, unsigned position) const
{
    return m_positions.count({layout, position}) != 0;
}

bool PanelRenderState::BitDepthWasOverridden(int& bitDepth) const
{
    const unsigned count = LayoutNumberOfViews();
    for (unsigned position = 0; position < count; ++position) {
        const qvtl::QvID id = ViewStateForPosition(m_layout, position);
        if (id.IsNull())
            continue;
        const State& state = ViewState(id);
        if (state.bitDepthOverridden) {
            bitDepth = state.renderOptions.bitDepth;
            return true;
        }
    }
    return false;
}

const PanelRenderState::State& PanelRenderState::ViewState(const qvtl::QvID& id) const
{
    static const State defaultState;
    auto found = m_states.find(id);
    return found == m_states.end() ? defaultState : found->second;
}

} // namespace kesp::ledra
