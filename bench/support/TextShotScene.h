#pragma once

// What the text benchmarks share: their filler text and a document holding one empty shot.

#include "common/application/KespDocument.h"
#include "composition/CompositionModel.h"
#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/text/TextTokenFormat.h"

#include <memory>
#include <string>

namespace zdbench {

/// `characters` characters of words in lines of 100 (the last of each a line break).
inline std::wstring FillerText(int characters)
{
    const std::wstring words = L"the quick brown fox jumps over a lazy dog while seven wizards box ";
    std::wstring text;
    while (int(text.size()) < characters) {
        const int column = int(text.size()) % 100;
        text += column == 99 ? L'\n' : words[std::size_t(text.size()) % words.size()];
    }
    return text;
}

/// DejaVu Sans Book at `size` pixels.
inline std::shared_ptr<kesp::ledra::TextTokenFormat> DejaVuFormat(int size)
{
    auto format = std::make_shared<kesp::ledra::TextTokenFormat>();
    format->SetFamilyName(L"DejaVu Sans");
    format->SetFaceName(L"DejaVu Sans");
    format->SetFaceKey(L"Book");
    format->SetSize(size);
    return format;
}

/// A document whose project holds one empty shot of 100 frames at 25 fps, with its model.
struct TextShotScene {
    std::shared_ptr<kesp::ui::common::KespDocument> document = std::make_shared<kesp::ui::common::KespDocument>();
    std::shared_ptr<kesp::ledra::Project> project;
    std::shared_ptr<kesp::ledra::CompositionAsset> shot;
    std::shared_ptr<kesp::ui::composition::CompositionModel> model;

    TextShotScene()
    {
        kesp::ledra::AudioVideoSettings settings;
        settings.SetFrameRate(25.0);
        settings.SetFrameCount(100);
        project = kesp::ledra::Project::Create(settings);
        shot = kesp::ledra::CompositionAsset::Create(L"Shot", settings);
        project->Assets().All().PushBack(shot);
        document->SetProject(project);
        document->InitializeGraphics();
        model = kesp::ui::composition::CompositionModel::Create(document, shot);
        model->Reset();
    }
};

} // namespace zdbench
