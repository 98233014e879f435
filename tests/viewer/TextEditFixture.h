#pragma once

// A text layer on the control fixture's shot with its in-place editing control, the layer
// selected so that the control edits it.

#include "common/SignalSlotController.h"
#include "common/application/KespDocument.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "viewer/controls/ControlFactory.h"
#include "viewer/selection/CanvasSelection.h"
#include "viewer/textcontrols/TextEditControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zdtest {

template <typename Base>
class TextEditFixture : public Base {
protected:
    /// The layer holding `words` (after `prepare`, when given), added on top of the shot with
    /// its editing control; the control edits once `Select` runs.
    void AddText(const std::wstring& words, const std::function<void(kesp::ledra::TextLayer&)>& prepare = nullptr)
    {
        this->document->InitializeGraphics();
        this->document->SetSignalSlotController(hub);
        this->BuildLayers(1);
        text = kesp::ledra::TextLayer::Create(L"Text", 400, 400, 0, 100);
        text->Text()->SetText(words);
        if (prepare)
            prepare(*text);
        text->SetParentComposition(this->shot->ID(), std::static_pointer_cast<kesp::ledra::LayerContainer>(this->shot));
        this->shot->Layers().PushBack(text);
        this->model->Reset();
    }
    /// The editing control made and the layer selected: the control edits.
    void StartEditing()
    {
        control = std::dynamic_pointer_cast<kesp::ui::viewer::TextEditControl>(
            kesp::ui::viewer::ControlFactory::Create(1025, this->ObjectOf(text), this->manager));
        ASSERT_TRUE(control);
        kesp::ui::viewer::AddToSelection(this->proxy, 1506, text->ID(), false);
        control->updateSelection();
        ASSERT_TRUE(control->IsEditing());
    }

    const std::shared_ptr<kesp::ledra::TextBox>& box() const { return text->Text(); }
    /// The token at a position of the token list (0 the head paragraph token).
    std::shared_ptr<kesp::ledra::TextToken> Token(int index) const
    {
        auto t = box()->Tokens().Head();
        for (int i = 0; i < index && t; ++i)
            t = t->Next();
        return t;
    }

    std::shared_ptr<kesp::ui::common::SignalSlotController> hub =
        std::make_shared<kesp::ui::common::SignalSlotController>();
    std::shared_ptr<kesp::ledra::TextLayer> text;
    std::shared_ptr<kesp::ui::viewer::TextEditControl> control;
};

} // namespace zdtest
