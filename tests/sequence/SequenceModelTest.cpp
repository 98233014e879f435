/*
 * Checks which scope effects of a project get linked to a sequence model's plug-in services, and
 * that a row index and services belong to one model alone. The parameterised test writes a kind
 * and an owner into the project's metadata, puts an effect on the scope list, then creates the
 * model on the document. Linking happens in Reset(), not in Create(), so the effect's UIServices
 * object is looked at both before and after that call.
 */
#include "sequence/SequenceModel.h"
#include "common/application/KespDocument.h"
#include "common/rows/PluginHost.h"
#include "common/rows/PropertyIndex.h"
#include "common/rows/TreeItem.h"
#include "engines/ledra/core/AudioVideoSettings.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/project/Project.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using namespace kesp;
using ui::common::PluginHost::UIServices;

// One combination of metadata and its expected result. kind and ownerIsSequence are read only when
// their set flag is true, so a missing value is tried apart from a wrong one. Among the rows, only
// kind 1200 with the project's own sequence as owner links.
struct ScopeCase {
    const char* name;
    bool setKind;
    int kind;
    bool setOwner;
    bool ownerIsSequence;
    bool linked;
};

class SequenceServicesTest : public ::testing::TestWithParam<ScopeCase> { };

TEST_P(SequenceServicesTest, ScopeEffectsFollowTheCurrentTimeline)
{
    const ScopeCase row = GetParam();
    ledra::AudioVideoSettings settings;
    settings.SetFrameRate(25.0);
    settings.SetFrameCount(100);
    const auto project = ledra::Project::Create(settings);
    ASSERT_TRUE(project->Sequence());
    if (row.setKind)
        project->Metadata().SetIntegerValue(project->ID(), 11000, row.kind);
    if (row.setOwner)
        project->Metadata().SetQvIDValue(project->ID(), 11001,
                                         row.ownerIsSequence ? project->Sequence()->ID() : qvtl::QvID::Generate());
    const auto effect =
        ledra::EffectInstance::Create(qvtl::QvID::Generate(), ledra::EffectInstance::VisualEffect, 1, L"S");
    const auto services = std::make_shared<UIServices>();
    effect->SetUIServices(services);
    project->ScopeDazezov().push_back(effect);
    // A null entry follows the effect, so the rebuild has to get past it.
    project->ScopeDazezov().push_back(nullptr);
    const auto document = std::make_shared<ui::common::KespDocument>();
    document->SetProject(project);

    const auto model = ui::sequence::SequenceModel::Create(document);
    // Silent until its first rebuild: nothing is linked yet.
    EXPECT_FALSE(services->CurrentObject());
    model->Reset();

    ASSERT_TRUE(model->PluginServices());
    EXPECT_EQ(services->CurrentObject() == model->PluginServices(), row.linked) << row.name;
    EXPECT_EQ(services->IsAvailable(), row.linked) << row.name;
    if (row.linked) {
        // The record names the sequence model, which the plug-in operations act on.
        EXPECT_EQ(model->PluginServices()->Model(), model);
        EXPECT_EQ(ui::common::PluginHost::GetPluginServices(*effect), model->PluginServices());
    } else {
        // Without a link the lookup throws; it does not return null.
        EXPECT_THROW(ui::common::PluginHost::GetPluginServices(*effect), std::runtime_error);
    }
}

INSTANTIATE_TEST_SUITE_P(Metadata, SequenceServicesTest,
                         ::testing::Values(ScopeCase{"this sequence", true, 1200, true, true, true},
                                           ScopeCase{"a composite shot", true, 1404, true, true, false},
                                           ScopeCase{"another sequence", true, 1200, true, false, false},
                                           ScopeCase{"no kind", false, 0, true, true, false},
                                           ScopeCase{"no owner", true, 1200, false, false, false}));

TEST(SequenceModelRows, TheModelsOwnIndexFindsItsRows)
{
    const auto document = std::make_shared<ui::common::KespDocument>();
    const auto model = ui::sequence::SequenceModel::Create(document);
    // The document has not been given a project here, and the call reports 0 linked effects
    // instead of failing.
    EXPECT_EQ(model->LinkScopeEffects(), 0);
    const auto other = ui::sequence::SequenceModel::Create(document);
    const auto row = ui::common::TreeItem::CreateObjectItem(qvtl::QvID::Generate(), "Clip", 1203, 0);
    model->Rows().Add(row);
    EXPECT_EQ(model->Rows().FindByID(row->ID()), row);
    // Both models share the document, yet a row added to one cannot be found through the other.
    EXPECT_FALSE(other->Rows().FindByID(row->ID()));
    EXPECT_NE(model->PluginServices(), other->PluginServices());
    model->Rows().Remove(row);
    EXPECT_EQ(model->Rows().Size(), 0u);
}

} // namespace
