// SPDX-License-Identifier: MIT
#include "phonebook/exchange/csv_columns.h"

#include "phonebook/text/text.h"

#include <initializer_list>
#include <map>
#include <utility>

namespace telvox {

namespace {

using ColumnTable = std::map<std::string, CsvColumn, std::less<>>;

// Every name gets the role, no label and the same group text; a name already in the table is
// replaced by the assignment.
void addAddressColumns(ColumnTable& table, const std::string& group,
                       std::initializer_list<std::pair<std::string, CsvRole>> names)
{
    for (const auto& [name, role] : names)
        table[name] = CsvColumn{role, {}, group};
}

// CsvColumn names in lower case as Outlook, Thunderbird and Google Contacts
// write them, in English and Italian.
const ColumnTable& knownColumns()
{
    // Built once, on the first call, and shared by every later lookup; its keys are lower case, so
    // a header has to be lower-cased before it is looked up.
    static const ColumnTable table = [] {
        ColumnTable t;
        // Name, organisation, e-mail, web, note and birthday titles, each tied only to its role.
        const std::pair<const char*, CsvRole> names[] = {
            {"first name", CsvRole::First},
            {"given name", CsvRole::First},
            {"nome", CsvRole::First},
            {"middle name", CsvRole::Middle},
            {"additional name", CsvRole::Middle},
            {"secondo nome", CsvRole::Middle},
            {"last name", CsvRole::Last},
            {"family name", CsvRole::Last},
            {"cognome", CsvRole::Last},
            {"title", CsvRole::Prefix},
            {"titolo", CsvRole::Prefix},
            {"name prefix", CsvRole::Prefix},
            {"suffix", CsvRole::Suffix},
            {"name suffix", CsvRole::Suffix},
            {"titolo accademico", CsvRole::Suffix},
            {"display name", CsvRole::Display},
            {"name", CsvRole::Display},
            {"nome visualizzato", CsvRole::Display},
            {"company", CsvRole::Org},
            {"organization", CsvRole::Org},
            {"organization name", CsvRole::Org},
            {"organization 1 - name", CsvRole::Org},
            {"società", CsvRole::Org},
            {"organizzazione", CsvRole::Org},
            {"department", CsvRole::Department},
            {"organization department", CsvRole::Department},
            {"organization 1 - department", CsvRole::Department},
            {"reparto", CsvRole::Department},
            {"job title", CsvRole::JobTitle},
            {"organization title", CsvRole::JobTitle},
            {"organization 1 - title", CsvRole::JobTitle},
            {"posizione", CsvRole::JobTitle},
            {"qualifica", CsvRole::JobTitle},
            {"e-mail address", CsvRole::Email},
            {"e-mail 2 address", CsvRole::Email},
            {"e-mail 3 address", CsvRole::Email},
            {"primary email", CsvRole::Email},
            {"secondary email", CsvRole::Email},
            {"indirizzo posta elettronica", CsvRole::Email},
            {"indirizzo posta elettronica 2", CsvRole::Email},
            {"indirizzo posta elettronica 3", CsvRole::Email},
            {"email principale", CsvRole::Email},
            {"email secondaria", CsvRole::Email},
            {"indirizzo email principale", CsvRole::Email},
            {"indirizzo email secondario", CsvRole::Email},
            {"e-mail primaria", CsvRole::Email},
            {"e-mail secondaria", CsvRole::Email},
            {"web page", CsvRole::Web},
            {"web page 1", CsvRole::Web},
            {"web page 2", CsvRole::Web},
            {"pagina web", CsvRole::Web},
            {"pagina web 1", CsvRole::Web},
            {"pagina web 2", CsvRole::Web},
            {"notes", CsvRole::Note},
            {"note", CsvRole::Note},
            {"birthday", CsvRole::Birthday},
            {"compleanno", CsvRole::Birthday},
            {"birth year", CsvRole::BirthYear},
            {"anno di nascita", CsvRole::BirthYear},
            {"birth month", CsvRole::BirthMonth},
            {"mese di nascita", CsvRole::BirthMonth},
            {"birth day", CsvRole::BirthDay},
            {"giorno di nascita", CsvRole::BirthDay},
        };
        // These columns have neither label nor group: each one is read on its own, however many a
        // header row holds.
        for (const auto& [name, role] : names)
            t[name] = CsvColumn{role, {}, {}};

        // The second text becomes the column's label, the Italian kind given to its number; it is
        // empty where the title names no kind, as in "other phone" or "callback".
        const std::pair<const char*, const char*> phones[] = {
            {"business phone", "ufficio"},
            {"business phone 2", "ufficio"},
            {"home phone", "casa"},
            {"home phone 2", "casa"},
            {"mobile phone", "cell."},
            {"business fax", "fax ufficio"},
            {"home fax", "fax casa"},
            {"other fax", "fax"},
            {"other phone", ""},
            {"primary phone", ""},
            {"company main phone", "ufficio"},
            {"car phone", "auto"},
            {"pager", "cercapersone"},
            {"assistant's phone", "assistente"},
            {"callback", ""},
            {"isdn", "ISDN"},
            {"radio phone", ""},
            {"tty/tdd phone", ""},
            {"telex", "telex"},
            {"ufficio", "ufficio"},
            {"ufficio 2", "ufficio"},
            {"abitazione", "casa"},
            {"abitazione 2", "casa"},
            {"cellulare", "cell."},
            {"fax (uff.)", "fax ufficio"},
            {"fax (ab.)", "fax casa"},
            {"altro fax", "fax"},
            {"altro telefono", ""},
            {"telefono principale", ""},
            {"telefono principale società", "ufficio"},
            {"telefono auto", "auto"},
            {"cercapersone", "cercapersone"},
            {"telefono assistente", "assistente"},
            {"richiamata automatica", ""},
            {"radiotelefono", ""},
            {"telefono tty/tdd", ""},
            {"work phone", "ufficio"},
            {"fax number", "fax"},
            {"pager number", "cercapersone"},
            {"mobile number", "cell."},
            {"telefono ufficio", "ufficio"},
            {"telefono abitazione", "casa"},
            {"numero fax", "fax"},
            {"numero cercapersone", "cercapersone"},
            {"numero cellulare", "cell."},
            {"telefono lavoro", "ufficio"},
            {"telefono casa", "casa"},
        };
        // Phone columns carry a label but no group, so every phone column stands alone.
        for (const auto& [name, label] : phones)
            t[name] = CsvColumn{CsvRole::Phone, label, {}};

        // Outlook (English): Business, Home, Other.
        for (const auto& [kind, group] : {std::pair{"business", "w"}, {"home", "h"}, {"other", "o"}}) {
            // k is a std::string so that the "+" below builds whole titles: "business" gives
            // "business street", "business postal code" and the rest, all in group "w".
            const std::string k = kind;
            // All three street columns take the Street role within the same group, as do both PO
            // box titles.
            addAddressColumns(t, group,
                              {{k + " street", CsvRole::Street},
                               {k + " street 2", CsvRole::Street},
                               {k + " street 3", CsvRole::Street},
                               {k + " po box", CsvRole::PoBox},
                               {k + " address po box", CsvRole::PoBox},
                               {k + " postal code", CsvRole::PostalCode},
                               {k + " city", CsvRole::City},
                               {k + " state", CsvRole::Region},
                               {k + " country/region", CsvRole::Country},
                               {k + " country", CsvRole::Country}});
        }
        // Outlook (Italian). Unlike the Thunderbird titles below, these could
        // not be checked against a copy of Outlook's own Italian texts.
        for (const auto& [kind, group] : {std::pair{"(uff.)", "w"}, {"(ab.)", "h"}}) {
            // With "(uff.)" this gives "via (uff.)", "cap (uff.)", "città (uff.)" and so on, in
            // group "w"; "(ab.)" gives the same titles in group "h".
            const std::string k = kind;
            addAddressColumns(t, group,
                              {{"via " + k, CsvRole::Street},
                               {"via " + k + " 2", CsvRole::Street},
                               {"via " + k + " 3", CsvRole::Street},
                               {"casella postale " + k, CsvRole::PoBox},
                               {"cap " + k, CsvRole::PostalCode},
                               {"città " + k, CsvRole::City},
                               {"provincia " + k, CsvRole::Region},
                               {"paese/area geografica " + k, CsvRole::Country}});
        }
        // The other address has titles of its own rather than a suffix, and joins group "o" just
        // as "other street" does.
        addAddressColumns(t, "o",
                          {{"altra via", CsvRole::Street},
                           {"altra via 2", CsvRole::Street},
                           {"altra via 3", CsvRole::Street},
                           {"altra casella postale", CsvRole::PoBox},
                           {"altro cap", CsvRole::PostalCode},
                           {"altra città", CsvRole::City},
                           {"altra provincia", CsvRole::Region},
                           {"altro paese/area geografica", CsvRole::Country}});
        // Thunderbird (English and Italian): Home, Work.
        for (const auto& [kind, group] : {std::pair{"home", "h"}, {"work", "w"}}) {
            // "home city", "home state" and "home country" were already added above with the same
            // role and group "h", so the assignment leaves them as they were; "home address" and
            // "work zipcode" are new titles.
            const std::string k = kind;
            addAddressColumns(t, group,
                              {{k + " address", CsvRole::Street},
                               {k + " address 2", CsvRole::Street},
                               {k + " city", CsvRole::City},
                               {k + " state", CsvRole::Region},
                               {k + " zipcode", CsvRole::PostalCode},
                               {k + " country", CsvRole::Country}});
        }
        // Thunderbird (Italian), as its Italian localisation titles the
        // columns (importMsgs.properties, 2100-2136, of Debian's
        // thunderbird-l10n-it 1:153.9.0esr-1~deb12u1), with the e-mail titles
        // of earlier versions of that localisation.
        addAddressColumns(t, "h",
                          {{"indirizzo di casa", CsvRole::Street},
                           {"indirizzo di casa 2", CsvRole::Street},
                           {"città di residenza", CsvRole::City},
                           {"provincia di residenza", CsvRole::Region},
                           {"cap di residenza", CsvRole::PostalCode},
                           {"nazione di residenza", CsvRole::Country}});
        // The work titles use group "w", the same group as the business titles, and the home
        // titles use "h", so each address kind has one group whichever set of titles a file uses.
        addAddressColumns(t, "w",
                          {{"indirizzo di lavoro", CsvRole::Street},
                           {"indirizzo di lavoro 2", CsvRole::Street},
                           {"città di lavoro", CsvRole::City},
                           {"provincia di lavoro", CsvRole::Region},
                           {"cap di lavoro", CsvRole::PostalCode},
                           {"nazione di lavoro", CsvRole::Country}});
        // Both "paese ..." and "nazione ..." map to Country, so either title of the country column
        // is recognised.
        for (const auto& [kind, group] : {std::pair{"abitazione", "h"}, {"ufficio", "w"}}) {
            const std::string k = kind;
            addAddressColumns(t, group,
                              {{"indirizzo " + k, CsvRole::Street},
                               {"indirizzo " + k + " 2", CsvRole::Street},
                               {"città " + k, CsvRole::City},
                               {"provincia " + k, CsvRole::Region},
                               {"cap " + k, CsvRole::PostalCode},
                               {"paese " + k, CsvRole::Country},
                               {"nazione " + k, CsvRole::Country}});
        }
        // The finished table is returned by value from the lambda and becomes the static table.
        return t;
    }();
    return table;
}

// Google Contacts numbers its repeated columns: "Phone 1 - Value",
// "Phone 1 - Label" (older exports "Type"), "Address 2 - City".
CsvColumn googleColumn(const std::string& name)
{
    // Takes the lower-cased title. Trace: "phone 1 - value" gives head "phone 1", part "value",
    // kind "phone" and group "gphone 1"; "address 2 - city" gives kind "address", group "gaddress
    // 2" and the City role.
    const size_t dash = name.find(" - ");
    if (dash == std::string::npos)
        return {};
    const std::string head = name.substr(0, dash);
    const std::string part = name.substr(dash + 3);
    const size_t blank = head.rfind(' ');
    // A head without a blank has no number after its kind, as in "phone - value", and gets the
    // default column.
    if (blank == std::string::npos)
        return {};
    const std::string kind = head.substr(0, blank);
    // The "g" in front keeps these groups apart from "w", "h" and "o"; the number in it keeps
    // apart the columns of phone 1 and phone 2, or of address 1 and address 2.
    const std::string group = "g" + head;
    if (kind == "phone") {
        if (part == "value")
            return {CsvRole::Phone, {}, group};
        // The label column of a phone shares the group of its value column, so "phone 2 - label"
        // goes with "phone 2 - value"; "type" is accepted as well as "label".
        if (part == "label" || part == "type")
            return {CsvRole::PhoneLabel, {}, group};
    } else if (kind == "e-mail" && part == "value") {
        // E-mail and website values get no group, and their label columns fall through to the
        // default column.
        return {CsvRole::Email, {}, {}};
    } else if (kind == "website" && part == "value") {
        return {CsvRole::Web, {}, {}};
    } else if (kind == "address") {
        const std::pair<const char*, CsvRole> parts[] = {
            {"street", CsvRole::Street},   {"extended address", CsvRole::Extended},
            {"po box", CsvRole::PoBox},    {"postal code", CsvRole::PostalCode},
            {"city", CsvRole::City},       {"region", CsvRole::Region},
            {"country", CsvRole::Country}, {"formatted", CsvRole::Formatted},
        };
        // A part must match one of these titles exactly; "address 1 - street 2", for example,
        // matches none of them.
        for (const auto& [text, role] : parts) {
            if (part == text)
                return {role, {}, group};
        }
    }
    // Any other title, numbered or not, gets the default column.
    return {};
}

} // namespace

CsvColumn CsvColumnFor(std::string_view header)
{
    // The header is trimmed and lower-cased, so " First Name " is found as "first name".
    const std::string name = AsciiLower(Trim(header));
    const ColumnTable& table = knownColumns();
    const auto found = table.find(name);
    if (found != table.end())
        return found->second;
    // Only a title the table does not know is tried against the numbered title pattern.
    return googleColumn(name);
}

} // namespace telvox
