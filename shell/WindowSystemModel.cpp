#include "shell/WindowSystemModel.h"

#include "common/FieldChangeMsg.h"

namespace kesp::ui {

std::shared_ptr<WindowSystemModel> WindowSystemModel::Create(const std::shared_ptr<common::KespDocument>& document)
{
    return std::shared_ptr<WindowSystemModel>(new WindowSystemModel(document));
}

WindowSystemModel::WindowSystemModel(const std::shared_ptr<common::KespDocument>& document)
    : CommonModel(ModelWindowSystem, document)
{
}

WindowSystemModel::~WindowSystemModel() = default;

qvtl::QvID WindowSystemModel::ID() const { return m_id; }

int WindowSystemModel::CurrentScreen() const { return m_currentScreen; }

void WindowSystemModel::SetCurrentScreen(int screenType)
{
    m_currentScreen = screenType;
    common::FieldChangeMsg message;
    message.type = 2200;
    message.id = m_id;
    message.field = 1301;
    Notify(message);
}

} // namespace kesp::ui
