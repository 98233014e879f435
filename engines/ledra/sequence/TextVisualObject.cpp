/*
 * Keeps a text box as the content of a visual clip. Copying a clip copies the box too, while
 * reading puts a new box in place of the current one. Writing and reading both handle the visual
 * parts first and the TextBox element second.
 */
#include "engines/ledra/sequence/TextVisualObject.h"

#include "engines/ledra/project/CopyOptions.h"
#include "engines/ledra/xml/XmlHelper.h"
#include "engines/ledra/xml/XmlSink.h"

namespace kesp::ledra {

// Null is replaced here because the copy constructor and WriteContent use m_text without checking
// it.
TextVisualObject::TextVisualObject(const TextBoxPtr& text)
    : m_text(text ? text : TextBox::Create())
{
}

TextVisualObject::TextVisualObject(const TextVisualObject& source, unsigned options)
    : VisualObject(source, options)
    , m_text(source.m_text->Copy())
{
    // The render thread's copy shows the text the input method is composing.
    if ((options & CopyOption_RenderCopy) == CopyOption_RenderCopy)
        m_text->TakeCompositionOf(*source.m_text);
}

std::shared_ptr<TextVisualObject> TextVisualObject::Create(const TextBoxPtr& text)
{
    auto clip = std::make_shared<TextVisualObject>(text);
    clip->SetName(L"Text");
    return clip;
}

std::shared_ptr<AbstractSequenceObject> TextVisualObject::Clone(unsigned options) const
{
    return std::make_shared<TextVisualObject>(*this, options);
}

void TextVisualObject::WriteContent(XmlSink& sink) const
{
    WriteVisual(sink);
    sink.Tree([this](XmlNode& element) { m_text->Serialize(element); });
}

void TextVisualObject::ReadContent(const XmlNode& element)
{
    ReadVisual(element);
    // A pointer copied from Text() before this still refers to the former box.
    m_text = TextBox::CreateFromXml(XmlHelper::RequiredChild(element, QStringLiteral("TextBox")));
}

} // namespace kesp::ledra
