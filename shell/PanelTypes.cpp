/*
 * Holds a constant table that describes the panel types, and two lookups over it. The rows are
 * positional initializers, so their values must follow the field order of PanelTypeInfo; the last
 * two are closable, then draggable. Some text can be null: the editor row has no identifier, and
 * the composition row has neither identifier nor title. QT_TR_NOOP only marks a title for
 * extraction, so the table stores the source text and a reader has to translate it.
 */
#include "shell/PanelTypes.h"

#include <QtGlobal>

namespace kesp::ui {
namespace {

using namespace common;

// The composite-shot and editor panels carry the identifier of their timeline.
const PanelTypeInfo kPanelTypes[] = {
    {PanelTypeMedia, "MediaPanel", QT_TR_NOOP("Media"), "media-panel", "697297A8-138C-4CD2-95E0-1DAC7BCD5708", false,
     true},
    {PanelTypeControls, "ControlsPanel", QT_TR_NOOP("Controls"), "controls-panel",
     "E70724E7-DD8E-49C1-9F80-8A3A6AD7F158", true, true},
    {PanelTypeDazezov, "DazezovPanel", QT_TR_NOOP("Dazezov"), "dazezov-panel", "EFBED35F-F4AA-48AF-8079-E75F2881561C",
     true, true},
    {PanelTypeEditor, "SequenceTimelinePanel", QT_TR_NOOP("Editor"), "editor-panel", nullptr, false, true},
    {PanelTypeViewer, "ViewerPanel", QT_TR_NOOP("Viewer"), "viewer-panel", "DD1D1651-A726-45A0-9802-EFA2F290EB15",
     false, false},
    {PanelTypeComposition, "CompositionTimelinePanel", nullptr, "composition-panel", nullptr, true, true},
    {PanelTypeText, "TextPanel", QT_TR_NOOP("Text"), "text-panel", "AB787CB8-4606-4539-BFE0-0FEEBD9F44C6", false, true},
    {PanelTypeHistory, "HistoryPanel", QT_TR_NOOP("History"), "history-panel", "78C829D5-64C7-4E70-B9B6-642421A8C51A",
     true, true},
    {PanelTypeLayer, "LayerPanel", QT_TR_NOOP("Layer"), "layer-panel", "CA5BB83D-F5F0-47E3-8D4B-78B1F0B49192", true,
     false},
    {PanelTypeTrack, "FeatureTrackingPanel", QT_TR_NOOP("Track"), "track-panel", "E86EDB44-F592-4D6A-BB63-0813F465B108",
     true, true},
    {PanelTypeLifetime, "LifeTimePanel", QT_TR_NOOP("Lifetime"), "lifetime-panel",
     "77A7D828-CC2B-4EC8-83EA-A9EBC87088FC", true, true},
    {PanelTypeTrimmer, "TrimmerPanel", QT_TR_NOOP("Trimmer"), "trimmer-panel", "71F3E7E0-A365-4A5D-B260-2D32B8D62795",
     true, true},
    {PanelTypeAudioMeters, "AudioMetersPanel", QT_TR_NOOP("Meters"), "meters-panel",
     "5CA1E377-48DC-4B6C-9BFD-312E6AC7D147", true, true},
    {PanelTypeAudioMixer, "AudioMixerPanel", QT_TR_NOOP("Audio Mixer"), "audio-mixer-panel",
     "440C7443-B0F9-4177-912D-E9B2E41BCEA1", true, true},
    {PanelTypeScopes, "ScopesPanel", QT_TR_NOOP("Scopes"), "scopes-panel", "F41C2B03-FCDE-4F49-B194-A02E215D3F7F", true,
     true},
    {PanelTypePreview360, "Preview360VideoPanel", QT_TR_NOOP("360 Viewer"), "360video-panel",
     "33FBE537-8CC1-4E49-AACE-0AA4C8C2FB5A", true, true},
    {PanelTypeLayout, "LayoutPanel", QT_TR_NOOP("Layout"), "transform-panel", "922C4CC2-1C49-4C07-A0D2-516CC9065958",
     true, true},
    {PanelTypeStart, "StartPanel", QT_TR_NOOP("Start"), "start-panel", "CA85EAD3-64D1-4CF8-AB2B-BACE9A65AA61", false,
     false},
    {PanelTypeExport, "ExportPanel", QT_TR_NOOP("Export"), "export-panel", "03132028-79DC-4693-A14E-6448F8693327", true,
     true},
    {PanelTypeLibrary, "LibraryPanel", QT_TR_NOOP("Library"), "library-panel", "B33159D2-3F8A-45A6-A73F-972285F6B129",
     true, true},
};

} // namespace

// Takes a plain int, so a code from outside the enum can be tested as well. The result points into
// the static table: it stays valid while the program runs, and callers must not delete it.
const PanelTypeInfo* FindPanelType(int code)
{
    // The scan stops at the first match, so each type needs a single row; a second row for the
    // same type would never be found. Otherwise the order of the rows does not matter.
    for (const PanelTypeInfo& info : kPanelTypes) {
        if (info.type == code)
            return &info;
    }
    // Code 2049, for example, equals no row's type and ends here. Callers that dereference the
    // result at once, as the MediaPanel and StartPanel constructors do, depend on their type
    // having a row.
    return nullptr;
}

// Also true for types whose row has a null title or identifier, such as PanelTypeComposition.
bool IsPanelType(int code) { return FindPanelType(code) != nullptr; }

} // namespace kesp::ui
