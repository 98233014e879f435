#pragma once

#include <QObject>

namespace kesp::ui::common {

/// The pages of the options dialog, by the number that settings and requests use for them.
/// The dialog takes the names from here (`OptionsDialog::OptionsPage`, `OptionsDialog::General`,
/// ...); the hub's request to open a page carries one.
class OptionsPages {
    Q_GADGET

public:
    enum OptionsPage : int {
        General = 0,
        Display = 1,
        Render = 2,
        QualityProfiles = 3,
        PromptsAndWarnings = 4,
        Labels = 5,
        Cache = 6,
        ProxiesAndPreRenders = 7,
        AutoSave = 8,
        Shortcuts = 9,
        Export = 10,
        Interface = 12,
        Voiceover = 13,
    };
    Q_ENUM(OptionsPage)
};

using OptionsPage = OptionsPages::OptionsPage;

} // namespace kesp::ui::common
