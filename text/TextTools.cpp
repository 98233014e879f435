#include "text/TextTools.h"

#include "app/KespDocument.h"
#include "common/CommonModel.h"
#include "engines/glarn/text/GlarnTextData.h"
#include "engines/ledra/text/TextBox.h"
#include "engines/ledra/text/TextToken.h"
#include "text/commands/TextParagraphCmd.h"

#include <QColor>
#include <QStringList>

#include <algorithm>

namespace kesp::ui::common {

namespace {

constexpr int kTextField = 3400;

template <typename T>
T Converted(const QVariant& value)
{
    bool ok = false;
    if constexpr (std::is_same_v<T, bool>) {
        return value.canConvert<bool>() ? value.toBool() : false;
    } else if constexpr (std::is_same_v<T, int>) {
        const int v = value.toInt(&ok);
        return ok ? v : 0;
    } else {
        const float v = value.toFloat(&ok);
        return ok ? v : 0.0f;
    }
}

} // namespace

void TextTools::RefreshTextBox(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box)
{
    if (!box)
        return;
    const auto document = model ? model->Document() : nullptr;
    if (box->Mode() == ledra::TextBox::TextMode_Point && document && document->TextData()) {
        QPointF a;
        QPointF b;
        document->TextData()->GetTextBoundingBox(box.get(), a, b);
        box->SetMinX(static_cast<float>(std::min(a.x(), b.x())));
        box->SetMaxX(static_cast<float>(std::max(a.x(), b.x())));
        box->SetMinY(static_cast<float>(std::min(a.y(), b.y())));
        box->SetMaxY(static_cast<float>(std::max(a.y(), b.y())));
    }
    NotifyTextBoxField(model, box, kTextField);
}

void TextTools::SetTokenFormatField(const std::shared_ptr<ledra::TextBox>& box,
                                    const std::shared_ptr<ledra::TextToken>& token, int code, const QVariant& value)
{
    using Format = ledra::TextTokenFormat;
    const ledra::TextTokenFormatPtr format = token ? token->Format() : nullptr;
    if (!box || !format)
        return;
    std::wstring family = format->FamilyName();
    std::wstring face = format->FaceName();
    std::wstring key = format->FaceKey();
    int size = format->Size();
    ledra::KespColor colour = format->Color();
    std::vector<Format::Outline> outlines = format->Outlines();
    float characterSpacing = format->CharacterSpacing();
    float lineSpacing = format->LineSpacing();
    auto capitalization = format->Capitalization();
    auto script = format->Script();
    bool underline = format->Underline();
    bool strikethrough = format->Strikethrough();
    float verticalScale = format->VerticalScale();
    float horizontalScale = format->HorizontalScale();
    float baselineShift = format->BaselineShift();
    auto strokeLocation = format->GetStrokeLocation();
    switch (code) {
    case 0: {
        // Family, face and face key, or nothing at all.
        const QStringList names = value.toStringList();
        if (names.size() != 3)
            return;
        family = names[0].toStdWString();
        face = names[1].toStdWString();
        key = names[2].toStdWString();
        break;
    }
    case 1: size = Converted<int>(value); break;
    case 2: {
        const QColor c = value.value<QColor>();
        colour = ledra::KespColor(float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()), false);
        break;
    }
    case 3:
        outlines = value.canConvert<std::vector<Format::Outline>>() ? value.value<std::vector<Format::Outline>>()
                                                                    : std::vector<Format::Outline>();
        break;
    case 4: characterSpacing = Converted<float>(value); break;
    case 5: lineSpacing = Converted<float>(value); break;
    case 6: capitalization = static_cast<Format::CapitalizationType>(Converted<int>(value)); break;
    case 7: script = static_cast<Format::ScriptType>(Converted<int>(value)); break;
    case 8: underline = Converted<bool>(value); break;
    case 9: strikethrough = Converted<bool>(value); break;
    case 10: verticalScale = Converted<float>(value); break;
    case 11: horizontalScale = Converted<float>(value); break;
    case 12: baselineShift = Converted<float>(value); break;
    case 13: strokeLocation = static_cast<Format::StrokeLocation>(Converted<int>(value)); break;
    default: return;
    }
    token->SetFormat(box->TextFormat(family, face, key, size, colour, outlines, characterSpacing, lineSpacing,
                                     capitalization, script, underline, strikethrough, verticalScale, horizontalScale,
                                     baselineShift, strokeLocation));
}

} // namespace kesp::ui::common
