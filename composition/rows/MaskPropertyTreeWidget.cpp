/*
 * Turns the controls of a mask's row into undoable commands and brings the mask's values back into
 * the controls. An edit locks the weakly held model and mask, opens one transaction, pushes a
 * command for the row's mask and then one for each other selected mask that needs it. Colour takes
 * two routes: a preview writes to the masks directly and announces itself, while the final choice
 * ends the previews and goes through commands. UpdateField and UpdateProperty carry data the other
 * way, from mask to control.
 */
#include "composition/rows/MaskPropertyTreeWidget.h"

#include "commands/SetFieldCmd.h"
#include "commands/SetPropertyCmd.h"
#include "common/CommandTransaction.h"
#include "common/DataField.h"
#include "common/DataType.h"
#include "common/DataUtilities.h"
#include "common/PropertyChangeMsg.h"
#include "common/TimelineModel.h"
#include "composition/tools/CompositionTools.h"
#include "engines/kivo/ColorBlockWidget.h"
#include "engines/kivo/EditorDescriptors.h"
#include "engines/kivo/InLineEdit.h"
#include "engines/kivo/IntegerComboBox.h"
#include "engines/ledra/masks/Mask.h"
#include "engines/ledra/properties/PropertyManager.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVariant>

#include <set>

namespace kesp::ui::common {

namespace {

// Names the translation context explicitly because free functions and templates here have no tr()
// of their own; the unqualified class name must match the context in the translation files.
QString Tr(const char* text) { return QCoreApplication::translate("MaskPropertyTreeWidget", text); }

// Replaces the picked alpha with 1, so previewing, storing and comparing all work on the same form
// of a colour. A QColor of 255, 0, 0 with alpha 128 becomes 1.0, 0.0, 0.0, 1.0.
ledra::KespColor Opaque(const QColor& color)
{
    return ledra::KespColor(static_cast<float>(color.redF()), static_cast<float>(color.greenF()),
                            static_cast<float>(color.blueF()), 1.0f, false);
}

// The boost::any holds a std::shared_ptr<ledra::Mask>, so it shares ownership, and a reader has to
// any_cast to exactly that type.
boost::any Held(const std::shared_ptr<ledra::Mask>& mask) { return boost::any(mask); }

/// The selected masks other than `mask`, when `mask` is among them; else none.
std::vector<std::shared_ptr<ledra::Mask>> OtherSelectedMasks(const std::shared_ptr<CommonModel>& model,
                                                             const std::shared_ptr<ledra::Mask>& mask)
{
    std::vector<std::shared_ptr<ledra::Mask>> others;
    // The selection is read from a TimelineModel; with any other model an edit stays on the row's
    // mask.
    const auto timeline = std::dynamic_pointer_cast<TimelineModel>(model);
    if (!timeline)
        return others;
    std::set<std::shared_ptr<ledra::Mask>> selected = composition::CompositionTools::SelectedMasks(*timeline);
    // One call does both jobs: it tests whether the row's mask is selected and takes it out, so
    // callers that handle it first do not handle it twice. With A, B and C selected, B's row gets
    // A and C, and the row of an unselected D gets none. The set is ordered by pointer, so the
    // result follows no timeline order.
    if (selected.erase(mask) == 0)
        return others;
    others.assign(selected.begin(), selected.end());
    return others;
}

// Announces a colour change by hand where no SetPropertyCmd is pushed: when a preview starts or
// moves, and when one ends without a new stored colour.
void NotifyColor(CommonModel& model, const std::shared_ptr<ledra::Mask>& mask)
{
    PropertyChangeMsg message;
    message.type = TypeMask;
    message.id = DataUtilities::ObjectID(TypeMask, Held(mask));
    message.object = Held(mask);
    message.property = "color";
    message.broadcast = true;
    message.marker = 1;
    model.Notify(message);
}

// T has to be the type the property really holds, here bool for "inverted" and int for
// "blendMode"; boost::get throws on a mismatch.
template <class T>
T StaticOf(const ledra::Mask& mask, const char* key)
{
    return boost::get<T>(mask.Properties()->StaticValue(key));
}

} // namespace

// The row owns neither model nor mask, and the QPointers turn null if Qt deletes a control first.
struct MaskPropertyTreeWidget::Private {
    std::weak_ptr<CommonModel> model;
    std::weak_ptr<ledra::Mask> mask;
    QPointer<QCheckBox> visibleBox;
    QPointer<QToolButton> invertButton;
    QPointer<kivo::IntegerComboBox> blendCombo;
    QPointer<kivo::ColorBlockWidget> colorSwatch;

    /// The locked model and mask; both empty when either is gone.
    std::pair<std::shared_ptr<CommonModel>, std::shared_ptr<ledra::Mask>> Lock() const
    {
        // Returns both or neither, so callers need test only the mask. The returned pointers keep
        // both objects alive until the edit ends.
        auto lockedModel = model.lock();
        auto lockedMask = mask.lock();
        if (!lockedModel || !lockedMask)
            return {};
        return {std::move(lockedModel), std::move(lockedMask)};
    }
};

MaskPropertyTreeWidget::MaskPropertyTreeWidget(const std::shared_ptr<CommonModel>& model,
                                               const std::shared_ptr<TreeItem>& row,
                                               const std::shared_ptr<ledra::Mask>& mask, QWidget* parent)
    : PropertyTreeWidget(row, PartNameEdit, parent)
    , d(std::make_unique<Private>())
{
    d->model = model;
    d->mask = mask;
    // editingFinished also fires when the field merely loses focus, so RenameMask has to cope with
    // unchanged text.
    connect(NameEdit(), &QLineEdit::editingFinished, this, &MaskPropertyTreeWidget::RenameMask);

    d->colorSwatch = new kivo::ColorBlockWidget(this);
    d->colorSwatch->setMinimumSize(16, 16);
    d->colorSwatch->setMaximumSize(16, 16);
    d->colorSwatch->setFocusPolicy(Qt::NoFocus);
    d->colorSwatch->SetDialogOptions(2);
    d->colorSwatch->SetLivePreview(true);
    // Changes that are not final arrive while the dialog is still in use and must leave no undo
    // step, so they go to the preview.
    connect(d->colorSwatch, &kivo::ColorBlockWidget::ColorWasChanged, this, [this](const QColor& color, bool final) {
        if (final)
            SetMasksColor(color);
        else
            PreviewMasksColor(color);
    });

    d->invertButton = new QToolButton(this);
    d->invertButton->setFocusPolicy(Qt::NoFocus);
    d->invertButton->setArrowType(Qt::LeftArrow);
    d->invertButton->setProperty("special-style", QStringLiteral("mask-invert"));
    d->invertButton->setToolTip(Tr("Invert Mask"));
    d->invertButton->setCheckable(true);
    // clicked, unlike toggled, is not emitted by setChecked, so UpdateProperty can refresh the
    // button without pushing a command. The visibility box below relies on the same.
    connect(d->invertButton, &QToolButton::clicked, this, &MaskPropertyTreeWidget::SetMasksInverted);

    d->blendCombo = new kivo::IntegerComboBox(this);
    kivo::IntegerListEditor entries;
    // The number beside each text is the stored blend mode, not its position: Intersect stands at
    // index 3 but carries 4. Reordering the list is harmless, renumbering changes what is stored.
    entries.entries = {{Tr("None"), 0},    {Tr("Add"), 2},     {Tr("Darken"), 6},  {Tr("Intersect"), 4},
                       {Tr("Lighten"), 5}, {Tr("Replace"), 1}, {Tr("Subtract"), 3}};
    d->blendCombo->SetEditorData(entries);
    d->blendCombo->setProperty("special-style", QStringLiteral("property-combo"));
    d->blendCombo->setFocusPolicy(Qt::NoFocus);
    connect(d->blendCombo, &kivo::IntegerComboBox::ValueChanged, this,
            [this](int32_t mode) { SetMasksBlendMode(mode); });

    Layout()->addWidget(d->colorSwatch);
    Layout()->addWidget(d->invertButton);
    Layout()->addWidget(d->blendCombo);
    d->visibleBox = new QCheckBox(this);
    d->visibleBox->setFocusPolicy(Qt::NoFocus);
    connect(d->visibleBox, &QCheckBox::clicked, this, &MaskPropertyTreeWidget::SetMasksVisible);
    Layout()->insertWidget(0, d->visibleBox);
    // Index 3 counts the visibility box just put at 0; inserting the gap before the box would
    // leave it one item further right.
    Layout()->insertSpacing(3, 5);
}

// Defaulted here because unique_ptr needs the complete Private to delete it.
MaskPropertyTreeWidget::~MaskPropertyTreeWidget() = default;

std::shared_ptr<ledra::Mask> MaskPropertyTreeWidget::Mask() const { return d->mask.lock(); }
QCheckBox* MaskPropertyTreeWidget::VisibleBox() const { return d->visibleBox; }
QToolButton* MaskPropertyTreeWidget::InvertButton() const { return d->invertButton; }
kivo::IntegerComboBox* MaskPropertyTreeWidget::BlendCombo() const { return d->blendCombo; }
kivo::ColorBlockWidget* MaskPropertyTreeWidget::ColorSwatch() const { return d->colorSwatch; }

void MaskPropertyTreeWidget::SetMasksVisible(bool visible)
{
    const auto [model, mask] = d->Lock();
    // The row's mask decides for all: if A is visible and B hidden, asking A's row for visible
    // leaves B hidden.
    if (!mask || mask->IsVisible() == visible)
        return;
    // Lives to the end of the function, so every push below falls inside it.
    const CommandTransaction step(model, Tr("Set Mask(s) Visible"));
    // The init-capture gives the lambda a real variable, as C++17 does not allow capturing a
    // structured binding.
    const auto push = [&model = model, visible](const std::shared_ptr<ledra::Mask>& each) {
        CommonModel::Push(
            model,
            new SetFieldCmd(model, TypeMask, Held(each), FieldMaskVisible, boost::any(visible), boost::any(), nullptr));
    };
    push(mask);
    // The loop runs over a copied list, so a push cannot disturb the iteration.
    for (const auto& other : OtherSelectedMasks(model, mask)) {
        if (other->IsVisible() != visible)
            push(other);
    }
}

namespace {

/// One transaction setting the property on the mask and the other selected masks that differ.
template <class T>
void SetOnMasks(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::Mask>& mask, const char* key,
                const QString& label, const QString& text, T value)
{
    // With modes 1, 2 and 1 selected and 2 chosen on the first row, the first and third masks get
    // a command and the second is skipped.
    if (StaticOf<T>(*mask, key) == value)
        return;
    const CommandTransaction step(model, text);
    const auto push = [&](const std::shared_ptr<ledra::Mask>& each) {
        CommonModel::Push(
            model,
            new SetPropertyCmd(model, TypeMask, Held(each), key, label, ledra::PropertyValue(value), nullptr, false));
    };
    push(mask);
    for (const auto& other : OtherSelectedMasks(model, mask)) {
        if (StaticOf<T>(*other, key) != value)
            push(other);
    }
}

} // namespace

void MaskPropertyTreeWidget::SetMasksInverted(bool inverted)
{
    const auto [model, mask] = d->Lock();
    if (mask)
        SetOnMasks<bool>(model, mask, "inverted", Tr("Inverted"), Tr("Set Mask(s) Inverted"), inverted);
}

void MaskPropertyTreeWidget::SetMasksBlendMode(int mode)
{
    const auto [model, mask] = d->Lock();
    if (mask)
        SetOnMasks<int>(model, mask, "blendMode", Tr("Blend Mode"), Tr("Set Mask Blend Mode(s)"), mode);
}

void MaskPropertyTreeWidget::PreviewMasksColor(const QColor& color)
{
    const auto [lockedModel, mask] = d->Lock();
    const auto& model = lockedModel; // a name the lambdas below can capture
    if (!mask)
        return;
    const ledra::KespColor colour = Opaque(color);
    if (mask->Color() == colour)
        return;
    const auto preview = [&](const std::shared_ptr<ledra::Mask>& each) {
        // Flag and colour are both set before the message goes out, so its receivers find the
        // preview complete.
        each->SetIsPreviewingColor(true);
        each->SetPreviewColor(colour);
        NotifyColor(*model, each);
    };
    preview(mask);
    for (const auto& other : OtherSelectedMasks(model, mask)) {
        if (!(other->Color() == colour))
            preview(other);
    }
}

void MaskPropertyTreeWidget::SetMasksColor(const QColor& color)
{
    const auto [lockedModel, mask] = d->Lock();
    const auto& model = lockedModel; // a name the lambdas below can capture
    if (!mask)
        return;
    const ledra::KespColor colour = Opaque(color);
    mask->SetIsPreviewingColor(false);
    // Taken before any push: once the new colour is stored the comparison would be true and the
    // loop below would choose the wrong branch.
    const bool alreadySet = mask->Color() == colour;
    const CommandTransaction step(model, Tr("Set Mask(s) Color"));
    const auto push = [&](const std::shared_ptr<ledra::Mask>& each) {
        CommonModel::Push(model,
                          new SetPropertyCmd(model, TypeMask, Held(each), "color", Tr("Color"),
                                             ledra::PropertyValue(colour), nullptr, false));
    };
    // Without a command nothing else announces that the preview ended, so the message is sent
    // directly.
    if (alreadySet)
        NotifyColor(*model, mask);
    else
        push(mask);
    for (const auto& other : OtherSelectedMasks(model, mask)) {
        // Read before the flag is cleared, as it decides whether this mask needs a message.
        const bool previewing = other->IsPreviewingColor();
        other->SetIsPreviewingColor(false);
        // The others keep their stored colours here; only their previews end.
        if (alreadySet) {
            if (previewing)
                NotifyColor(*model, other);
        } else if (!(other->Color() == colour)) {
            // If red, blue and green masks are selected and green is chosen on the red one's row,
            // red and blue get commands, while the green mask gets at most a message.
            push(other);
        } else if (previewing) {
            NotifyColor(*model, other);
        }
    }
}

void MaskPropertyTreeWidget::RenameMask()
{
    const auto [model, mask] = d->Lock();
    if (!mask)
        return;
    const std::wstring name = NameEdit()->text().toStdWString();
    // Keeps a mere loss of focus out of the undo history. An empty text counts as a name like any
    // other.
    if (name == mask->Name())
        return;
    CommonModel::Push(
        model, new SetFieldCmd(model, TypeMask, Held(mask), FieldMaskName, boost::any(name), boost::any(), nullptr));
}

void MaskPropertyTreeWidget::UpdateAll()
{
    UpdateField(FieldMaskName);
    UpdateField(FieldMaskVisible);
    UpdateProperty("inverted");
    UpdateProperty("blendMode");
    UpdateProperty("color");
}

void MaskPropertyTreeWidget::UpdateField(int field)
{
    const auto mask = d->mask.lock();
    if (!mask)
        return;
    if (field == FieldMaskName && NameEdit())
        NameEdit()->setText(QString::fromStdWString(mask->Name()));
    else if (field == FieldMaskVisible && d->visibleBox)
        d->visibleBox->setChecked(mask->IsVisible());
}

void MaskPropertyTreeWidget::UpdateProperty(const std::string& key)
{
    const auto mask = d->mask.lock();
    if (!mask)
        return;
    // The keys match those SetOnMasks and SetMasksColor write; an unknown key falls through.
    if (key == "inverted" && d->invertButton)
        d->invertButton->setChecked(StaticOf<bool>(*mask, "inverted"));
    else if (key == "blendMode" && d->blendCombo)
        d->blendCombo->SetValue(StaticOf<int>(*mask, "blendMode"));
    else if (key == "color" && d->colorSwatch) {
        // Shown with alpha 1, in line with Opaque.
        const ledra::KespColor colour = mask->Color();
        d->colorSwatch->SetColor(QColor::fromRgbF(colour.R(false), colour.G(false), colour.B(false), 1.0));
    }
}

} // namespace kesp::ui::common
