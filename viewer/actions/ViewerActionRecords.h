#pragma once

#include "viewer/actions/ViewerActions.h"

#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;

namespace kesp::ledra {
class AbstractLayer;
}

namespace kesp::ui::common {
class FullScreenPreviewWidget;
}

namespace kesp::ui::exporter {
class ExportFrameAction;
}

namespace kesp::ui::viewer {

/// The five items of the "Color Bit Depth" menu (data 0-4).
struct ColorBitDepthActions {
    std::weak_ptr<common::TimelineModel> model;
    std::weak_ptr<TimelineProxy> timelineProxy;
    QPointer<QMenu> menu;
    QPointer<QActionGroup> group;
    QPointer<QAction> integer8Action;
    QPointer<QAction> float16Action;
    QPointer<QAction> float16LinearAction;
    QPointer<QAction> float32Action;
    QPointer<QAction> float32LinearAction;
};

/// The six items of the "Color Channels" menu (data 0-5, the channel codes).
struct ColorChannelActions {
    QPointer<QActionGroup> group;
    QPointer<QAction> rgbAction;
    QPointer<QAction> rgbStraightAction;
    QPointer<QAction> alphaAction;
    QPointer<QAction> redAction;
    QPointer<QAction> greenAction;
    QPointer<QAction> blueAction;
    QPointer<QMenu> menu;
};

/// The three items of the "Controls Alignment" menu (data 0-2, the alignment codes).
struct ControlsAlignmentActions {
    QPointer<QActionGroup> group;
    QPointer<QAction> localAction;
    QPointer<QAction> worldAction;
    QPointer<QAction> viewAction;
    QPointer<QMenu> menu;
};

/// The layout menu: None (5) and 2D (0), both hidden, then 1-4 and Reset Layout (1000).
struct ViewLayoutActions {
    QPointer<QActionGroup> group;
    QPointer<QAction> noneLayoutAction;
    QPointer<QAction> layout2DAction;
    QPointer<QAction> layout1Action;
    QPointer<QAction> layout2Action;
    QPointer<QAction> layout3Action;
    QPointer<QAction> layout4Action;
    QPointer<QAction> resetLayoutAction;
    QPointer<QMenu> menu;
};

/// The options menu and everything in it, Export Frame and the zoom actions.
struct ViewOptionsActions {
    std::weak_ptr<common::TimelineModel> model;
    ColorBitDepthActions colorBitDepth;
    ColorChannelActions colorChannels;
    ControlsAlignmentActions controlsAlignment;
    QPointer<QAction> floorPlaneAction;
    QPointer<QAction> showMotionPathAction;
    QPointer<QAction> showEffectControlsAction;
    QPointer<QAction> billboardParticlesAction;
    QPointer<QAction> backgroundColorAction;
    QPointer<QAction> checkerboardBackgroundAction;
    QPointer<QAction> showMotionTrackingPathsAction;
    QPointer<QAction> fullScreenPreviewAction;
    QPointer<QMenu> setScreenMenu;
    QPointer<QAction> setScreenSeparator;
    QPointer<exporter::ExportFrameAction> exportFrameAction;
    QPointer<QMenu> optionsMenu;
    QPointer<QAction> scaleToFitAction;
    QPointer<QAction> zoomInAction;
    QPointer<QAction> zoomOutAction;
    QPointer<common::FullScreenPreviewWidget> fullScreenPreview;
};

/// The twelve tool actions in one exclusive group (data = tool-mode code 1001-1012).
struct ToolActions {
    QPointer<QActionGroup> group;
    QPointer<QAction> selectionToolAction;
    QPointer<QAction> translateToolAction;
    QPointer<QAction> textToolAction;
    QPointer<QAction> rectangleMaskToolAction;
    QPointer<QAction> ellipseMaskToolAction;
    QPointer<QAction> polygonMaskToolAction;
    QPointer<QAction> roundedRectMaskToolAction;
    QPointer<QAction> starMaskToolAction;
    QPointer<QAction> freehandMaskToolAction;
    QPointer<QAction> freehandPathToolAction;
    QPointer<QAction> orbitSelectedLayersToolAction;
    QPointer<QAction> orbitClickedPointToolAction;
};

/// The seventeen playback and playhead actions.
struct PlaybackActions {
    std::weak_ptr<common::TimelineModel> model;
    std::weak_ptr<TimelineProxy> timelineProxy;
    QPointer<QAction> loopPlaybackAction;
    QPointer<QAction> setInPointAction;
    QPointer<QAction> setOutPointAction;
    QPointer<QAction> playheadToStartAction;
    QPointer<QAction> playheadToEndAction;
    QPointer<QAction> playheadToInPointAction;
    QPointer<QAction> playheadToOutPointAction;
    QPointer<QAction> nextEditPointAction;
    QPointer<QAction> previousEditPointAction;
    QPointer<QAction> nextFrameAction;
    QPointer<QAction> jumpForward10Action;
    QPointer<QAction> previousFrameAction;
    QPointer<QAction> jumpBackward10Action;
    QPointer<QAction> playPauseAction;
    QPointer<QAction> shuttleLeftAction;
    QPointer<QAction> shuttleRightAction;
    QPointer<QAction> shuttleStopAction;
    std::weak_ptr<ledra::AbstractLayer> layer;
};

struct ViewerActions::Private {
    std::shared_ptr<TimelineProxy> timelineProxy;
    QPointer<QWidget> ownerWidget;
    ViewOptionsActions viewOptions;
    ViewLayoutActions layoutActions;
    ToolActions toolActions;
    PlaybackActions playbackActions;
    /// The document the actions were made for (its cache, hubs, project); kept weakly.
    std::weak_ptr<common::KespDocument> document;
    /// Every action with a command of the shortcut sets, and the context they register under;
    /// actions made without the document's shortcuts get their keys when a model brings them.
    std::vector<std::pair<quint32, QPointer<QAction>>> commands;
    qvtl::QvID context;
    bool shortcutsRegistered = false;
};

} // namespace kesp::ui::viewer
