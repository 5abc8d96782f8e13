// Studio's dialogs: what the limits dialog takes as a limit, what it refuses and why, and a
// command that goes back and forth between its argument list and the line shown; the computed
// channel's dialog and the unit it proposes.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "apps/studio/channel_dialog.h"
#include "apps/studio/limits_dialog.h"

class StudioDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void limitsAreNumbersAndLowIsNotAboveHigh() {
        const struct {
            const char* low;
            const char* high;
            bool ok;
            std::optional<double> expectedLow;
            std::optional<double> expectedHigh;
        } cases[] = {
            {"1.5", "4.5", true, 1.5, 4.5},
            {"", "4.5", true, std::nullopt, 4.5},
            {" -2e-3 ", "", true, -0.002, std::nullopt},
            {"", "", true, std::nullopt, std::nullopt},
            {"3", "3", true, 3.0, 3.0},
            {"5", "4", false, std::nullopt, std::nullopt},
            {"abc", "4", false, std::nullopt, std::nullopt},
            {"1", "inf", false, std::nullopt, std::nullopt},
            {"nan", "", false, std::nullopt, std::nullopt},
        };
        for (const auto& c : cases) {
            studio::LimitsDialog dialog("bench", "DC voltage", "V", {});
            dialog.findChild<QLineEdit*>("lowLimit")->setText(c.low);
            dialog.findChild<QLineEdit*>("highLimit")->setText(c.high);
            const auto chosen = dialog.chosen();
            QCOMPARE(chosen.has_value(), c.ok);
            auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            QCOMPARE(ok->isEnabled(), c.ok);
            QCOMPARE(dialog.findChild<QLabel*>("limitsProblem")->text().isEmpty(), c.ok);
            if (!chosen) continue;
            QCOMPARE(chosen->limits.low, c.expectedLow);
            QCOMPARE(chosen->limits.high, c.expectedHigh);
        }
    }

    // The command as arguments: a path with a blank or a quote stays one argument, and what
    // is shown reads back as the same list.
    void theCommandKeepsItsArguments() {
        studio::LimitsChoice current;
        current.limits = {1.0, 2.0};
        current.bell = true;
        current.command = {"/usr/bin/notify-send", "limit passed", "say \"hi\"", "$HOME;rm"};
        studio::LimitsDialog dialog("bench", "DC voltage", "V", current);
        QCOMPARE(dialog.findChild<QLineEdit*>("lowLimit")->text(), QString("1"));
        QVERIFY(dialog.findChild<QCheckBox*>("limitBell")->isChecked());
        const auto chosen = dialog.chosen();
        QVERIFY(chosen);
        QCOMPARE(chosen->command, current.command);
        QVERIFY(chosen->bell);
        dialog.findChild<QLineEdit*>("limitCommand")->clear();
        QVERIFY(dialog.chosen()->command.isEmpty());
    }

    void theChannelsUnitFollowsItsInputsUntilTyped() {
        using studio::Combination;
        QCOMPARE(studio::combinedUnit(Combination::Product, "V", "A"), QString("W"));
        QCOMPARE(studio::combinedUnit(Combination::Ratio, "V", "A"), QString("Ω"));
        QCOMPARE(studio::combinedUnit(Combination::Ratio, "W", "A"), QString("V"));
        QCOMPARE(studio::combinedUnit(Combination::Product, "V", "Hz"), QString("V·Hz"));
        QCOMPARE(studio::combinedUnit(Combination::Ratio, "V", "V"), QString());
        QCOMPARE(studio::combinedUnit(Combination::Scaled, "V", "A"), QString("V"));

        studio::ChannelDialog dialog({"supply", "load"}, {"V", "A"});
        auto* unit = dialog.findChild<QLineEdit*>("channelUnit");
        QCOMPARE(unit->text(), QString("W"));
        QVERIFY(!dialog.chosen());  // no name yet
        dialog.findChild<QLineEdit*>("channelName")->setText("input power");
        auto chosen = dialog.chosen();
        QVERIFY(chosen);
        QCOMPARE(chosen->recipe.unit, std::string("W"));
        QCOMPARE(chosen->a, std::size_t(0));
        QCOMPARE(chosen->b, std::size_t(1));
        auto* kind = dialog.findChild<QComboBox*>("channelKind");
        kind->setCurrentIndex(1);
        QCOMPARE(unit->text(), QString("Ω"));
        dialog.findChild<QComboBox*>("channelB")->setCurrentIndex(0);
        QVERIFY(!dialog.chosen());  // A and B the same meter
        // Scaled: a shunt of 0.1 Ω read as a voltage gives a current; the unit typed stays.
        kind->setCurrentIndex(2);
        unit->selectAll();
        QTest::keyClicks(unit, "A");  // typed over the proposed "V"
        dialog.findChild<QLineEdit*>("channelFactor")->setText("10");
        dialog.findChild<QLineEdit*>("channelOffset")->setText("-0.5");
        dialog.findChild<QComboBox*>("channelA")->setCurrentIndex(1);
        chosen = dialog.chosen();
        QVERIFY(chosen);
        QCOMPARE(chosen->recipe.combination, Combination::Scaled);
        QCOMPARE(chosen->recipe.factor, 10.0);
        QCOMPARE(chosen->recipe.offset, -0.5);
        QCOMPARE(chosen->recipe.unit, std::string("A"));
        dialog.findChild<QLineEdit*>("channelFactor")->setText("0");
        QVERIFY(!dialog.chosen());  // a factor of 0 computes nothing
    }
};

QTEST_MAIN(StudioDialogsTest)
#include "studio_dialogs_test.moc"
