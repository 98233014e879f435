#pragma once

#include "widgets/KespDialog.h"

#include <memory>

namespace kesp::ui::sequence {

/// Asks how clips that would land on existing clips are pasted: over them (Overlay, the default
/// button), pushing them later (Insert) or onto new tracks (Create). Each button emits its
/// signal and then accepts; Escape and closing emit nothing. Tab moves the default button to
/// the button that takes the focus.
class PasteConflictsDialog : public common::KespDialog {
    Q_OBJECT

public:
    explicit PasteConflictsDialog(QWidget* parent);
    ~PasteConflictsDialog() override;

signals:
    void Overlay();
    void Insert();
    void Create();

protected:
    bool focusNextPrevChild(bool next) override;

private:
    struct Ui;
    std::unique_ptr<Ui> ui;
};

} // namespace kesp::ui::sequence
