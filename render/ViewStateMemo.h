#pragma once

#include "engines/ledra/view/PanelRenderState.h"

namespace kesp::ui::viewer {

/// Keeps the active view state of views for the length of one pass over many controls, so that
/// a view looks its state up once per pass: a view asks the memo in charge before it looks the
/// state up, and hands it what it looked up. GUI thread only.
class ViewStateMemo {
public:
    virtual ~ViewStateMemo() = default;

    /// The memo in charge, or null when none is.
    static ViewStateMemo* Current();

    /// The active view state kept for a view (by address), or null.
    virtual const ledra::PanelRenderState::State* FindViewState(const void* view) const = 0;
    virtual void KeepViewState(const void* view, const ledra::PanelRenderState::State& state) = 0;

protected:
    /// Puts `memo` in charge; null for none.
    static void SetCurrent(ViewStateMemo* memo);
};

} // namespace kesp::ui::viewer
