// SPDX-License-Identifier: MIT
#include "forms/dial_pad/dialing_rules_dialog.h"

#include "dialer/call_settings_store.h"
#include "forms/common/error_display.h"
#include "forms/common/form_layout.h"
#include "forms/common/images.h"
#include "platform/api/prompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace telvox {

namespace {

// Makes a named line edit with its starting value and a validator that is parented to the field,
// so it is deleted with it. QRegularExpressionValidator matches the pattern against the whole
// text, so "[0-9]{0,8}" accepts anything from the empty string up to eight digits.
QLineEdit* codeField(QWidget* parent, const char* name, const QString& value, const QString& allowed)
{
    auto* field = new QLineEdit(value, parent);
    field->setObjectName(name);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(allowed), field));
    return field;
}

} // namespace

DialingRulesDialog::DialingRulesDialog(Prompter& prompter, CallSettingsStore& store, const DialingRules& rules,
                                       QWidget* parent)
    : CentredDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_prompter(prompter), m_store(store)
{
    setObjectName("FormPrefissi");
    setWindowTitle("Prefissi..");
    SetFontPixelSize(this, 11);

    Internazionale = codeField(this, "Internazionale", rules.internationalAccess, "[0-9]{0,8}");
    Paese = codeField(this, "Paese", rules.countryCode, "[0-9]{0,3}");
    Nazionale = codeField(this, "Nazionale", rules.trunkPrefix, "[0-9]{0,8}");
    // Only the outside line accepts commas. The country code is the only field limited to three
    // characters.
    LineaEsterna = codeField(this, "LineaEsterna", rules.outsideLine, "[0-9,]{0,8}");
    CifreInterno = new QSpinBox(this);
    CifreInterno->setObjectName("CifreInterno");
    // QSpinBox clamps a stored value that lies outside 0..kMaxExtensionDigits to the nearer end of
    // the range.
    CifreInterno->setRange(0, kMaxExtensionDigits);
    CifreInterno->setValue(rules.longestExtension);

    auto* fields = new QFormLayout;
    fields->addRow("Prefisso internazionale (al posto di +):", Internazionale);
    fields->addRow("Prefisso del proprio paese:", Paese);
    fields->addRow("Prefisso nazionale (0 nel Regno Unito):", Nazionale);
    fields->addRow("Prefisso per la linea esterna (es. 0,):", LineaEsterna);
    fields->addRow("Cifre massime di un numero interno:", CifreInterno);

    // Salva and Chiudi are read right after this call, so the connects must stay below it.
    QHBoxLayout* buttons = SaveAndCloseButtons(this, Salva, Chiudi);
    buttons->addStretch();
    connect(Salva, &QPushButton::clicked, this, &DialingRulesDialog::SalvaClick);
    connect(Chiudi, &QPushButton::clicked, this, &DialingRulesDialog::ChiudiClick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // The size is taken once the layout is set, so the form rows decide it, and the dialog cannot
    // be resized.
    setFixedSize(sizeHint());
}

// Reads every field each time it is called, so the result follows what is typed at that moment.
DialingRules DialingRulesDialog::rules() const
{
    DialingRules rules;
    rules.internationalAccess = Internazionale->text();
    rules.countryCode = Paese->text();
    rules.trunkPrefix = Nazionale->text();
    rules.outsideLine = LineaEsterna->text();
    rules.longestExtension = CifreInterno->value();
    return rules;
}

// The validators only limit the characters and the length. The international access code and then
// the country code must also pass their IsValid checks. Only the first failing field gets the
// focus. The trunk prefix, outside line and extension digits are not checked here.
bool DialingRulesDialog::checkFields()
{
    const DialingRules typed = rules();
    QLineEdit* wrong = nullptr;
    if (!IsValidInternationalAccess(typed.internationalAccess))
        wrong = Internazionale;
    else if (!IsValidCountryCode(typed.countryCode))
        wrong = Paese;
    if (!wrong)
        return true;
    m_prompter.beep();
    wrong->setFocus();
    return false;
}

// When the save throws, the dialog is not accepted, so the caller keeps its previous rules.
void DialingRulesDialog::SalvaClick()
{
    if (!checkFields())
        return;
    try {
        m_store.saveDialingRules(rules());
    } catch (const std::exception& error) {
        ShowError(m_prompter, error);
        return;
    }
    accept();
}

// Chiudi accepts rather than rejects: the caller takes rules() on Accepted, so the typed rules
// stay in force without being stored. Closing through the title bar rejects the dialog, and the
// typed rules are dropped.
void DialingRulesDialog::ChiudiClick()
{
    if (checkFields())
        accept();
}

} // namespace telvox
