// The runtime's object of an effect instance: its entry points reached through the instance,
// the control's life kept in order per host handle, the preset list and triggered properties.

#include "engines/zelk/EffectPluginObject.h"
#include "engines/ledra/effects/EffectInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kesp;
using kesp::zelk::EffectEntryPoints;
using kesp::zelk::EffectPluginObject;

namespace {

/// Entry points that write down "<entry> <handle number>" for every call.
struct Recorder {
    EffectEntryPoints Entries()
    {
        EffectEntryPoints entries;
        entries.create = [this](auto&, const std::string&, const void* h) { Log("create", h); };
        entries.destroy = [this](auto&, const std::string&, const void* h) { Log("destroy", h); };
        entries.draw = [this](auto&, const std::string&, const void* h, int, auto&, int, int, double, double, double,
                              double, double, double, bool) { Log("draw", h); };
        entries.pen = [this](auto&, const std::string&, const void* h, int, int, int, int, double, double, double,
                             double, double, double, double, double, int, int, int, int& cursor) {
            Log("pen", h);
            cursor = 2;
        };
        entries.key = [this](auto&, const std::string&, const void* h, int, int, int symbol, const std::string&) {
            Log("key " + std::to_string(symbol), h);
        };
        entries.gainFocus = [this](auto&, const std::string&, const void* h, int) { Log("gain", h); };
        entries.loseFocus = [this](auto&, const std::string&, const void* h, int) { Log("lose", h); };
        entries.trigger = [this](auto&, const char* name, const ledra::PropertyValue* value, bool) {
            calls.push_back(std::string("trigger ") + name + (value ? " with value" : ""));
        };
        return entries;
    }
    void Log(const std::string& what, const void* handle)
    {
        calls.push_back(what + " " + std::to_string(handle == &first ? 1 : 2));
    }

    int first = 0;
    int second = 0;
    std::vector<std::string> calls;
};

} // namespace

TEST(EffectPluginObject, TheControlIsReachedThroughTheInstanceAndItsLifeKeptInOrderPerHandle)
{
    Recorder recorder;
    auto object = EffectPluginObject::Create(recorder.Entries());
    auto effect = ledra::EffectInstance::Create(qvtl::QvID::Generate(), 0, 1, L"Fx");
    EXPECT_EQ(effect->CustomControl(&recorder.first), nullptr) << "no runtime object yet";
    effect->SetPluginObject(object);
    auto control = effect->CustomControl(&recorder.first);
    ASSERT_NE(control, nullptr);

    int cursor = 0;
    control->Pen(effect, "k", &recorder.first, 0, 1, 10, 10, 1, 1, 1, 1, 1, 1, 1, 1, 10, 10, 0, cursor);
    control->Create(effect, "k", &recorder.first);
    control->Create(effect, "k", &recorder.first);
    control->Pen(effect, "k", &recorder.first, 0, 1, 10, 10, 1, 1, 1, 1, 1, 1, 1, 1, 10, 10, 0, cursor);
    control->Key(effect, "k", &recorder.first, 0, 0, 0xFFAB, "+");
    control->GainFocus(effect, "k", &recorder.first, 0);
    control->LoseFocus(effect, "k", &recorder.first, 0);
    control->Draw(effect, "k", &recorder.second, 0, qvtl::matl::QvMatrix<4, 4, float>(), 10, 10, 1, 1, 1, 1, 1, 1,
                  false);
    control->Destroy(effect, "k", &recorder.first);
    control->Destroy(effect, "k", &recorder.first);
    control->Key(effect, "k", &recorder.first, 0, 0, 65, "A");
    EXPECT_EQ(object->LiveControls(), 1u);
    EXPECT_EQ(cursor, 2);
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"create 1", "pen 1", "key 65451 1", "gain 1", "lose 1", "create 2", "draw 2",
                                        "destroy 1"}));
}

TEST(EffectPluginObject, APluginWithoutDrawingHasNoControlAndTriggersReachTheTriggerEntry)
{
    Recorder recorder;
    EffectEntryPoints entries = recorder.Entries();
    entries.draw = nullptr;
    auto object = EffectPluginObject::Create(entries);
    auto effect = ledra::EffectInstance::Create(qvtl::QvID::Generate(), 0, 1, L"Fx");
    effect->SetPluginObject(object);
    EXPECT_EQ(effect->CustomControl(&recorder.first), nullptr);
    const ledra::PropertyValue value(1);
    object->TriggerProperty(effect, "savePreset", nullptr, false);
    object->TriggerProperty(effect, "deletePreset", &value, false);
    object->TriggerProperty(effect, nullptr, nullptr, false);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"trigger savePreset", "trigger deletePreset with value"}));

    EXPECT_EQ(boost::get<std::wstring>(object->Properties()->StaticValue(EffectPluginObject::PresetListKey)), L"");
    object->SetPresetList(L"Default|Soft");
    EXPECT_EQ(
        boost::get<std::wstring>(effect->PluginObject()->Properties()->StaticValue(EffectPluginObject::PresetListKey)),
        L"Default|Soft");
}
