#pragma once

#include "common/CommonModel.h"

#include <memory>

namespace kesp::ui {

/// The model of the window system (model kind 4): which screen the main window shows. So far
/// it holds the current screen only; the screen layouts join it with the docking containers.
class WindowSystemModel : public common::CommonModel {
    Q_OBJECT

public:
    enum ScreenType : int {
        ScreenHome = 0,
        ScreenDazezov = 2,
    };

    static std::shared_ptr<WindowSystemModel> Create(const std::shared_ptr<common::KespDocument>& document);
    ~WindowSystemModel() override;

    qvtl::QvID ID() const override;

    /// The screen shown: 0 home, 2 effects; 0 at first.
    int CurrentScreen() const;
    /// Stores the screen type and announces it as a field-change message (object kind 2200,
    /// the model's identifier, field 1301).
    void SetCurrentScreen(int screenType);

private:
    explicit WindowSystemModel(const std::shared_ptr<common::KespDocument>& document);

    qvtl::QvID m_id;
    int m_currentScreen = ScreenHome;
};

} // namespace kesp::ui
