#pragma once

// A saved project whose red-plane shot holds one point text layer "Title" in DejaVu Sans, 48
// points, for the walkthroughs of the Text panel.

#include "ViewerE2EFixture.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/properties/PropertyManager.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextTokenFormat.h"

#include "support/TempFolder.h"

namespace {

/// Writes the project as `fileName` into `folder`, the text `text` in `color` at `at`; its path,
/// with the shot's and the text layer's identifiers.
QString WriteTextLayerProject(zdtest::TempFolder& folder, const QString& fileName, const std::wstring& text,
                              const kesp::ledra::KespColor& color, const qvtl::matl::QvPoint<3, float>& at,
                              qvtl::QvID& shotId, qvtl::QvID& textId)
{
    using namespace kesp::ledra;
    Editor editor;
    const auto shot = editor.NewRedPlaneShotProject().first;
    shotId = shot->ID();
    auto format = std::make_shared<TextTokenFormat>();
    format->SetFamilyName(L"DejaVu Sans");
    format->SetFaceName(L"DejaVu Sans");
    format->SetFaceKey(L"Book");
    format->SetSize(48);
    format->SetColor(color);
    auto layer = TextLayer::Create(L"Title", 10, 10, 0, 50);
    auto box = TextBox::Create(format);
    box->SetText(text, box->GetTextFormats().front());
    box->SetMode(TextBox::TextMode_Point);
    layer->SetText(box);
    layer->Properties()->SetStaticValue("position", PropertyValue(at));
    layer->SetParentComposition(shot->ID(), std::static_pointer_cast<LayerContainer>(shot));
    shot->Layers().PushBack(layer);
    textId = layer->ID();
    const QString path = folder.Path(fileName);
    EXPECT_TRUE(editor.window->SaveProjectToFile(path));
    return path;
}

} // namespace
