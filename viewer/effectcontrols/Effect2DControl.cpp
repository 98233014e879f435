/*
 * Turns one effect's rows into on-canvas child controls. The constructor settles whether the
 * plug-in draws its own controls and then calls `update`, which drops all children and builds them
 * again from the model's row tree through `BuildItemControls`. Certain field changes run the same
 * rebuild. An effect that is null or of unknown kind keeps the node but gets no children.
 */
#include "viewer/effectcontrols/Effect2DControl.h"

#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/rows/EditorDescriptors.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/plugin/AbstractPlugin.h"
#include "render/TimelineProxy.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/effectcontrols/Effect2DCustomControl.h"
#include "viewer/effectcontrols/EffectOverlayControls.h"
#include "viewer/effectcontrols/EffectPointControls.h"

#include <QtGlobal>

#include <mutex>
#include <set>
#include <stdexcept>

namespace kesp::ui::viewer {

namespace {

// Tested against a row's item flags; a row with this bit is offered on the canvas.
constexpr int kOnCanvasFlag = 0x200;

bool IsRebuildField(int field)
{
    switch (field) {
    case 2609:
    case 3001:
    case 3005:
    case 3006:
    case 3007:
    case 3010:
    case 5551: return true;
    default: return false;
    }
}

// Lets the constructor pass an ID to its base class before the effect has been checked for null.
qvtl::QvID IdOf(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    return effect ? effect->ID() : qvtl::QvID::Null();
}

} // namespace

// The lookup throws for a type it does not know; that is turned into -1, which the constructor and
// `update` both test for.
int Effect2DControl::EffectKind(const ledra::EffectInstance& effect)
{
    try {
        return static_cast<int>(common::DataUtilities::PluginDataType(effect.Type()));
    } catch (const std::invalid_argument&) {
        // A project may name an effect of a type this build does not know: its controls are
        // left out rather than ending the program, and the type is reported once.
        static std::mutex mutex;
        static std::set<int> warned;
        // The set is shared by all callers, so looking up and inserting happen under one lock.
        // `insert` reports true for the first sighting of a type, which limits the warning to one.
        const std::lock_guard<std::mutex> lock(mutex);
        if (warned.insert(effect.Type()).second)
            qWarning("Effect controls: unknown plugin type %d; the effect shows no controls", effect.Type());
        return -1;
    }
}

Effect2DControl::Effect2DControl(const std::shared_ptr<TimelineObject>& object,
                                 const std::shared_ptr<ControlManager>& manager,
                                 const std::shared_ptr<ledra::EffectInstance>& effect)
    : Control(manager, object, IdOf(effect), effect ? EffectKind(*effect) : -1, 1008, 602)
    , m_effect(effect)
{
    // An instance whose plug-in is not installed has no plug-in to draw controls.
    const auto plugin = effect ? effect->Plugin() : nullptr;
    // The kind is checked before the plug-in is asked, so a plug-in is not queried about an effect
    // of unknown kind. The answer is kept for the control's life, and it has to be set before
    // `update`, which reads it.
    m_hasCustomControls = plugin && ObjectKind() >= 0 && plugin->HasCustomControls(*effect) != 0;
    update();
}

Effect2DControl::~Effect2DControl() = default;

std::shared_ptr<Effect2DControl> Effect2DControl::Create(const std::shared_ptr<TimelineObject>& object,
                                                         const std::shared_ptr<ControlManager>& manager,
                                                         const std::shared_ptr<ledra::EffectInstance>& effect)
{
    return std::make_shared<Effect2DControl>(object, manager, effect);
}

void Effect2DControl::update()
{
    // Clearing comes before the checks, so each early return below leaves the node without
    // children instead of with outdated ones.
    RemoveAllChildren();
    if (!m_effect || ObjectKind() < 0)
        return;
    const auto& animation = Animation();
    const auto proxy = TimelineProxy();
    if (!animation || !proxy || !animation->isAlive())
        return;
    if (!proxy->ActiveViewStateConst().showEffectControls)
        return;
    // The plug-in's own controls come first; they need no rows.
    if (m_hasCustomControls)
        AddChild(std::make_shared<Effect2DCustomControl>(Object(), Manager(), m_effect));
    const auto model = proxy->Model();
    // The rows are found by the effect's ID. Without a model or a matching row, the plug-in's own
    // control added above still stays.
    const auto item = model ? model->TreeItemForID(m_effect->ID()) : nullptr;
    if (!item)
        return;
    BuildItemControls(item);
}

// Rebuilds everything rather than adjusting single children, so pointers to former children should
// not be kept across such a message.
void Effect2DControl::onFieldChange(const common::FieldChangeMsg& message)
{
    if (IsRebuildField(message.field))
        update();
}

// Visits the children before the item itself: for an item with children A and B, where A holds A1,
// the order is A1, A, B, item. That is also the order in which controls are added.
void Effect2DControl::BuildItemControls(const std::shared_ptr<common::TreeItem>& item)
{
    if (!item)
        return;
    for (const auto& child : item->Children())
        BuildItemControls(child);
    // Checked after the recursion, so a plain group row without an editor still gets the controls
    // of its descendants.
    const boost::any& editor = item->Editor();
    if (editor.empty())
        return;
    const bool onCanvas = (item->ItemFlags() & kOnCanvasFlag) != 0;
    // False in one case: the plug-in draws its own controls and the row is not flagged for the
    // canvas.
    const bool pointShown = !m_hasCustomControls || onCanvas;
    // The types are compared exactly, so an editor derived from one of these would not match.
    // Points are tested ahead of the canvas flag because they can show without it.
    if (editor.type() == typeid(common::Point2DEditor)) {
        if (pointShown)
            AddChild(std::make_shared<Effect2DPointControl>(Object(), Manager(), m_effect, item));
    } else if (editor.type() == typeid(common::Point3DEditor)) {
        if (pointShown)
            AddChild(std::make_shared<Effect2DPoint3DControl>(Object(), Manager(), m_effect, item));
    } else if (!onCanvas) {
        // Buttons, labels and lists need the flag even when the plug-in draws nothing of its own.
        return;
    } else if (editor.type() == typeid(kivo::ButtonEditor)) {
        AddChild(std::make_shared<EffectButtonOverlayControl>(Object(), Manager(), m_effect, item));
    } else if (editor.type() == typeid(kivo::LabelEditor)) {
        AddChild(std::make_shared<EffectLabelOverlayControl>(Object(), Manager(), m_effect, item));
    } else if (editor.type() == typeid(kivo::IntegerListEditor)) {
        AddChild(std::make_shared<EffectComboBoxOverlayControl>(Object(), Manager(), m_effect, item));
    }
}

} // namespace kesp::ui::viewer
