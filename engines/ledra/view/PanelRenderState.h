#pragma once

#include "engines/ledra/core/KespColor.h"

#include "qvtl/QvID.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

namespace kesp::ledra {

class XmlNode;

/// The render state of a viewer panel: the layout of its views, and for every view position the
/// state of the view shown there (view type, zoom and pan, render options). Kept with each
/// composite shot (its viewer and its layer viewer) and with the editing sequence.
class PanelRenderState {
public:
    /// What the user's preferences give a new view: checkerboards, floor plane, motion paths,
    /// effect controls and the background colour (float channels, not linear).
    struct RenderOptionsDefaults {
        bool showCheckerboard2D = false;
        bool showCheckerboard3D = false;
        bool showFloorPlane = false;
        bool showMotionPath = false;
        bool showEffectControls = false;
        KespColor backgroundColor{0.0f, 0.0f, 0.0f, 1.0f, false};
    };

    /// 0 a view without a camera, 1 the active camera, 2 the free perspective view, 3 to 8 the
    /// orthographic views.
    enum ViewType {
        ViewType_NoCamera = 0,
        ViewType_ActiveCamera = 1,
        ViewType_Perspective = 2,
        ViewType_Front = 3,
        ViewType_Back = 4,
        ViewType_Left = 5,
        ViewType_Right = 6,
        ViewType_Top = 7,
        ViewType_Bottom = 8,
    };

    /// What a view is rendered with.
    struct RenderOptions {
        /// 1 full, 2 half, 3 third, 4 quarter size.
        int downsample = 1;
        /// 1000 RGBA8, 1001 RGBA16F, 1002 RGBA32F.
        int bitDepth = 1000;
        KespColor backgroundColor{0.0f, 0.0f, 0.0f, 1.0f, false};
        bool motionBlur = true;
        bool depthOfField = true;
        bool shadows = true;
        bool reflections = true;
        bool twoDEffects = true;
        bool lights = true;
        bool operator==(const RenderOptions& other) const;
    };

    /// The state of one view of the layout.
    struct State {
        int viewType = ViewType_NoCamera;
        /// The camera layer the view looks through; null: the shot's active camera.
        qvtl::QvID camera = qvtl::QvID::Null();
        double zoom = 1.0;
        double panX = 0.0;
        double panY = 0.0;
        /// The canvas point held at the view's centre: an offset from the canvas centre, in
        /// canvas pixels.
        double zoomAnchorX = 0.0;
        double zoomAnchorY = 0.0;
        /// The zoom follows the view's size so the whole canvas shows.
        bool scaleToFit = true;
        /// How the on-canvas transform controls are aligned: 0 local, 1 world, 2 view.
        int controlsAlignment = 0;
        /// The colour channel shown: 0 RGB, 1 RGB straight, 2 alpha, 3 red, 4 green, 5 blue.
        int colorChannel = 0;
        /// Whether the user chose the view's bit depth (`renderOptions.bitDepth`) rather than
        /// taking the project's.
        bool bitDepthOverridden = false;
        /// The view options of the viewer's options menu.
        bool showFloorPlane = false;
        bool showCheckerboard = false;
        bool showMotionTrackingPaths = false;
        bool showMotionPath = false;
        bool showEffectControls = false;
        bool billboardParticles = false;
        /// Handed to the engine with the picking of a press (the engine's own meaning).
        std::uint8_t pickFlag = 0;
        RenderOptions renderOptions;

        // The view's own camera (the perspective and orthographic views), kept here so that
        // switching the view type away and back, or saving and reopening, restores it.
        /// The camera's zoom; 0 until a camera was set up for the view.
        double cameraZoom = 0.0;
        std::array<float, 3> cameraPosition{};
        /// The camera position before the most recent camera move.
        std::array<float, 3> lastCameraPosition{};
        /// The pivot of the most recent orbit.
        std::array<float, 3> orbitPivot{};
        /// The camera's Euler angles.
        std::array<float, 3> cameraAngles{};
        /// The anchor of the orthographic camera's zoom and the offset of its clip window.
        std::array<float, 2> clipAnchor{};
        std::array<float, 2> clipOffset{};
        /// The orbit's own state, read and updated by each orbit step.
        int orbitFlip = 0;
    };

    /// The layout code of the panel (0: one view).
    int Layout() const { return m_layout; }
    void SetLayout(int layout) { m_layout = layout; }
    /// Gives every view of `layout` a fresh state (its identifier stays) and makes it current.
    void ResetLayout(int layout);
    /// How many views the current layout shows: 1 to 4 for layouts 1 to 4, otherwise 1.
    unsigned LayoutNumberOfViews() const;
    /// Whether `position` of `layout` has a view state yet.
    bool HasViewStateForPosition(int layout, unsigned position) const;
    /// The position of `layout` whose view the user worked in last; 0 until one is set.
    unsigned ActivePositionInLayout(int layout) const;
    void SetActivePositionInLayout(int layout, unsigned position);
    /// The first pane's share of the viewer panel for splitter `index` of `layout` (0 until one
    /// is stored: equal panes). The value is kept as given, so a damaged project may hold a value
    /// that is not finite; readers treat such a value as 0.
    double LayoutSplitterPosition(int layout, int index) const;
    void SetLayoutSplitterPosition(int layout, int index, double position);

    /// Whether a view of the current layout carries a bit depth the user chose; if so, `bitDepth`
    /// receives that depth (the first such view's), otherwise it is left as given.
    bool BitDepthWasOverridden(int& bitDepth) const;

    /// The identifier of the view state shown at `position` of `layout`; made on first use.
    qvtl::QvID ViewStateForPosition(int layout, unsigned position);
    /// As above; the null identifier when that position has no state yet.
    qvtl::QvID ViewStateForPosition(int layout, unsigned position) const;
    /// The identifier of the view state of `layout` that shows `viewType`: the one kept for that
    /// type, else the first state of a position of `layout` showing it, else a new state of that
    /// type made with `defaults`. Each view type of a layout thus keeps its own zoom, pan and camera.
    qvtl::QvID GetOrAddViewState(int viewType, int layout, const RenderOptionsDefaults& defaults);
    /// Shows the state `id` at `position` of `layout`. The state shown there before stays kept
    /// for its view type, so showing that type again brings it back.
    void SetViewStateForPosition(const qvtl::QvID& id, int layout, unsigned position);
    /// The state of that identifier; a state is made for an unknown one.
    State& ViewState(const qvtl::QvID& id);
    /// The state of that identifier; a default state for an unknown one.
    const State& ViewState(const qvtl::QvID& id) const;

    /// Whether the panel holds anything to save: a layout other than 0 or a view state.
    bool IsEmpty() const;
    /// Appends the layout and every view state as an element `name` of `parent`; identifiers of
    /// the states are not written (a read makes new ones).
    void Serialize(XmlNode& parent, const QString& name) const;
    /// Reads an element written by Serialize. Throws XmlParseException for a value of the wrong
    /// type, a view type outside 0-8, a downsample outside 1-4 or a position given twice.
    static PanelRenderState CreateFromXml(const XmlNode& element);

private:
    int m_layout = 0;
    std::map<std::pair<int, unsigned>, qvtl::QvID> m_positions;
    /// Per layout and view type, the state kept for that type.
    std::map<std::pair<int, int>, qvtl::QvID> m_typeStates;
    std::unordered_map<qvtl::QvID, State, qvtl::QvID::Hash> m_states;
    std::map<int, unsigned> m_activePositions;
    std::map<std::pair<int, int>, double> m_splitterPositions;
};

} // namespace kesp::ledra
