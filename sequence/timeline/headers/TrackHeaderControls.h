#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QGridLayout;
class QToolButton;
class QWidget;

namespace kesp::ui::kivo {
class ElidedLabel;
}

namespace kesp::ledra {
class AbstractSequenceTrack;
}

namespace kesp::ui::sequence {

class SequenceModel;

/// The pieces the video and the audio track headers share.
namespace TrackHeaderControls {

/// Sets up a header widget of 200 pixels' width and `height` (`objectName`, click focus, the
/// style sheet's `style`) and gives it its grid: the switches in columns 0 and 1 of row 0, the
/// elided name label (its placeholder text `placeholder`) in column 2, returned in `name`.
QGridLayout* SetUpHeader(QWidget* header, const char* objectName, int height, const char* style,
                         const QString& placeholder, kivo::ElidedLabel*& name);

/// Gives a header the row height its track kind (1201 video, 1202 audio) has in the model's
/// sequence; throws when the model has no sequence.
void FitTrackHeight(const std::shared_ptr<SequenceModel>& model, int kind, QWidget* header);

/// Paints a header's style-sheet background.
void PaintStyled(QWidget* header);

/// A checkable icon switch of a header: no focus, delayed popup, icon only, left arrow (the style
/// sheet draws the arrow as the icon chosen by `style` and the checked state).
QToolButton* MakeSwitch(QWidget* parent, const char* objectName, const char* style, bool checked);

/// Sets the "selected" property and polishes the widget again, so that the style sheet's rule
/// for selected headers applies or stops applying.
void SetSelected(QWidget* widget, bool selected);

/// Runs the rename dialog (parentless, modal) with `title`, `label` and `current` as its text.
/// The entered text as entered, or nothing when the dialog was cancelled or the text is blank.
std::optional<QString> AskTrackName(const QString& title, const QString& label, const QString& current);

/// Pushes one field change of a track (`kind` 1201 or 1202) through the model's undo stack.
void PushTrackField(const std::shared_ptr<SequenceModel>& model, int kind,
                    const std::shared_ptr<ledra::AbstractSequenceTrack>& track, int field, bool value);
void PushTrackName(const std::shared_ptr<SequenceModel>& model, int kind,
                   const std::shared_ptr<ledra::AbstractSequenceTrack>& track, const QString& name);

/// Pushes "Lock Track(s)" or "Unlock Track(s)" for this one track.
void PushTrackLock(const std::shared_ptr<SequenceModel>& model,
                   const std::shared_ptr<ledra::AbstractSequenceTrack>& track, bool lock);

/// Runs a click or message handler; a failure (a track or model gone, a strict look-up that
/// misses) is reported as a warning and ends the handler, never the program.
void Guarded(const char* where, const std::function<void()>& handler);

} // namespace TrackHeaderControls

} // namespace kesp::ui::sequence
