#pragma once

#include "engines/ledra/sequence/VisualObject.h"
#include "engines/ledra/text/TextBox.h"

namespace kesp::ledra {

/// A visual clip that shows a text box (content type 1). Children after the visual parts: <TextBox/>
class TextVisualObject : public VisualObject {
public:
    /// A clip of the text box (a new empty box when null) outside any sequence.
    static std::shared_ptr<TextVisualObject> Create(const TextBoxPtr& text = nullptr);
    static std::shared_ptr<TextVisualObject> CreateEmpty() { return Create(); }

    ContentKind ContentType() const override { return Content_Text; }
    QString ElementName() const override { return QStringLiteral("TextVisualObject"); }
    const TextBoxPtr& Text() const { return m_text; }

    /// Visual, geometry and behaviour effects.
    bool SupportsPlugin(int pluginType) const override { return pluginType == 0 || pluginType == 4 || pluginType == 5; }
    bool SupportsBehaviorDazezov() const override { return true; }

    explicit TextVisualObject(const TextBoxPtr& text);
    TextVisualObject(const TextVisualObject& source, unsigned options);

protected:
    std::shared_ptr<AbstractSequenceObject> Clone(unsigned options) const override;
    void WriteContent(XmlSink& sink) const override;
    void ReadContent(const XmlNode& element) override;

private:
    TextBoxPtr m_text;
};

} // namespace kesp::ledra
