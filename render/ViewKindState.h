#pragma once

namespace kesp::ui::viewer {

/// What one kind of viewer render keeps on the render thread from one render to the next (the
/// editing view keeps its previews). The render thread holds it for the job that made it and
/// releases it with its own context current.
class ViewKindState {
public:
    virtual ~ViewKindState() = default;

    /// A view of another kind rendered and took the engine's attention: what is kept for the
    /// next render of this kind goes. Render thread.
    virtual void OtherKindRendered() { }
};

} // namespace kesp::ui::viewer
