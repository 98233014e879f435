#include "engines/kivo/IntegerComboBox.h"

#include <QSignalBlocker>

namespace kesp::ui::kivo {

IntegerComboBox::IntegerComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // Receivers that record or queue the signal need the argument's type name.
    qRegisterMetaType<int32_t>("int32_t");
    // Every programmatic change runs with the signals blocked, so what arrives here is the user's.
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, &IntegerComboBox::OnCurrentIndexChanged);
}

IntegerComboBox::~IntegerComboBox() = default;

void IntegerComboBox::SetEditorData(const IntegerListEditor& entries)
{
    const QSignalBlocker blocker(this);
    const bool hadValue = currentIndex() >= 0;
    const int32_t value = Value();
    clear();
    for (const IntegerListEditor::Entry& entry : entries.entries)
        addItem(entry.text, entry.value);
    const int index = hadValue ? findData(value) : -1;
    setCurrentIndex(index >= 0 ? index : (count() > 0 ? 0 : -1));
}

int32_t IntegerComboBox::Value() const { return currentIndex() < 0 ? 0 : currentData().toInt(); }

void IntegerComboBox::SetValue(int32_t value)
{
    const QSignalBlocker blocker(this);
    setCurrentIndex(findData(value));
}

void IntegerComboBox::showPopup()
{
    emit PopupWillBeShown();
    QComboBox::showPopup();
}

void IntegerComboBox::OnCurrentIndexChanged(int index)
{
    if (index >= 0)
        emit ValueChanged(itemData(index).toInt());
}

} // namespace kesp::ui::kivo
