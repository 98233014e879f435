#pragma once

#include "LayerCommandsFixture.h"

#include "common/Message.h"
#include "engines/ledra/effects/EffectInstance.h"
#include "engines/ledra/layers/GradeLayer.h"

#include <QString>

namespace zdtest {

/// The last MoveMsg a model dispatched, with its parents.
class MoveRecorder : public kesp::ui::common::ModelObserverAdaptor<kesp::ui::common::CommonModel> {
public:
    void OnMessage(const kesp::ui::common::Message& message) override
    {
        if (message.Type() == 3)
            last = static_cast<const kesp::ui::common::MoveMsg&>(message);
    }
    kesp::ui::common::MoveMsg last;
};

/// The layer-command fixture with helpers for effects (with layer and mask pickers) and grade
/// layers, and the serialised project as one text.
class StructureFixture : public LayerCommandsFixture {
protected:
    using EffectPtr = std::shared_ptr<kesp::ledra::EffectInstance>;

    /// An effect of the plug-in type with picker properties (nothing picked) and two ordinary
    /// float properties "amount" and "size".
    static EffectPtr MakeEffect(int pluginType, const std::vector<std::string>& layerPickers = {},
                                const std::vector<std::string>& maskPickers = {})
    {
        using namespace kesp::ledra;
        const EffectPtr effect = EffectInstance::Create(qvtl::QvID(), pluginType, 1, L"Effect");
        for (const auto& name : layerPickers)
            effect->Properties()->CreateProperty(name, PropertyValue(qvtl::QvID::Null()));
        for (const auto& name : maskPickers)
            effect->Properties()->CreateProperty(name, PropertyValue(qvtl::QvID::Null()));
        effect->Properties()->CreateProperty("amount", PropertyValue(1.0f));
        effect->Properties()->CreateProperty("size", PropertyValue(2.0f));
        effect->SetPickerPropertyNames(layerPickers, maskPickers);
        return effect;
    }
    /// Puts the effect at the end of the layer's list of its category, as a loaded project has it.
    void Attach(const EffectPtr& effect, const std::shared_ptr<kesp::ledra::AbstractLayer>& owner) const
    {
        using kesp::ledra::EffectInstance;
        auto& list = effect->EffectCategory() == EffectInstance::CategoryBehavior ? owner->BehaviorDazezov()
            : effect->EffectCategory() == EffectInstance::CategoryGeometry        ? owner->GeometryDazezov()
                                                                                  : owner->Dazezov();
        list.PushBack(effect);
        effect->SetParent(owner->ID(), owner->ParentCompositionID(), 0);
    }
    static void Pick(const EffectPtr& effect, const std::string& name, const qvtl::QvID& id)
    {
        effect->Properties()->SetStaticValue(name, kesp::ledra::PropertyValue(id));
    }
    static qvtl::QvID Picked(const EffectPtr& effect, const std::string& name)
    {
        return boost::get<qvtl::QvID>(effect->Properties()->StaticValue(name));
    }
    std::shared_ptr<kesp::ledra::GradeLayer> Grade(const std::wstring& name) const
    {
        return kesp::ledra::GradeLayer::Create(name, 640, 360, 0, 250);
    }
    /// Inserts a layer of the composite shot at `index`, as a loaded project has it.
    void InsertAt(const std::shared_ptr<kesp::ledra::AbstractLayer>& added, std::size_t index) const
    {
        added->SetParentComposition(composition->ID(),
                                    std::static_pointer_cast<kesp::ledra::LayerContainer>(composition));
        composition->Layers().Insert(index, added);
    }

    /// The whole project as XML text.
    QString ProjectXml() const
    {
        kesp::ledra::XmlDocument xml;
        project->Serialize(xml, xml.AppendRootElementNode(QStringLiteral("Root")));
        return xml.ToXmlString();
    }
};

} // namespace zdtest

/// Serialised projects print as their text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }
