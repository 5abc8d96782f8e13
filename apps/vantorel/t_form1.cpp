/*
 * Builds the fixed-size launcher window, picks one of two button sets from the system locale and
 * wires each button to its LauncherAction. The constructor must call createControls before
 * chooseLanguage, because chooseLanguage hides and captions the buttons that createControls makes.
 * Each English and Japanese pair shares one geometry, so only the shown button is seen. Clicks go
 * through openAction, which reports failures through the message service and emits
 * terminateRequested when an action ends the launcher.
 */
#include "apps/vantorel/t_form1.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "apps/vantorel/launcher_language.h"
#include "apps/vantorel/launcher_pictures.h"

namespace vantorel {
namespace {

constexpr int kFontPixelSize = 12;

QPushButton* makeButton(QWidget* parent, const char* name, QRect geometry) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setCursor(Qt::PointingHandCursor);
    // Neither flag is set, so no button acts as a default that Enter would press; the layout test
    // checks both flags.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

TForm1::TForm1(const LauncherServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_services(services) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Zentara Install"));
    setWindowIcon(programIcon());
    setFixedSize(kClientSize);

    // Button-face background; a fixed pixel font so that the fixed layout keeps fitting.
    QPalette palette = this->palette();
    // Copying the Button colour into the Window role gives the button-face background, and
    // autoFillBackground makes this top-level widget paint it.
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);
    QFont font = this->font();
    font.setPixelSize(kFontPixelSize);
    setFont(font);

    createControls();
    chooseLanguage();

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Moves the window so its centre meets the centre of the primary screen's free area. With
        // no screen, the window stays where the system puts it.
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TForm1::createControls() {
    m_installEnglishButton = makeButton(this, "Button1", QRect(164, 64, 161, 25));
    m_installJapaneseButton = makeButton(this, "Button2", QRect(164, 64, 161, 25));

    // Image1 is created after Button1 and Button2, whose box (164..325 x 64..89) lies inside the
    // picture's box (152..337 x 0..153), so the picture is lowered below all siblings further
    // down.
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setGeometry(152, 0, 185, 153);
    m_picture->setScaledContents(true);
    m_picture->setPixmap(QPixmap::fromImage(meterPicture()));

    m_manualEnglishButton = makeButton(this, "BtnCatEng", QRect(8, 40, 137, 25));
    m_manualJapaneseButton = makeButton(this, "BtnCatJpn", QRect(8, 40, 137, 25));
    m_exitButton = makeButton(this, "BtnCancel", QRect(260, 164, 75, 25));
    m_acrobatEnglishButton = makeButton(this, "Button3", QRect(4, 164, 153, 25));
    m_acrobatJapaneseButton = makeButton(this, "Button4", QRect(4, 164, 153, 25));

    // The logo, unscaled at the top left of its box, over the picture.
    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("Image2"));
    m_logo->setGeometry(260, 8, 61, 17);
    m_logo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_logo->setPixmap(QPixmap::fromImage(logo()));

    m_readmeEnglishButton = makeButton(this, "Button5", QRect(8, 96, 137, 25));
    m_readmeJapaneseButton = makeButton(this, "Button6", QRect(8, 96, 137, 25));

    // The button over the picture must stay above it.
    m_picture->lower();

    // Tab order; hidden buttons are skipped.
    QWidget* const order[] = {m_installEnglishButton,
                              m_installJapaneseButton,
                              m_manualEnglishButton,
                              m_manualJapaneseButton,
                              m_exitButton,
                              m_acrobatEnglishButton,
                              m_acrobatJapaneseButton,
                              m_readmeEnglishButton,
                              m_readmeJapaneseButton};
    // Chains each widget to the next: Button1, Button2, BtnCatEng, BtnCatJpn, BtnCancel, then
    // Button3 to Button6. Qt skips hidden widgets, so Tab visits only the five visible buttons.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    const std::pair<QPushButton*, ActionButton> actions[] = {
        {m_installEnglishButton, ActionButton::InstallZentaraEnglish},
        {m_installJapaneseButton, ActionButton::InstallZentaraJapanese},
        {m_manualEnglishButton, ActionButton::ManualEnglish},
        {m_manualJapaneseButton, ActionButton::ManualJapanese},
        {m_acrobatEnglishButton, ActionButton::InstallAcrobatEnglish},
        {m_acrobatJapaneseButton, ActionButton::InstallAcrobatJapanese},
        {m_readmeEnglishButton, ActionButton::ReadmeEnglish},
        {m_readmeJapaneseButton, ActionButton::ReadmeJapanese},
    };
    for (const auto& [button, action] : actions) {
        // The action is copied into each lambda, so every connection keeps its own button's value
        // after the local array is gone.
        connect(button, &QPushButton::clicked, this,
                [this, action = action] { openAction(action); });
    }
    connect(m_exitButton, &QPushButton::clicked, this, &TForm1::terminateRequested);
}

void TForm1::chooseLanguage() {
    // Runs once from the constructor. Captions are loaded as base + offset, so the Japanese Exit
    // caption is id 109 and the English one is id 9.
    const Language language = languageForLcid(m_services.locale.systemDefaultLcid());
    const unsigned base = stringBase(language);
    if (language == Language::Japanese) {
        for (QPushButton* button : {m_installEnglishButton, m_manualEnglishButton,
                                    m_acrobatEnglishButton, m_readmeEnglishButton}) {
            button->hide();
        }
    } else {
        for (QPushButton* button : {m_installJapaneseButton, m_manualJapaneseButton,
                                    m_acrobatJapaneseButton, m_readmeJapaneseButton}) {
            button->hide();
        }
    }

    // Every button gets its caption, hidden ones included; offset 8 is not used.
    const std::pair<QPushButton*, unsigned> captions[] = {
        {m_installEnglishButton, 0}, {m_installJapaneseButton, 1}, {m_manualEnglishButton, 6},
        {m_manualJapaneseButton, 7}, {m_acrobatEnglishButton, 2},  {m_acrobatJapaneseButton, 3},
        {m_readmeEnglishButton, 4},  {m_readmeJapaneseButton, 5},  {m_exitButton, 9},
    };
    for (const auto& [button, offset] : captions) {
        // A missing id yields an empty caption, not an error. With base 0, the English readme
        // button gets id 4 and the Japanese one gets id 5.
        button->setText(m_services.strings.caption(base + offset));
    }
}

void TForm1::openAction(ActionButton action) {
    const LauncherAction& what = LauncherAction::forButton(action);
    if (what.openOn(m_services.disc, m_services.opener) == OpenResult::Failed) {
        // On failure only the action's failure text is shown; the window stays open and nothing is
        // emitted.
        m_services.messages.show(QString::fromUtf8(what.failureText));
        return;
    }
    // Only the two setup actions are EndLauncher, so a manual, Acrobat installer or readme that
    // opened leaves the window open.
    if (what.afterSuccess == AfterSuccess::EndLauncher) emit terminateRequested();
}

}  // namespace vantorel
