// SPDX-License-Identifier: MIT
#include "settings_store.h"

#include "telvox_error.h"
#include "temp_env.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace telvox {

// Prints SetupValues for failed comparisons, with fields in the same order as the brace
// initialisers used below.
void PrintTo(const SetupValues& v, std::ostream* os)
{
    *os << "{" << v.porta << ", " << v.linea << ", " << v.chiamata << ", \"" << v.inizializzazione.toStdString()
        << "\"}";
}

namespace {

// Values no load would produce, to see which ones a load touched.
const SetupValues kUntouched{2, 1, 1, QStringLiteral("ATX")};

// m_xdg points the XDG folders at a temporary place for each test, so the store's paths land
// there.
class SettingsStoreTest : public ::testing::Test
{
protected:
    // The maker folder is created first because the product file lives inside it. Truncation makes
    // each case start from exactly the given bytes.
    void writeProductFile(const QByteArray& content)
    {
        QDir().mkpath(SettingsStore::makerDirectory());
        QFile file(SettingsStore::productFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // Returns an empty array when the file cannot be opened, so a missing file and an empty one
    // look the same here.
    QByteArray productFileContent()
    {
        QFile file(SettingsStore::productFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A TelvoxError becomes its message and success becomes "no error", so expectations compare
    // plain strings. Any other exception propagates and fails the test.
    static std::string errorOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const TelvoxError& e) {
            return e.what();
        }
        return "no error";
    }

    test::TempXdg m_xdg;
};

// The path is not cached: a second TempXdg changes the environment, and the next call follows it.
TEST_F(SettingsStoreTest, PathsFollowTheEnvironmentAtEveryCall)
{
    EXPECT_EQ(SettingsStore::productFile(), m_xdg.configHome() + "/Vardolin/Telvox.conf");
    test::TempXdg other;
    EXPECT_EQ(SettingsStore::productFile(), other.configHome() + "/Vardolin/Telvox.conf");
}

// With no file, a load creates the maker folder but leaves it empty, hidden entries included, and
// changes no value.
TEST_F(SettingsStoreTest, FirstStartCreatesAnEmptyMakerFolderAndKeepsTheValues)
{
    SetupValues values = kUntouched;
    SettingsStore::load(values);
    EXPECT_EQ(values, kUntouched);
    const QDir maker(SettingsStore::makerDirectory());
    ASSERT_TRUE(maker.exists());
    EXPECT_TRUE(maker.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// The cases start from kUntouched, yet a key that is missing or not a whole number loads as 0 or
// an empty string. So every key is overwritten, not only those present; for example, "1x" gives 0.
TEST_F(SettingsStoreTest, LoadReadsTheStoredValues)
{
    struct Case
    {
        const char* name;
        QByteArray file;
        SetupValues want;
    };
    const Case cases[] = {
        {"no Setup section", "[Altro]\nX=1\n", {0, 0, 0, ""}},
        {"all four", "[Setup]\nPORTA=3\nLINEA=1\nCHIAMATA=1\nINIZIALIZZAZIONE=AT&F E0\n", {3, 1, 1, "AT&F E0"}},
        {"quoted comma", "[Setup]\nINIZIALIZZAZIONE=\"ATZ,E0\"\n", {0, 0, 0, "ATZ,E0"}},
        {"empty string", "[Setup]\nINIZIALIZZAZIONE=\n", {0, 0, 0, ""}},
        // The store hands back the raw integers; the dialog decides what an
        // index out of range shows.
        {"port 7", "[Setup]\nPORTA=7\n", {7, 0, 0, ""}},
        {"port -1", "[Setup]\nPORTA=-1\n", {-1, 0, 0, ""}},
        {"port abc", "[Setup]\nPORTA=abc\n", {0, 0, 0, ""}},
        {"port 1x", "[Setup]\nPORTA=1x\n", {0, 0, 0, ""}},
        {"line 5", "[Setup]\nLINEA=5\n", {0, 5, 0, ""}},
        {"line -3", "[Setup]\nLINEA=-3\n", {0, -3, 0, ""}},
        {"mode empty", "[Setup]\nCHIAMATA=\n", {0, 0, 0, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeProductFile(c.file);
        SetupValues values = kUntouched;
        EXPECT_EQ(errorOf([&] { SettingsStore::load(values); }), "no error");
        EXPECT_EQ(values, c.want);
    }
}

// Keys are read in the order PORTA, LINEA, CHIAMATA, INIZIALIZZAZIONE. A list or variant throws,
// values read before it stay stored, and later ones keep their old values. For example, "list in
// the mode" stores PORTA=0 and LINEA=0 but leaves CHIAMATA at 1 and the string at "ATX".
TEST_F(SettingsStoreTest, AValueThatIsNotAPlainStringStopsTheLoadThere)
{
    struct Case
    {
        const char* name;
        QByteArray file;
        std::string error;
        SetupValues want;
    };
    const Case cases[] = {
        {"list in the init string",
         "[Setup]\nPORTA=2\nLINEA=1\nCHIAMATA=0\nINIZIALIZZAZIONE=ATZ,E0\n",
         "Invalid data type for 'INIZIALIZZAZIONE'",
         {2, 1, 0, "ATX"}},
        {"variant in the init string",
         "[Setup]\nPORTA=1\nINIZIALIZZAZIONE=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n",
         "Invalid data type for 'INIZIALIZZAZIONE'",
         {1, 0, 0, "ATX"}},
        {"list in the port", "[Setup]\nPORTA=1,2\nLINEA=0\n", "Invalid data type for 'PORTA'", kUntouched},
        {"list in the mode",
         "[Setup]\nPORTA=0\nLINEA=0\nCHIAMATA=0,1\n",
         "Invalid data type for 'CHIAMATA'",
         {0, 0, 1, "ATX"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeProductFile(c.file);
        SetupValues values = kUntouched;
        EXPECT_EQ(errorOf([&] { SettingsStore::load(values); }), c.error);
        EXPECT_EQ(values, c.want);
    }
}

// The error names PORTA, the first key read, and no value changes.
TEST_F(SettingsStoreTest, AnUnreadableProductFileIsAnError)
{
    // A folder in place of the file cannot be read, whatever the rights of
    // the user running the test.
    ASSERT_TRUE(QDir().mkpath(SettingsStore::productFile()));
    SetupValues values = kUntouched;
    EXPECT_EQ(errorOf([&] { SettingsStore::load(values); }), "Failed to get data for 'PORTA'");
    EXPECT_EQ(values, kUntouched);
}

// Unlike the folder case, a file that cannot be parsed gives an error naming the file path, not a
// key.
TEST_F(SettingsStoreTest, ADamagedProductFileIsReportedAndTheNextSaveReplacesIt)
{
    // A file left full of NUL bytes (as after a crash) cannot be parsed: the
    // load names the file and touches no value; a save writes a clean file.
    writeProductFile(QByteArray(64, '\0'));
    SetupValues values = kUntouched;
    EXPECT_EQ(errorOf([&] { SettingsStore::load(values); }),
              "Failed to get data for '" + SettingsStore::productFile().toStdString() + "'");
    EXPECT_EQ(values, kUntouched);

    const SetupValues saved{3, 1, 1, QStringLiteral("ATZ")};
    EXPECT_EQ(errorOf([&] { SettingsStore::save(saved); }), "no error");
    // On failure the file is shown in hex, since NUL bytes would cut the text short.
    EXPECT_FALSE(productFileContent().contains('\0')) << productFileContent().toHex().constData();
    SetupValues loaded;
    EXPECT_EQ(errorOf([&] { SettingsStore::load(loaded); }), "no error");
    EXPECT_EQ(loaded, saved);
}

// A leading blank, a comma and a semicolon in the init string must survive the round trip, and the
// integers must be written as plain decimal.
TEST_F(SettingsStoreTest, SaveWritesDecimalTextThatLoadReadsBack)
{
    const SetupValues saved{2, 1, 0, QStringLiteral(" AT&F,E0; X")};
    ASSERT_EQ(errorOf([&] { SettingsStore::save(saved); }), "no error");

    const QByteArray content = productFileContent();
    EXPECT_TRUE(content.contains("[Setup]\n")) << content.constData();
    EXPECT_TRUE(content.contains("PORTA=2\n")) << content.constData();
    EXPECT_TRUE(content.contains("LINEA=1\n")) << content.constData();
    EXPECT_TRUE(content.contains("CHIAMATA=0\n")) << content.constData();

    SetupValues loaded = kUntouched;
    SettingsStore::load(loaded);
    EXPECT_EQ(loaded, saved);
}

// Saving rewrites the Setup section but must keep the device section, which is read back through
// serialDevicePath.
TEST_F(SettingsStoreTest, SaveKeepsTheDeviceSection)
{
    writeProductFile("[Dispositivi]\nCOM1=/dev/ttyACM0\n");
    SettingsStore::save({1, 0, 0, QString()});
    EXPECT_EQ(SettingsStore::serialDevicePath(0), "/dev/ttyACM0");
}

// With the file read-only, the save fails at PORTA, its first key, and the file keeps its old
// bytes.
TEST_F(SettingsStoreTest, SavingIntoAReadOnlyFileFailsAtTheFirstValue)
{
    writeProductFile("[Setup]\nPORTA=0\n");
    ASSERT_TRUE(QFile::setPermissions(SettingsStore::productFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    EXPECT_EQ(errorOf([] { SettingsStore::save({3, 1, 1, "ATZ"}); }), "Failed to set data for 'PORTA'");
    QFile::setPermissions(SettingsStore::productFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(productFileContent(), "[Setup]\nPORTA=0\n");
}

// A plain file sits where the config folder's parent should be, so creating the maker folder
// fails. Both load and save report the same message with the full folder path.
TEST_F(SettingsStoreTest, AMakerFolderThatCannotBeCreatedIsAnError)
{
    // XDG_CONFIG_HOME below a plain file: no folder can be made there.
    const QString blocker = m_xdg.path() + "/blocker";
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    test::ScopedEnv config("XDG_CONFIG_HOME", (blocker + "/config").toLocal8Bit());
    const std::string want = "Failed to create key " + (blocker + "/config/Vardolin").toStdString();

    SetupValues values = kUntouched;
    EXPECT_EQ(errorOf([&] { SettingsStore::load(values); }), want);
    EXPECT_EQ(values, kUntouched);
    EXPECT_EQ(errorOf([] { SettingsStore::save({}); }), want);
}

// With no file, COM1 is /dev/ttyS0. An entry for index i that is missing or empty falls back to
// /dev/ttyS followed by i, so the empty COM2 becomes /dev/ttyS1.
TEST_F(SettingsStoreTest, SerialDevicesComeFromTheDeviceSection)
{
    EXPECT_EQ(SettingsStore::serialDevicePath(0), "/dev/ttyS0");
    writeProductFile("[Dispositivi]\nCOM4=/dev/ttyUSB1\nCOM2=\n");
    const char* want[] = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyUSB1"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(SettingsStore::serialDevicePath(i), want[i]);
    }
}

} // namespace
} // namespace telvox
