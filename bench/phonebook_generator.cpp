// SPDX-License-Identifier: MIT
#include "phonebook_generator.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <random>
#include <string_view>
#include <unordered_set>

namespace telvox::bench {

namespace {

// Stems weighted by how often Italian surnames begin with their letter.
constexpr std::array<std::string_view, 40> kStems = {
    "Ross",  "Russ",    "Ferr",   "Espos",  "Bianch",  "Roman", "Colomb", "Ricc",   "Marin",  "Grec",
    "Brun",  "Gall",    "Cont",   "Costa",  "Giord",   "Rizz",  "Lombar", "Morett", "Barb",   "Fontan",
    "Sant",  "Mariani", "Rinald", "Carus",  "Ferrar",  "Gallo", "Mart",   "Leon",   "Longh",  "Gentil",
    "Marti", "Ser",     "Mazz",   "Vitale", "Pellegr", "Palm",  "Bell",   "Caput",  "De Ang", "D'Amic"};
// Syllables put between a stem, or a foreign surname, and its ending: zero to three after a stem
// and zero to two after a foreign name, so a few stems yield many distinct surnames.
constexpr std::array<std::string_view, 12> kMiddles = {"ba", "ca", "de", "fi", "lo", "ma",
                                                       "ne", "ri", "sa", "to", "vi", "ze"};
// Each surname built from a stem closes with one of these. Foreign surnames take none.
constexpr std::array<std::string_view, 10> kEndings = {"i",    "o",   "a",    "etti", "ini",
                                                       "elli", "one", "ucci", "ato",  "ardi"};
// Surnames from abroad that begin with an accented letter: the "?" group.
constexpr std::array<std::string_view, 8> kForeign = {"\xC3\x81lvarez",
                                                      "\xC3\x96zt\xC3\xBCrk",
                                                      "\xC3\x89tienne",
                                                      "\xC3\x98rsted",
                                                      "\xC3\x87"
                                                      "elik",
                                                      "\xC3\x9Cnal",
                                                      "\xC3\x85"
                                                      "berg",
                                                      "\xC3\x89vora"};
constexpr std::array<std::string_view, 40> kFirstNames = {
    "Mario",          "Anna",       "Giuseppe",    "Maria",     "Luca",    "Giulia",  "Marco",    "Francesca",
    "Andrea",         "Sara",       "Paolo",       "Chiara",    "Davide",  "Elena",   "Matteo",   "Laura",
    "Alessandro",     "Martina",    "Stefano",     "Valentina", "Roberto", "Silvia",  "Giovanni", "Federica",
    "Niccol\xC3\xB2", "Lucrezia",   "Fabio",       "Alessia",   "Simone",  "Paola",   "Antonio",  "Cristina",
    "Dott. Carlo",    "Ing. Paolo", "Prof. Luigi", "Pietro",    "Emma",    "Tommaso", "Ilaria",   "Jos\xC3\xA9"};
constexpr std::array<std::string_view, 8> kStreets = {"Via Garibaldi", "Via Roma",    "Piazza Duomo",
                                                      "Corso Italia",  "Via Mazzini", "Largo Argentina",
                                                      "Via dei Mille", "Viale Europa"};
constexpr std::array<std::string_view, 6> kTowns = {"00185 Roma (RM)",   "20121 Milano (MI)",   "10121 Torino (TO)",
                                                    "80133 Napoli (NA)", "67100 L'Aquila (AQ)", "40121 Bologna"};
constexpr std::array<std::string_view, 5> kDomains = {"libero.it", "gmail.com", "tiscali.it", "alice.it", "esempio.it"};
constexpr std::array<std::string_view, 5> kNotes = {"Compleanno 12/03", "Amico di Luca", "Collega d'ufficio",
                                                    "Idraulico", "Medico di famiglia"};

// Joins the parts in order into one string. Every contact line and every information line is built
// with it.
std::string concat(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (std::string_view part : parts)
        out += part;
    return out;
}

// Draws every random choice from one mt19937 seeded by the caller, so the same seed and the same
// order of calls give the same book.
class Generator
{
public:
    explicit Generator(unsigned seed) : m_random(seed) {}

    // Returns a value from 0 to n-1 as the engine's output modulo n. n must be above zero.
    int below(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }

    template <size_t N> std::string_view pick(const std::array<std::string_view, N>& list)
    {
        return list[static_cast<size_t>(below(static_cast<int>(N)))];
    }

    // Gives count random decimal digits; for example, digits(7) gives seven. A count of zero or
    // less gives an empty string.
    std::string digits(int count)
    {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += static_cast<char>('0' + below(10));
        return out;
    }

    std::string surname()
    {
        // About 2 surnames in 100 (a draw of 0 or 1) come from the foreign list, followed by up to
        // two middle syllables and no ending.
        if (below(100) < 2) {
            std::string out(pick(kForeign));
            for (int i = below(3); i > 0; --i)
                out += pick(kMiddles);
            return out;
        }
        // The first stems come up more often: a few initials hold most names.
        const int stem = std::min(below(static_cast<int>(kStems.size())), below(static_cast<int>(kStems.size())));
        // Taking the lower of two draws gives stem k a chance of (79-2k)/1600: 79/1600 for stem 0,
        // down to 1/1600 for stem 39.
        std::string out(kStems[static_cast<size_t>(stem)]);
        for (int i = below(4); i > 0; --i)
            out += pick(kMiddles);
        out += pick(kEndings);
        return out;
    }

    // Keeps only ASCII letters, in lower case, so spaces, apostrophes, dots and UTF-8 bytes drop
    // out; for example, "De Ang" gives "deang". Text with no ASCII letter gives "info".
    static std::string mailName(std::string_view text)
    {
        std::string out;
        for (char c : text) {
            if (c >= 'A' && c <= 'Z')
                out += static_cast<char>(c - 'A' + 'a');
            else if (c >= 'a' && c <= 'z')
                out += c;
        }
        return out.empty() ? std::string("info") : out;
    }

    std::string infoLine(const std::string& surname, std::string_view firstName)
    {
        // Ten equal draws: 0 and 1 give a telephone, 2 and 3 a mobile. Fax, plain e-mail, named
        // e-mail, address and link take one each, and 9 falls to default for a note.
        switch (below(10)) {
        case 0:
        case 1:
            return concat({"Tel. 0", digits(1), " ", digits(7)});
        case 2:
        case 3:
            return concat({"Cell. 3", digits(2), " ", digits(7)});
        case 4:
            return concat({"Fax 0", digits(2), " ", digits(6)});
        case 5:
            return concat({mailName(firstName), ".", mailName(surname), "@", pick(kDomains)});
        case 6:
            return concat(
                {"\"", firstName, " ", surname, "\" <", firstName, ".", mailName(surname), "@", pick(kDomains), ">"});
        case 7:
            return concat({pick(kStreets), " ", std::to_string(1 + below(200)), ", ", pick(kTowns)});
        case 8:
            return concat({"http://www.", mailName(surname), ".it"});
        default:
            return std::string(pick(kNotes));
        }
    }

private:
    // The only state. Changing the number or order of draws anywhere changes every later line for
    // the same seed.
    std::mt19937 m_random;
};

// Changes the case of ASCII letters only. Other bytes, including UTF-8 sequences, stay as they
// are.
std::string changeCase(std::string text, bool upper)
{
    for (char& c : text) {
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

} // namespace

std::vector<std::string> GenerateContactLines(const GeneratorOptions& options)
{
    Generator generator(options.seed);
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::string>> names;
    // Holds each new contact as SURNAME;FIRSTNAME in upper case, so two pairs that differ only in
    // ASCII case count as taken.
    std::unordered_set<std::string> taken;
    lines.reserve(static_cast<size_t>(options.contacts));
    for (int i = 0; i < options.contacts; ++i) {
        std::string surname;
        std::string firstName;
        // A variant needs an earlier contact, so the first line is always new. With 0 there are no
        // variants; with 100 or more, every line after the first is one.
        if (!names.empty() && generator.below(100) < options.caseVariantPercent) {
            const auto& earlier = names[static_cast<size_t>(generator.below(static_cast<int>(names.size())))];
            // One half of the variants have the surname upper and the first name lower; the other
            // half have the reverse.
            const bool upper = generator.below(2) == 0;
            surname = changeCase(earlier.first, upper);
            firstName = changeCase(earlier.second, !upper);
        } else {
            // A new contact every time: names already taken are drawn again.
            do {
                surname = generator.surname();
                firstName = std::string(generator.pick(kFirstNames));
            } while (!taken.insert(changeCase(surname + ";" + firstName, true)).second);
            // Only new contacts join names, so variants always copy an original spelling, never
            // another variant.
            names.emplace_back(surname, firstName);
        }
        std::string line = concat({surname, ";", firstName});
        // One to five information fields, each after a semicolon; a draw of 2 gives three.
        for (int n = 1 + generator.below(5); n > 0; --n) {
            line += ';';
            line += generator.infoLine(surname, firstName);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// Puts CR LF after every line, the last included. Zero contacts give an empty string.
std::string GeneratePhoneBookText(const GeneratorOptions& options)
{
    std::string text;
    for (const std::string& line : GenerateContactLines(options)) {
        text += line;
        text += "\r\n";
    }
    return text;
}

} // namespace telvox::bench
