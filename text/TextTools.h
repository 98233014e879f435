#pragma once

#include "engines/ledra/text/TextTokenFormat.h"

#include <QMetaType>
#include <QVariant>

#include <memory>
#include <vector>

namespace kesp::ledra {
class TextBox;
class TextToken;
} // namespace kesp::ledra

/// A format's outline list travels in a QVariant (format attribute 3).
Q_DECLARE_METATYPE(std::vector<kesp::ledra::TextTokenFormat::Outline>)

namespace kesp::ui::common {

class CommonModel;

/// What every text command does around its change of a text box.
class TextTools {
public:
    /// Refits point text to the bounds its layout gives (the document's text layouts) and tells
    /// the model's views that the box's text changed (field 3400 of the text box).
    static void RefreshTextBox(const std::shared_ptr<CommonModel>& model, const std::shared_ptr<ledra::TextBox>& box);
    /// Gives the token the box's format equal to its own with one attribute replaced:
    /// 0 family, face and face key (three strings), 1 size, 2 colour, 3 outlines, 4 character
    /// spacing, 5 line spacing, 6 capitalization, 7 script, 8 underline, 9 strikethrough,
    /// 10 vertical scale, 11 horizontal scale, 12 baseline shift, 13 stroke location. A value that
    /// does not convert gives 0, false or no outlines; a token without a format is left alone.
    static void SetTokenFormatField(const std::shared_ptr<ledra::TextBox>& box,
                                    const std::shared_ptr<ledra::TextToken>& token, int code, const QVariant& value);
};

} // namespace kesp::ui::common
