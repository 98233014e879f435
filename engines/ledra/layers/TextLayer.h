#pragma once

#include "engines/ledra/layers/AbstractLayer.h"
#include "engines/ledra/text/TextBox.h"

namespace kesp::ledra {

/// A layer of text (layer type 6): its text box and the size of its text area.
///
///   <TextLayer> common parts, <Width/> <Height/> <IncludeInDepthMap/> <TextBox/> </TextLayer>
/// Files written before layers held their text have no <TextBox>; they read with an empty one.
class TextLayer : public AbstractLayer {
public:
    static std::shared_ptr<TextLayer> Create(const std::wstring& name, float width, float height,
                                             FrameNumber startFrame, FrameNumber endFrame);

    LayerType Type() const override { return LayerType_Text; }
    bool HasVideo(const AssetList&) const override { return true; }
    QString ElementName() const override;

    /// Size of the text area in pixels (not whole numbers).
    float Width() const { return m_width; }
    void SetWidth(float width) { m_width = width; }
    float Height() const { return m_height; }
    void SetHeight(float height) { m_height = height; }
    /// The text, never null.
    const TextBoxPtr& Text() const { return m_text; }
    void SetText(const TextBoxPtr& text) { m_text = text ? text : TextBox::Create(); }

    bool IncludeInDepthMap() const { return m_includeInDepthMap; }
    void SetIncludeInDepthMap(bool include) { m_includeInDepthMap = include; }

protected:
    void WriteContent(XmlNode& element) const override;
    void ReadContent(const XmlNode& element) override;
    LayerPtr Clone(unsigned options) const override;
    void RenewOwnIdentifiers() override;

private:
    friend class AbstractLayer;
    TextLayer() = default;
    TextLayer(const TextLayer& source, unsigned options);

    float m_width = 0.0f;
    float m_height = 0.0f;
    bool m_includeInDepthMap = true;
    TextBoxPtr m_text = TextBox::Create();
};

} // namespace kesp::ledra
