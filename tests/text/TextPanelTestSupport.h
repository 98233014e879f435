#pragma once

// What the Text panel's tests share: a DejaVu Sans format, a shown panel on a timeline model,
// the character tokens of a box, the caret and a selection placed as the viewer's editing
// places them, and the mouse release that ends an interactive edit.

#include "common/TimelineModel.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "engines/ledra/text/TextTokenFormat.h"
#include "text/TextPanelWidget.h"
#include "text/TextPanelWidgetModel.h"
#include "text/commands/TextParagraphCmd.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zdtest {

inline std::shared_ptr<kesp::ledra::TextTokenFormat> DejaVu(
    int size, const kesp::ledra::KespColor& color = kesp::ledra::KespColor(1, 1, 1, 1, false))
{
    auto format = std::make_shared<kesp::ledra::TextTokenFormat>();
    format->SetFamilyName(L"DejaVu Sans");
    format->SetFaceName(L"DejaVu Sans");
    format->SetFaceKey(L"Book");
    format->SetSize(size);
    format->SetColor(color);
    return format;
}

/// A Text panel observing `model`, shown at a size where every group is laid out.
inline std::unique_ptr<kesp::ui::common::TextPanelWidget> ShowTextPanel(
    const std::shared_ptr<kesp::ui::common::TimelineModel>& model)
{
    auto panel = std::make_unique<kesp::ui::common::TextPanelWidget>(nullptr);
    panel->SetModel(model);
    panel->resize(600, 900);
    panel->show();
    EXPECT_NE(panel->findChild<kesp::ui::common::TextPanelWidgetModel*>(), nullptr);
    return panel;
}

/// The character tokens of the box, in order.
inline std::vector<std::shared_ptr<kesp::ledra::TextToken>> CharacterTokens(const kesp::ledra::TextBox& box)
{
    std::vector<std::shared_ptr<kesp::ledra::TextToken>> characters;
    for (auto t = box.Tokens().Head(); t; t = t->Next())
        if (t->IsCharacter())
            characters.push_back(t);
    return characters;
}

/// Selects `from` through `to` with the caret on `to`, as the viewer's in-place editing does
/// (the box is being edited), and tells the model.
inline void PlaceSelection(const std::shared_ptr<kesp::ui::common::CommonModel>& model,
                           const std::shared_ptr<kesp::ledra::TextBox>& box,
                           const std::shared_ptr<kesp::ledra::TextToken>& from,
                           const std::shared_ptr<kesp::ledra::TextToken>& to)
{
    box->SetEditingMode(true);
    box->SetSelectionStart(from);
    box->SetSelectionEnd(to);
    box->SetCursor(to, 0);
    kesp::ui::common::NotifyTextBoxField(model, box, 3400);
}

/// Puts the caret on `token` without a selection, as the viewer's in-place editing does (the
/// box is being edited), and tells the model.
inline void PlaceCaret(const std::shared_ptr<kesp::ui::common::CommonModel>& model,
                       const std::shared_ptr<kesp::ledra::TextBox>& box,
                       const std::shared_ptr<kesp::ledra::TextToken>& token)
{
    box->SetEditingMode(true);
    box->ClearSelection();
    box->SetCursor(token, 0);
    kesp::ui::common::NotifyTextBoxField(model, box, 3400);
}

/// Ends an interactive edit: the mouse release closes the open editing filters.
inline void ReleaseMouse(QWidget* target)
{
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

} // namespace zdtest
