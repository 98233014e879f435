/*
 * Holds the table that tells the mask tools which control types to use in each kind of viewer.
 */
#include "viewer/tools/EditingToolModes.h"

#include "commands/InsertMaskCmd.h"
#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/SelectionChangedMsg.h"
#include "common/TimelineModel.h"
#include "engines/kivo/IntegerEditorWidget.h"
#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/masks/MotionPath.h"
#include "engines/ledra/masks/PathPoint.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/Control.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/controls/PropertyModifier.h"
#include "viewer/masks/MaskShapeWidget.h"

#include <QMenu>

#include <algorithm>
#include <cmath>

namespace kesp::ui::viewer {

namespace {

// These must equal the values of ProxyType(), which the mask shape tool passes in unchanged.
constexpr int kSequenceProxy = 0;
constexpr int kCompositionProxy = 1;
constexpr int kLayerProxy = 2;

} // namespace

std::map<int, int> MaskToolControlTypes(int proxyKind)
{
    // The layer viewer keeps just the first of the composition's five entries, while the sequence
    // viewer shares neither keys nor values with the other two. An unknown kind gets an empty map,
    // not an error.
    switch (proxyKind) {
    case kCompositionProxy: return {{1500, 1028}, {1501, 1028}, {1504, 1028}, {1506, 1028}, {1507, 1028}};
    case kLayerProxy: return {{1500, 1028}};
    case kSequenceProxy: return {{1203, 1029}};
    default: return {};
    }
}

} // namespace kesp::ui::viewer
