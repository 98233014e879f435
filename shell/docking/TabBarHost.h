#pragma once

#include <QList>

namespace kesp::ui {

/// What the docking widgets of a container's tab bar ask of the container that holds the bar
/// (the bar's parent widget implements it). Without such a parent no drop is accepted and the
/// float actions stay off.
class TabBarHost {
public:
    virtual ~TabBarHost() = default;

    /// Whether a panel of the type may join the container (see `PanelTypeFits`).
    virtual bool AcceptsPanelType(int panelType) const = 0;
    /// Whether the container is a floating window.
    virtual bool IsUndocked() const = 0;
    /// How many panels the container holds.
    virtual int PanelCount() const = 0;

    /// The rule of a container holding panels of `heldTypes`: a Layer panel (512) only beside
    /// a Viewer (32), a 360 Viewer (2054) only where there is no Viewer, every other type always.
    static bool PanelTypeFits(int panelType, const QList<int>& heldTypes)
    {
        if (panelType == 512)
            return heldTypes.contains(32);
        if (panelType == 2054)
            return !heldTypes.contains(32);
        return true;
    }
};

} // namespace kesp::ui
