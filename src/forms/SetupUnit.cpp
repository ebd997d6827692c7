// SPDX-License-Identifier: MIT
#include "SetupUnit.h"

#include "error_display.h"
#include "fit_label.h"
#include "images.h"
#include "radio_group.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace telvox {

namespace {
// Sets the object name and a fixed pixel geometry, then returns the same pointer, so a widget is
// created, placed and set up in one expression.
template <typename W> W* place(W* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}
} // namespace

// A tool window with only a title and a close button. Its fixed size and 11-pixel font match the
// absolute widget coordinates below. FormCreate comes last because it reads and fills the widgets.
TFormSetup::TFormSetup(Services services, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_services(services)
{
    setObjectName("FormSetup");
    setWindowTitle("Setup..");
    setFixedSize(283, 171);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);

    FitLabelText(place(new QLabel("Porta dove è connesso il modem:", this), "LabelPorta", 55, 6, 157, 13));
    Porta = place(new QComboBox(this), "Porta", 213, 2, 67, 21);
    Porta->addItems({"COM1:", "COM2:", "COM3:", "COM4:"});
    Porta->setEditable(false);
    // COM1, index 0, is the value kept when the settings name no port.
    Porta->setCurrentIndex(0);

    Image2 = place(new QLabel(this), "Image2", 0, 18, 48, 48);
    Image2->setPixmap(images::setupPicture());

    Linea = place(new RadioGroup("Tipo Linea", {"Toni", "Impulsi"}, this), "Linea", 58, 26, 91, 67);
    Chiamata = place(new RadioGroup("Chiamata", {"Diretta", "TAPI"}, this), "Chiamata", 172, 26, 95, 67);

    FitLabelText(place(new QLabel("Stringa di inizializzazione Modem per chimata diretta:", this),
                       "LabelInizializzazione", 5, 100, 246, 13));
    Inizializzazione = place(new QLineEdit(this), "Inizializzazione", 5, 114, 273, 21);

    Salva = place(new QPushButton(images::save(), "Salva", this), "Salva", 49, 144, 75, 25);
    Chiudi = place(new QPushButton(images::tick(), "Chiudi", this), "Chiudi", 159, 144, 75, 25);
    // Without auto-default, Enter does not press Salva or Chiudi.
    Salva->setAutoDefault(false);
    Chiudi->setAutoDefault(false);
    connect(Salva, &QPushButton::clicked, this, &TFormSetup::SalvaClick);
    connect(Chiudi, &QPushButton::clicked, this, &TFormSetup::ChiudiClick);

    FormCreate();
}

// loaded starts from the widgets' current values, so anything the store does not set keeps them;
// on an error the part already read is still shown.
void TFormSetup::FormCreate()
{
    SetupValues loaded = values();
    try {
        SettingsStore::load(loaded);
    } catch (const std::exception& error) {
        // What was read before the error is kept, the rest keeps the design values.
        setValues(loaded);
        ShowError(m_services.prompter, error);
        return;
    }
    setValues(loaded);
}

// The port's text as listed, e.g. "COM1:".
QString TFormSetup::portText() const
{
    return Porta->currentText();
}

int TFormSetup::lineType() const
{
    return Linea->itemIndex();
}

int TFormSetup::callMode() const
{
    return Chiamata->itemIndex();
}

QString TFormSetup::initString() const
{
    return Inizializzazione->text();
}

SetupValues TFormSetup::values() const
{
    // The combo's index and the two radio groups' indices, in SetupValues' field order.
    return {Porta->currentIndex(), Linea->itemIndex(), Chiamata->itemIndex(), Inizializzazione->text()};
}

void TFormSetup::setValues(const SetupValues& v)
{
    // An index outside the list, e.g. 7, becomes -1 and leaves the combo with no selection; the
    // radio indices are passed through unchecked.
    Porta->setCurrentIndex(v.porta >= 0 && v.porta < Porta->count() ? v.porta : -1);
    Linea->setItemIndex(v.linea);
    Chiamata->setItemIndex(v.chiamata);
    Inizializzazione->setText(v.inizializzazione);
}

void TFormSetup::SalvaClick()
{
    try {
        SettingsStore::save(values());
    } catch (const std::exception& error) {
        // The dialog stays open so the user can try again or close it.
        ShowError(m_services.prompter, error);
        return;
    }
    accept();
}

void TFormSetup::ChiudiClick()
{
    // Closes without saving; the stored settings stay as they were.
    reject();
}

// Centres the dialog on the whole primary screen only on the first show, using the frame's size;
// later shows keep wherever it was moved.
void TFormSetup::showEvent(QShowEvent* event)
{
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
        }
    }
    QDialog::showEvent(event);
}

} // namespace telvox
