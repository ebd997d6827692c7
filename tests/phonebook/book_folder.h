// SPDX-License-Identifier: MIT
#pragma once

#include "phonebook/file/phonebook_file.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace telvox::test {

// A fixture with a temporary folder for a phone book and its files, which it
// writes and reads back as bytes.
class BookFolder : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_temp.isValid()); }

    std::filesystem::path dir() const { return std::filesystem::path(m_temp.path().toStdString()); }
    std::filesystem::path file(const std::string& name = kPhoneBookFileName) const { return dir() / name; }

    void write(const std::string& content, const std::string& name = kPhoneBookFileName) const
    {
        std::ofstream out(file(name), std::ios::binary);
        out << content;
    }

    std::string read(const std::string& name = kPhoneBookFileName) const
    {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    QTemporaryDir m_temp;
};

} // namespace telvox::test
