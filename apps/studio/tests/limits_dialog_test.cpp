// The limits dialog: what it takes as a limit, what it refuses and why, and a command that
// goes back and forth between its argument list and the line shown.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "apps/studio/limits_dialog.h"

class LimitsDialogTest : public QObject {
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
};

QTEST_MAIN(LimitsDialogTest)
#include "limits_dialog_test.moc"
