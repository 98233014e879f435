#pragma once

#include "../tools/ToolsShotFixture.h"

#include "composition/actions/CompositionActions.h"
#include "composition/actions/EditActionSet.h"
#include "composition/tools/CompositionTools.h"

#include <QMessageBox>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace zdtest {

/// The tools' shot with the panel's action collection over it; warnings the tools would show in
/// a box are collected in `warnings` instead.
class ActionsShotFixture : public ToolsShotFixture {
protected:
    void SetUp() override
    {
        ToolsShotFixture::SetUp();
        MakeActions();
    }
    void TearDown() override
    {
        kesp::ui::composition::CompositionTools::WarningBox =
            kesp::ui::composition::CompositionTools::DefaultWarningBox;
        actions.reset();
        ToolsShotFixture::TearDown();
    }
    /// Makes the collection and takes the warning box over.
    void MakeActions()
    {
        actions = kesp::ui::composition::CompositionActions::Create(model, &panel, shot->ID());
        kesp::ui::composition::CompositionTools::WarningBox = [this](QWidget*, const QString& text,
                                                                     QMessageBox::StandardButtons,
                                                                     const QString&) { warnings.append(text); };
    }
    const kesp::ui::composition::EditActionSet& Edit() const { return actions->EditActions(); }

    QWidget panel;
    std::shared_ptr<kesp::ui::composition::CompositionActions> actions;
    QStringList warnings;
};

} // namespace zdtest
