/*
 * Paints an effect's button, label and combo box rows over the viewer and answers the pointer on
 * them. The Qt widgets stay hidden and serve only for size and style; the controls draw them
 * through the overlay's painter. Each paint stores where the widget was placed, and hit tests use
 * that stored position, so painting must come before hits can be right. Rows and effects are held
 * weakly, and a hidden or vanished row makes its control neither paint nor take the pointer. A
 * release over a button notifies the effect, while a release over a combo entry writes the entry's
 * value first.
 */
#include "viewer/effectcontrols/EffectOverlayControls.h"

#include "commands/MergePropertyCmd.h"
#include "common/CommonModel.h"
#include "common/rows/TreeItem.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "render/TimelineProxy.h"
#include "viewer/controls/ControlManager.h"
#include "viewer/controls/MouseState.h"
#include "viewer/effectcontrols/Effect2DControl.h"

#include <QLabel>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionToolButton>

#include <boost/any.hpp>
#include <boost/variant/get.hpp>

#include <cmath>

namespace kesp::ui::viewer {

namespace {

// Bit of a row's item flags that makes a combo entry write its value directly instead of through a
// command.
constexpr int kStaticWriteFlag = 0x40;

qvtl::QvID IdOf(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    return effect ? effect->ID() : qvtl::QvID::Null();
}

int KindOf(const std::shared_ptr<ledra::EffectInstance>& effect)
{
    return effect ? Effect2DControl::EffectKind(*effect) : -1;
}

// The key is copied at construction, so it remains usable after the row itself is gone.
std::string KeyOf(const std::shared_ptr<common::TreeItem>& row) { return row ? row->PropertyKey() : std::string(); }

} // namespace

EffectToolButton::~EffectToolButton() = default;

// ---------------------------------------------------------------------------------------------

EffectOverlayControl::EffectOverlayControl(const std::shared_ptr<TimelineObject>& object,
                                           const std::shared_ptr<ControlManager>& manager,
                                           const std::shared_ptr<ledra::EffectInstance>& effect,
                                           const std::shared_ptr<common::TreeItem>& row, int controlType)
    : Control(manager, object, IdOf(effect), KindOf(effect), controlType, 100)
    , m_effect(effect)
    , m_row(row)
    , m_key(KeyOf(row))
{
}

bool EffectOverlayControl::RowShown() const
{
    const auto row = m_row.lock();
    return row && (row->State() & common::TreeItem::StateVisible) != 0;
}

bool EffectOverlayControl::isActive() const { return RowShown() && Control::isActive(); }

// The widgets are laid out in the plane of the view, so the row's visibility decides and no depth
// is compared.
bool EffectOverlayControl::isInFrontOfCamera() { return RowShown(); }

// Uses the row's place among its siblings, read anew on each call. The base class's index serves
// once the row has gone.
int EffectOverlayControl::objectIndex() const
{
    if (const auto row = m_row.lock())
        return row->Row();
    return Control::objectIndex();
}

QWidget* EffectOverlayControl::ViewerWidget() const
{
    const auto proxy = TimelineProxy();
    return proxy ? proxy->Widget() : nullptr;
}

// The returned pointer goes straight into the caller's m_button. The text is set before the size
// is taken, because the size is what Place and Over work with.
EffectToolButton* EffectOverlayControl::MakeButton(const QString& text) const
{
    auto* button = new EffectToolButton(ViewerWidget());
    button->hide();
    button->setText(text);
    button->setFocusPolicy(Qt::NoFocus);
    // A dynamic property that style sheets can select on, so it has to be there before the button
    // is polished.
    button->setProperty("special-style", QStringLiteral("property-push-button"));
    button->resize(button->minimumSizeHint());
    button->ensurePolished();
    return button;
}

// Pointer positions come in device pixels while widget sizes are logical. At a ratio of 2, x = 301
// becomes 150.5 and rounds to 151. A missing proxy or a ratio that is not positive counts as 1.
bool EffectOverlayControl::Over(const QWidget& widget, int x, int y) const
{
    const auto proxy = TimelineProxy();
    const double ratio = proxy && proxy->DevicePixelRatio() > 0.0 ? proxy->DevicePixelRatio() : 1.0;
    const QPoint logical(static_cast<int>(std::lround(x / ratio)), static_cast<int>(std::lround(y / ratio)));
    return widget.rect().translated(m_placement).contains(logical);
}

// Asks the manager for the widget's position in this paint pass and keeps it for Over. Without a
// manager the old position stays and the caller must not draw.
bool EffectOverlayControl::Place(QPainter& painter, const QWidget& widget)
{
    const auto manager = Manager();
    if (!manager)
        return false;
    QPoint anchor;
    m_placement = manager->OverlayWidgetRect(anchor, painter, QRect(QPoint(0, 0), widget.size()));
    return true;
}

void EffectOverlayControl::PaintButton(QPainter& painter, EffectToolButton& button, bool sunken) const
{
    button.ensurePolished();
    QStyleOptionToolButton option;
    button.InitStyleOption(&option);
    // The style draws at the option's rectangle, so the hidden button itself never has to move.
    option.rect.moveTopLeft(m_placement);
    // Sunken takes precedence over hovering. Raised is removed because the two states exclude each
    // other.
    if (sunken) {
        option.state &= ~QStyle::State_Raised;
        option.state |= QStyle::State_Sunken;
    } else if (IsHovered()) {
        option.state |= QStyle::State_MouseOver;
    }
    button.style()->drawComplexControl(QStyle::CC_ToolButton, &option, &painter, &button);
}

// ---------------------------------------------------------------------------------------------

EffectButtonOverlayControl::EffectButtonOverlayControl(const std::shared_ptr<TimelineObject>& object,
                                                       const std::shared_ptr<ControlManager>& manager,
                                                       const std::shared_ptr<ledra::EffectInstance>& effect,
                                                       const std::shared_ptr<common::TreeItem>& row)
    : EffectOverlayControl(object, manager, effect, row, 1012)
    , m_text(row ? boost::any_cast<const kivo::ButtonEditor&>(row->Editor()).text : QString())
    , m_button(MakeButton(m_text))
{
}

EffectButtonOverlayControl::~EffectButtonOverlayControl() = default;

void EffectButtonOverlayControl::paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>&,
                                              const Matrix4d&)
{
    if (!RowShown() || !Place(painter, *m_button))
        return;
    // Needs the pointer over the button as well, so the button comes up again when a drag leaves
    // it.
    PaintButton(painter, *m_button, m_pressed && IsHovered());
}

bool EffectButtonOverlayControl::hitTest(int x, int y) { return RowShown() && Over(*m_button, x, y); }

bool EffectButtonOverlayControl::mousePress(const MouseState& state) { return hitTest(state.x, state.y); }

// Off the button m_pressed keeps its value, so returning to it during the same drag shows it
// sunken again.
bool EffectButtonOverlayControl::mouseDrag(const MouseState& state)
{
    if (!hitTest(state.x, state.y))
        return false;
    m_pressed = true;
    return true;
}

bool EffectButtonOverlayControl::mouseRelease(const MouseState& state)
{
    // Cleared before the hit test, so that a release outside the button also ends the pressed
    // look. Such a release triggers nothing.
    m_pressed = false;
    if (!hitTest(state.x, state.y))
        return false;
    // No value is written: the change notice for the key is itself the click.
    if (const auto effect = m_effect.lock())
        effect->PropertyChanged(m_key, 0);
    return true;
}

// ---------------------------------------------------------------------------------------------

EffectLabelOverlayControl::EffectLabelOverlayControl(const std::shared_ptr<TimelineObject>& object,
                                                     const std::shared_ptr<ControlManager>& manager,
                                                     const std::shared_ptr<ledra::EffectInstance>& effect,
                                                     const std::shared_ptr<common::TreeItem>& row)
    : EffectOverlayControl(object, manager, effect, row, 1015)
    , m_label(std::make_unique<QLabel>(ViewerWidget()))
{
    m_label->hide();
    SetText(row ? row->Label() : QString());
}

EffectLabelOverlayControl::~EffectLabelOverlayControl() = default;

// Resizes after setting the text, since placement and hit test both use the label's size.
void EffectLabelOverlayControl::SetText(const QString& text)
{
    m_text = text;
    m_label->setText(text);
    m_label->resize(m_label->minimumSizeHint());
    m_label->setProperty("special-style", QStringLiteral("property-label"));
    m_label->ensurePolished();
}

// Reads the value anew each time. A label "Status" with the text "Ready" gives "Status: Ready",
// and an empty label gives "Ready". Without effect or row the last text shown is kept.
QString EffectLabelOverlayControl::CurrentText() const
{
    const auto effect = m_effect.lock();
    const auto row = m_row.lock();
    if (!effect || !row)
        return m_text;
    const ledra::PropertyValue value = effect->Properties()->ValueAtTime(m_key, false, 0);
    // A property without text shows its label alone.
    const auto* text = boost::get<std::wstring>(&value);
    if (!text)
        return row->Label();
    const QString shown = QString::fromStdWString(*text);
    return row->Label().isEmpty() ? shown : row->Label() + QStringLiteral(": ") + shown;
}

void EffectLabelOverlayControl::paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>&,
                                             const Matrix4d&)
{
    if (!isActive())
        return;
    // Must come before Place, which lays the label out by its size.
    SetText(CurrentText());
    if (!Place(painter, *m_label))
        return;
    // Adds up the label's position within its window and then the placement. The loop stops below
    // the top-level widget, whose position is on the screen and does not belong in the sum.
    QPoint offset = m_label->pos() + m_placement;
    for (const QWidget* ancestor = m_label->parentWidget(); ancestor && ancestor->parentWidget();
         ancestor = ancestor->parentWidget())
        offset += ancestor->pos();
    m_label->render(&painter, offset, QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

// The label takes the pointer where it is shown but does nothing with it.
bool EffectLabelOverlayControl::hitTest(int x, int y) { return RowShown() && Over(*m_label, x, y); }
bool EffectLabelOverlayControl::mousePress(const MouseState& state) { return hitTest(state.x, state.y); }
bool EffectLabelOverlayControl::mouseDrag(const MouseState& state) { return hitTest(state.x, state.y); }
bool EffectLabelOverlayControl::mouseRelease(const MouseState& state) { return hitTest(state.x, state.y); }

// ---------------------------------------------------------------------------------------------

EffectComboBoxOverlayControl::EffectComboBoxOverlayControl(const std::shared_ptr<TimelineObject>& object,
                                                           const std::shared_ptr<ControlManager>& manager,
                                                           const std::shared_ptr<ledra::EffectInstance>& effect,
                                                           const std::shared_ptr<common::TreeItem>& row)
    : EffectOverlayControl(object, manager, effect, row, 1013)
{
    // A virtual call in a constructor runs this class's own version, so a derived class could not
    // change what is built here.
    update();
}

// Leaves out the base class's row test. The entries below it test the row themselves.
bool EffectComboBoxOverlayControl::isActive() const { return Control::isActive(); }

// Discards the entries and builds new ones from the row's present list, so it has to run again
// when that list changes. Without a row no entries remain.
void EffectComboBoxOverlayControl::update()
{
    RemoveAllChildren();
    const auto row = m_row.lock();
    if (!row)
        return;
    // Throws if the row's editor is of another type, so such a control may only be made for an
    // integer list row.
    const auto& list = boost::any_cast<const kivo::IntegerListEditor&>(row->Editor());
    const auto effect = m_effect.lock();
    // Adds from the last entry to the first: three entries go in as 2, 1, 0, the order compare
    // also gives. An empty list starts at -1 and adds none.
    for (int entry = static_cast<int>(list.entries.size()) - 1; entry >= 0; --entry)
        AddChild(std::make_shared<EffectComboBoxSubButtonControl>(Object(), Manager(), effect, row, entry));
}

// ---------------------------------------------------------------------------------------------

EffectComboBoxSubButtonControl::EffectComboBoxSubButtonControl(const std::shared_ptr<TimelineObject>& object,
                                                               const std::shared_ptr<ControlManager>& manager,
                                                               const std::shared_ptr<ledra::EffectInstance>& effect,
                                                               const std::shared_ptr<common::TreeItem>& row, int entry)
    : EffectOverlayControl(object, manager, effect, row, 1014)
    , m_entry(entry)
{
    // Text and value are copied, so the button does not depend on the list afterwards. An index
    // outside the list throws from at().
    if (row) {
        const auto& list = boost::any_cast<const kivo::IntegerListEditor&>(row->Editor());
        m_text = list.entries.at(static_cast<std::size_t>(entry)).text;
        m_value = list.entries.at(static_cast<std::size_t>(entry)).value;
    }
    m_button.reset(MakeButton(m_text));
}

EffectComboBoxSubButtonControl::~EffectComboBoxSubButtonControl() = default;

// Compares the property's value with the entry's on each call, so the sunken button follows
// changes made elsewhere.
bool EffectComboBoxSubButtonControl::IsCurrent() const
{
    const auto effect = m_effect.lock();
    if (!RowShown() || !effect)
        return false;
    const ledra::PropertyValue value = effect->Properties()->ValueAtTime(m_key, false, 0);
    // A property without an integer has no current entry.
    const auto* current = boost::get<int>(&value);
    return current && *current == m_value;
}

void EffectComboBoxSubButtonControl::paintOverlay(QPainter& painter, const std::shared_ptr<glarn::GlarnCamera>&,
                                                  const Matrix4d&)
{
    if (!RowShown() || !Place(painter, *m_button))
        return;
    PaintButton(painter, *m_button, IsCurrent());
}

bool EffectComboBoxSubButtonControl::hitTest(int x, int y) { return RowShown() && Over(*m_button, x, y); }
bool EffectComboBoxSubButtonControl::mousePress(const MouseState& state) { return hitTest(state.x, state.y); }
bool EffectComboBoxSubButtonControl::mouseDrag(const MouseState& state) { return hitTest(state.x, state.y); }

bool EffectComboBoxSubButtonControl::mouseRelease(const MouseState& state)
{
    if (!hitTest(state.x, state.y))
        return false;
    const auto effect = m_effect.lock();
    const auto row = m_row.lock();
    // The release was on the button and is taken, but choosing the current entry again writes
    // nothing and sends no notice.
    if (!effect || !row || IsCurrent())
        return true;
    if ((row->ItemFlags() & kStaticWriteFlag) != 0) {
        effect->Properties()->SetStaticValue(m_key, ledra::PropertyValue(m_value));
    } else {
        const auto proxy = TimelineProxy();
        const auto model = proxy ? proxy->Model() : nullptr;
        if (model)
            common::CommonModel::Push(model,
                                      new common::MergePropertyCmd(model, 1900, boost::any(effect), m_key, row->Label(),
                                                                   0, ledra::PropertyValue(m_value)));
    }
    // Sent after the write, so that an effect reading the property in response finds the new
    // value.
    effect->PropertyChanged(m_key, 0);
    return true;
}

// Entries of the same row sort in reverse: entry 0 against entry 2 gives 2, and entry 2 against
// entry 0 gives -2. Anything else is left to the base class.
int EffectComboBoxSubButtonControl::compare(const std::shared_ptr<Control>& other) const
{
    const auto* entry = dynamic_cast<const EffectComboBoxSubButtonControl*>(other.get());
    if (entry && entry->ControlType() == ControlType() && entry->m_row.lock() == m_row.lock())
        return entry->m_entry - m_entry;
    return Control::compare(other);
}

} // namespace kesp::ui::viewer
