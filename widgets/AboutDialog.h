#pragma once

#include "common/settings/EditionConstants.h"

#include <QDialog>

#include <memory>

namespace kesp::ui::common {

class KespDocument;

/// The about box: logo, program version, the notices of the components the program uses in a
/// read-only field and the maker's legal notice. A frameless, application-modal dialog that
/// deletes itself on close and closes on a click anywhere outside the notices field (it grabs the
/// mouse and keyboard while shown, so a click outside its window reaches it too) or on a key
/// release.
class AboutDialog : public QDialog {
public:
    /// `edition` is the product edition code (5000 this product, 6000 the sibling edition).
    AboutDialog(const std::shared_ptr<KespDocument>& document, QWidget* parent,
                KespProductEdition edition = kZavoraEdition);
    ~AboutDialog() override;

    /// The notices text of an edition: the translation folder's own "AboutLicenseWin.txt" for
    /// `language` when it has one, else the compiled-in text; empty when neither can be read.
    static QString ReadNotices(const QString& language, KespProductEdition edition);

protected:
    bool event(QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace kesp::ui::common
