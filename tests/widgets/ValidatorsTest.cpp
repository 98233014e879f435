#include "widgets/FileNameValidator.h"
#include "widgets/FramerateValidator.h"
#include "widgets/StringLengthValidator.h"

#include "ShownWindow.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace kesp::ui::common;

namespace {

struct Verdict {
    QString text;
    QValidator::State state;
};

QValidator::State Validate(const QValidator& validator, QString& text)
{
    int pos = text.size();
    return validator.validate(text, pos);
}

TEST(FramerateValidation, StatesOfTypedRates)
{
    FramerateValidator validator(1.0, 100.0, nullptr);
    const Verdict rows[] = {
        {"25", QValidator::Acceptable},    {"29.97", QValidator::Acceptable},   {"29.970", QValidator::Acceptable},
        {"59.94", QValidator::Acceptable}, {"23.976", QValidator::Acceptable},  {"1", QValidator::Acceptable},
        {"100", QValidator::Acceptable},   {"29.98", QValidator::Intermediate}, {"29.", QValidator::Intermediate},
        {"", QValidator::Intermediate},    {"0", QValidator::Intermediate},     {"100.5", QValidator::Intermediate},
        {"101", QValidator::Intermediate}, {"25.5", QValidator::Intermediate},  {"1.2.3", QValidator::Intermediate},
    };
    for (const Verdict& row : rows) {
        QString text = row.text;
        EXPECT_EQ(Validate(validator, text), row.state) << row.text.toStdString();
    }
}

TEST(FramerateValidation, EveryValidationReportsItsOutcome)
{
    FramerateValidator validator(1.0, 100.0, nullptr);
    QSignalSpy spy(&validator, &FramerateValidator::ValidStateChanged);
    for (const char* typed : {"30", "30.", "abc", "59.94"}) {
        QString text = typed;
        Validate(validator, text);
    }
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.at(0).at(0).toBool(), true);
    EXPECT_EQ(spy.at(1).at(0).toBool(), false);
    EXPECT_EQ(spy.at(2).at(0).toBool(), false);
    EXPECT_EQ(spy.at(3).at(0).toBool(), true);
}

TEST(FramerateValidation, TypingLeavesOnlyDigitsAndStops)
{
    QLineEdit edit;
    edit.setValidator(new FramerateValidator(1.0, 100.0, &edit));
    QTest::keyClicks(&edit, "2a5");
    EXPECT_EQ(edit.text(), "25");
    EXPECT_TRUE(edit.hasAcceptableInput());
}

TEST(FramerateValidation, FixUpRoundsToTheNearestRate)
{
    const std::pair<const char*, const char*> rows[] = {
        {"25.5", "26"},     {"29.5", "29.97"}, {"30.1", "30"}, {"59.9", "59.94"},
        {"23.9", "23.976"}, {"150", "100"},    {"0.2", "1"},   {"60.2", "60"},
    };
    FramerateValidator validator(1.0, 100.0, nullptr);
    for (const auto& [typed, fixed] : rows) {
        QString text = typed;
        validator.fixup(text);
        EXPECT_EQ(text, fixed) << typed;
    }
}

TEST(FramerateValidation, FixUpOfNoNumberPutsBackTheLastAcceptedText)
{
    FramerateValidator validator(12.5, 100.0, nullptr);
    QString empty;
    validator.fixup(empty);
    EXPECT_EQ(empty, "12.5") << "before any acceptable input it is the minimum";

    QString good = "48";
    ASSERT_EQ(Validate(validator, good), QValidator::Acceptable);
    QString bad = ".";
    validator.fixup(bad);
    EXPECT_EQ(bad, "48");

    QString fixed = "30.1";
    validator.fixup(fixed);
    QString again;
    validator.fixup(again);
    EXPECT_EQ(again, "30") << "a repaired text is the last accepted one";
}

class NameValidation : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit = new QLineEdit;
        window = std::make_unique<zdtest::ShownWindow>(edit, QSize(200, 24));
        ASSERT_TRUE(window->Exposed());
    }
    void TearDown() override { QToolTip::hideText(); }

    QLineEdit* edit = nullptr;
    std::unique_ptr<zdtest::ShownWindow> window;
};

TEST_F(NameValidation, LengthBoundsAreCountedWithoutSurroundingBlanks)
{
    StringLengthValidator validator(5, edit);
    QSignalSpy spy(&validator, &StringLengthValidator::ValidStateChanged);
    const Verdict rows[] = {
        {"a", QValidator::Acceptable},      {"  abcde  ", QValidator::Acceptable}, {"", QValidator::Intermediate},
        {"    ", QValidator::Intermediate}, {"abcdef", QValidator::Intermediate},
    };
    for (const Verdict& row : rows) {
        QString text = row.text;
        EXPECT_EQ(Validate(validator, text), row.state) << row.text.toStdString();
    }
    EXPECT_EQ(spy.count(), int(std::size(rows)));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "The string must be between 1 and 5 characters long");

    QString ok = "abc";
    Validate(validator, ok);
    QTRY_VERIFY2(!QToolTip::isVisible(), "an acceptable text hides the tip");
}

TEST_F(NameValidation, LengthFixUpPutsBackTheLastAcceptableText)
{
    StringLengthValidator fresh(5, edit);
    QString text = "toolong";
    fresh.fixup(text);
    EXPECT_EQ(text, "");

    StringLengthValidator seeded("Shot", 5, edit);
    QString blank = "   ";
    seeded.fixup(blank);
    EXPECT_EQ(blank, "Shot");
}

TEST_F(NameValidation, FileNamesKeepForbiddenCharactersAsIntermediate)
{
    FileNameValidator validator(edit);
    const Verdict rows[] = {
        {"Preset 1", QValidator::Acceptable}, {"a/b", QValidator::Intermediate},
        {"a.b", QValidator::Intermediate},    {"   ", QValidator::Intermediate},
        {"", QValidator::Intermediate},       {"x:y", QValidator::Intermediate},
        {"q?", QValidator::Intermediate},     {"back\\slash", QValidator::Intermediate},
    };
    for (const Verdict& row : rows) {
        QString text = row.text;
        EXPECT_EQ(Validate(validator, text), row.state) << row.text.toStdString();
    }
}

TEST_F(NameValidation, ASlashTypedStaysShownAndLeavingRestoresTheName)
{
    auto* validator = new FileNameValidator(edit);
    edit->setValidator(validator);
    QSignalSpy spy(validator, &FileNameValidator::ValidStateChanged);
    QTest::keyClicks(edit, "a/");
    EXPECT_EQ(edit->text(), "a/");
    EXPECT_FALSE(edit->hasAcceptableInput());
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().startsWith("A file name cannot be empty"));
    EXPECT_GE(spy.count(), 2);

    QString text = edit->text();
    validator->fixup(text);
    EXPECT_EQ(text, "a") << "the last acceptable name";

    FileNameValidator fresh(edit);
    QString nothing = "/";
    fresh.fixup(nothing);
    EXPECT_EQ(nothing, "untitled");
}

TEST(FileNameValidation, WithoutAWidgetParentNoTipIsShown)
{
    FileNameValidator validator(nullptr);
    QString text = "bad/";
    EXPECT_EQ(Validate(validator, text), QValidator::Intermediate);
    EXPECT_FALSE(QToolTip::isVisible());
}

} // namespace
