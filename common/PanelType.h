#pragma once

namespace kesp::ui::common {

/// The kind code of a dockable panel. The codes up to 2048 are single bits; from 2050 on they
/// count up.
enum PanelType : int {
    PanelTypeNone = 0,
    PanelTypeMedia = 1,
    PanelTypeControls = 2,
    PanelTypeDazezov = 4,
    PanelTypeEditor = 16,
    PanelTypeViewer = 32,
    PanelTypeComposition = 64,
    PanelTypeText = 128,
    PanelTypeHistory = 256,
    PanelTypeLayer = 512,
    PanelTypeTrack = 1024,
    PanelTypeLifetime = 2048,
    PanelTypeTrimmer = 2050,
    PanelTypeAudioMeters = 2051,
    PanelTypeAudioMixer = 2052,
    PanelTypeScopes = 2053,
    PanelTypePreview360 = 2054,
    PanelTypeLayout = 2055,
    PanelTypeStart = 2056,
    PanelTypeExport = 2057,
    PanelTypeLibrary = 2059,
};

} // namespace kesp::ui::common
