// The viewers' panel render state: the layout operations, the bit-depth override, and its
// save and read with the composite shot (viewer and layer viewer) and the editing sequence.

#include "engines/ledra/view/PanelRenderState.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/testing/TestPluginManager.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlNode.h"
#include "engines/ledra/xml/XmlParseException.h"

#include <gtest/gtest.h>

#include <limits>

#include <functional>

using namespace kesp::ledra;

namespace {

using State = PanelRenderState::State;

// Looking a position up adds a default state if there is none, so this helper serves for writing
// as well as reading. A state lost in a save therefore shows up as a fresh default, which differs
// from a Dressed one, and not as an error.
State& At(PanelRenderState& panel, int layout, unsigned position)
{
    return panel.ViewState(panel.ViewStateForPosition(layout, position));
}

/// A state with every field away from its default.
State Dressed(int seed)
{
    // Only the view type, the camera and the two zooms depend on the seed, which is enough to
    // notice states swapped between positions. Seeds start at 0, as the seed also indexes the
    // cameras: seed 1 gives type 3, zoom 3.5 and camera zoom 2.5.
    State state;
    state.viewType = 2 + seed;
    // Static, so the identifiers are generated once and two calls with the same seed give equal
    // states. The tests count on that when they build the expected value anew instead of keeping
    // it.
    static const qvtl::QvID cameras[] = {qvtl::QvID::Generate(), qvtl::QvID::Generate(), qvtl::QvID::Generate(),
                                         qvtl::QvID::Generate()};
    state.camera = cameras[seed % 4];
    // The fractions used here and below are exact in binary, which lets ExpectSame compare without
    // a tolerance after a save and read.
    state.zoom = 2.5 + seed;
    state.panX = -12.25;
    state.panY = 7.5;
    state.zoomAnchorX = 3.0;
    state.zoomAnchorY = -4.0;
    state.scaleToFit = false;
    state.controlsAlignment = 2;
    state.colorChannel = 4;
    state.pickFlag = 3;
    state.renderOptions.downsample = 3;
    state.renderOptions.bitDepth = 1002;
    state.renderOptions.backgroundColor = KespColor(0.25f, 0.5f, 0.75f, 1.0f, false);
    state.renderOptions.motionBlur = false;
    state.renderOptions.twoDEffects = false;
    state.bitDepthOverridden = true;
    state.showFloorPlane = true;
    state.showCheckerboard = true;
    state.showMotionTrackingPaths = true;
    state.showMotionPath = true;
    state.showEffectControls = true;
    state.billboardParticles = true;
    state.cameraZoom = 1.5 + seed;
    state.cameraPosition = {10.5f, -20.0f, 3000.25f};
    state.lastCameraPosition = {1.0f, 2.0f, 3.0f};
    state.orbitPivot = {-4.0f, 5.0f, -6.0f};
    state.cameraAngles = {0.25f, -0.5f, 1.0f};
    state.clipAnchor = {12.0f, -13.0f};
    state.clipOffset = {-7.5f, 8.5f};
    state.orbitFlip = 1;
    return state;
}

// Compares field by field so that a failure names the field, and goes on after the first
// difference. A new field of the state belongs both here and in Dressed: left out here it is not
// compared, and left out there its default would pass even if the field were not saved.
void ExpectSame(const State& a, const State& b)
{
    EXPECT_EQ(a.viewType, b.viewType);
    EXPECT_EQ(a.camera, b.camera);
    EXPECT_EQ(a.zoom, b.zoom);
    EXPECT_EQ(a.panX, b.panX);
    EXPECT_EQ(a.panY, b.panY);
    EXPECT_EQ(a.zoomAnchorX, b.zoomAnchorX);
    EXPECT_EQ(a.zoomAnchorY, b.zoomAnchorY);
    EXPECT_EQ(a.scaleToFit, b.scaleToFit);
    EXPECT_EQ(a.controlsAlignment, b.controlsAlignment);
    EXPECT_EQ(a.colorChannel, b.colorChannel);
    EXPECT_EQ(a.pickFlag, b.pickFlag);
    EXPECT_TRUE(a.renderOptions == b.renderOptions);
    EXPECT_EQ(a.bitDepthOverridden, b.bitDepthOverridden);
    EXPECT_EQ(a.showFloorPlane, b.showFloorPlane);
    EXPECT_EQ(a.showCheckerboard, b.showCheckerboard);
    EXPECT_EQ(a.showMotionTrackingPaths, b.showMotionTrackingPaths);
    EXPECT_EQ(a.showMotionPath, b.showMotionPath);
    EXPECT_EQ(a.showEffectControls, b.showEffectControls);
    EXPECT_EQ(a.billboardParticles, b.billboardParticles);
    EXPECT_EQ(a.cameraZoom, b.cameraZoom);
    EXPECT_EQ(a.cameraPosition, b.cameraPosition);
    EXPECT_EQ(a.lastCameraPosition, b.lastCameraPosition);
    EXPECT_EQ(a.orbitPivot, b.orbitPivot);
    EXPECT_EQ(a.cameraAngles, b.cameraAngles);
    EXPECT_EQ(a.clipAnchor, b.clipAnchor);
    EXPECT_EQ(a.clipOffset, b.clipOffset);
    EXPECT_EQ(a.orbitFlip, b.orbitFlip);
}

/// A panel written as an element and read back.
PanelRenderState RoundTrip(const PanelRenderState& panel)
{
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    panel.Serialize(root, QStringLiteral("PanelRenderState"));
    return PanelRenderState::CreateFromXml(root.ChildNode(QStringLiteral("PanelRenderState")));
}

} // namespace

TEST(PanelRenderStateTest, LayoutOperations)
{
    PanelRenderState panel;
    // Numbers 5 and 77 answer with a single view, as 0 and 1 do. The loop leaves 77 as the current
    // layout, so the position checks after it also show that positions are looked up by the layout
    // passed in, not by the current one.
    for (const auto& [layout, views] : {std::pair{0, 1u}, std::pair{1, 1u}, std::pair{2, 2u}, std::pair{3, 3u},
                                        std::pair{4, 4u}, std::pair{5, 1u}, std::pair{77, 1u}}) {
        panel.SetLayout(layout);
        EXPECT_EQ(panel.LayoutNumberOfViews(), views) << "layout " << layout;
    }
    EXPECT_FALSE(panel.HasViewStateForPosition(4, 1));
    // Asking for the identifier is what creates the state; HasViewStateForPosition only looks.
    // Position 1 of layout 4 exists from here on, while layout 3 still has none there.
    const qvtl::QvID id = panel.ViewStateForPosition(4, 1);
    EXPECT_TRUE(panel.HasViewStateForPosition(4, 1));
    EXPECT_FALSE(panel.HasViewStateForPosition(3, 1));

    // Reset gives the views of that layout fresh states under the same identifiers and leaves
    // the other layouts alone.
    panel.ViewState(id) = Dressed(0);
    At(panel, 2, 0) = Dressed(1);
    panel.ResetLayout(4);
    EXPECT_EQ(panel.Layout(), 4);
    EXPECT_EQ(panel.ViewStateForPosition(4, 1), id);
    ExpectSame(panel.ViewState(id), State());
    ExpectSame(At(panel, 2, 0), Dressed(1));
}

TEST(PanelRenderStateTest, BitDepthOverrideOfTheCurrentLayout)
{
    PanelRenderState panel;
    panel.SetLayout(2);
    int bpc = 1000;
    EXPECT_FALSE(panel.BitDepthWasOverridden(bpc)) << "no views yet";
    // A bit depth alone is not an override; the flag decides. Without a flagged view in the
    // current layout the result is false and bpc keeps its value, so a caller can pass in the
    // depth it would otherwise use.
    At(panel, 2, 0).renderOptions.bitDepth = 1001;
    EXPECT_FALSE(panel.BitDepthWasOverridden(bpc));
    EXPECT_EQ(bpc, 1000) << "left as given";
    At(panel, 2, 1).renderOptions.bitDepth = 1002;
    At(panel, 2, 1).bitDepthOverridden = true;
    At(panel, 3, 0).bitDepthOverridden = true; // another layout does not count
    EXPECT_TRUE(panel.BitDepthWasOverridden(bpc));
    EXPECT_EQ(bpc, 1002);
    // Layout 1 has no views, so the overrides left in layouts 2 and 3 no longer matter.
    panel.SetLayout(1);
    bpc = 1000;
    EXPECT_FALSE(panel.BitDepthWasOverridden(bpc));
}

TEST(PanelRenderStateTest, WrittenAndReadBack)
{
    PanelRenderState panel;
    panel.SetLayout(4);
    for (unsigned i = 0; i < 4; ++i)
        At(panel, 4, i) = Dressed(static_cast<int>(i));
    // An all-default view counts as well: it has to be written and read back as existing, not
    // dropped for holding nothing special.
    At(panel, 1, 0) = State();
    const PanelRenderState read = RoundTrip(panel);
    EXPECT_EQ(read.Layout(), 4);
    for (const auto& [layout, position] :
         {std::pair{4, 0u}, std::pair{4, 1u}, std::pair{4, 2u}, std::pair{4, 3u}, std::pair{1, 0u}}) {
        SCOPED_TRACE(layout * 10 + static_cast<int>(position));
        // The panel read back is const, so the lookup below can't be counted on to add a missing
        // state as At does; the position is asserted first.
        ASSERT_TRUE(read.HasViewStateForPosition(layout, position));
        ExpectSame(read.ViewState(read.ViewStateForPosition(layout, position)),
                   panel.ViewState(panel.ViewStateForPosition(layout, position)));
    }
    EXPECT_FALSE(read.HasViewStateForPosition(2, 0));
    EXPECT_TRUE(PanelRenderState().IsEmpty());
    EXPECT_FALSE(panel.IsEmpty());
}

// The shot's two panel states and the sequence's travel with the project file; a project whose
// viewers never made a state writes none.
TEST(PanelRenderStateTest, SavedWithTheShotAndTheSequence)
{
    AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    const auto project = Project::Create(settings);
    const auto shot = CompositionAsset::Create(L"Shot", settings);
    project->Assets().All().PushBack(shot);

    const auto write = [&] {
        XmlDocument document;
        XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
        return project->Serialize(document, root).ToXmlString();
    };
    // Has to run before the first call of At, which would create states and make the element
    // appear.
    EXPECT_FALSE(write().contains(QStringLiteral("PanelRenderState")));

    shot->PanelState().SetLayout(2);
    // The three panels get different seeds, so a reader that mixed up the viewer, the layer viewer
    // and the sequence would fail the comparisons.
    At(shot->PanelState(), 2, 1) = Dressed(0);
    At(shot->LayerPanelState(), 0, 0) = Dressed(1);
    At(project->Sequence()->PanelState(), 0, 0) = Dressed(2);
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    const XmlNode element = project->Serialize(document, root);
    const auto read = Project::CreateFromXml(element, std::make_shared<testkit::TestPluginManager>(), nullptr,
                                             CreationOption_OpenProject);
    // The shot is found by its identifier, so this also needs the identifier to survive the save.
    // The cast is unchecked; the assertion after it catches only a missing asset.
    const auto readShot = std::static_pointer_cast<CompositionAsset>(read->Assets().GetByID(shot->ID()));
    ASSERT_NE(readShot, nullptr);
    EXPECT_EQ(readShot->PanelState().Layout(), 2);
    ExpectSame(At(readShot->PanelState(), 2, 1), Dressed(0));
    ExpectSame(At(readShot->LayerPanelState(), 0, 0), Dressed(1));
    ExpectSame(At(read->Sequence()->PanelState(), 0, 0), Dressed(2));

    // Copies (the render thread's among them) carry the states too.
    ExpectSame(At(project->Sequence()->Copy(0)->PanelState(), 0, 0), Dressed(2));
    const auto shotCopy = std::static_pointer_cast<CompositionAsset>(shot->Copy(nullptr, 0));
    ExpectSame(At(shotCopy->PanelState(), 2, 1), Dressed(0));
}

// A damaged panel state is refused with the reader's error.
TEST(PanelRenderStateTest, DamagedStatesAreRefused)
{
    struct Case {
        const char* name;
        std::function<void(XmlNode& view)> damage;
    };
    // The damage is done to one view of a panel that has two. A view type out of range, a zero
    // downsample, an unreadable zoom and a missing or repeated position make the read throw rather
    // than fall back to defaults.
    const Case cases[] = {
        {"view type 9", [](XmlNode& view) { view.ChildNode(QStringLiteral("ViewType")).SetText(QStringLiteral("9")); }},
        {"view type -1",
         [](XmlNode& view) { view.ChildNode(QStringLiteral("ViewType")).SetText(QStringLiteral("-1")); }},
        {"downsample 0",
         [](XmlNode& view) { view.ChildNode(QStringLiteral("Downsample")).SetText(QStringLiteral("0")); }},
        {"zoom not a number",
         [](XmlNode& view) { view.ChildNode(QStringLiteral("Zoom")).SetText(QStringLiteral("wide")); }},
        {"no position", [](XmlNode& view) { view.RemoveChildNode(view.ChildNode(QStringLiteral("Position"))); }},
        {"position given twice",
         [](XmlNode& view) {
             // Relies on the views being written in position order: the second one has position 1,
             // and setting it to 0 makes both claim position 0 of layout 2.
             view.NextSiblingNode(QStringLiteral("ViewState"))
                 .ChildNode(QStringLiteral("Position"))
                 .SetText(QStringLiteral("0"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelRenderState panel;
        At(panel, 2, 0) = Dressed(0);
        At(panel, 2, 1) = Dressed(1);
        XmlDocument document;
        XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
        panel.Serialize(root, QStringLiteral("PanelRenderState"));
        XmlNode element = root.ChildNode(QStringLiteral("PanelRenderState"));
        XmlNode view = element.ChildNode(QStringLiteral("ViewState"));
        c.damage(view);
        EXPECT_THROW(PanelRenderState::CreateFromXml(element), XmlParseException);
    }
}

namespace {

/// A panel with one dressed view at position 0 of layout 0, written into `document`; the
/// panel's element.
XmlNode WrittenDressedView(XmlDocument& document)
{
    PanelRenderState panel;
    At(panel, 0, 0) = Dressed(0);
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Root"));
    panel.Serialize(root, QStringLiteral("PanelRenderState"));
    return root.ChildNode(QStringLiteral("PanelRenderState"));
}

} // namespace

TEST(PanelRenderStateTest, AZoomPanOrAnchorThatIsNotFiniteReadsAsItsDefault)
{
    const State defaults;
    const char* const fields[] = {"Zoom", "PanX", "PanY", "ZoomAnchorX", "ZoomAnchorY"};
    // These texts spell values that floating-point parsers commonly accept, unlike "wide", which
    // the test above expects to be refused. So a view zoom that is no number at all rejects the
    // panel, while one that is merely not finite costs only that field.
    for (const char* text : {"nan", "inf", "-inf"}) {
        SCOPED_TRACE(text);
        XmlDocument document;
        XmlNode element = WrittenDressedView(document);
        XmlNode view = element.ChildNode(QStringLiteral("ViewState"));
        for (const char* field : fields)
            view.ChildNode(QString::fromLatin1(field)).SetText(QString::fromLatin1(text));
        PanelRenderState read = PanelRenderState::CreateFromXml(element);
        const State& state = At(read, 0, 0);
        EXPECT_EQ(state.zoom, defaults.zoom);
        EXPECT_EQ(state.panX, defaults.panX);
        EXPECT_EQ(state.panY, defaults.panY);
        EXPECT_EQ(state.zoomAnchorX, defaults.zoomAnchorX);
        EXPECT_EQ(state.zoomAnchorY, defaults.zoomAnchorY);
        EXPECT_EQ(state.colorChannel, 4) << "the rest of the state is kept";
    }
}

TEST(PanelRenderStateTest, AMissingOrDamagedViewCameraReadsAsDefaults)
{
    const State defaults;
    struct Case {
        const char* name;
        std::function<void(XmlNode& view, XmlNode& camera)> damage;
        // False where the whole camera element is removed, as nothing is left to keep; true where
        // single values are damaged and their neighbours must still be read.
        bool keepsRest;
    };
    const Case cases[] = {
        {"an older file without it", [](XmlNode& view, XmlNode& camera) { view.RemoveChildNode(camera); }, false},
        {"values that are not finite or no number",
         [](XmlNode&, XmlNode& camera) {
             camera.ChildNode(QStringLiteral("Zoom")).SetText(QStringLiteral("nan"));
             camera.ChildNode(QStringLiteral("PositionX")).SetText(QStringLiteral("inf"));
             // Inside the camera a text that is no number falls back to the default too, although
             // the same text as the view's own zoom is refused.
             camera.ChildNode(QStringLiteral("AngleY")).SetText(QStringLiteral("wide"));
             // 1e300 is finite as a double but far beyond the range of float, which ends near
             // 3.4e38, so it has to be treated like the infinite values.
             camera.ChildNode(QStringLiteral("OffsetY")).SetText(QStringLiteral("1e300"));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument document;
        XmlNode element = WrittenDressedView(document);
        XmlNode view = element.ChildNode(QStringLiteral("ViewState"));
        XmlNode camera = view.ChildNode(QStringLiteral("ViewCamera"));
        // Confirms that the writer made the camera element; without this the case that removes it
        // would prove nothing.
        ASSERT_FALSE(camera.IsNull());
        c.damage(view, camera);
        PanelRenderState read = PanelRenderState::CreateFromXml(element);
        const State& state = At(read, 0, 0);
        EXPECT_EQ(state.cameraZoom, defaults.cameraZoom);
        EXPECT_EQ(state.cameraPosition[0], defaults.cameraPosition[0]);
        EXPECT_EQ(state.cameraAngles[1], defaults.cameraAngles[1]);
        EXPECT_EQ(state.clipOffset[1], defaults.clipOffset[1]);
        // The view and its camera each have a Zoom element. Damage to the camera's must leave the
        // view's own at 2.5.
        EXPECT_EQ(state.zoom, Dressed(0).zoom);
        if (c.keepsRest) {
            EXPECT_EQ(state.cameraPosition[1], -20.0f);
            EXPECT_EQ(state.orbitFlip, 1);
        }
    }
}

TEST(PanelRenderStateTest, ActivePositionsAndSplitterPositionsAreKeptPerLayout)
{
    PanelRenderState panel;
    EXPECT_TRUE(panel.IsEmpty());
    EXPECT_EQ(panel.ActivePositionInLayout(3), 0u);
    EXPECT_EQ(panel.LayoutSplitterPosition(3, 2), 0.0);
    panel.SetActivePositionInLayout(3, 2);
    panel.SetActivePositionInLayout(4, 3);
    panel.SetLayoutSplitterPosition(4, 1, 0.25);
    // A position that is not a number is written as 0 (equal panes).
    panel.SetLayoutSplitterPosition(2, 0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(panel.IsEmpty());
    const PanelRenderState back = RoundTrip(panel);
    EXPECT_EQ(back.ActivePositionInLayout(3), 2u);
    EXPECT_EQ(back.ActivePositionInLayout(4), 3u);
    EXPECT_EQ(back.ActivePositionInLayout(1), 0u);
    EXPECT_DOUBLE_EQ(back.LayoutSplitterPosition(4, 1), 0.25);
    EXPECT_EQ(back.LayoutSplitterPosition(4, 0), 0.0);
    EXPECT_EQ(back.LayoutSplitterPosition(2, 0), 0.0);

    // A damaged file's position that is not a number reads as 0; the rest of the panel is kept.
    XmlDocument damaged;
    XmlNode root = damaged.AppendRootElementNode(QStringLiteral("Root"));
    panel.Serialize(root, QStringLiteral("PanelRenderState"));
    XmlNode element = root.ChildNode(QStringLiteral("PanelRenderState"));
    // Built by hand, because Serialize already turns such a value into 0 and would not let one
    // reach the reader. Layout 3, index 2 was not set in the panel, so the added element does not
    // compete with another one for the same splitter.
    XmlNode splitter = element.AppendElementNode(QStringLiteral("SplitterPosition"));
    XmlHelper::Append(splitter, QStringLiteral("Layout"), 3);
    XmlHelper::Append(splitter, QStringLiteral("Index"), 2);
    splitter.AppendElementNode(QStringLiteral("Value")).SetText(QStringLiteral("nan"));
    const PanelRenderState read = PanelRenderState::CreateFromXml(element);
    EXPECT_EQ(read.LayoutSplitterPosition(3, 2), 0.0);
    EXPECT_DOUBLE_EQ(read.LayoutSplitterPosition(4, 1), 0.25);

    // Files written before the two lists existed read as before.
    PanelRenderState older;
    older.SetLayout(2);
    const PanelRenderState olderBack = RoundTrip(older);
    EXPECT_EQ(olderBack.Layout(), 2);
    EXPECT_EQ(olderBack.ActivePositionInLayout(2), 0u);
}

TEST(PanelRenderStateTest, EachViewTypeOfALayoutKeepsItsOwnStateAlsoWhenSavedAndRead)
{
    PanelRenderState panel;
    PanelRenderState::RenderOptionsDefaults defaults;
    // Only the 3D checkerboard default is switched on, while the camera view below is expected to
    // show none. That difference lets the test tell which of the two defaults a view type takes.
    defaults.showCheckerboard3D = true;
    defaults.showFloorPlane = true;
    defaults.backgroundColor = KespColor(0.5f, 0.25f, 0.125f, 1.0f, false);
    At(panel, 0, 0) = Dressed(0); // a perspective view (type 2)
    const qvtl::QvID perspective = panel.ViewStateForPosition(0, 0);
    // The view type comes first here, then the layout, whereas SetViewStateForPosition takes
    // identifier, layout and position. Type 2 is already shown at position 0 of layout 0, so its
    // state is returned and keeps its values instead of taking the defaults.
    EXPECT_EQ(panel.GetOrAddViewState(2, 0, defaults), perspective) << "the state a position shows is found";

    const qvtl::QvID front = panel.GetOrAddViewState(3, 0, defaults);
    EXPECT_NE(front, perspective);
    EXPECT_EQ(panel.GetOrAddViewState(3, 0, defaults), front) << "asked again, the same state";
    const State& fresh = panel.ViewState(front);
    EXPECT_EQ(fresh.viewType, 3);
    EXPECT_TRUE(fresh.showCheckerboard) << "a 3D view takes the 3D checkerboard default";
    EXPECT_TRUE(fresh.showFloorPlane);
    EXPECT_TRUE(fresh.renderOptions.backgroundColor == defaults.backgroundColor);
    EXPECT_EQ(fresh.cameraZoom, 0.0) << "no camera set up yet";
    EXPECT_FALSE(panel.ViewState(panel.GetOrAddViewState(1, 0, defaults)).showCheckerboard)
        << "a camera view takes the 2D default";
    EXPECT_NE(panel.GetOrAddViewState(3, 1, defaults), front) << "another layout has its own";

    panel.SetViewStateForPosition(front, 0, 0);
    EXPECT_EQ(panel.ViewStateForPosition(0, 0), front);
    EXPECT_EQ(panel.GetOrAddViewState(2, 0, defaults), perspective) << "the state shown before stays kept";

    // Saved while Front is shown: the perspective state comes back from the file.
    const PanelRenderState read = RoundTrip(panel);
    PanelRenderState back = read;
    EXPECT_EQ(back.ViewState(back.ViewStateForPosition(0, 0)).viewType, 3);
    // Compared by content: had the file lost the kept state, a fresh one of type 2 would be made
    // here and differ from Dressed(0) in its zoom and camera, among others.
    const qvtl::QvID restored = back.GetOrAddViewState(2, 0, defaults);
    ExpectSame(back.ViewState(restored), Dressed(0));
    back.SetViewStateForPosition(restored, 0, 0);
    EXPECT_EQ(back.ViewState(back.GetOrAddViewState(3, 0, defaults)).viewType, 3) << "and Front is kept in turn";

    // Front is at the position now, so perspective is only a kept state. A reset preserves the
    // identifiers of states at positions, as the first test shows, but drops the kept ones, so
    // asking for type 2 again makes a new state with a new identifier.
    panel.ResetLayout(0);
    EXPECT_NE(panel.GetOrAddViewState(2, 0, defaults), perspective) << "a reset layout forgets the kept states";
}
