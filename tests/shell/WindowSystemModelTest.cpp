#include "shell/WindowSystemModel.h"
#include "app/KespDocument.h"
#include "common/FieldChangeMsg.h"
#include "common/ModelObserverAdaptor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using kesp::ui::WindowSystemModel;
using namespace kesp::ui::common;

namespace {

class Recorder : public ModelObserverAdaptor<WindowSystemModel> {
public:
    std::vector<FieldChangeMsg> changes;
    void OnMessage(const Message& message) override
    {
        if (const auto* change = dynamic_cast<const FieldChangeMsg*>(&message))
            changes.push_back(*change);
    }
};

TEST(WindowSystemModelTest, ScreenChangeIsAnnouncedAsItsField)
{
    auto document = std::make_shared<KespDocument>();
    const auto model = WindowSystemModel::Create(document);
    EXPECT_EQ(model->ModelKind(), CommonModel::ModelWindowSystem);
    EXPECT_EQ(model->CurrentScreen(), WindowSystemModel::ScreenHome);
    EXPECT_FALSE(model->ID().IsNull());
    Recorder recorder;
    recorder.SetModel(model);

    model->SetCurrentScreen(WindowSystemModel::ScreenDazezov);
    EXPECT_EQ(model->CurrentScreen(), WindowSystemModel::ScreenDazezov);
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].type, 2200);
    EXPECT_EQ(recorder.changes[0].id, model->ID());
    EXPECT_EQ(recorder.changes[0].field, 1301);
}

} // namespace
