// SPDX-License-Identifier: MIT
#include "forms/dial_pad/MainUnit.h"

#include "dialer/dialerPlus.h"
#include "dialer/place_call.h"
#include "forms/common/error_display.h"
#include "forms/common/form_layout.h"
#include "forms/common/images.h"
#include "forms/dial_pad/SetupUnit.h"
#include "forms/dial_pad/number_field_history.h"
#include "forms/dial_pad/window_docking.h"
#include "forms/rubrica/RubricaUnit.h"
#include "phonebook/file/phonebook_file.h"
#include "phonebook/phonebook_document.h"
#include "platform/api/prompter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

namespace telvox {

namespace {

const QString kAboutText = QStringLiteral("Telvox V 1.0\n"
                                          "Compositore telefonico con rubrica\n"
                                          "(c) Vardolin Software\n"
                                          "\n"
                                          "Questo programma è gratuito: potete usarlo e distribuirlo liberamente,\n"
                                          "senza alcuna garanzia e a vostro rischio.");

// Keypad digits and keypad Enter still count as unmodified, while Shift, Ctrl, Alt or Meta make
// this false.
bool noModifier(const QKeyEvent* event)
{
    return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

TFormMain::TFormMain(Services services, QWidget* parent) : QWidget(parent), m_services(services)
{
    setObjectName("FormMain");
    setWindowTitle("Telvox - di Vardolin");
    setWindowIcon(images::appIcon());
    // CustomizeWindowHint with only these hints leaves no maximise button; with setFixedSize
    // below, the pad cannot be resized.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(193, 157);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 239, 255));
    setPalette(pal);
    // The font is set before the controls exist so they inherit 11 pixels. The number field and
    // the credits override it later.
    SetFontPixelSize(this, 11);

    // showEvent, moveEvent and resizeEvent all call m_docking, so it must exist before the window
    // can be shown.
    m_docking = new WindowDocking(this);

    // The dialer gets the prompter, serial ports and telephony from the services and is owned by
    // this window.
    Dialer1 = new TDialer(m_services.prompter, m_services.serialPorts, m_services.telephony, this);
    Dialer1->setObjectName("Dialer1");

    buildControls();
}

TFormMain::~TFormMain() = default;

void TFormMain::buildControls()
{
    FLD_Numero = place(new QLineEdit(this), "FLD_Numero", 2, 5, 183, 24);
    QPalette numberPalette = FLD_Numero->palette();
    numberPalette.setColor(QPalette::Base, QColor(0, 0, 85));
    numberPalette.setColor(QPalette::Text, QColor(0, 255, 0));
    FLD_Numero->setPalette(numberPalette);
    SetFontPixelSize(FLD_Numero, 13);
    FLD_Numero->setFrame(true);
    // Up and Down walk through the numbers called.
    m_numbers = new NumberFieldHistory(FLD_Numero);

    Tastiera = place(new QFrame(this), "Tastiera", 2, 30, 97, 125);
    Tastiera->setAutoFillBackground(true);
    QPalette padPalette = Tastiera->palette();
    padPalette.setColor(QPalette::Window, QColor(238, 239, 255));
    Tastiera->setPalette(padPalette);

    static constexpr int lefts[] = {6, 36, 66};
    static constexpr int tops[] = {64, 35, 6}; // rows 1-3, 4-6, 7-9
    for (int digit = 0; digit <= 9; ++digit) {
        const QByteArray name = "B" + QByteArray::number(digit);
        // For digit 5, lefts[4 % 3] = 36 and tops[4 / 3] = 35, the middle of the pad. Digit 0 is
        // placed at left 6, top 94, under 1.
        const int left = digit == 0 ? 6 : lefts[(digit - 1) % 3];
        const int top = digit == 0 ? 94 : tops[(digit - 1) / 3];
        B[digit] = place(new QPushButton(QString::number(digit), Tastiera), name.constData(), left, top, 25, 25);
        // digit is captured by value, so each button appends its own digit.
        connect(B[digit], &QPushButton::clicked, this, [this, digit] { BClick(digit); });
    }
    BP = place(new QPushButton("P", Tastiera), "BP", 36, 94, 25, 25);
    // P appends a comma, which modem dial strings take as a pause.
    BP->setToolTip("PAUSA");
    connect(BP, &QPushButton::clicked, this, &TFormMain::BPClick);
    BC = place(new QPushButton("C", Tastiera), "BC", 66, 94, 25, 25);
    BC->setToolTip("CANCELLA");
    connect(BC, &QPushButton::clicked, this, &TFormMain::BCClick);

    // Besides clicks, Enter presses this button whenever the focus is not on a push button.
    BTN_Chiama = place(new QPushButton(images::telephone(), "Chiama", this), "BTN_Chiama", 104, 30, 81, 25);
    connect(BTN_Chiama, &QPushButton::clicked, this, &TFormMain::BTN_ChiamaClick);

    // The picture buttons take no focus, so they are left out of the tab order below.
    Rubrica = PlaceImageButton(this, "Rubrica", 104, 58, images::book(), "Rubrica");
    connect(Rubrica, &QToolButton::clicked, this, &TFormMain::RubricaClick);
    Setup = PlaceImageButton(this, "Setup", 132, 58, images::tools(), "Setup");
    connect(Setup, &QToolButton::clicked, this, &TFormMain::SetupClick);
    Info = PlaceImageButton(this, "Info", 160, 58, images::help(), "Informazioni");
    connect(Info, &QToolButton::clicked, this, &TFormMain::InfoClick);

    auto* credit1 = place(new QLabel("Telvox 1.0", this), "Credito1", 111, 94, 66, 11);
    auto* credit2 = place(new QLabel("di Vardolin", this), "Credito2", 109, 106, 70, 11);
    for (QLabel* label : {credit1, credit2}) {
        SetFontPixelSize(label, 9);
        label->setAlignment(Qt::AlignCenter);
    }

    // Escape also clicks this button. close() goes through closeEvent, which may keep the window
    // open.
    AT = place(new QPushButton(images::tick(), "Esci", this), "AT", 104, 127, 81, 25);
    connect(AT, &QPushButton::clicked, this, &TFormMain::ATClick);

    // The number field comes first, so it has the focus when the window opens.
    QWidget* order[] = {FLD_Numero, B[7], B[8], B[9], B[4], B[5], B[6], B[1], B[2], B[3], B[0], BP, BC, BTN_Chiama, AT};
    // Consecutive pairs are chained, so Tab follows the pad's visual order from the 7-8-9 row down
    // to 0, P and C.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    FLD_Numero->setFocus();

    // Keys reach the window's handlers from the fourteen buttons; the number
    // field only passes on Enter and Escape.
    for (QPushButton* button : {B[0], B[1], B[2], B[3], B[4], B[5], B[6], B[7], B[8], B[9], BP, BC, BTN_Chiama, AT})
        button->installEventFilter(this);
    // The field is filtered too, but handleWindowKey takes only Enter and Escape from it.
    FLD_Numero->installEventFilter(this);
}

void TFormMain::setCallHistory(CallHistory* history)
{
    m_numbers->setHistory(history);
}

void TFormMain::setWindows(TFormSetup* formSetup, TFormRubrica* formRubrica)
{
    // Either pointer may be null; every use below checks before dereferencing.
    m_formSetup = formSetup;
    m_formRubrica = formRubrica;
    // The lambda is handed over, not its result, so docking sees whether the book is loaded at the
    // time it asks.
    m_docking->setBook(m_formRubrica, [this] { return phoneBookLoaded(); });
}

void TFormMain::BClick(int digit)
{
    // Digits always go at the end of the number, wherever the text cursor is.
    FLD_Numero->setText(FLD_Numero->text() + QString::number(digit));
}

void TFormMain::BPClick()
{
    FLD_Numero->setText(FLD_Numero->text() + ",");
}

void TFormMain::BCClick()
{
    FLD_Numero->clear();
}

void TFormMain::ATClick()
{
    // FormClose may refuse the close through closeEvent, so the window can stay open.
    close();
}

void TFormMain::callNumber(const QString& number)
{
    FLD_Numero->setText(number);
    // Going through click() rather than BTN_ChiamaClick means a disabled button, during a call,
    // ignores the request.
    BTN_Chiama->click();
}

void TFormMain::InfoClick()
{
    m_services.prompter.message(MessageKind::Plain, kAboutText, MessageButtons::Ok);
}

void TFormMain::SetupClick()
{
    // exec() is modal and returns only when the setup dialog is closed.
    if (m_formSetup)
        m_formSetup->exec();
}

void TFormMain::RubricaClick()
{
    if (!m_formRubrica)
        return;
    // The same button shows the book window or hides it again.
    if (m_formRubrica->isVisible()) {
        m_formRubrica->hide();
        return;
    }
    m_formRubrica->show();
    m_formRubrica->raise();
    m_formRubrica->activateWindow();
    // Docking is told only after the book window is shown, so it can place it beside the pad.
    m_docking->bookShown();
}

void TFormMain::BTN_ChiamaClick()
{
    // The button stays disabled for the whole call, so Enter or callNumber cannot start a second
    // call meanwhile. The guard re-enables it on every exit, exceptions included.
    BTN_Chiama->setEnabled(false);
    const auto enableAgain = qScopeGuard([this] { BTN_Chiama->setEnabled(true); });

    // The typed text is kept before PlaceCall because the callback may overwrite the field with
    // the shown number. The history records what was typed.
    const QString typed = FLD_Numero->text();
    const CallOutcome outcome =
        PlaceCall(*Dialer1, typed, callSettings(), m_formSetup ? m_formSetup->dialingRules() : DialingRules{},
                  [this](const QString& shown) { FLD_Numero->setText(shown); });
    // The phone book is passed only when it is loaded; otherwise null is passed.
    m_numbers->record(outcome, typed, phoneBookLoaded() ? &m_phoneBook->book() : nullptr,
                      m_formSetup ? m_formSetup->dialingRules() : DialingRules{});
    // Only a failed outcome is reported, quoting the status text.
    if (outcome.failed()) {
        m_services.prompter.message(MessageKind::Information,
                                    "Chiamata non riuscita!\nIl sistema ha riportato il seguente errre:\n" +
                                        outcome.status,
                                    MessageButtons::Ok);
    }
}

// Keeps the call in the history, with the contacts whose number it is when
// the phone book is open.

// The live settings, read from the settings dialog's controls at every call.
CallSettings TFormMain::callSettings() const
{
    // Without a setup dialog, the call uses default-constructed settings.
    return m_formSetup ? m_formSetup->values() : CallSettings{};
}

// --- Keyboard --------------------------------------------------------------

bool TFormMain::FormKeyDown(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
        // chopped(1) on empty text would be out of range, so the count drops to 0 and nothing
        // changes.
        FLD_Numero->setText(FLD_Numero->text().chopped(FLD_Numero->text().isEmpty() ? 0 : 1));
        return true;
    case Qt::Key_Space:
        // The pause is added and the key swallowed, so the focused button is
        // not pressed by it.
        BP->click();
        return true;
    case Qt::Key_Delete:
        // Delete clicks C, which clears the whole number.
        BC->click();
        return true;
    default:
        // Unhandled keys fall through to FormKeyPress in handleWindowKey.
        return false;
    }
}

bool TFormMain::FormKeyPress(const QString& text)
{
    // The typed text is tested, not the key code, so both main-row and keypad digits match, as
    // long as it is exactly one character '0'..'9'.
    if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')) {
        // Typing "7" gives index 7, so B[7] is clicked and appends 7.
        B[text.at(0).unicode() - '0']->click();
        return true;
    }
    return false;
}

bool TFormMain::handleWindowKey(QKeyEvent* event, QWidget* focused)
{
    const int key = event->key();
    // Enter is consumed even when the target button is disabled, so it never reaches the field or
    // the parent.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && noModifier(event)) {
        // The focused button takes Enter; elsewhere the default button does.
        auto* button = qobject_cast<QPushButton*>(focused);
        // When focus is on the number field or nowhere, Enter goes to Chiama.
        QPushButton* target = button ? button : BTN_Chiama;
        if (target->isEnabled())
            target->click();
        return true;
    }
    if (key == Qt::Key_Escape && noModifier(event)) {
        // Escape presses Esci, which closes the window through closeEvent.
        if (AT->isEnabled())
            AT->click();
        return true;
    }
    // In the field, Backspace, Delete, Space and digits keep their normal editing behaviour.
    if (focused == FLD_Numero)
        return false; // the field edits its own text
    if (FormKeyDown(key))
        return true;
    return FormKeyPress(event->text());
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    // The watched widget serves as the focused one: a filtered button or the field receives keys
    // only while it has focus.
    if (event->type() == QEvent::KeyPress)
        return handleWindowKey(static_cast<QKeyEvent*>(event), qobject_cast<QWidget*>(watched));
    // A push button acts on Space, so its release is hidden as well and the button's own Space
    // handling never sees half a key stroke.
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
        watched != FLD_Numero)
        return true; // the matching press was swallowed too
    return QWidget::eventFilter(watched, event);
}

void TFormMain::keyPressEvent(QKeyEvent* event)
{
    // A key that a focused control left unused bubbles up to here: the number
    // field ignores e.g. Alt+Delete or Ctrl+5, and those must not clear the
    // number or append a digit. The window's own handlers run only while no
    // control has the focus (the buttons' keys were handled in eventFilter).
    const QWidget* focused = focusWidget();
    // With null as the focused widget, Enter goes to Chiama.
    if ((!focused || focused == this) && handleWindowKey(event, nullptr))
        return;
    // Keys a focused control ignored reach the base class untouched.
    QWidget::keyPressEvent(event);
}

// --- Placement -------------------------------------------------------------

void TFormMain::FormConstrainedResize()
{
    // The placement itself is left entirely to the docking object.
    m_docking->place();
}

bool TFormMain::phoneBookLoaded() const
{
    // This is false when no phone book document is attached or it has not been loaded.
    return m_phoneBook && m_phoneBook->loaded();
}

void TFormMain::showEvent(QShowEvent* event)
{
    // The base handler runs first; the centring and docking setup happen only on the first show.
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Centred the first time; the placement rule takes over right after.
    CenterOnScreen(this);
    // Docking learns of the first show only after centring, so it starts from the centred
    // position.
    m_docking->padShownFirst();
}

void TFormMain::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Every move is forwarded so the docking rule can follow the pad.
    m_docking->padMoved();
}

void TFormMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resizes are forwarded for the same reason as moves.
    m_docking->padResized();
}

// --- Closing ---------------------------------------------------------------

bool TFormMain::SavePhoneBook()
{
    // The scope guard restores the cursor even when save() throws, which FormClose catches.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    return m_phoneBook->save();
}

bool TFormMain::FormClose()
{
    // With no book or no changes, the window closes without asking.
    if (!m_phoneBook || !m_phoneBook->modified())
        return true;
    bool saved = false;
    try {
        // A book that could not be read is replaced only when the user says
        // so; it is kept as a backup either way.
        if (!m_phoneBook->unreadable() || confirmReplacingUnreadableBook())
            saved = SavePhoneBook();
    } catch (const std::exception& error) {
        // A save that failed half way left rubrica.csv whole: the user is
        // told why, then decides as for any save that did not happen.
        ShowError(m_services.prompter, error);
    }
    // Reached when the save returned false, threw, or replacing an unreadable book was declined.
    if (saved)
        return true;
    // Yes closes without saving; No makes FormClose return false, so closeEvent keeps the window
    // open.
    const Answer answer = m_services.prompter.message(
        MessageKind::Confirmation, "Non è stato possibile salvare le modifiche effetuate!\nVuoi uscire senza salvare?",
        MessageButtons::YesNo);
    return answer == Answer::Yes;
}

bool TFormMain::confirmReplacingUnreadableBook()
{
    const QString directory = QString::fromStdString(m_phoneBook->directory().string());
    // The question shows the full path: the book's directory joined with kPhoneBookFileName.
    const QString file = QDir(directory).filePath(QString::fromUtf8(kPhoneBookFileName));
    const QString question =
        QString::fromUtf8("La rubrica non era leggibile all'apertura:\n%1\nVuoi sostituirla con la "
                          "rubrica attuale? Il file attuale resterà come copia di riserva.")
            .arg(file);
    return m_services.prompter.message(MessageKind::Confirmation, question, MessageButtons::YesNo) == Answer::Yes;
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    if (!FormClose()) {
        // Ignoring the event keeps the pad open with its unsaved book.
        event->ignore();
        return;
    }
    event->accept();
    // The other windows are hidden only once the close has been accepted.
    if (m_formRubrica)
        m_formRubrica->hide();
    if (m_formSetup)
        m_formSetup->hide();
}

} // namespace telvox
