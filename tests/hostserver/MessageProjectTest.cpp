/*
 * Builds message projects directly through hostserver::CreateMessageProject, with no server
 * process, and checks their frame size, their length and how their text is split into tokens.
 */
#include "hostserver/ProjectCache.h"

#include "engines/ledra/assets/CompositionAsset.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/layers/TextLayer.h"
#include "engines/ledra/project/Project.h"
#include "engines/ledra/sequence/EditorSequence.h"
#include "engines/ledra/text/TextToken.h"

#include <gtest/gtest.h>

using namespace kesp;

namespace {

// Counts the character tokens of the first text layer found in a composition asset; later text
// layers are ignored. Without a text layer the result is -1, so the empty-text case, which expects
// 0, still proves that the layer exists.
int CharacterTokens(const std::shared_ptr<ledra::Project>& project)
{
    for (const auto& asset : project->Assets().All()) {
        if (asset->Type() != ledra::AssetType_Composition)
            continue;
        for (const auto& layer : std::static_pointer_cast<ledra::CompositionAsset>(asset)->Layers())
            if (layer->Type() == ledra::LayerType_Text) {
                int characters = 0;
                std::static_pointer_cast<ledra::TextLayer>(layer)->Text()->Tokens().ForEach(
                    [&](const ledra::TextTokenPtr& token) { characters += token->IsCharacter() ? 1 : 0; });
                return characters;
            }
    }
    return -1;
}

} // namespace

TEST(MessageProject, IsOneFrameOf600SquareWithATokenPerUtf16Unit)
{
    struct Case {
        std::wstring text;
        // Where wchar_t has 32 bits, the string with the emoji holds two elements, so its 3 can't
        // come from text.size().
        int tokens;
    };
    // A character outside the basic plane is two units, so two tokens.
    const std::vector<Case> cases = {{L"Too large", 9}, {L"a\U0001F600", 3}, {L"", 0}};
    for (const Case& c : cases) {
        const auto project = hostserver::CreateMessageProject(c.text);
        const auto& settings = project->Sequence()->Settings();
        EXPECT_EQ(settings.Width(), 600);
        EXPECT_EQ(settings.Height(), 600);
        EXPECT_EQ(settings.FrameCount(), 1);
        EXPECT_EQ(CharacterTokens(project), c.tokens);
    }
}
