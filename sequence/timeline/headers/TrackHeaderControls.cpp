/*
 * Lays out and styles header widgets, and turns a user's edits of a track into commands for the
 * model. These are free functions that keep no state of their own: what they work on comes in as
 * arguments. An edit runs from a handler, for a rename through the dialog first, to one of the
 * push functions, which builds a command around the track and hands it to CommonModel::Push; no
 * track is written to directly here. Errors travel as exceptions, and Guarded is the place where a
 * handler's exception stops.
 */
#include "sequence/timeline/headers/TrackHeaderControls.h"

#include "commands/LockTracksCmd.h"
#include "commands/SetFieldCmd.h"
#include "engines/kivo/ElidedLabel.h"
#include "engines/ledra/sequence/AbstractSequenceTrack.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "sequence/SequenceCommon.h"
#include "sequence/SequenceModel.h"

#include <QDebug>
#include <QGridLayout>
#include <QInputDialog>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <stdexcept>

#include <set>

namespace kesp::ui::sequence::TrackHeaderControls {

QGridLayout* SetUpHeader(QWidget* header, const char* objectName, int height, const char* style,
                         const QString& placeholder, kivo::ElidedLabel*& name)
{
    // A name the caller gave the widget beforehand wins, so style sheet rules or look-ups that use
    // it keep matching.
    if (header->objectName().isEmpty())
        header->setObjectName(QString::fromLatin1(objectName));
    header->resize(200, height);
    header->setMinimumSize(200, 0);
    // Minimum and maximum width are both 200, which fixes the width, while the height stays free
    // for FitTrackHeight to set later.
    header->setMaximumSize(200, QWIDGETSIZE_MAX);
    header->setFocusPolicy(Qt::ClickFocus);
    header->setProperty("special-style", QString::fromLatin1(style));

    auto* layout = new QGridLayout(header);
    layout->setObjectName(QStringLiteral("gridLayout"));
    layout->setHorizontalSpacing(3);
    layout->setVerticalSpacing(0);
    layout->setContentsMargins(0, 0, 6, 0);
    name = new kivo::ElidedLabel(header);
    name->setObjectName(QStringLiteral("labelTrackName"));
    name->setText(placeholder);
    layout->addWidget(name, 0, 2);
    return layout;
}

void FitTrackHeight(const std::shared_ptr<SequenceModel>& model, int kind, QWidget* header)
{
    const auto sequence = model->Sequence();
    // Any kind other than 1201 gets the audio text, so the message is only right for the two track
    // kinds.
    if (!sequence)
        throw std::runtime_error(kind == 1201 ? "Unknown video preview size" : "Unknown audio preview size");
    header->setFixedHeight(SequenceCommon::TrackHeight(*sequence, kind));
}

void PaintStyled(QWidget* header)
{
    // A custom QWidget subclass does not draw its style sheet background by itself; a paint event
    // has to pass the widget's state to the style as PE_Widget.
    QStyleOption option;
    option.initFrom(header);
    QPainter painter(header);
    header->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, header);
}

QToolButton* MakeSwitch(QWidget* parent, const char* objectName, const char* style, bool checked)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(true);
    button->setChecked(checked);
    button->setPopupMode(QToolButton::DelayedPopup);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setArrowType(Qt::LeftArrow);
    button->setProperty("special-style", QString::fromLatin1(style));
    button->setProperty("icon-only", true);
    button->setProperty("flip-icon", true);
    return button;
}

void SetSelected(QWidget* widget, bool selected)
{
    if (!widget)
        return;
    widget->setProperty("selected", selected);
    // Qt does not look at style sheet rules again when a dynamic property changes, so without this
    // call the header would keep its old look.
    widget->style()->polish(widget);
}

std::optional<QString> AskTrackName(const QString& title, const QString& label, const QString& current)
{
    QInputDialog dialog(nullptr, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(current);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString text = dialog.textValue();
    // Trimming serves the blank test only: "  " is refused, while " A " comes back with its
    // spaces.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

void PushTrackField(const std::shared_ptr<SequenceModel>& model, int kind,
                    const std::shared_ptr<ledra::AbstractSequenceTrack>& track, int field, bool value)
{
    // The any holds a shared_ptr to the base track class, and any_cast matches exact types, so a
    // reader has to ask for that type and not for a video or audio track pointer.
    common::CommonModel::Push(
        model,
        new common::SetFieldCmd(model, kind, boost::any(track), field, boost::any(value), boost::any(), nullptr));
}

void PushTrackName(const std::shared_ptr<SequenceModel>& model, int kind,
                   const std::shared_ptr<ledra::AbstractSequenceTrack>& track, const QString& name)
{
    // The name goes into the any as a std::wstring, not as a QString, and has to be read back as
    // one.
    common::CommonModel::Push(model,
                              new common::SetFieldCmd(model, kind, boost::any(track), 2050,
                                                      boost::any(name.toStdWString()), boost::any(), nullptr));
}

void PushTrackLock(const std::shared_ptr<SequenceModel>& model,
                   const std::shared_ptr<ledra::AbstractSequenceTrack>& track, bool lock)
{
    common::CommonModel::Push(model, new common::LockTracksCmd(model, {track}, lock));
}

void Guarded(const char* where, const std::function<void()>& handler)
{
    try {
        // Only exceptions derived from std::exception end here; anything else thrown passes on to
        // the caller.
        handler();
    } catch (const std::exception& error) {
        qWarning("%s: %s", where, error.what());
    }
}

} // namespace kesp::ui::sequence::TrackHeaderControls
