// SPDX-License-Identifier: MIT
#pragma once

#include "app/connect_windows.h"
#include "forms/dial_pad/MainUnit.h"
#include "forms/rubrica/InserisciUnit.h"
#include "forms/rubrica/RubricaUnit.h"
#include "forms/rubrica/phonebook_model.h"
#include "phonebook/phonebook_document.h"
#include "phonebook/tree/node.h"

#include "fake_platform.h"
#include "scripted_prompter.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace telvox::test {

// A real phone book window over a temporary folder, linked as at start-up to
// a real dial pad and new-contact dialog; the dial pad's call button is cut
// off from the dialer, so a test sees the number and the click without
// placing a call.
class RubricaWindow : public ::testing::Test, public FakePlatform
{
protected:
    RubricaWindow()
    {
        ConnectWindows(formMain, nullptr, form, formInserisci, document);
        QObject::disconnect(formMain.callButton(), &QPushButton::clicked, &formMain, nullptr);
    }

    ~RubricaWindow() override { prompter.verify(); }

    QString filePath(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Writes a file in the temporary folder: the lines end in CR LF.
    QString writeFile(const QString& name, std::initializer_list<const char*> lines)
    {
        QByteArray content;
        for (const char* line : lines)
            content += QByteArray(line) + "\r\n";
        return writeBytes(name, content);
    }

    QString writeBytes(const QString& name, const QByteArray& content)
    {
        QFile file(filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    // Writes rubrica.csv and opens the window, which loads it.
    void open(std::initializer_list<const char*> lines)
    {
        writeFile("rubrica.csv", lines);
        form.show();
    }

    // The node reached from the root by these texts; null when there is none.
    Node* node(std::initializer_list<const char*> path) const
    {
        Node* current = document.book().root();
        for (const char* text : path) {
            Node* next = nullptr;
            for (const auto& child : current->children()) {
                if (child->text() == text)
                    next = child.get();
            }
            if (!next)
                return nullptr;
            current = next;
        }
        return current;
    }

    Node* select(std::initializer_list<const char*> path)
    {
        Node* n = node(path);
        EXPECT_NE(n, nullptr);
        form.selectNode(n);
        return n;
    }

    void selectNothing() { form.tree()->selectionModel()->clear(); }

    static std::vector<std::string> childTexts(const Node* n)
    {
        std::vector<std::string> texts;
        if (n) {
            for (const auto& child : n->children())
                texts.emplace_back(child->text());
        }
        return texts;
    }

    QString numberField() const { return formMain.numberField()->text(); }

    QTemporaryDir dir;
    PhoneBookDocument document{dir.path().toStdString()};
    TFormMain formMain{services};
    TFormRubrica form{services, document};
    TFormInserisci formInserisci{services};
    // Checks every change the window's commands make to the tree model.
    QAbstractItemModelTester modelTester{&form.model(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    QSignalSpy calls{formMain.callButton(), &QPushButton::clicked};
};

} // namespace telvox::test
