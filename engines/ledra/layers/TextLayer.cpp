#include "engines/ledra/layers/TextLayer.h"

#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/xml/XmlDocument.h"
#include "engines/ledra/xml/XmlHelper.h"

namespace kesp::ledra {
namespace {

// A copy that keeps every identifier of the box, its formats and tokens goes through the
// box's own file form; the editing state is not part of a copy either way, except that the
// render thread's copy shows the text the input method is composing.
TextBoxPtr CopyText(const TextBox& source, unsigned options)
{
    if (!(options & CopyOption_KeepIdentifiers))
        return source.Copy();
    XmlDocument document;
    XmlNode root = document.AppendRootElementNode(QStringLiteral("Copy"));
    TextBoxPtr copy = TextBox::CreateFromXml(source.Serialize(root));
    if ((options & CopyOption_RenderCopy) == CopyOption_RenderCopy)
        copy->TakeCompositionOf(source);
    return copy;
}

} // namespace

std::shared_ptr<TextLayer> TextLayer::Create(const std::wstring& name, float width, float height,
                                             FrameNumber startFrame, FrameNumber endFrame)
{
    std::shared_ptr<TextLayer> layer(new TextLayer());
    layer->SetName(name);
    layer->SetStartFrame(startFrame);
    layer->SetEndFrame(endFrame);
    layer->m_width = width;
    layer->m_height = height;
    layer->InitializeProperties();
    return layer;
}

TextLayer::TextLayer(const TextLayer& source, unsigned options)
    : AbstractLayer(source, options)
    , m_width(source.m_width)
    , m_height(source.m_height)
    , m_includeInDepthMap(source.m_includeInDepthMap)
    , m_text(CopyText(*source.m_text, options))
{
}

QString TextLayer::ElementName() const { return QStringLiteral("TextLayer"); }

LayerPtr TextLayer::Clone(unsigned options) const { return LayerPtr(new TextLayer(*this, options)); }

// The box's formats and tokens are renewed as a copy of the layer renews them: through a copy
// of the box.
void TextLayer::RenewOwnIdentifiers() { m_text = CopyText(*m_text, CopyOption_None); }

void TextLayer::WriteContent(XmlNode& element) const
{
    XmlHelper::Append(element, QStringLiteral("Width"), static_cast<double>(m_width));
    XmlHelper::Append(element, QStringLiteral("Height"), static_cast<double>(m_height));
    XmlHelper::Append(element, QStringLiteral("IncludeInDepthMap"), m_includeInDepthMap);
    m_text->Serialize(element);
}

void TextLayer::ReadContent(const XmlNode& element)
{
    m_width = static_cast<float>(XmlHelper::ReadDouble(element, QStringLiteral("Width")));
    m_height = static_cast<float>(XmlHelper::ReadDouble(element, QStringLiteral("Height")));
    m_includeInDepthMap = XmlHelper::ReadBool(element, QStringLiteral("IncludeInDepthMap"));
    const XmlNode text = element.ChildNode(QStringLiteral("TextBox"));
    m_text = text.IsNull() ? TextBox::Create() : TextBox::CreateFromXml(text);
}

} // namespace kesp::ledra
