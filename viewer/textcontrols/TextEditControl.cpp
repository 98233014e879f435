/*
 * Edits a text box directly on the canvas: it draws frame, selection and caret, turns mouse and
 * key events into caret moves and text changes, and answers an input method's queries. The
 * selection drives it: updateSelection decides whether SetEditing switches editing on, and the
 * event handlers then work on the box's token list. Layout questions go to the document's text
 * data, in the coordinates of the text plane; TextMatrix carries those into the world, and from
 * there they are projected to view pixels. Create must be used to make a control, because the
 * children need its weak self-reference.
 */
#include "viewer/textcontrols/TextEditControl.h"

#include "common/CommonModel.h"
#include "common/DataUtilities.h"
#include "common/FieldChangeMsg.h"
#include "common/PanelType.h"
#include "common/SignalSlotController.h"
#include "common/TimelineModel.h"
#include "common/application/KespDocument.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/KespTime.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/AssetVisualObject.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/sequence/TextVisualObject.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "render/TimelineProxy.h"
#include "text/TextTools.h"
#include "text/commands/TextParagraphCmd.h"
#include "viewer/TimelineObject.h"
#include "viewer/controls/AbstractObjectAnimation.h"
#include "viewer/controls/HitTests.h"
#include "viewer/controls/LineBatch.h"
#include "viewer/controls/MouseState.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/textcontrols/TextEditContextMenu.h"
#include "viewer/textcontrols/TextOutlineControl.h"
#include "viewer/textcontrols/TextResizeControl.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QLineF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <variant>

namespace kesp::ui::viewer {

namespace {

using common::TextTools;
using TokenPtr = TextTools::TokenPtr;

// Sent when the caret or selection moves. It is not among the fields that rebuild the children in
// onFieldChange, so a caret move leaves the resize handle alone.
constexpr int kCursorField = 3400;
// Measured in the text plane, not in pixels, because it is compared with what GetCursorPosition
// returns before TextMatrix is applied.
constexpr double kWordCollapseDistance = 10.0;

struct Colour {
    float r, g, b, a;
};
constexpr Colour kFrameBlue{0.25f, 0.5f, 1.0f, 1.0f};
// Drawn at twice the line's width beneath it, so that the line stands out from the picture.
constexpr Colour kHalo{0.0f, 0.0f, 0.0f, 0.1f};
constexpr Colour kGuideWhite{1.0f, 1.0f, 1.0f, 0.75f};
constexpr Colour kCaretWhite{1.0f, 1.0f, 1.0f, 1.0f};

/// Lines (1) or a closed loop (2) of the batch, `width` device pixels wide.
void DrawLines(LineBatch& batch, const Colour& colour, float width, int primitive)
{
    LineStyle style;
    style.lineWidth = width;
    style.r = colour.r;
    style.g = colour.g;
    style.b = colour.b;
    style.a = colour.a;
    style.primitive = primitive;
    batch.Draw(style);
}

qvtl::matl::QvPoint<2, float> BatchPoint(const QPointF& p) { return {float(p.x()), float(p.y())}; }

/// Where an edge first meets the square's sides, tried bottom, right, top, left; `otherwise`
/// when it meets none.
QPointF FirstCrossing(const QLineF& edge, const QRectF& square, const QPointF& otherwise)
{
    const double x = square.x();
    const double y = square.y();
    const double w = square.width();
    const double h = square.height();
    const QLineF sides[4] = {{x, y + h, x + w, y + h}, {x + w, y + h, x + w, y}, {x + w, y, x, y}, {x, y, x, y + h}};
    for (const QLineF& side : sides) {
        QPointF at;
        // A bounded intersection lies within both segments; crossings on their extensions do not
        // count.
        if (edge.intersects(side, &at) == QLineF::BoundedIntersection)
            return at;
    }
    return otherwise;
}

// Null without a proxy or document, which the callers treat as having no layout.
std::shared_ptr<glarn::GlarnTextData> TextDataOf(const std::shared_ptr<TimelineProxy>& proxy)
{
    const auto document = proxy ? proxy->Document() : nullptr;
    return document ? document->TextData() : nullptr;
}

bool ShiftHeld(const MouseState& state)
{
    // The event's own modifiers and the keyboard's present state are joined, so Shift counts when
    // either reports it.
    return ((state.modifiers | int(QGuiApplication::keyboardModifiers())) & Qt::ShiftModifier) != 0;
}

/// A token's text as the input method counts it: UTF-16 units, a paragraph token a line feed.
QString UnitsOf(const ledra::TextToken& token)
{
    if (token.IsParagraph())
        return QStringLiteral("\n");
    // A code point above U+FFFF becomes two units: U+1F600 adds 2 to an offset, the letter "a"
    // adds 1.
    const char32_t code = token.CodePoint();
    return QString::fromUcs4(&code, 1);
}

/// The paragraph token the input method's text starts after: the last paragraph token met on
/// the walk from the head to the caret or the selection's start, whichever comes first.
TokenPtr ParagraphStart(const ledra::TextBox& box)
{
    const TokenPtr& cursor = box.Cursor();
    const TokenPtr selectionStart = box.SelectionStart(false);
    TokenPtr start = box.Tokens().Head();
    for (TokenPtr t = box.Tokens().Head(); t; t = t->Next()) {
        // Tested before the stop below, so a caret standing on a paragraph token belongs to the
        // paragraph which that token opens. Without a caret and selection the walk runs to the end
        // and gives the last paragraph.
        if (t->IsParagraph())
            start = t;
        if (t == cursor || t == selectionStart)
            break;
    }
    return start;
}

/// The characters after the paragraph start up to the next paragraph token.
QString ParagraphText(const TokenPtr& start)
{
    QString text;
    for (TokenPtr t = start ? start->Next() : nullptr; t && !t->IsParagraph(); t = t->Next())
        text += UnitsOf(*t);
    return text;
}

/// The offset, in UTF-16 units of the paragraph text, of a caret after the token.
int OffsetOf(const TokenPtr& start, const TokenPtr& token)
{
    if (!start || token == start)
        return 0;
    int offset = 0;
    for (TokenPtr t = start->Next(); t && !t->IsParagraph(); t = t->Next()) {
        // The token's own units are added before the comparison because the caret stands after it:
        // in "abc", a caret after "b" has offset 2.
        offset += UnitsOf(*t).size();
        if (t == token)
            return offset;
    }
    // A token outside this paragraph gives the paragraph's full length.
    return offset;
}

/// The token a caret at the offset of the paragraph text stands after (the paragraph start for
/// 0); offsets inside a surrogate pair go to the pair's end.
TokenPtr TokenAtOffset(const TokenPtr& start, int offset)
{
    TokenPtr at = start;
    int reached = 0;
    // With "a", a surrogate pair and "b", offset 2 passes "a" (reached 1) and then the pair
    // (reached 3), and stops after the pair. An offset beyond the text ends at the paragraph's
    // last token; a negative one gives the start.
    for (TokenPtr t = start ? start->Next() : nullptr; t && !t->IsParagraph() && reached < offset; t = t->Next()) {
        reached += UnitsOf(*t).size();
        at = t;
    }
    return at;
}

/// The caret's paragraph start (0) or end (1), or the start of the paragraph before (2) or
/// after (3) it.
TokenPtr ParagraphTarget(const TokenPtr& caret, int line)
{
    const TokenPtr paragraph = TextTools::ParagraphTokenOf(caret);
    switch (line) {
    case 0: return paragraph ? paragraph : caret;
    case 1: {
        // An empty paragraph has no token to step over, so the caret stays where it is.
        TokenPtr end = caret;
        for (TokenPtr t = caret->Next(); t && !t->IsParagraph(); t = t->Next())
            end = t;
        return end;
    }
    case 2: {
        const TokenPtr before = paragraph ? TextTools::ParagraphTokenOf(paragraph->Previous()) : nullptr;
        // With no paragraph before, the caret goes to the start of its own one.
        return before ? before : (paragraph ? paragraph : caret);
    }
    default:
        for (TokenPtr t = caret->Next(); t; t = t->Next()) {
            if (t->IsParagraph())
                return t;
        }
        // With no paragraph after, the caret keeps its place.
        return caret;
    }
}

} // namespace

/// While a text box is edited, plain keys reach the text rather than the application's
/// shortcuts: a Delete deletes text, not the layer, and letters type rather than set marks.
/// Shortcuts with Ctrl stay the application's. Once the editing is resumed, Tab in a template's
/// text moves the editing to the template's next text box.
class TextShortcutGuard : public QObject {
public:
    explicit TextShortcutGuard(TextEditControl& control)
        : m_control(control)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Tab is swallowed only when the editing really moved; otherwise the key press travels on
        // as usual.
        if (event->type() == QEvent::KeyPress && enabled && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab
            && m_control.TabToNext())
            return true;
        if (event->type() != QEvent::ShortcutOverride
            || (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier))
            return QObject::eventFilter(watched, event);
        // Accepting a ShortcutOverride tells Qt to deliver the key as an ordinary key press
        // instead of triggering a shortcut.
        event->accept();
        return true;
    }

    // Follows the hub's resume, pause and end signals. It governs Tab alone; shortcuts are held
    // back whenever the filter is installed.
    bool enabled = false;
    // Mirrors whether the filter sits on the application, so that SetEditing and the destructor
    // pair installing with removing.
    bool installed = false;

private:
    // The control owns the guard, so the reference holds for the guard's life.
    TextEditControl& m_control;
};

TextEditControl::TextEditControl(const std::shared_ptr<TimelineObject>& object,
                                 const std::shared_ptr<ControlManager>& manager)
    : Control(manager, object, object->ID(), object->DataType(), 1025, 610)
{
    SetExistViews({0, 1, 2, 3, 4, 5, 6, 7, 8});
    SetDrawViews({0, 1, 2, 3, 4, 5, 6, 7, 8});
    SetSelectableByClick(true);
    // Key presses and commits are ignored for a box without a caret, so a box that has none gets
    // one after its last token.
    if (const auto box = EditedTextBox(); box && !box->Cursor() && box->Tokens().Tail())
        box->SetCursor(box->Tokens().Tail(), 0);
    if (const auto proxy = TimelineProxy()) {
        if (const auto document = proxy->Document())
            m_hub = document->SignalSlotController();
    }
    auto guard = std::make_unique<TextShortcutGuard>(*this);
    if (const auto hub = m_hub.lock()) {
        // The plain pointer stays right after the unique_ptr is moved into the member. The guard
        // is also the context object of the connections, so Qt drops them when it is destroyed.
        TextShortcutGuard* g = guard.get();
        QObject::connect(hub.get(), &common::SignalSlotController::SignalTextEditingResume, g,
                         [g] { g->enabled = true; });
        QObject::connect(hub.get(), &common::SignalSlotController::SignalTextEditingPause, g,
                         [g] { g->enabled = false; });
        QObject::connect(hub.get(), &common::SignalSlotController::SignalTextEditingEnd, g,
                         [g] { g->enabled = false; });
    }
    m_shortcutGuard = std::move(guard);
    // The menu keeps the box found at this moment; it does not look it up again later.
    m_menu = std::make_shared<TextEditContextMenu>(TimelineProxy(), EditedTextBox());
}

std::shared_ptr<QObject> TextEditControl::contextMenuObject()
{
    // A template's text shown through an asset clip is the template's to convert or size.
    m_menu->SetRestricted(!clip.expired());
    return m_menu;
}

std::shared_ptr<TextEditControl> TextEditControl::Create(const std::shared_ptr<TimelineObject>& object,
                                                         const std::shared_ptr<ControlManager>& manager)
{
    auto control = std::make_shared<TextEditControl>(object, manager);
    // A constructor cannot hand out a shared pointer to its own object, so the self-reference is
    // set here. It has to come before CreateChildren, which gives up without it.
    control->m_this = control;
    control->CreateChildren();
    return control;
}

void TextEditControl::CreateChildren()
{
    // The old children go before the checks, so a control that no longer has a box ends up without
    // a handle.
    RemoveAllChildren();
    m_resize.reset();
    const auto control = m_this.lock();
    const auto box = EditedTextBox();
    if (!control || !box)
        return;
    m_resize = std::make_shared<TextResizeControl>(control, box, Manager());
    const auto proxy = TimelineProxy();
    // Handle sizes are device pixels: at a ratio of 2 the values passed are 8 and 12.
    const double ratio = proxy ? proxy->DevicePixelRatio() : 1.0;
    m_resize->SetHandleSizes(int(4.0 * ratio), int(6.0 * ratio));
    AddChild(m_resize);
}

void TextEditControl::onFieldChange(const common::FieldChangeMsg& message)
{
    // A change of one of these fields ends here and does not reach the base class, even when the
    // rebuild itself is skipped.
    static const int kRebuildFields[] = {2609, 3001, 3005, 3006, 3010, 3401, 3402, 3403, 3404, 5551};
    if (std::find(std::begin(kRebuildFields), std::end(kRebuildFields), message.field) != std::end(kRebuildFields)) {
        // The handle's own drag moves the edges: rebuilding it then would drop the drag.
        if (!(m_resize && m_resize->IsPressed()))
            CreateChildren();
        return;
    }
    Control::onFieldChange(message);
}

TextEditControl::~TextEditControl()
{
    // The application object may already be gone when controls are destroyed at shutdown, hence
    // the test here and before the input method is used.
    if (m_shortcutGuard->installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_shortcutGuard.get());
    if (const auto box = EditedTextBox(); box && box->IsEditingMode()) {
        // The composition is closed before the box leaves editing mode; FinishPreedit would ignore
        // it afterwards.
        if (!box->PreEdit().empty() && QCoreApplication::instance()) {
            QGuiApplication::inputMethod()->commit();
            QGuiApplication::inputMethod()->reset();
        }
        box->SetEditingMode(false);
        // The hub is held weakly, because the document may be destroyed before this control.
        if (const auto hub = m_hub.lock())
            emit hub->SignalTextEditingModeChanged();
    }
}

void TextEditControl::updateSelection()
{
    const auto proxy = TimelineProxy();
    if (const auto owner = OwningClip(); owner && proxy) {
        // A template's text shown through a clip: of the one selected clip, the box its
        // sub-selection names edits, and with no sub-selection every box shows as selected;
        // with other clips selected too, every box of the clip does.
        // The selected clips: those selected themselves and those above selected rows.
        const auto model = proxy->Model();
        // The list may name a clip twice: once as selected itself and once as the owner of a
        // selected row.
        std::vector<qvtl::QvID> clips;
        if (model) {
            for (const qvtl::QvID& id : model->Selection().value(1203))
                clips.push_back(id);
        }
        if (const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(model)) {
            for (const auto& selected :
                 common::DataUtilities::SelectionOwningVisualObjects(timeline, qvtl::QvID::Null()))
                if (selected)
                    clips.push_back(selected->ID());
        }
        const bool clipSelected = std::find(clips.begin(), clips.end(), owner->ID()) != clips.end();
        // Compares identifiers instead of counting entries because of such repeats: {A, A} is
        // still one clip, {A, B} is not.
        const bool single = !clips.empty()
            && std::all_of(clips.begin(), clips.end(), [&clips](const qvtl::QvID& id) { return id == clips.front(); });
        const qvtl::QvID subSelection = owner->SubSelectionID();
        const bool editing = single && clipSelected && subSelection == ObjectId();
        // With clip A alone selected, a sub-selection naming this box selects and edits it, a null
        // one selects it without editing, and one naming another box does neither. With A and B
        // selected, the box is selected but not edited.
        setSelected(editing || (single && clipSelected && subSelection.IsNull()) || (clipSelected && !single));
        SetEditing(editing);
        CreateChildren();
        update();
        return;
    }
    // Must run first, since isSelected is read right after it.
    Control::updateSelection();
    const bool alone = isSelected() && proxy && HasSingleSelectedObject(ObjectKind(), proxy);
    // A shot's text layer edits while it is the one selected; a text clip, started by a double
    // click, stops once it is no longer the one selected clip.
    if (ObjectKind() == 1506 && clip.expired())
        SetEditing(alone);
    else if (ObjectKind() == 1203 && m_editing && !alone)
        SetEditing(false);
}

void TextEditControl::SetEditing(bool on)
{
    const auto box = EditedTextBox();
    // The pending composition is handed over while the box is still in editing mode, then the
    // input method's own state is cleared.
    if (!on && box && !box->PreEdit().empty()) {
        QGuiApplication::inputMethod()->commit();
        QGuiApplication::inputMethod()->reset();
    }
    m_editing = on;
    SetWantsKeys(on);
    // updateSelection calls this on selection changes, often with an unchanged value. Comparing
    // with the installed flag keeps the viewer from being activated again each time.
    if (on != m_shortcutGuard->installed) {
        if (on) {
            // The viewer becomes the active panel and, from another panel, takes the keyboard
            // focus: what is typed next goes into the text, wherever the editing was started.
            if (const auto hub = m_hub.lock())
                emit hub->SignalSetPanelActive(common::PanelTypeViewer);
            QCoreApplication::instance()->installEventFilter(m_shortcutGuard.get());
        } else {
            QCoreApplication::instance()->removeEventFilter(m_shortcutGuard.get());
        }
        m_shortcutGuard->installed = on;
    }
    // The mode is stored in the box and may already be right; listeners hear of real changes only.
    if (box && box->IsEditingMode() != on) {
        box->SetEditingMode(on);
        // Restarting the blink makes the caret visible at once.
        m_blinkStart = Clock::now();
        if (const auto hub = m_hub.lock())
            emit hub->SignalTextEditingModeChanged();
    }
}

bool TextEditControl::TabToNext()
{
    const auto owner = OwningClip();
    const auto following = next.lock();
    const auto box = following ? following->EditedTextBox() : nullptr;
    // Outside a clip, or without a following box, nothing has been touched yet and the caller lets
    // Tab pass.
    if (!owner || !box)
        return false;
    // Set before either updateSelection call, because both read it to decide which box edits.
    owner->SetSubSelectionID(following->ObjectId());
    // The next box's whole text selected, the caret at its start.
    const TokenPtr head = box->Tokens().Head();
    box->ClearSelection();
    // The head precedes the first character and is not part of the selected text. A box holding
    // just the head gets no selection.
    if (head && head->Next()) {
        box->SetSelectionStart(head->Next());
        box->SetSelectionEnd(box->Tokens().Tail());
    }
    box->SetCursor(head, 0);
    // Both boxes take their state from the sub-selection.
    updateSelection();
    // This control has stopped editing by now, so its key filter is removed before the following
    // one installs its own.
    following->updateSelection();
    if (const auto proxy = following->TimelineProxy(); proxy && proxy->Model())
        common::NotifyTextBoxField(proxy->Model(), box, kCursorField);
    return true;
}

std::shared_ptr<ledra::AssetVisualObject> TextEditControl::OwningClip() const
{
    // Only a template's controls are given a clip, and that clip is always an asset clip.
    return std::static_pointer_cast<ledra::AssetVisualObject>(clip.lock());
}

std::shared_ptr<ledra::TextBox> TextEditControl::EditedTextBox() const { return TextBoxOf(*Object()); }

std::shared_ptr<ledra::AbstractLayer> TextEditControl::TemplateLayer(
    std::shared_ptr<ledra::AssetVisualObject>& owner) const
{
    // A non-null layer implies that owner is set, which isActive and TextMatrix rely on when they
    // dereference it.
    owner = OwningClip();
    if (!owner || !Object())
        return nullptr;
    const auto* layer = std::get_if<std::shared_ptr<ledra::AbstractLayer>>(&Object()->GetObject());
    return layer ? *layer : nullptr;
}

// The clip's time at the playhead in milliseconds, as isActive's conversion to frames expects; 0
// when the model is not a timeline.
long long TextEditControl::TemplateClipTime(const ledra::AssetVisualObject& owner) const
{
    const auto proxy = TimelineProxy();
    const auto model = proxy ? std::dynamic_pointer_cast<common::TimelineModel>(proxy->Model()) : nullptr;
    const auto project = model ? model->Project() : nullptr;
    // A project without a sequence passes a rate of 0.
    const double rate = project && project->Sequence() ? project->Sequence()->Settings().FrameRate() : 0.0;
    return model ? owner.PlayheadRelativeTime(model->PlayheadFrame(), rate) : 0;
}

bool TextEditControl::ShownInView() const
{
    const auto& animation = Animation();
    if (!animation)
        return false;
    const auto proxy = TimelineProxy();
    if (!proxy)
        return true;
    // View types 0 and 1 count as camera views. The camera matters just for a 3D layer in one of
    // them.
    const bool nonCameraView = proxy->ActiveViewStateConst().viewType > 1;
    const bool hasCamera = !nonCameraView && animation->is3D() && proxy->ActiveCameraLayer() != nullptr;
    return animation->isShownInView(nonCameraView, hasCamera);
}

bool TextEditControl::isActive() const
{
    std::shared_ptr<ledra::AssetVisualObject> owner;
    if (clip.expired())
        return Control::isActive();
    const auto layer = TemplateLayer(owner);
    const auto proxy = TimelineProxy();
    const auto project = proxy && proxy->Model() ? proxy->Model()->Project() : nullptr;
    // The flag is what setActive last stored; for a template's text it comes on top of the frame
    // test below.
    if (!layer || !project || !m_templateActive)
        return false;
    // The clip's frame mapped into the template: its offset plus the template frame of its
    // time, at the clip's speed.
    const auto time = TemplateClipTime(*owner);
    const auto shot = layer->ParentComposition(project->Assets());
    const double shotRate = shot ? shot->Settings().FrameRate() : 0.0;
    // A shot without a usable frame rate counts as standing at relative frame 0.
    const double relative = shotRate > 0.0 ? double(ledra::KespTime::MillisecondsToFrame(time, shotRate)) : 0.0;
    // An instance start of 10, a relative frame of 5 and a speed of 1.5 give 22.5, cut to frame
    // 22.
    const double mapped = (double(owner->InstanceStart()) + relative) * owner->Speed();
    const long long frame = static_cast<long long>(std::trunc(mapped));
    // The end frame is exclusive: a layer from 10 to 22 is no longer active at frame 22.
    return layer->StartFrame() <= frame && frame < layer->EndFrame() && layer->IsVisible() && ShownInView();
}

void TextEditControl::setActive(bool active)
{
    if (clip.expired()) {
        Control::setActive(active);
        return;
    }
    // Only remembered here, since a template's text is not active by this flag alone; isActive
    // adds the clip's time and the layer's visibility.
    m_templateActive = active;
}

Control::Matrix4f TextEditControl::TextMatrix() const
{
    std::shared_ptr<ledra::AssetVisualObject> owner;
    const auto layer = clip.expired() ? nullptr : TemplateLayer(owner);
    const auto proxy = TimelineProxy();
    const auto project = proxy && proxy->Model() ? proxy->Model()->Project() : nullptr;
    // Text outside a clip takes its placement from its own animation, and a default matrix when it
    // has none.
    if (!layer || !project)
        return Animation() ? Animation()->worldTransform() : Matrix4f();
    // The layer's placement in the template at the clip's mapped time, under the clip's
    // placement.
    const auto time = TemplateClipTime(*owner);
    const ledra::AssetList& assets = project->Assets();
    // Subtracting the layer's start makes the sub-frame relative to the layer before the clip's
    // instance start is added.
    const double sub = layer->RelativeTimeToGlobalSubFrame(time, assets) - layer->StartFrame();
    const double mapped = std::trunc(sub + double(owner->InstanceStart()));
    const auto layerTime = layer->GlobalSubFrameToRelativeTime(mapped, assets);
    // The clip's placement already ends with the shift by minus its anchor point.
    Matrix4f matrix = owner->TransformationAtTime(time);
    matrix *= layer->WorldTransformationAtTime(layerTime, project, true);
    return matrix;
}

QPointF TextEditControl::ClickPositionOnTextLayer(int x, int y) const
{
    // The view ray is intersected with the text's plane in world space, and the hit is carried
    // back by the inverse matrix. That works for rotated and 3D text alike.
    const Matrix4f m = TextMatrix();
    const Point3 a = m.TransformPoint(Point3{0.0f, 0.0f, 0.0f});
    const Point3 b = m.TransformPoint(Point3{100.0f, 0.0f, 0.0f});
    const Point3 c = m.TransformPoint(Point3{100.0f, 100.0f, 0.0f});
    // Three points of the plane z = 0, moved into the world, define the plane for the
    // intersection.
    const float plane[9] = {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
    float hit[3] = {0.0f, 0.0f, 0.0f};
    // A ray that does not meet the plane answers with the plane's origin.
    if (!IntersectViewRay(x, y, plane, hit))
        return {};
    // A layer scaled to zero has no inverse. TakeClick and mouseDrag catch this exception, and any
    // new caller has to as well.
    if (!m.IsInvertible())
        throw std::runtime_error("You are trying to invert an invertible matrix, ClickPositionOnTextLayer.");
    Matrix4f inverse = m;
    inverse.Invert();
    const Point3 local = inverse.TransformPoint(Point3{hit[0], hit[1], hit[2]});
    return {local.x, local.y};
}

bool TextEditControl::CaretVisibleAt(Clock::time_point now) const
{
    // Counted in 100 ns ticks: even half seconds show the caret.
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now - m_blinkStart).count() / 100;
    // After 0.7 s there are 7,000,000 ticks; doubled and divided this gives 1, so the caret is
    // hidden. After 1.2 s it gives 2 and the caret shows.
    return (2 * ticks / 10'000'000) % 2 == 0;
}

bool TextEditControl::hitTest(int x, int y)
{
    const auto box = EditedTextBox();
    const auto data = TextDataOf(TimelineProxy());
    if (!box || !data)
        return false;
    if (IsTextObjectLocked(*this))
        return false;
    // The projected quadrilateral is tested, not its bounding rectangle, so the empty corners
    // around a rotated text do not react.
    QPointF view[4];
    if (!ViewCorners(view, MakeViewMapping()))
        return false;
    qvtl::matl::QvPoint<2, float> corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = BatchPoint(view[i]);
    return QuadContainsPoint(x, y, corners);
}

bool TextEditControl::ViewCorners(QPointF corners[4], const ViewMapping& mapping) const
{
    const auto box = EditedTextBox();
    const auto data = TextDataOf(TimelineProxy());
    QPointF min;
    QPointF max;
    // Without a layout the corners stay untouched; callers must look at the result before they use
    // them.
    if (!box || !data || !data->GetTextBoundingBox(box.get(), min, max))
        return false;
    const Matrix4f m = TextMatrix();
    // The order goes round the box, which lets BuildOutline draw it as a loop. BuildFrameLines
    // also counts on index 1, the corner of maximum x and minimum y, being where the resize handle
    // sits.
    const QPointF plane[4] = {{min.x(), min.y()}, {max.x(), min.y()}, {max.x(), max.y()}, {min.x(), max.y()}};
    for (int i = 0; i < 4; ++i)
        corners[i] = ObjectToView(m.TransformPoint(Point3{float(plane[i].x()), float(plane[i].y()), 0.0f}), mapping);
    return true;
}

QPointF TextEditControl::PlaneToBatch(const QPointF& point, const ViewMapping& mapping) const
{
    const Point3 world = TextMatrix().TransformPoint(Point3{float(point.x()), float(point.y()), 0.0f});
    // Batches expect widget points, so points leave view space through GLToWidgetPoint on their
    // way in.
    return GLToWidgetPoint(ObjectToView(world, mapping));
}

LineBatch TextEditControl::BuildFrameLines() const
{
    LineBatch batch(TimelineProxy(), Manager());
    const auto box = EditedTextBox();
    const auto mapping = MakeViewMapping();
    if (!box)
        return batch;
    if (box->Mode() == ledra::TextBox::TextMode_Paragraph) {
        QPointF c[4];
        // Without its resize child a paragraph box shows no frame.
        if (!m_resize || !ViewCorners(c, mapping))
            return batch;
        const double side = m_resize->DrawnSize();
        const QPointF at = m_resize->HandlePosition();
        // The centre is rounded down to whole pixels: a handle at (100.7, 50.2) with side 8 covers
        // x from 96 to 104 and y from 46 to 54.
        const QRectF square(std::floor(at.x()) - side / 2, std::floor(at.y()) - side / 2, side, side);
        // The two edges meeting at the handle stop at its square, so no line runs through it. An
        // edge that misses the square is drawn right up to the corner.
        const QPointF segments[4][2] = {{c[0], FirstCrossing(QLineF(c[0], c[1]), square, c[1])},
                                        {FirstCrossing(QLineF(c[1], c[2]), square, c[1]), c[2]},
                                        {c[2], c[3]},
                                        {c[3], c[0]}};
        for (const auto& segment : segments)
            batch.AddSegment(BatchPoint(GLToWidgetPoint(segment[0])), BatchPoint(GLToWidgetPoint(segment[1])));
        return batch;
    }
    // Point text has no box to frame; the lines supplied by the layout are drawn instead.
    const auto data = TextDataOf(TimelineProxy());
    std::vector<std::pair<QPointF, QPointF>> lines;
    if (!data || !data->GetTextLines(box.get(), lines))
        return batch;
    for (const auto& line : lines)
        batch.AddSegment(BatchPoint(PlaneToBatch(line.first, mapping)), BatchPoint(PlaneToBatch(line.second, mapping)));
    return batch;
}

LineBatch TextEditControl::BuildOutline() const
{
    LineBatch batch(TimelineProxy(), Manager());
    QPointF corners[4];
    // Without corners the batch stays empty. The points follow ViewCorners' order, and the closed
    // loop is made by the drawing mode in paintUnselected.
    if (ViewCorners(corners, MakeViewMapping())) {
        for (const QPointF& corner : corners)
            batch.AddPoint(BatchPoint(GLToWidgetPoint(corner)));
    }
    return batch;
}

LineBatch TextEditControl::BuildSelection() const
{
    LineBatch batch(TimelineProxy(), Manager());
    const auto box = EditedTextBox();
    const auto data = TextDataOf(TimelineProxy());
    std::vector<QPointF> points;
    // Missing data and an empty selection both give an empty batch, so the caller needs no test of
    // its own.
    if (!box || !data || !box->HasSelection() || !data->GetSelectedTriangleData(box.get(), points))
        return batch;
    const auto mapping = MakeViewMapping();
    for (const QPointF& point : points)
        batch.AddPoint(BatchPoint(PlaneToBatch(point, mapping)));
    return batch;
}

bool TextEditControl::CaretInView(QPointF& bottom, QPointF& top, int& direction) const
{
    const auto box = EditedTextBox();
    const auto data = TextDataOf(TimelineProxy());
    QPointF planeBottom;
    QPointF planeTop;
    // The caret's placement at its token goes to the layout together with the token, and direction
    // is filled in for BuildCaret. On failure the output points must not be used.
    if (!box || !data || !box->Cursor()
        || !data->GetCursorPosition(box.get(), box->Cursor(), planeBottom, planeTop, direction,
                                    static_cast<int>(box->CursorPosition())))
        return false;
    const auto mapping = MakeViewMapping();
    const Matrix4f m = TextMatrix();
    bottom = ObjectToView(m.TransformPoint(Point3{float(planeBottom.x()), float(planeBottom.y()), 0.0f}), mapping);
    top = ObjectToView(m.TransformPoint(Point3{float(planeTop.x()), float(planeTop.y()), 0.0f}), mapping);
    return true;
}

LineBatch TextEditControl::BuildCaret() const
{
    LineBatch batch(TimelineProxy(), Manager());
    QPointF p1;
    QPointF p2;
    int direction = 0;
    if (!CaretInView(p1, p2, direction))
        return batch;
    batch.AddSegment(BatchPoint(GLToWidgetPoint(p2)), BatchPoint(GLToWidgetPoint(p1)));
    // A directed caret gets a small foot: with its bottom at (50, 100) and direction 1, the line
    // runs from (54, 103) to (50, 103). Direction 0 draws none.
    if (direction != 0)
        batch.AddSegment(BatchPoint(GLToWidgetPoint(QPointF(p1.x() + 4.0 * direction, p1.y() + 3.0))),
                         BatchPoint(GLToWidgetPoint(QPointF(p1.x(), p1.y() + 3.0))));
    return batch;
}

void TextEditControl::paintSelected()
{
    const auto box = EditedTextBox();
    const auto proxy = TimelineProxy();
    if (!box || !proxy)
        return;
    // A ratio of zero or less would make the lines vanish, so 1 is used instead.
    const float ratio = float(proxy->DevicePixelRatio() > 0.0 ? proxy->DevicePixelRatio() : 1.0);
    const float thin = 1.5f * ratio;
    const float halo = 3.0f * ratio;
    LineBatch frame = BuildFrameLines();
    // A box that is selected but not edited shows its frame alone. The halo is drawn first, so
    // that the blue line lies on top of it.
    if (!box->IsEditingMode()) {
        DrawLines(frame, kHalo, halo, 1);
        DrawLines(frame, kFrameBlue, thin, 1);
        return;
    }
    DrawLines(frame, kFrameBlue, thin, 1);

    const auto data = TextDataOf(proxy);
    const float bottomIndent = box->BottomIndentation();
    const float topIndent = box->TopIndentation();
    QPointF min;
    QPointF max;
    if ((bottomIndent != 0.0f || topIndent != 0.0f) && data && data->GetTextBoundingBox(box.get(), min, max)) {
        // The bottom indentation is measured up from the minimum y and the top one down from the
        // maximum.
        double yb = min.y() + bottomIndent;
        double yt = max.y() - topIndent;
        // Indentations that overlap meet halfway: in a box from 0 to 100, with 70 at the bottom
        // and 50 at the top, yb = 70 and yt = 50 both become 60.
        if (yb > yt)
            yb = yt = (yb + yt) / 2;
        const auto mapping = MakeViewMapping();
        LineBatch guides(proxy, Manager());
        if (bottomIndent != 0.0f)
            guides.AddSegment(BatchPoint(PlaneToBatch({min.x(), yb}, mapping)),
                              BatchPoint(PlaneToBatch({max.x(), yb}, mapping)));
        if (topIndent != 0.0f)
            guides.AddSegment(BatchPoint(PlaneToBatch({max.x(), yt}, mapping)),
                              BatchPoint(PlaneToBatch({min.x(), yt}, mapping)));
        DrawLines(guides, kGuideWhite, thin, 1);
    }

    LineBatch selection = BuildSelection();
    // While an input method composes, the highlight fades to half. Colour and alpha are scaled
    // together, so blue falls from 1 to 0.5 and alpha from 0.5 to 0.25.
    const float o = box->PreEdit().empty() ? 1.0f : 0.5f;
    FillStyle fill;
    fill.r = 0.25f * o;
    fill.g = 0.5f * o;
    fill.b = o;
    fill.a = 0.5f * o;
    fill.primitive = 4;
    selection.DrawFilled(fill);

    // Drawn last, so that the caret lies over the selection's fill.
    if (CaretVisibleAt(Clock::now())) {
        LineBatch caret = BuildCaret();
        DrawLines(caret, kHalo, halo, 1);
        DrawLines(caret, kCaretWhite, thin, 1);
    }
}

void TextEditControl::paintUnselected()
{
    // Locked text takes no clicks, as hitTest shows, and so gets no outline inviting one.
    if (IsTextObjectLocked(*this))
        return;
    const auto proxy = TimelineProxy();
    LineBatch outline = BuildOutline();
    DrawLines(outline, kGuideWhite,
              1.5f * float(proxy && proxy->DevicePixelRatio() > 0.0 ? proxy->DevicePixelRatio() : 1.0), 2);
}

bool TextEditControl::mousePress(const MouseState& state)
{
    const auto box = EditedTextBox();
    const auto data = TextDataOf(TimelineProxy());
    if (!box || !data || !TakeClick(state))
        return false;
    // The composition is committed before the caret moves, so its text lands where it was being
    // composed.
    if (m_editing && !box->PreEdit().empty()) {
        QGuiApplication::inputMethod()->commit();
        QGuiApplication::inputMethod()->reset();
    }
    // Other buttons leave caret and selection as they are, which keeps the selection available to
    // the context menu.
    if (state.pressButton == Qt::LeftButton) {
        // Taken before the caret moves: a Shift click extends the selection from the old caret to
        // the new one.
        const TokenPtr anchor = box->Cursor();
        const bool shift = ShiftHeld(state);
        if (!shift)
            box->ClearSelection();
        TokenPtr token;
        // A click for which the layout finds no token leaves the caret where it was.
        if (data->GetCursorToken(box.get(), m_lastClick, token) && token) {
            TextTools::MoveCursorToToken(box, token);
            if (shift)
                TextTools::ExtendSelection(box, anchor, box->Cursor());
        }
    }
    m_blinkStart = Clock::now();
    return true;
}

bool TextEditControl::TakeClick(const MouseState& state)
{
    // A box whose plane cannot be mapped (a layer scaled to nothing) takes no click.
    try {
        // hitTest comes first, so a miss leaves m_lastClick unchanged. mouseDrag uses that point
        // as the fixed end of its selection.
        if (!hitTest(state.x, state.y))
            return false;
        m_lastClick = ClickPositionOnTextLayer(state.x, state.y);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

bool TextEditControl::mouseDrag(const MouseState& state)
{
    if (!m_editing)
        return false;
    const auto box = EditedTextBox();
    const auto data = TextDataOf(TimelineProxy());
    // The drag still counts as handled while editing, even if there is nothing to select in.
    if (!box || !data)
        return true;
    QPointF point;
    try {
        point = ClickPositionOnTextLayer(state.x, state.y);
    } catch (const std::runtime_error&) {
        return true;
    }
    if (ShiftHeld(state)) {
        // The caret as the previous step left it, read before it is moved to the pointer.
        const TokenPtr anchor = box->Cursor();
        TokenPtr token;
        if (data->GetCursorToken(box.get(), point, token) && token) {
            TextTools::MoveCursorToToken(box, token);
            TextTools::ExtendSelection(box, anchor, box->Cursor());
        }
    } else {
        TokenPtr cursor;
        TokenPtr start;
        TokenPtr end;
        // A plain drag starts afresh from the pressed point at each step, so moving back towards
        // that point shrinks the selection.
        box->ClearSelection();
        if (data->SelectText(box.get(), m_lastClick, point, cursor, start, end)) {
            if (cursor)
                TextTools::MoveCursorToToken(box, cursor);
            if (start && end) {
                box->SetSelectionStart(start);
                box->SetSelectionEnd(end);
            }
        }
    }
    // A drag step asks for a repaint only; the cursor change is announced once, on release.
    if (const auto proxy = TimelineProxy())
        proxy->SetDirty(true);
    return true;
}

bool TextEditControl::mouseRelease(const MouseState&)
{
    if (!m_editing)
        return false;
    // A selection with just one end set is no selection and is removed before listeners are told.
    if (const auto box = EditedTextBox(); box && (!box->SelectionStart(false) || !box->SelectionEnd(false)))
        box->ClearSelection();
    PostCursorChange();
    return true;
}

bool TextEditControl::mouseDoubleClick(const MouseState& state)
{
    if (!m_editing) {
        // Editing starts only on a control that took the press. The caret stays where that press
        // put it.
        if (!IsPressed())
            return false;
        // A template's box becomes the clip's sub-selection, so that the selection keeps it
        // editing.
        if (const auto owner = OwningClip())
            owner->SetSubSelectionID(ObjectId());
        SetEditing(true);
        return true;
    }
    const auto box = EditedTextBox();
    const auto data = TextDataOf(TimelineProxy());
    // TakeClick also renews m_lastClick, which the token lookup below needs.
    if (!box || !data || !TakeClick(state))
        return false;
    TokenPtr token;
    // The click lies inside the box, so it is consumed even if no token is found there.
    if (!data->GetCursorToken(box.get(), m_lastClick, token) || !token)
        return true;
    TextTools::SelectWordAt(box, token);
    // A word found on another line than the click (the click beyond a line's end) is collapsed
    // onto its start, the caret at the click.
    const TokenPtr start = box->SelectionStart(true);
    const TokenPtr end = box->SelectionEnd(true);
    if (start && end) {
        QPointF bottom;
        QPointF clicked;
        QPointF startTop;
        QPointF endTop;
        int direction = 0;
        data->GetCursorPosition(box.get(), token, bottom, clicked, direction);
        data->GetCursorPosition(box.get(), start, bottom, startTop, direction);
        data->GetCursorPosition(box.get(), end, bottom, endTop, direction);
        // Both ends must be far from the clicked line. With the click at y 100, a word whose ends
        // lie at 60 is collapsed, while one ending at 95 is kept.
        if (std::abs(startTop.y() - clicked.y()) > kWordCollapseDistance
            && std::abs(endTop.y() - clicked.y()) > kWordCollapseDistance) {
            box->SetSelectionStart(start);
            box->SetSelectionEnd(start);
            box->SetCursor(token, 0);
        }
    }
    PostCursorChange();
    return true;
}

bool TextEditControl::mouseTripleClick(const MouseState& state)
{
    const auto box = EditedTextBox();
    const auto data = TextDataOf(TimelineProxy());
    if (!box || !data || !TakeClick(state))
        return false;
    // The third click of a box that is not being edited is consumed without selecting anything.
    if (!m_editing)
        return true;
    TokenPtr token;
    if (!data->GetCursorToken(box.get(), m_lastClick, token) || !token)
        return true;
    TokenPtr first;
    TokenPtr last;
    // The line comes from the layout, so wrapped paragraph text selects one visible line and not
    // the whole paragraph.
    const bool found = data->SelectLine(box.get(), token, first, last);
    box->ClearSelection();
    if (found && first && last) {
        box->SetSelectionStart(first);
        box->SetSelectionEnd(last);
        box->SetCursor(last, 0);
    } else {
        // Without a line to select, the click just places the caret.
        box->SetCursor(token, 0);
    }
    PostCursorChange();
    return true;
}

bool TextEditControl::keyPress(QKeyEvent* event)
{
    if (!m_editing || !event)
        return false;
    const auto box = EditedTextBox();
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    // Answering false passes the key on to others.
    if (!box || !model || !box->Cursor())
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        // With nothing selected the clipboard keeps its content, yet the key still counts as
        // handled.
        if (TextTools::HasSelection(box) && clipboard)
            clipboard->setMimeData(event->matches(QKeySequence::Cut) ? TextTools::CutText(model, box)
                                                                     : TextTools::CreateTokensMimeData(box));
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        if (clipboard && clipboard->mimeData())
            TextTools::PasteText(model, box, clipboard->mimeData());
        return true;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        TextTools::SelectAll(model, box);
        return true;
    }

    // The target defaults to the present caret. Line keys replace it below, and the result is
    // handed to HandleKeyPress together with the event.
    TokenPtr token = box->Cursor();
    int placement = static_cast<int>(box->CursorPosition());
    int direction = 0;
    const auto data = TextDataOf(proxy);
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    const auto lineTarget = [&](int line) {
        // The layout writes token and placement itself; the fallback therefore has to set both
        // again.
        if (data && data->GetCursor(box.get(), line, token, placement) && token)
            return;
        // Without a layout, the token list's lines: the paragraphs.
        token = ParagraphTarget(box->Cursor(), line);
        placement = 0;
    };
    switch (event->key()) {
    case Qt::Key_Home:
        // With Ctrl the target remains the caret, and HandleKeyPress can tell from the event's
        // modifiers.
        if (!control)
            lineTarget(0);
        break;
    case Qt::Key_End:
        if (!control)
            lineTarget(1);
        break;
    case Qt::Key_Up: lineTarget(2); break;
    case Qt::Key_Down: lineTarget(3); break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The paragraph's direction goes along with the arrow keys, because left and right mean
        // different steps in right-to-left text.
        if (data)
            direction = data->GetCursorParagraphDirection(box.get(), token);
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter: break;
    default:
        // Keys that produce no printable character, such as Escape or the function keys, are left
        // to others.
        if (event->text().isEmpty() || !event->text().at(0).isPrint())
            return false;
        break;
    }
    // The layout may have cleared the token, so the caret stands in for it.
    TextTools::HandleKeyPress(model, box, *event, token ? token : box->Cursor(), placement, direction);
    m_blinkStart = Clock::now();
    return true;
}

QRect TextEditControl::CursorRectangle() const
{
    const auto proxy = TimelineProxy();
    QPointF bottom;
    QPointF top;
    int direction = 0;
    // An input method still needs some rectangle when there is no caret to measure, so it gets one
    // pixel at the origin.
    if (!proxy || !CaretInView(bottom, top, direction))
        return QRect(0, 0, 1, 1);
    // Qt expects logical pixels here, while CaretInView delivers device pixels.
    const double ratio = proxy->DevicePixelRatio() > 0.0 ? proxy->DevicePixelRatio() : 1.0;
    const QPointF p1 = bottom / ratio;
    const QPointF p2 = top / ratio;
    const double W = proxy->WidgetWidth();
    const double H = proxy->WidgetHeight();
    const double left = std::min(std::max(0.0, std::min(p1.x(), p2.x())), W);
    const double topEdge = std::min(std::max(0.0, std::min(p1.y(), p2.y())), H);
    const double right = std::max(0.0, std::max(p1.x(), p2.x()));
    const double bottomEdge = std::max(0.0, std::max(p1.y(), p2.y()));
    // At ratio 2, a caret from (200, 260) to (200, 300) becomes x 100, y 130 to 150, and so the
    // rectangle (102, 132) of size 1 x 20. The minimum of 1 keeps an upright caret from having no
    // width.
    return QRect(int(left + 2.0), int(topEdge + 2.0), std::max(1, int(std::min(W, right) - left)),
                 std::max(1, int(std::min(H, bottomEdge) - topEdge)));
}

int TextEditControl::CursorPosition() const
{
    const auto box = EditedTextBox();
    // Counted from the same paragraph start as SurroundingText, so the number is an index into
    // that string.
    return box ? OffsetOf(ParagraphStart(*box), box->Cursor()) : 0;
}

QString TextEditControl::SurroundingText() const
{
    const auto box = EditedTextBox();
    // Just the one paragraph is offered to the input method, not the whole text.
    return box ? ParagraphText(ParagraphStart(*box)) : QString();
}

QString TextEditControl::CurrentSelection() const
{
    const auto box = EditedTextBox();
    if (!box || !box->SelectionStart(false) || !box->SelectionEnd(false))
        return {};
    // Unlike the surrounding text, a selection may span paragraphs; their tokens appear as line
    // feeds.
    QString text;
    for (const auto& token : TextTools::SelectedTokens(box))
        text += UnitsOf(*token);
    return text;
}

int TextEditControl::AnchorPosition() const
{
    const auto box = EditedTextBox();
    if (!box)
        return 0;
    const TokenPtr start = box->SelectionStart(false);
    const TokenPtr end = box->SelectionEnd(false);
    // Equal anchor and cursor positions are how an input method is told that nothing is selected.
    if (!start || !end)
        return CursorPosition();
    const TokenPtr paragraph = ParagraphStart(*box);
    // The anchor is the end where the caret is not. If it lies in a later paragraph, OffsetOf
    // gives the length of this one.
    return OffsetOf(paragraph, box->Cursor() == start ? end : start);
}

QString TextEditControl::TextBeforeCursor() const { return SurroundingText().left(CursorPosition()); }

QString TextEditControl::TextAfterCursor() const { return SurroundingText().mid(CursorPosition()); }

void TextEditControl::DeleteSelection()
{
    const auto box = EditedTextBox();
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    // The test for a selection matters: without one, the Backspace below would act on the text at
    // the caret.
    if (!box || !model || !box->Cursor() || !box->SelectionStart(false) || !box->SelectionEnd(false))
        return;
    // This event is never sent through Qt; it only carries the key to HandleKeyPress, so that the
    // deletion takes the same path as a typed one.
    const QKeyEvent backspace(QEvent::None, Qt::Key_Backspace, Qt::NoModifier, QString(), false, 1);
    TextTools::HandleKeyPress(model, box, backspace, box->Cursor(), static_cast<int>(box->CursorPosition()), 0);
}

void TextEditControl::Commit(const QString& text, int replacementStart, int replacementLength)
{
    const auto box = EditedTextBox();
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!box || !model || !box->Cursor())
        return;
    if (replacementLength > 0) {
        // The range counts from the caret in the paragraph's UTF-16 units.
        const TokenPtr paragraph = ParagraphStart(*box);
        const int caret = OffsetOf(paragraph, box->Cursor());
        // In "hello" with the caret at 5, a start of -3 and a length of 2 give 2: before is "e",
        // last is the second "l", and "ll" gets selected. A range starting before the paragraph is
        // cut at 0.
        const int from = std::max(0, caret + replacementStart);
        const TokenPtr before = TokenAtOffset(paragraph, from);
        const TokenPtr last = TokenAtOffset(paragraph, from + replacementLength);
        const TokenPtr first = before ? before->Next() : nullptr;
        // An empty range, or one beyond the paragraph's end, selects nothing, and the text goes in
        // at the caret.
        if (first && last && last != before) {
            box->SetSelectionStart(first);
            box->SetSelectionEnd(last);
            box->SetCursor(last, 0);
        }
    }
    // The key is unknown on purpose: the event's text carries the input, which may be several
    // characters long.
    const QKeyEvent typed(QEvent::None, Qt::Key_unknown, Qt::NoModifier, text, false, 1);
    TextTools::HandleKeyPress(model, box, typed, box->Cursor(), static_cast<int>(box->CursorPosition()), 0);
}

void TextEditControl::SetPreedit(const QString& text)
{
    const auto box = EditedTextBox();
    const auto proxy = TimelineProxy();
    const auto model = proxy ? proxy->Model() : nullptr;
    if (!box || !model)
        return;
    // Input methods may repeat the same composition; an unchanged one causes no notification.
    if (QString::fromStdWString(box->PreEdit()) == text)
        return;
    auto format = ledra::TextTokenFormatPtr();
    if (const auto timeline = std::dynamic_pointer_cast<common::TimelineModel>(model)) {
        format = timeline->CurrentTextFormat();
        if (const auto data = TextDataOf(proxy); data && format && !text.isEmpty()) {
            const auto shown = data->GetFormatForString(format, text.toStdWString());
            // The layout may answer with another format for these characters. That one becomes the
            // timeline's current format too, so text typed afterwards agrees with what is being
            // composed.
            if (shown && shown->ID() != format->ID()) {
                timeline->SetCurrentTextFormat(shown);
                format = shown;
            }
        }
    }
    box->SetPreEdit(text.toStdWString(), format);
    // When the composition ends up empty with the caret at the end of the text, the input method
    // is told to ask for the caret rectangle again.
    if (box->PreEdit().empty() && box->Cursor() && !box->Cursor()->Next())
        emit QGuiApplication::inputMethod()->cursorRectangleChanged();
    // Composing over a selection removes the selected text; without one, listeners are told of the
    // caret change directly.
    if (box->SelectionStart(false) && box->SelectionEnd(false))
        DeleteSelection();
    else
        PostCursorChange();
}

void TextEditControl::FinishPreedit()
{
    const auto box = EditedTextBox();
    if (!box || !box->IsEditingMode() || box->PreEdit().empty())
        return;
    // Commits the text before ClearPreEdit discards it; the zero length means that nothing is
    // replaced.
    Commit(QString::fromStdWString(box->PreEdit()), 0, 0);
    box->ClearPreEdit();
}

void TextEditControl::PostCursorChange() const
{
    const auto proxy = TimelineProxy();
    // Listeners are reached through the model, so without one the change goes unannounced.
    if (const auto box = EditedTextBox(); box && proxy && proxy->Model())
        common::NotifyTextBoxField(proxy->Model(), box, kCursorField);
}

} // namespace kesp::ui::viewer
