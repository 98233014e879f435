/*
 * Implements the effect group rows of a clip, whose insert button opens the document's effect
 * menu. The base class finds the clip through the row's owner object, keeps it weakly and handles
 * the click. The derived rows supply only a tool tip and a list of category codes, which the base
 * asks for at click time. A click first prepares and shows the menu, then announces the clip as
 * the selection through the model.
 */
#include "sequence/tree/EffectGroupWidgets.h"

#include "common/DataType.h"
#include "common/SelectionChangedMsg.h"
#include "common/application/KespDocument.h"
#include "common/rows/TreeItem.h"
#include "composition/rows/RowWidgets.h"
#include "dialogs/EffectTreeMenu.h"
#include "engines/ledra/sequence/AbstractSequenceObject.h"
#include "sequence/SequenceModel.h"

#include <QCoreApplication>
#include <QToolButton>

#include <boost/any.hpp>

namespace kesp::ui::sequence {

namespace {

/// The clip a group row belongs to (the object of its top-level row); null when none is.
std::shared_ptr<ledra::AbstractSequenceObject> ClipOfRow(const SequenceModel& model, const common::TreeItem* row)
{
    if (!row)
        return nullptr;
    try {
        const boost::any owner = model.OwnerObject(row->ID(), common::TypeNone);
        // The pointer form of any_cast gives null on a type mismatch instead of throwing. It
        // matches the exact stored type, so the owner must be held as a shared_ptr to
        // AbstractSequenceObject itself, not to a derived class.
        if (const auto* clip = boost::any_cast<std::shared_ptr<ledra::AbstractSequenceObject>>(&owner))
            return *clip;
    } catch (const std::exception&) {
        // A row whose clip the model no longer holds has no clip.
    }
    return nullptr;
}

} // namespace

// The clip is looked up once, here, and the model is tested first because ClipOfRow takes it by
// reference. A row that finds no clip still gets its button, but a click on it then returns early.
ClipEffectGroupRowWidget::ClipEffectGroupRowWidget(const std::shared_ptr<SequenceModel>& model,
                                                   const std::shared_ptr<common::TreeItem>& row, QWidget* parent,
                                                   const QString& toolTip)
    : PropertyTreeWidget(row, PartLabel, parent)
    , m_model(model)
    , m_clip(model ? ClipOfRow(*model, row.get()) : nullptr)
{
    m_button = composition::AddRowInsertButton(*this, toolTip, false);
    connect(m_button, &QToolButton::clicked, this, [this] { ShowInsertMenu(); });
}

ClipEffectGroupRowWidget::~ClipEffectGroupRowWidget() = default;

// The content type is asked only of a visual clip; an audio clip or a missing one gives false.
bool ClipEffectGroupRowWidget::OffersTextEffects() const
{
    const auto clip = Clip();
    return clip && clip->ObjectKind() == ledra::AbstractSequenceObject::Visual
        && clip->ContentType() == ledra::AbstractSequenceObject::Content_Text;
}

void ClipEffectGroupRowWidget::ShowInsertMenu()
{
    // These strong references last for the whole call, so the Clip() calls inside Categories() and
    // OffersTextEffects() cannot find the clip gone halfway through.
    const auto clip = Clip();
    const auto model = m_model.lock();
    if (!clip || !model)
        return;
    const auto document = model->Document();
    // A missing document or menu skips only this block; the selection message below is still sent.
    if (const auto menu = document ? document->EffectTreeMenu() : nullptr) {
        const QList<int> categories = Categories();
        // Example: for a visual text clip the 2D group passes {2, 11, 10} with the text flag true,
        // for an audio clip {3} with false.
        if (!categories.isEmpty())
            menu->Prepare(categories, model->ID(), false, OffersTextEffects());
        menu->show();
    }
    // Any kind other than Audio is announced as a visual clip, so a new object kind would need its
    // own branch here.
    const int kind =
        clip->ObjectKind() == ledra::AbstractSequenceObject::Audio ? common::TypeAudioClip : common::TypeVisualClip;
    common::SelectionChangedMsg select(kind, clip->ID(), qvtl::QvID::Null());
    model->Notify(select);
}

EffectGroupWidget::EffectGroupWidget(const std::shared_ptr<SequenceModel>& model,
                                     const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : ClipEffectGroupRowWidget(model, row, parent, QCoreApplication::translate("EffectGroupWidget", "Insert 2D Effect"))
{
}

QList<int> EffectGroupWidget::Categories() const
{
    const auto clip = Clip();
    if (!clip)
        return {};
    switch (clip->ObjectKind()) {
    case ledra::AbstractSequenceObject::Visual: return {2, 11, 10};
    case ledra::AbstractSequenceObject::Audio: return {3};
    }
    // Reached for a kind that neither case covers; ShowInsertMenu does not call Prepare for an
    // empty list.
    return {};
}

BehaviorEffectGroupWidget::BehaviorEffectGroupWidget(const std::shared_ptr<SequenceModel>& model,
                                                     const std::shared_ptr<common::TreeItem>& row, QWidget* parent)
    : ClipEffectGroupRowWidget(model, row, parent,
                               QCoreApplication::translate("BehaviorEffectGroupWidget", "Insert Behavior Effect"))
{
}

// The same category serves visual and audio clips; the clip is asked only whether it still exists.
QList<int> BehaviorEffectGroupWidget::Categories() const
{
    if (!Clip())
        return {};
    return {9};
}

} // namespace kesp::ui::sequence
