// SPDX-License-Identifier: MIT
#include "forms/dial_pad/ports_dialog.h"

#include "forms/common/error_display.h"
#include "forms/common/form_layout.h"
#include "forms/common/images.h"
#include "platform/api/prompter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace telvox {

// Builds one row per port, COM1..COM4: an editable combo of device paths with a greyed description
// under it. reload() fills the rows.
TFormPorte::TFormPorte(Prompter& prompter, SerialDeviceLookup& store, const SerialDeviceFinder& scan, QWidget* parent)
    : CentredDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_prompter(prompter), m_store(store), m_scan(scan)
{
    setObjectName("FormPorte");
    setWindowTitle("Porte...");
    SetFontPixelSize(this, 11);

    auto* grid = new QGridLayout(this);
    auto* intro = new QLabel("Dispositivo collegato a ciascuna porta (scegliere o scrivere il percorso):", this);
    intro->setObjectName("LabelPorte");
    grid->addWidget(intro, 0, 0, 1, 2);
    // Port i takes grid rows 1+2i and 2+2i. COM3 (i=2), for example, uses rows 5 and 6, so the
    // four ports fill rows 1..8 and the buttons go on row 9.
    for (int i = 0; i < 4; ++i) {
        const QString com = QStringLiteral("Com%1").arg(i + 1);
        auto* label = new QLabel(QStringLiteral("COM%1:").arg(i + 1), this);
        label->setObjectName("Label" + com);
        auto* device = new QComboBox(this);
        device->setObjectName(com);
        device->setEditable(true);
        // A typed path stays as edit text and is never added to the list of found devices.
        device->setInsertPolicy(QComboBox::NoInsert);
        device->setMinimumWidth(360);
        label->setBuddy(device);
        auto* description = new QLabel(this);
        description->setObjectName("Descrizione" + com);
        description->setEnabled(false); // a quieter grey under the path
        grid->addWidget(label, 1 + 2 * i, 0);
        grid->addWidget(device, 1 + 2 * i, 1);
        grid->addWidget(description, 2 + 2 * i, 1);
        m_devices[size_t(i)] = device;
        m_descriptions[size_t(i)] = description;
        // Every text change, whether typed or picked, redraws that port's description. i is
        // captured by value.
        connect(device, &QComboBox::currentTextChanged, this, [this, i] { describe(i); });
    }

    // As in Setup: no default button, so Enter in a path field saves nothing.
    QHBoxLayout* buttons = SaveAndCloseButtons(this, Salva, Chiudi);
    connect(Salva, &QPushButton::clicked, this, &TFormPorte::SalvaClick);
    connect(Chiudi, &QPushButton::clicked, this, &TFormPorte::ChiudiClick);
    grid->addLayout(buttons, 9, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    reload();
}

void TFormPorte::reload()
{
    // Rescans the ports and rebuilds the path-to-description map. The stored path for each port is
    // kept in m_loaded, the baseline that acceptable() compares against.
    const QList<SerialDevice> found = m_scan.devices();
    m_found.clear();
    for (const SerialDevice& device : found)
        m_found.insert(device.path, device.description);
    for (int i = 0; i < 4; ++i) {
        m_loaded[size_t(i)] = m_store.serialDevicePath(i);
        QComboBox* combo = m_devices[size_t(i)];
        // Signals are blocked while the items change, so describe runs only once per port,
        // explicitly below.
        const QSignalBlocker quiet(combo);
        combo->clear();
        for (const SerialDevice& device : found) {
            combo->addItem(device.path);
            combo->setItemData(combo->count() - 1, device.description, Qt::ToolTipRole);
        }
        // findText returns -1 for a stored path that was not found, which clears the selection.
        // setEditText still shows that path, and describe then marks it as not found.
        combo->setCurrentIndex(int(combo->findText(m_loaded[size_t(i)])));
        combo->setEditText(m_loaded[size_t(i)]);
        describe(i);
    }
}

// currentText is the edit text of an editable combo, so paths are taken as typed, untrimmed.
SerialDeviceMap TFormPorte::shownDevices() const
{
    SerialDeviceMap shown;
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i] = m_devices[i]->currentText();
    return shown;
}

// The path is trimmed before the lookup: an empty or blank path shows the finder's default device
// for that port. Any other path shows its scanned description, or a note that it was not found.
void TFormPorte::describe(int comIndex)
{
    const QString path = m_devices[size_t(comIndex)]->currentText().trimmed();
    QString text;
    if (path.isEmpty())
        text = QStringLiteral("predefinito: ") + m_scan.defaultDevice(comIndex);
    else
        text = m_found.value(path, QStringLiteral("non trovato fra le porte di questo computer"));
    m_descriptions[size_t(comIndex)]->setText(text);
}

// mapProblem compares the loaded paths with the chosen ones. An empty answer means the choice is
// accepted; otherwise the warning is shown and the caller stops.
bool TFormPorte::acceptable(const SerialDeviceMap& chosen)
{
    const QString problem = m_scan.mapProblem(m_loaded, chosen);
    if (problem.isEmpty())
        return true;
    m_prompter.message(MessageKind::Warning, problem, MessageButtons::Ok);
    return false;
}

void TFormPorte::SalvaClick()
{
    const SerialDeviceMap chosen = shownDevices();
    if (!acceptable(chosen))
        return;
    try {
        // When saving throws, the dialog stays open, and the paths are neither saved nor taken
        // into use here.
        m_store.saveSerialDevicePaths(chosen);
    } catch (const std::exception& error) {
        // The dialog stays open so the user can try again or close it.
        ShowError(m_prompter, error);
        return;
    }
    accept();
}

void TFormPorte::ChiudiClick()
{
    const SerialDeviceMap chosen = shownDevices();
    if (!acceptable(chosen))
        return;
    // Chiudi passes the same check but only puts the paths in use, without saving them. Both
    // buttons accept.
    m_store.useSerialDevicePaths(chosen);
    accept();
}

// Enter on a focused button presses it. Every other key gets the dialog's usual handling.
void TFormPorte::keyPressEvent(QKeyEvent* event)
{
    if (!PressFocusedButton(this, event))
        CentredDialog::keyPressEvent(event);
}

} // namespace telvox
