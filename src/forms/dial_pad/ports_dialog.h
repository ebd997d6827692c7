// SPDX-License-Identifier: MIT
#pragma once

#include "forms/common/centred_dialog.h"
#include "platform/api/serial_devices.h"

#include <QHash>

#include <array>

class QComboBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace telvox {

class Prompter;

// "Porte...": the device behind each of COM1..COM4. Each port offers the
// serial devices found on the machine and takes a typed path too; a device
// that is no terminal is refused with the reason. "Salva" stores the choice,
// "Chiudi" uses it for this run; Escape and the close box change nothing.
class TFormPorte : public CentredDialog
{
    Q_OBJECT

public:
    TFormPorte(Prompter& prompter, SerialDeviceLookup& store, const SerialDeviceFinder& scan,
               QWidget* parent = nullptr);

    // Looks for the devices again and shows the mapping in force.
    void reload();

    // The devices as the controls show them now.
    SerialDeviceMap shownDevices() const;

    void SalvaClick();
    void ChiudiClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Whether the shown devices can be taken; says why not otherwise.
    bool acceptable(const SerialDeviceMap& chosen);
    void describe(int comIndex);

    Prompter& m_prompter;
    SerialDeviceLookup& m_store;
    const SerialDeviceFinder& m_scan;
    std::array<QComboBox*, 4> m_devices{};
    std::array<QLabel*, 4> m_descriptions{};
    QPushButton* Salva = nullptr;
    QPushButton* Chiudi = nullptr;
    SerialDeviceMap m_loaded;        // the mapping in force at reload()
    QHash<QString, QString> m_found; // device path -> what it is
};

} // namespace telvox
