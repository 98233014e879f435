/*
 * Forwards the viewer's requests to the full-screen preview widget and settles at compile time
 * whether the widget can take them. A trait tests the widget type for five members; if one is
 * missing, the queries give fixed answers and the setters do nothing, so callers need no
 * conditional code. Each public function goes through a template, because `if constexpr` drops the
 * untaken branch uncompiled only where its condition depends on a template parameter.
 */
#include "viewer/actions/PreviewSwitch.h"

#include "viewer/FullScreenPreviewWidget.h"

#include <QAction>
#include <QPointer>

#include <type_traits>
#include <utility>

namespace kesp::ui::viewer::PreviewSwitch {

namespace {

using Preview = common::FullScreenPreviewWidget;

template <class W, class = void>
struct HasSwitch : std::false_type {
};

// Matches only when all five expressions compile; the getters are tried on a const widget, so a
// non-const IsEnabled() would make the whole switch count as absent.
template <class W>
struct HasSwitch<
    W,
    std::void_t<decltype(std::declval<const W&>().IsEnabled()), decltype(std::declval<const W&>().Screen()),
                decltype(std::declval<W&>().SetFeatureEnabled(true, true)), decltype(std::declval<W&>().SetScreen(0)),
                decltype(&W::FeatureEnabledChanged)>> : std::true_type {
};

template <class W>
bool EnabledOf([[maybe_unused]] const W* preview)
{
    if constexpr (HasSwitch<W>::value)
        return preview && preview->IsEnabled();
    else
        return false;
}

template <class W>
int ScreenOf([[maybe_unused]] const W* preview)
{
    if constexpr (HasSwitch<W>::value)
        return preview ? preview->Screen() : -1;
    else
        return -1;
}

template <class W>
void Switch([[maybe_unused]] W* preview, [[maybe_unused]] bool enable, [[maybe_unused]] bool store)
{
    if constexpr (HasSwitch<W>::value) {
        if (preview)
            preview->SetFeatureEnabled(enable, store);
    }
}

template <class W>
void MoveTo([[maybe_unused]] W* preview, [[maybe_unused]] int index)
{
    if constexpr (HasSwitch<W>::value) {
        if (preview)
            preview->SetScreen(index);
    }
}

template <class W>
void Follow([[maybe_unused]] W* preview, [[maybe_unused]] QAction* action)
{
    if constexpr (HasSwitch<W>::value) {
        // Passes on later changes only, so the caller must set the action's first check itself.
        if (preview && action)
            QObject::connect(preview, &W::FeatureEnabledChanged, action, &QAction::setChecked);
    }
}

} // namespace

bool IsAvailable() { return HasSwitch<Preview>::value; }

bool IsEnabled(const Preview* preview) { return EnabledOf(preview); }

int ScreenIndex(const Preview* preview) { return ScreenOf(preview); }

void SetEnabled(Preview* preview, bool enable, bool store) { Switch(preview, enable, store); }

void SetScreen(Preview* preview, int index) { MoveTo(preview, index); }

void FollowEnabled(Preview* preview, QAction* action) { Follow(preview, action); }

} // namespace kesp::ui::viewer::PreviewSwitch
