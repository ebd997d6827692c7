// SPDX-License-Identifier: MIT
#pragma once

#include "platform/api/services.h"

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QToolButton;
class QFrame;
class QKeyEvent;

namespace telvox {

class CallHistory;
class NumberFieldHistory;

class TDialer;
struct CallSettings;
class TFormSetup;
class TFormRubrica;
class PhoneBookDocument;
class WindowDocking;

// The dial pad: number field, key pad, call button, and the buttons that open
// the phone book, the settings and the about box. Closing it ends Telvox.
class TFormMain : public QWidget
{
    Q_OBJECT

public:
    explicit TFormMain(Services services, QWidget* parent = nullptr);
    ~TFormMain() override;

    // Wired at start-up, once all windows exist.
    void setWindows(TFormSetup* formSetup, TFormRubrica* formRubrica);
    // The phone book that is docked below, and saved when the dial pad closes.
    void setPhoneBookDocument(PhoneBookDocument* phoneBook) { m_phoneBook = phoneBook; }
    // Where the calls placed are kept; Up and Down in the number field walk
    // through them.
    void setCallHistory(CallHistory* history);

    QLineEdit* numberField() const { return FLD_Numero; }
    QPushButton* callButton() const { return BTN_Chiama; }
    TDialer& dialer() const { return *Dialer1; }

    // Key pad and buttons.
    void BClick(int digit);
    void BPClick();
    void BCClick();
    void BTN_ChiamaClick();
    void ATClick();
    void RubricaClick();
    void SetupClick();
    void InfoClick();

    // Dials a number asked for elsewhere: it goes into the number field and
    // Chiama is clicked, as if the user had pressed it. While a call in
    // progress keeps Chiama disabled, the number only lands in the field.
    void callNumber(const QString& number);

    // Placement: pins the dial pad to the top right corner of the screen and
    // docks the phone book below it once it has been opened.
    void FormConstrainedResize();

    // Moves rubrica.csv to the next backup and writes the phone book: true
    // when written, false when not; an I/O error after the backup is thrown.
    bool SavePhoneBook();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CallSettings callSettings() const;
    bool FormKeyDown(int key);
    bool FormKeyPress(const QString& text);
    bool handleWindowKey(QKeyEvent* event, QWidget* focused);
    bool phoneBookLoaded() const;
    bool FormClose();
    bool confirmReplacingUnreadableBook();
    void buildControls();

    Services m_services;
    TFormSetup* m_formSetup = nullptr;
    TFormRubrica* m_formRubrica = nullptr;
    PhoneBookDocument* m_phoneBook = nullptr;
    NumberFieldHistory* m_numbers = nullptr;
    TDialer* Dialer1 = nullptr;
    bool m_shownOnce = false;
    WindowDocking* m_docking = nullptr;

    QLineEdit* FLD_Numero = nullptr;
    QFrame* Tastiera = nullptr;
    QPushButton* B[10] = {};
    QPushButton* BP = nullptr;
    QPushButton* BC = nullptr;
    QPushButton* BTN_Chiama = nullptr;
    QToolButton* Rubrica = nullptr;
    QToolButton* Setup = nullptr;
    QToolButton* Info = nullptr;
    QPushButton* AT = nullptr;
};

} // namespace telvox
