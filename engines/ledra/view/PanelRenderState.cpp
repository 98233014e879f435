/*
 * Keeps the view states of a panel and saves them to XML. Places in a layout, and view types
 * within a layout, are mapped to identifiers, and the identifiers to the states themselves, so a
 * state can leave a place and be found again later by its type. Lookups on a changeable panel may
 * create entries, while those on a constant one do not. Identifiers are not saved: reading
 * generates new ones and rebuilds the maps from the layout, position and view type of each
 * element.
 */
#include "engines/ledra/view/PanelRenderState.h"

#include "engines/ledra/xml/ValueXml.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlNode.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <cmath>
#include <limits>

#include <vector>

namespace kesp::ledra {

// A new option has to be added here by hand, or two sets that differ only in it compare as equal.
bool PanelRenderState::RenderOptions::operator==(const RenderOptions& other) const
{
    return downsample == other.downsample && bitDepth == other.bitDepth && backgroundColor == other.backgroundColor
        && motionBlur == other.motionBlur && depthOfField == other.depthOfField && shadows == other.shadows
        && reflections == other.reflections && twoDEffects == other.twoDEffects && lights == other.lights;
}

// Creates the place on first use. The identifier and its default state are added together, so the
// place returned has a state behind it.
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

// Adds nothing; a place that was never used gives the null identifier.
qvtl::QvID PanelRenderState::ViewStateForPosition(int layout, unsigned position) const
{
    auto found = m_positions.find({layout, position});
    return found == m_positions.end() ? qvtl::QvID::Null() : found->second;
}

// An unknown identifier gets a default state here. The reference can be used to change the state,
// including its view type.
PanelRenderState::State& PanelRenderState::ViewState(const qvtl::QvID& id) { return m_states[id]; }

// Looks first for the state remembered for this type, then for one shown in the layout, and makes
// a new one only when both fail. The defaults apply to a new state alone; one that is found keeps
// its settings.
qvtl::QvID PanelRenderState::GetOrAddViewState(int viewType, int layout, const RenderOptionsDefaults& defaults)
{
    const auto kept = m_typeStates.find({layout, viewType});
    if (kept != m_typeStates.end()) {
        const auto state = m_states.find(kept->second);
        // The remembered state may have been given another view type since, and then it no longer
        // answers for this one.
        if (state != m_states.end() && state->second.viewType == viewType)
            return kept->second;
    }
    for (const auto& [key, id] : m_positions) {
        if (key.first == layout && ViewState(id).viewType == viewType) {
            // Remembering the match lets the next call find it in the first step.
            m_typeStates[{layout, viewType}] = id;
            return id;
        }
    }
    State state;
    state.viewType = viewType;
    // The views without a camera and with the active camera take the 2D checkerboard default, the
    // remaining types the 3D one.
    const bool flat = viewType == ViewType_NoCamera || viewType == ViewType_ActiveCamera;
    state.showCheckerboard = flat ? defaults.showCheckerboard2D : defaults.showCheckerboard3D;
    state.showFloorPlane = defaults.showFloorPlane;
    state.showMotionPath = defaults.showMotionPath;
    state.showEffectControls = defaults.showEffectControls;
    state.renderOptions.backgroundColor = defaults.backgroundColor;
    const qvtl::QvID id = qvtl::QvID::Generate();
    // The new state is not placed anywhere yet; `SetViewStateForPosition` puts it in a position.
    m_states.emplace(id, state);
    m_typeStates[{layout, viewType}] = id;
    return id;
}

// Shows another state in a place without losing the one shown before. If position 0 of layout 2
// shows A of type 3 and is given B, A is remembered under (2, 3), and `GetOrAddViewState(3, 2,
// ...)` can return it.
void PanelRenderState::SetViewStateForPosition(const qvtl::QvID& id, int layout, unsigned position)
{
    auto& shown = m_positions[{layout, position}];
    if (!shown.IsNull() && shown != id) {
        const auto before = m_states.find(shown);
        // `emplace` leaves an existing entry alone, so a state already remembered for that type
        // stays the remembered one.
        if (before != m_states.end())
            m_typeStates.emplace(std::make_pair(layout, before->second.viewType), shown);
    }
    shown = id;
    // Makes sure that the place does not refer to an identifier without a state.
    if (!m_states.count(id))
        m_states.emplace(id, State());
}

// Makes the layout current and returns the states in its places to their defaults. The places keep
// their identifiers, so identifiers held elsewhere still lead to the same places.
void PanelRenderState::ResetLayout(int layout)
{
    m_layout = layout;
    // `erase` returns the iterator after the removed entry; stepping the removed one would be
    // invalid.
    for (auto kept = m_typeStates.begin(); kept != m_typeStates.end();)
        kept = kept->first.first == layout ? m_typeStates.erase(kept) : std::next(kept);
    for (const auto& [key, id] : m_positions) {
        if (key.first == layout)
            m_states[id] = State();
    }
}

// Layouts 1 to 4 show as many views as their number; any other value, such as 0 or 5, counts as
// one view.
unsigned PanelRenderState::LayoutNumberOfViews() const
{
    return m_layout >= 1 && m_layout <= 4 ? static_cast<unsigned>(m_layout) : 1u;
}

// Position 0 is the answer for a layout whose active position was never set.
unsigned PanelRenderState::ActivePositionInLayout(int layout) const
{
    const auto found = m_activePositions.find(layout);
    return found == m_activePositions.end() ? 0u : found->second;
}

void PanelRenderState::SetActivePositionInLayout(int layout, unsigned position)
{
    m_activePositions[layout] = position;
}

// 0.0 stands for a splitter that was never placed, and is also what a damaged position is read as.
double PanelRenderState::LayoutSplitterPosition(int layout, int index) const
{
    const auto found = m_splitterPositions.find({layout, index});
    return found == m_splitterPositions.end() ? 0.0 : found->second;
}

void PanelRenderState::SetLayoutSplitterPosition(int layout, int index, double position)
{
    m_splitterPositions[{layout, index}] = position;
}

// `CreateFromXml` uses this to notice a place that is listed twice.
bool PanelRenderState::HasViewStateForPosition(int layout, unsigned position) const
{
    return m_positions.count({layout, position}) != 0;
}

// Looks through the places of the current layout in ascending order and takes the first override.
// `bitDepth` is written only when the result is true, so the caller's value survives otherwise.
bool PanelRenderState::BitDepthWasOverridden(int& bitDepth) const
{
    const unsigned count = LayoutNumberOfViews();
    for (unsigned position = 0; position < count; ++position) {
        const qvtl::QvID id = ViewStateForPosition(m_layout, position);
        // A place not used yet has no state to ask.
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

// An unknown identifier gives a shared default state and is not added. The reference to it stays
// valid, as the object is static.
const PanelRenderState::State& PanelRenderState::ViewState(const qvtl::QvID& id) const
{
    static const State defaultState;
    auto found = m_states.find(id);
    return found == m_states.end() ? defaultState : found->second;
}

namespace {

// The boolean fields of a view state with their element names, in the order they are written.
struct FlagField {
    const char* name;
    bool PanelRenderState::State::*member;
};

// Writing and reading both go through this table, so an entry added here takes part in both. The
// names are part of the saved form: under a changed name the element in an existing project would
// not be found.
const FlagField kViewFlags[] = {
    {"ShowFloorPlane", &PanelRenderState::State::showFloorPlane},
    {"ShowCheckerboard", &PanelRenderState::State::showCheckerboard},
    {"ShowMotionTrackingPaths", &PanelRenderState::State::showMotionTrackingPaths},
    {"ShowMotionPath", &PanelRenderState::State::showMotionPath},
    {"ShowEffectControls", &PanelRenderState::State::showEffectControls},
    {"BillboardParticles", &PanelRenderState::State::billboardParticles},
};

// Separate from `FlagField` because a member pointer is bound to its class, and these flags belong
// to the nested options.
struct OptionFlagField {
    const char* name;
    bool PanelRenderState::RenderOptions::*member;
};

const OptionFlagField kOptionFlags[] = {
    {"MotionBlur", &PanelRenderState::RenderOptions::motionBlur},
    {"DepthOfField", &PanelRenderState::RenderOptions::depthOfField},
    {"Shadows", &PanelRenderState::RenderOptions::shadows},
    {"Reflections", &PanelRenderState::RenderOptions::reflections},
    {"Fog", &PanelRenderState::RenderOptions::twoDEffects}, // the stored names of the 2D-effects and lights switches
    {"Antialiasing", &PanelRenderState::RenderOptions::lights},
};

// Both bounds are included: for a range of 1 to 4, the value 4 passes and 5 is refused as invalid.
int ReadInRange(const XmlNode& parent, const QString& name, int low, int high)
{
    const int value = XmlHelper::ReadInt(parent, name);
    if (value < low || value > high)
        XmlHelper::ThrowInvalidValue(parent.ChildNode(name));
    return value;
}

} // namespace

bool PanelRenderState::IsEmpty() const
{
    return m_layout == 0 && m_positions.empty() && m_activePositions.empty() && m_splitterPositions.empty();
}

namespace {

/// The view camera's float fields as saved: element names and where each value lives.
struct CameraFloat {
    const char* name;
    float* value;
};

// The pointers lead into `state`, so the list may be used only while that object lives. One list
// serves both directions and keeps the names alike. The array size has to follow the number of
// entries: a larger one would end in null pointers, which the loops would dereference.
std::array<CameraFloat, 16> CameraFloats(PanelRenderState::State& state)
{
    return {{{"PositionX", &state.cameraPosition[0]},
             {"PositionY", &state.cameraPosition[1]},
             {"PositionZ", &state.cameraPosition[2]},
             {"LastPositionX", &state.lastCameraPosition[0]},
             {"LastPositionY", &state.lastCameraPosition[1]},
             {"LastPositionZ", &state.lastCameraPosition[2]},
             {"PivotX", &state.orbitPivot[0]},
             {"PivotY", &state.orbitPivot[1]},
             {"PivotZ", &state.orbitPivot[2]},
             {"AngleX", &state.cameraAngles[0]},
             {"AngleY", &state.cameraAngles[1]},
             {"AngleZ", &state.cameraAngles[2]},
             {"AnchorX", &state.clipAnchor[0]},
             {"AnchorY", &state.clipAnchor[1]},
             {"OffsetX", &state.clipOffset[0]},
             {"OffsetY", &state.clipOffset[1]}}};
}

void AppendViewCamera(XmlNode& view, const PanelRenderState::State& state)
{
    // A zoom of 0 means that there is no view camera to save; on reading, the missing element
    // leaves the defaults in place.
    if (state.cameraZoom == 0.0)
        return;
    XmlNode camera = view.AppendElementNode(QStringLiteral("ViewCamera"));
    // Values that are not finite are written as 0, here and in the loop below.
    XmlHelper::Append(camera, QStringLiteral("Zoom"), std::isfinite(state.cameraZoom) ? state.cameraZoom : 0.0);
    // `CameraFloats` hands out writable pointers and cannot take the constant state, hence the
    // copy.
    auto copy = state;
    for (const CameraFloat& field : CameraFloats(copy))
        XmlHelper::Append(camera, QString::fromLatin1(field.name),
                          std::isfinite(*field.value) ? double(*field.value) : 0.0);
    XmlHelper::Append(camera, QStringLiteral("OrbitFlip"), state.orbitFlip);
}

/// A value of the view camera: its default when the element is missing, is no number or is
/// not finite (older projects have no view camera; a damaged one loses only that value).
double ReadCameraValue(const XmlNode& camera, const QString& name, double fallback)
{
    const XmlNode child = camera.ChildNode(name);
    if (child.IsNull())
        return fallback;
    bool ok = false;
    const double value = child.Text().trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : fallback;
}

// Fills the state in place, so each field's current value serves as its own fallback.
void ReadViewCamera(const XmlNode& view, PanelRenderState::State& state)
{
    const XmlNode camera = view.ChildNode(QStringLiteral("ViewCamera"));
    if (camera.IsNull())
        return;
    state.cameraZoom = ReadCameraValue(camera, QStringLiteral("Zoom"), state.cameraZoom);
    for (const CameraFloat& field : CameraFloats(state)) {
        // A finite double can still be too large for a float, and converting it would be
        // undefined. A value of 1e39 therefore leaves the field as it was.
        const double value = ReadCameraValue(camera, QString::fromLatin1(field.name), double(*field.value));
        *field.value = std::abs(value) <= double(std::numeric_limits<float>::max()) ? float(value) : *field.value;
    }
    // Read as a number with a fallback like the others and then cut to an integer: 2.7 gives 2.
    // The limit of 1e9 keeps the conversion within the range of `int`.
    const double flip = ReadCameraValue(camera, QStringLiteral("OrbitFlip"), state.orbitFlip);
    state.orbitFlip = std::abs(flip) <= 1e9 ? int(flip) : state.orbitFlip;
}

} // namespace

namespace {

// A null `position` marks a state that no place shows: it gets another element name and no
// position. The remaining fields are the same for both kinds, which lets `ReadState` read either.
void WriteViewState(XmlNode& element, int layout, const unsigned* position, const PanelRenderState::State& state)
{
    XmlNode view = element.AppendElementNode(position ? QStringLiteral("ViewState") : QStringLiteral("KeptViewState"));
    XmlHelper::Append(view, QStringLiteral("Layout"), layout);
    if (position)
        XmlHelper::Append(view, QStringLiteral("Position"), *position);
    XmlHelper::Append(view, QStringLiteral("ViewType"), state.viewType);
    // Left out when null; `ReadState` accepts the missing element and keeps the default.
    if (!state.camera.IsNull())
        XmlHelper::Append(view, QStringLiteral("Camera"), state.camera);
    XmlHelper::Append(view, QStringLiteral("Zoom"), state.zoom);
    XmlHelper::Append(view, QStringLiteral("PanX"), state.panX);
    XmlHelper::Append(view, QStringLiteral("PanY"), state.panY);
    XmlHelper::Append(view, QStringLiteral("ZoomAnchorX"), state.zoomAnchorX);
    XmlHelper::Append(view, QStringLiteral("ZoomAnchorY"), state.zoomAnchorY);
    XmlHelper::Append(view, QStringLiteral("ScaleToFit"), state.scaleToFit);
    XmlHelper::Append(view, QStringLiteral("ControlsAlignment"), state.controlsAlignment);
    XmlHelper::Append(view, QStringLiteral("ColorChannel"), state.colorChannel);
    XmlHelper::Append(view, QStringLiteral("PickFlag"), static_cast<int>(state.pickFlag));
    XmlHelper::Append(view, QStringLiteral("Downsample"), state.renderOptions.downsample);
    XmlHelper::Append(view, QStringLiteral("BitDepth"), state.renderOptions.bitDepth);
    XmlHelper::Append(view, QStringLiteral("BitDepthOverridden"), state.bitDepthOverridden);
    ValueXml::Append(view, QStringLiteral("BackgroundColor"), state.renderOptions.backgroundColor);
    for (const OptionFlagField& field : kOptionFlags)
        XmlHelper::Append(view, QString::fromLatin1(field.name), state.renderOptions.*field.member);
    for (const FlagField& field : kViewFlags)
        XmlHelper::Append(view, QString::fromLatin1(field.name), state.*field.member);
    AppendViewCamera(view, state);
}

} // namespace

// Writes the shown states first, then the remembered ones, then the active positions and the
// splitters. The states are written by value, without their identifiers.
void PanelRenderState::Serialize(XmlNode& parent, const QString& name) const
{
    XmlNode element = parent.AppendElementNode(name);
    XmlHelper::Append(element, QStringLiteral("Layout"), m_layout);
    for (const auto& [key, id] : m_positions)
        WriteViewState(element, key.first, &key.second, ViewState(id));
    // The states kept for view types no position shows.
    for (const auto& [key, id] : m_typeStates) {
        // A state that a place shows has been written above; writing it again would give it a
        // second, separate state on reading.
        bool shown = false;
        for (const auto& position : m_positions)
            shown = shown || position.second == id;
        // An entry whose state is gone, or has changed its view type since, no longer describes a
        // state of that type and is left out.
        const auto state = m_states.find(id);
        if (shown || state == m_states.end() || state->second.viewType != key.second)
            continue;
        WriteViewState(element, key.first, nullptr, state->second);
    }
    for (const auto& [layout, position] : m_activePositions) {
        XmlNode active = element.AppendElementNode(QStringLiteral("ActivePosition"));
        XmlHelper::Append(active, QStringLiteral("Layout"), layout);
        XmlHelper::Append(active, QStringLiteral("Position"), position);
    }
    for (const auto& [key, position] : m_splitterPositions) {
        XmlNode splitter = element.AppendElementNode(QStringLiteral("SplitterPosition"));
        XmlHelper::Append(splitter, QStringLiteral("Layout"), key.first);
        XmlHelper::Append(splitter, QStringLiteral("Index"), key.second);
        // Replaced on writing as well as on reading, so a position that is not finite does not
        // reach the saved project.
        XmlHelper::Append(splitter, QStringLiteral("Value"), std::isfinite(position) ? position : 0.0);
    }
}

namespace {

// Shared by the shown and the kept states; layout and position are left to the caller. Integers
// with a fixed range are refused outside it, whereas the view camera falls back to defaults value
// by value.
PanelRenderState::State ReadState(const XmlNode& view)
{
    PanelRenderState::State state;
    // The check relies on the first and last view type being the ends of the enumeration; a type
    // added after the last one needs the bound moved.
    state.viewType = ReadInRange(view, QStringLiteral("ViewType"), PanelRenderState::ViewType_NoCamera,
                                 PanelRenderState::ViewType_Bottom);
    if (!view.ChildNode(QStringLiteral("Camera")).IsNull())
        state.camera = XmlHelper::ReadQvID(view, QStringLiteral("Camera"));
    // A value that is not finite (a damaged project) reads as the field's default.
    // Text that is no number at all is still refused.
    auto readFinite = [&view](const QString& name, double fallback) {
        // The text is parsed here and not by a reading helper, so that text which is no number and
        // a number that is not finite can be told apart.
        const XmlNode child = XmlHelper::RequiredChild(view, name);
        bool ok = false;
        const double value = child.Text().trimmed().toDouble(&ok);
        if (!ok)
            XmlHelper::ThrowInvalidValue(child);
        return std::isfinite(value) ? value : fallback;
    };
    // The state's own initial value is the fallback, so the defaults are not repeated here.
    state.zoom = readFinite(QStringLiteral("Zoom"), state.zoom);
    state.panX = readFinite(QStringLiteral("PanX"), state.panX);
    state.panY = readFinite(QStringLiteral("PanY"), state.panY);
    state.zoomAnchorX = readFinite(QStringLiteral("ZoomAnchorX"), state.zoomAnchorX);
    state.zoomAnchorY = readFinite(QStringLiteral("ZoomAnchorY"), state.zoomAnchorY);
    state.scaleToFit = XmlHelper::ReadBool(view, QStringLiteral("ScaleToFit"));
    state.controlsAlignment = XmlHelper::ReadInt(view, QStringLiteral("ControlsAlignment"));
    state.colorChannel = XmlHelper::ReadInt(view, QStringLiteral("ColorChannel"));
    // Checked before it is narrowed to eight bits; 256 would otherwise silently become 0.
    state.pickFlag = static_cast<std::uint8_t>(ReadInRange(view, QStringLiteral("PickFlag"), 0, 255));
    state.renderOptions.downsample = ReadInRange(view, QStringLiteral("Downsample"), 1, 4);
    state.renderOptions.bitDepth = XmlHelper::ReadInt(view, QStringLiteral("BitDepth"));
    state.bitDepthOverridden = XmlHelper::ReadBool(view, QStringLiteral("BitDepthOverridden"));
    state.renderOptions.backgroundColor =
        ValueXml::ReadColor(XmlHelper::RequiredChild(view, QStringLiteral("BackgroundColor")));
    for (const OptionFlagField& field : kOptionFlags)
        state.renderOptions.*field.member = XmlHelper::ReadBool(view, QString::fromLatin1(field.name));
    for (const FlagField& field : kViewFlags)
        state.*field.member = XmlHelper::ReadBool(view, QString::fromLatin1(field.name));
    // Comes last and is optional, so a view without a camera element is still complete.
    ReadViewCamera(view, state);
    return state;
}

} // namespace

// Rebuilds the panel in the order in which it is written. Places and kept types listed twice are
// refused, while a damaged splitter value is tolerated.
PanelRenderState PanelRenderState::CreateFromXml(const XmlNode& element)
{
    PanelRenderState panel;
    panel.m_layout = XmlHelper::ReadInt(element, QStringLiteral("Layout"));
    for (XmlNode view = element.ChildNode(QStringLiteral("ViewState")); !view.IsNull();
         view = view.NextSiblingNode(QStringLiteral("ViewState"))) {
        const int layout = XmlHelper::ReadInt(view, QStringLiteral("Layout"));
        const unsigned position = XmlHelper::ReadUInt(view, QStringLiteral("Position"));
        // Without this check a repeated place would find the identifier of the first one and
        // overwrite its state.
        if (panel.HasViewStateForPosition(layout, position))
            XmlHelper::ThrowInvalidValue(view.ChildNode(QStringLiteral("Position")));
        const State state = ReadState(view);
        // The inner call creates the place and its identifier, the outer one gives access to the
        // new state, which is then replaced by the one read.
        panel.ViewState(panel.ViewStateForPosition(layout, position)) = state;
    }
    // Optional: the states kept for view types no position shows (older projects have none).
    for (XmlNode view = element.ChildNode(QStringLiteral("KeptViewState")); !view.IsNull();
         view = view.NextSiblingNode(QStringLiteral("KeptViewState"))) {
        const int layout = XmlHelper::ReadInt(view, QStringLiteral("Layout"));
        const State state = ReadState(view);
        // One state is remembered for each pair of layout and view type, so a second one could not
        // be stored.
        if (panel.m_typeStates.count({layout, state.viewType}))
            XmlHelper::ThrowInvalidValue(view.ChildNode(QStringLiteral("ViewType")));
        const qvtl::QvID id = qvtl::QvID::Generate();
        // Entered in both maps but in no place, which is how `GetOrAddViewState` finds it when its
        // type is asked for again.
        panel.m_states.emplace(id, state);
        panel.m_typeStates.emplace(std::make_pair(layout, state.viewType), id);
    }
    // Both lists are optional: older projects hold neither.
    for (XmlNode active = element.ChildNode(QStringLiteral("ActivePosition")); !active.IsNull();
         active = active.NextSiblingNode(QStringLiteral("ActivePosition")))
        panel.SetActivePositionInLayout(XmlHelper::ReadInt(active, QStringLiteral("Layout")),
                                        XmlHelper::ReadUInt(active, QStringLiteral("Position")));
    for (XmlNode splitter = element.ChildNode(QStringLiteral("SplitterPosition")); !splitter.IsNull();
         splitter = splitter.NextSiblingNode(QStringLiteral("SplitterPosition"))) {
        // A damaged position (not a number) only costs the panes their sizes: it reads as 0.
        double value = 0.0;
        // Only the value is read inside the `try`; an invalid layout or index below is still
        // reported to the caller.
        try {
            value = XmlHelper::ReadDouble(splitter, QStringLiteral("Value"));
        } catch (const XmlParseException&) {
            value = 0.0;
        }
        panel.SetLayoutSplitterPosition(XmlHelper::ReadInt(splitter, QStringLiteral("Layout")),
                                        XmlHelper::ReadInt(splitter, QStringLiteral("Index")),
                                        std::isfinite(value) ? value : 0.0);
    }
    return panel;
}

} // namespace kesp::ledra
