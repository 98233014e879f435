#pragma once

#include <QString>

namespace kesp::ui {

/// Edits of a screen-layout text before it is stored, outside the widget tree. Both edits walk
/// only Screen > ScreenLayout / FloatingWindow, and under ScreenLayout the Container and
/// ContainerGroup > ContainerLayout elements to any depth; the text comes back indented by one
/// space per level. A text that does not parse comes back empty.
class ScreenLayoutXml {
public:
    /// The code when it is a panel type of the layout files, else 0.
    static int IsValidPanelType(int code);
    /// Mode 0 removes the panels of `panelType`; mode 1 marks them active and current and
    /// every other panel of their lists not active and, where the list holds one, not current.
    /// Every mode drops panels whose type is not a panel type.
    static QString StripPanels(const QString& layoutXml, int panelType, int mode);
    /// Removes containers without panels, groups left without children and floating windows
    /// without panels. Single-child groups stay groups.
    static QString PruneEmptyContainers(const QString& layoutXml);
};

} // namespace kesp::ui
