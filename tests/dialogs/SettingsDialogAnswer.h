#pragma once

#include "media/CompositionSettingsDialog.h"
#include "support/ModalDialogAnswer.h"

namespace zdtest {

/// While `run` runs, the first composite-shot settings dialog that shows is handed to `answer`
/// once it is on screen (a dialog closed before it is mapped upsets the X server).
inline void AnswerSettingsDialog(const std::function<void(kesp::ui::media::CompositionSettingsDialog*)>& answer,
                                 const std::function<void()>& run)
{
    AnswerModalDialog<kesp::ui::media::CompositionSettingsDialog>(answer, run);
}

} // namespace zdtest
