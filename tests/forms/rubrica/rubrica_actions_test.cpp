// SPDX-License-Identifier: MIT
// Calling, opening links and e-mail from the selected entry, and search.
#include "rubrica_fixture.h"

#include "forms/rubrica/phonebook_model.h"

#include <optional>

namespace telvox::test {
namespace {

// Checks what the phone book window does with the selected entry and with search, on a real window
// from RubricaWindow. Double-clicking an information line either puts a number in the dial pad's
// field and clicks its call button, or opens a link or a mailto address. The URL and e-mail
// buttons hand over a trimmed copy, lower-cased for mail. Search asks for a string, selects the
// next match in tree order, expands the tree to show it and keeps the text for Cerca Ancora. This
// is the message shown when no match remains.
const QString kSearchEnd = "Raggiunta la fine della rubrica\nsenza trovare la stringa cercata!";

class RubricaEntryActions : public RubricaWindow
{
protected:
    // One contact whose only information line is rewritten by selectLine.
    RubricaEntryActions() { open({"Rossi;Mario;placeholder"}); }

    // Selects an information line holding exactly `text` (not rewritten as
    // a line read from the file would be).
    void selectLine(const char* text)
    {
        // After a first call the placeholder has been renamed, so later calls take the line as
        // Mario's first child instead.
        Node* line = node({"R", "Rossi", "Mario", "placeholder"});
        if (!line)
            line = node({"R", "Rossi", "Mario"})->child(0);
        document.book().setText(line, text);
        form.selectNode(line);
    }
};

TEST_F(RubricaEntryActions, CallDialsANumberOrOpensALinkOrAnAddress)
{
    struct Case
    {
        const char* name;
        const char* line;
        QString field; // "" when nothing is dialled
        QStringList opened;
    };
    const Case cases[] = {
        {"number with a pause", "Tel. 12,3", "12,3", {}},
        {"five commas", "Tel. 1,2,3,4,5,6", "", {}},
        {"five commas in a link", "http://x.it/a,b,c,d,e,1", "", {"http://x.it/a,b,c,d,e,1"}},
        {"e-mail without digits", "E-Mail: Mario@Rossi.it", "", {"mailto:mario@rossi.it"}},
        {"e-mail with a digit is dialled", "mario2@rossi.it", "2", {}},
        {"link without digits", "  Sito: http://www.rossi.it pagina ", "", {"Sito: http://www.rossi.it pagina"}},
        {"words", "compleanno", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        formMain.numberField()->clear();
        calls.clear();
        links.opened.clear();
        selectLine(c.line);
        form.AlberoDblClick();
        EXPECT_EQ(numberField(), c.field);
        // The call button is clicked only when a number reached the field.
        EXPECT_EQ(calls.count(), c.field.isEmpty() ? 0 : 1);
        EXPECT_EQ(links.opened, c.opened);
    }
    // Calling and opening links leave the document unmodified.
    EXPECT_FALSE(form.Modified());
}

TEST_F(RubricaEntryActions, OpenLinkAndSendEmailHandOverTheTrimmedText)
{
    struct Case
    {
        const char* name;
        const char* line;
        QStringList link;  // opened by BTN_URLClick
        QStringList email; // opened by BTN_EmailClick
    };
    const Case cases[] = {
        {"words around a link", " vedi http://a.it qui\t", {"vedi http://a.it qui"}, {"vedi http://a.it qui"}},
        {"mailto link", "mailto:A@B.it", {"mailto:A@B.it"}, {"mailto:A@B.it"}},
        {"address", "E-Mail:  Mario@Rossi.IT ", {}, {"mailto:mario@rossi.it"}},
        {"display name", "\"Mario Rossi\" <Mario@Rossi.IT>", {}, {"mailto:\"Mario Rossi\" <mario@rossi.it>"}},
        {"neither", "Via Roma 1", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectLine(c.line);
        links.opened.clear();
        form.BTN_URLClick();
        EXPECT_EQ(links.opened, c.link);
        links.opened.clear();
        form.BTN_EmailClick();
        EXPECT_EQ(links.opened, c.email);
        EXPECT_EQ(form.selectedNode()->text(), c.line); // only a copy is rewritten
    }
}

TEST_F(RubricaEntryActions, WithNothingSelectedTheActionsDoNothing)
{
    selectNothing();
    form.setLastSearch("Rossi");
    // With no selection nothing is dialled or opened, and Cerca Ancora with a saved text shows no
    // message. Cerca still prompts, offering the last search, and reports the end of the book.
    form.AlberoDblClick();
    form.BTN_URLClick();
    form.BTN_EmailClick();
    form.BTN_CercaAncoraClick();
    EXPECT_EQ(calls.count(), 0);
    EXPECT_TRUE(links.opened.isEmpty());

    prompter.expectInput("Ricerca", "Stringa o numero da cercare", "Rossi", "Rossi");
    prompter.expectMessage(MessageKind::Plain, kSearchEnd);
    form.BTN_CercaClick();
}

class RubricaSearch : public RubricaWindow
{
protected:
    // The only lower-case "rossi" is in Bianchi's information line, which comes before the R group
    // in tree order.
    RubricaSearch() { open({"Rossi;Mario;Tel. 1", "Bianchi;Luca;Amico di rossi", "Verdi;Anna;Città di Castello"}); }

    // Runs a search; `found` false expects the end message.
    void search(const QString& shown, std::optional<QString> typed, bool found = true)
    {
        // shown is the text the prompt must offer; a typed value of nullopt stands for a cancelled
        // prompt.
        prompter.expectInput("Ricerca", "Stringa o numero da cercare", shown, typed);
        if (!found)
            prompter.expectMessage(MessageKind::Plain, kSearchEnd);
        form.BTN_CercaClick();
        prompter.verify();
    }
};

TEST_F(RubricaSearch, FindsMatchesInTreeOrderAndSearchAgainMovesOnToTheEnd)
{
    // Trace from the root: "ROSSI" first matches Bianchi's "Amico di rossi", so case is ignored
    // there. Cerca Ancora then moves on to the surname Rossi, searching again from a matching node
    // keeps it, and one more Cerca Ancora reaches the end and leaves the selection.
    select({});
    search("", "ROSSI");
    EXPECT_EQ(form.LastSearch(), "ROSSI");
    EXPECT_EQ(form.selectedNode(), node({"B", "Bianchi", "Luca", "Amico di rossi"}));
    EXPECT_TRUE(form.tree()->isExpanded(form.model().indexFor(node({"B", "Bianchi", "Luca"}))));

    form.BTN_CercaAncoraClick();
    EXPECT_EQ(form.selectedNode(), node({"R", "Rossi"}));

    search("ROSSI", "ROSSI"); // the selected node matches: it stays
    EXPECT_EQ(form.selectedNode(), node({"R", "Rossi"}));

    prompter.expectMessage(MessageKind::Plain, kSearchEnd);
    form.BTN_CercaAncoraClick();
    EXPECT_EQ(form.selectedNode(), node({"R", "Rossi"}));
    EXPECT_FALSE(form.Modified());
}

TEST_F(RubricaSearch, EmptyBlankAndCancelledSearches)
{
    select({});
    // An empty string shows the end message and keeps the root selected; a cancelled prompt
    // empties LastSearch.
    search("", "", false);
    EXPECT_EQ(form.selectedNode(), node({}));

    search("", std::nullopt);
    EXPECT_EQ(form.LastSearch(), "");

    search("", "  ", false);
    EXPECT_EQ(form.LastSearch(), "  "); // kept as typed
    form.BTN_CercaAncoraClick();        // blank: no search, no message
    EXPECT_EQ(form.selectedNode(), node({}));
}

TEST_F(RubricaSearch, AccentedLettersAreComparedExactly)
{
    select({});
    // "CITTÀ" misses "Città" because the accented letter must match exactly, while "CITTà" finds
    // it.
    search("", "CITTÀ", false);
    EXPECT_EQ(form.selectedNode(), node({}));

    search("CITTÀ", "CITTà");
    EXPECT_EQ(form.selectedNode(), node({"V", "Verdi", "Anna", "Città di Castello"}));
}

} // namespace
} // namespace telvox::test
