// SPDX-License-Identifier: MIT
#include "platform/linux/ini_settings_store.h"

#include "dialer/call_settings.h"
#include "dialer/dialing_rules.h"
#include "platform/api/telvox_error.h"
#include "temp_env.h"
#include "temp_settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace telvox {

// GoogleTest finds this PrintTo by argument-dependent lookup and uses it to print CallSettings in
// failure messages, with each choice shown by its index.
void PrintTo(const CallSettings& v, std::ostream* os)
{
    *os << "{port " << ChoiceIndex(v.port) << ", line " << ChoiceIndex(v.lineType) << ", mode "
        << ChoiceIndex(v.callMode) << ", \"" << v.initString.toStdString() << "\"}";
}

namespace {

// These short aliases keep the case tables below readable.
constexpr ModemPort None = ModemPort::None;
constexpr ModemPort Com1 = ModemPort::Com1;
constexpr ModemPort Com2 = ModemPort::Com2;
constexpr ModemPort Com3 = ModemPort::Com3;
constexpr ModemPort Com4 = ModemPort::Com4;
constexpr LineType Tone = LineType::Tone;
constexpr LineType Pulse = LineType::Pulse;
constexpr CallMode Direct = CallMode::Direct;
constexpr CallMode Tapi = CallMode::Tapi;

// Values no load would produce, to see which ones a load touched.
const CallSettings kUntouched{Com3, Pulse, Tapi, QStringLiteral("ATX")};

class SettingsStoreTest : public ::testing::Test
{
protected:
    void writeProductFile(const QByteArray& content) { m_settings.write(content); }
    QByteArray productFileContent() const { return m_settings.content(); }
    QString productFile() const { return m_settings.productFile(); }
    // errorOf returns the message of a TelvoxError thrown by the action, or "no error" when
    // nothing is thrown, so tests can compare errors as plain strings.
    static std::string errorOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const TelvoxError& e) {
            return e.what();
        }
        return "no error";
    }

    test::TempSettings m_settings;
    // The reference is bound after m_settings is built, because members are initialised in
    // declaration order.
    IniSettingsStore& m_store = m_settings.store();
};

TEST(IniSettingsStorePaths, TheUsersMakerFolderFollowsTheEnvironmentAtEveryCall)
{
    // Each TempXdg sets its own config home. The second call sees the second one, which shows the
    // folder is read again at every call.
    test::TempXdg xdg;
    EXPECT_EQ(IniSettingsStore::userMakerDirectory(), xdg.configHome() + "/Vardolin");
    test::TempXdg other;
    EXPECT_EQ(IniSettingsStore::userMakerDirectory(), other.configHome() + "/Vardolin");
    EXPECT_EQ(IniSettingsStore(other.configHome() + "/Vardolin").productFile(),
              other.configHome() + "/Vardolin/Telvox.conf");
}

TEST_F(SettingsStoreTest, FirstStartCreatesAnEmptyMakerFolderAndKeepsTheValues)
{
    CallSettings values = kUntouched;
    // With no product file, the load changes no value and creates only the empty folder; no file
    // is written.
    m_store.load(values);
    EXPECT_EQ(values, kUntouched);
    const QDir maker(m_store.makerDirectory());
    ASSERT_TRUE(maker.exists());
    EXPECT_TRUE(maker.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST_F(SettingsStoreTest, LoadReadsTheStoredValues)
{
    struct Case
    {
        const char* name;
        QByteArray file;
        CallSettings want;
    };
    // A missing key reads as the first choice, not as untouched. For example, PORTA=3, LINEA=1 and
    // CHIAMATA=1 give Com4, Pulse and Tapi, and quotes keep a comma inside the string.
    const Case cases[] = {
        {"no Setup section", "[Altro]\nX=1\n", {Com1, Tone, Direct, ""}},
        {"all four",
         "[Setup]\nPORTA=3\nLINEA=1\nCHIAMATA=1\nINIZIALIZZAZIONE=AT&F E0\n",
         {Com4, Pulse, Tapi, "AT&F E0"}},
        {"quoted comma", "[Setup]\nINIZIALIZZAZIONE=\"ATZ,E0\"\n", {Com1, Tone, Direct, "ATZ,E0"}},
        {"empty string", "[Setup]\nINIZIALIZZAZIONE=\n", {Com1, Tone, Direct, ""}},
        // A number out of range is no choice, or the last one past its end;
        // one that is not a number is the first choice.
        {"port 7", "[Setup]\nPORTA=7\n", {None, Tone, Direct, ""}},
        {"port 4", "[Setup]\nPORTA=4\n", {None, Tone, Direct, ""}},
        {"port -1", "[Setup]\nPORTA=-1\n", {None, Tone, Direct, ""}},
        {"port abc", "[Setup]\nPORTA=abc\n", {Com1, Tone, Direct, ""}},
        {"port 1x", "[Setup]\nPORTA=1x\n", {Com1, Tone, Direct, ""}},
        {"line 5", "[Setup]\nLINEA=5\n", {Com1, Pulse, Direct, ""}},
        {"line -3", "[Setup]\nLINEA=-3\n", {Com1, LineType::None, Direct, ""}},
        {"mode 2", "[Setup]\nCHIAMATA=2\n", {Com1, Tone, Tapi, ""}},
        {"mode -1", "[Setup]\nCHIAMATA=-1\n", {Com1, Tone, CallMode::None, ""}},
        {"mode empty", "[Setup]\nCHIAMATA=\n", {Com1, Tone, Direct, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeProductFile(c.file);
        CallSettings values = kUntouched;
        EXPECT_EQ(errorOf([&] { m_store.load(values); }), "no error");
        EXPECT_EQ(values, c.want);
    }
}

TEST_F(SettingsStoreTest, AValueThatIsNotAPlainStringStopsTheLoadThere)
{
    struct Case
    {
        const char* name;
        QByteArray file;
        std::string error;
        CallSettings want;
    };
    // The keys are read in this order: port, line, mode, init string. The first key that is not a
    // plain string throws. Values read before it keep what they got, and later ones stay as in
    // kUntouched. For example, PORTA=1,2 fails first, so nothing changes.
    const Case cases[] = {
        {"list in the init string",
         "[Setup]\nPORTA=2\nLINEA=1\nCHIAMATA=0\nINIZIALIZZAZIONE=ATZ,E0\n",
         "Invalid data type for 'INIZIALIZZAZIONE'",
         {Com3, Pulse, Direct, "ATX"}},
        {"variant in the init string",
         "[Setup]\nPORTA=1\nINIZIALIZZAZIONE=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n",
         "Invalid data type for 'INIZIALIZZAZIONE'",
         {Com2, Tone, Direct, "ATX"}},
        {"list in the port", "[Setup]\nPORTA=1,2\nLINEA=0\n", "Invalid data type for 'PORTA'", kUntouched},
        {"list in the mode",
         "[Setup]\nPORTA=0\nLINEA=0\nCHIAMATA=0,1\n",
         "Invalid data type for 'CHIAMATA'",
         {Com1, Tone, Tapi, "ATX"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeProductFile(c.file);
        CallSettings values = kUntouched;
        EXPECT_EQ(errorOf([&] { m_store.load(values); }), c.error);
        EXPECT_EQ(values, c.want);
    }
}

TEST_F(SettingsStoreTest, AnUnreadableProductFileIsAnError)
{
    // A folder in place of the file cannot be read, whatever the rights of
    // the user running the test.
    ASSERT_TRUE(QDir().mkpath(productFile()));
    CallSettings values = kUntouched;
    EXPECT_EQ(errorOf([&] { m_store.load(values); }), "Failed to get data for 'PORTA'");
    EXPECT_EQ(values, kUntouched);
}

TEST_F(SettingsStoreTest, ADamagedProductFileIsReportedAndTheNextSaveReplacesIt)
{
    // A file left full of NUL bytes (as after a crash) cannot be parsed: the
    // load names the file and touches no value; a save writes a clean file.
    writeProductFile(QByteArray(64, '\0'));
    CallSettings values = kUntouched;
    EXPECT_EQ(errorOf([&] { m_store.load(values); }), "Failed to get data for '" + productFile().toStdString() + "'");
    EXPECT_EQ(values, kUntouched);

    // The save rewrites the file without NUL bytes, and a load then returns exactly the saved
    // values.
    const CallSettings saved{Com4, Pulse, Tapi, QStringLiteral("ATZ")};
    EXPECT_EQ(errorOf([&] { m_store.save(saved); }), "no error");
    EXPECT_FALSE(productFileContent().contains('\0')) << productFileContent().toHex().constData();
    CallSettings loaded;
    EXPECT_EQ(errorOf([&] { m_store.load(loaded); }), "no error");
    EXPECT_EQ(loaded, saved);
}

TEST_F(SettingsStoreTest, SaveWritesDecimalTextThatLoadReadsBack)
{
    // The init string has a leading blank, a comma and a semicolon, yet it reads back unchanged.
    const CallSettings saved{Com3, Pulse, Direct, QStringLiteral(" AT&F,E0; X")};
    ASSERT_EQ(errorOf([&] { m_store.save(saved); }), "no error");

    const QByteArray content = productFileContent();
    EXPECT_TRUE(content.contains("[Setup]\n")) << content.constData();
    // Choices are stored as decimal indices: Com3 as 2, Pulse as 1 and Direct as 0.
    EXPECT_TRUE(content.contains("PORTA=2\n")) << content.constData();
    EXPECT_TRUE(content.contains("LINEA=1\n")) << content.constData();
    EXPECT_TRUE(content.contains("CHIAMATA=0\n")) << content.constData();

    CallSettings loaded = kUntouched;
    m_store.load(loaded);
    EXPECT_EQ(loaded, saved);

    // No choice is stored as -1 and reads back as no choice.
    const CallSettings none{None, LineType::None, CallMode::None, QString()};
    ASSERT_EQ(errorOf([&] { m_store.save(none); }), "no error");
    for (const char* line : {"PORTA=-1\n", "LINEA=-1\n", "CHIAMATA=-1\n"})
        EXPECT_TRUE(productFileContent().contains(line)) << productFileContent().constData();
    loaded = kUntouched;
    m_store.load(loaded);
    EXPECT_EQ(loaded, none);
}

TEST_F(SettingsStoreTest, SaveKeepsTheDeviceSection)
{
    writeProductFile("[Dispositivi]\nCOM1=/dev/ttyACM0\n");
    m_store.save({Com2, Tone, Direct, QString()});
    EXPECT_EQ(m_store.serialDevicePath(0), "/dev/ttyACM0");
}

TEST_F(SettingsStoreTest, SavingIntoAReadOnlyFileFailsAtTheFirstValue)
{
    writeProductFile("[Setup]\nPORTA=0\n");
    ASSERT_TRUE(QFile::setPermissions(productFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    EXPECT_EQ(errorOf([this] { m_store.save({Com4, Pulse, Tapi, "ATZ"}); }), "Failed to set data for 'PORTA'");
    // Write rights are restored before the content check. The file still holds only what was
    // written before the failed save.
    QFile::setPermissions(productFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(productFileContent(), "[Setup]\nPORTA=0\n");
}

TEST_F(SettingsStoreTest, AMakerFolderThatCannotBeCreatedIsAnError)
{
    // A maker folder below a plain file: no folder can be made there.
    const QString blocker = m_settings.path() + "/blocker";
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    IniSettingsStore store(blocker + "/config/Vardolin");
    const std::string want = "Failed to create key " + (blocker + "/config/Vardolin").toStdString();

    CallSettings values = kUntouched;
    EXPECT_EQ(errorOf([&] { store.load(values); }), want);
    EXPECT_EQ(values, kUntouched);
    EXPECT_EQ(errorOf([&] { store.save({}); }), want);
}

TEST_F(SettingsStoreTest, SerialDevicesComeFromTheDeviceSection)
{
    // With no device section, slot i reads /dev/ttyS followed by i.
    EXPECT_EQ(m_store.serialDevicePath(0), "/dev/ttyS0");
    // COM4 maps to slot 3, and an empty COM2 falls back to its default path.
    writeProductFile("[Dispositivi]\nCOM4=/dev/ttyUSB1\nCOM2=\n");
    const char* want[] = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyUSB1"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_store.serialDevicePath(i), want[i]);
    }
}

TEST_F(SettingsStoreTest, SavedDevicesGoToTheirSectionAndLeaveEveryOtherValueAlone)
{
    writeProductFile("[Setup]\nPORTA=2\nINIZIALIZZAZIONE=ATZ\n\n[Dispositivi]\nCOM3=/dev/ttyUSB7\n\n[Altro]\nX=1\n");
    // The blanks around " /dev/ttyACM0 " are trimmed. The empty third entry replaces the stored
    // /dev/ttyUSB7 with the default /dev/ttyS2.
    m_store.saveSerialDevicePaths({"/dev/serial/by-id/usb-Modem-if00", " /dev/ttyACM0 ", "", "/dev/ttyS3"});

    // What another run reads from the file alone.
    IniSettingsStore restarted(m_settings.makerDirectory());
    const QString want[] = {"/dev/serial/by-id/usb-Modem-if00", "/dev/ttyACM0", "/dev/ttyS2", "/dev/ttyS3"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(restarted.serialDevicePath(i), want[i]);
        EXPECT_EQ(m_store.serialDevicePath(i), want[i]);
    }
    CallSettings loaded = kUntouched;
    restarted.load(loaded);
    EXPECT_EQ(loaded, (CallSettings{Com3, Tone, Direct, "ATZ"}));
    const QSettings file(productFile(), QSettings::IniFormat);
    EXPECT_EQ(file.value("Altro/X").toString(), "1");
    EXPECT_EQ(file.value("Setup/PORTA").toString(), "2");
    // Seven keys are the three kept values plus four device entries, so the save wrote nothing
    // else.
    EXPECT_EQ(file.allKeys().size(), 7) << file.allKeys().join(' ').toStdString();
}

TEST_F(SettingsStoreTest, DevicesUsedForThisRunAreNotStored)
{
    writeProductFile("[Dispositivi]\nCOM1=/dev/ttyACM0\n");
    // These paths apply to this run only: the file keeps its COM1 entry, and a fresh store still
    // reads it.
    m_store.useSerialDevicePaths({"/dev/ttyUSB0", "", "/dev/ttyACM1", ""});
    const QString want[] = {"/dev/ttyUSB0", "/dev/ttyS1", "/dev/ttyACM1", "/dev/ttyS3"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_store.serialDevicePath(i), want[i]);
    }
    EXPECT_EQ(productFileContent(), "[Dispositivi]\nCOM1=/dev/ttyACM0\n");
    EXPECT_EQ(IniSettingsStore(m_settings.makerDirectory()).serialDevicePath(0), "/dev/ttyACM0");

    // A later save stores and uses the new choice.
    m_store.saveSerialDevicePaths({"/dev/ttyACM2", "", "", ""});
    EXPECT_EQ(m_store.serialDevicePath(0), "/dev/ttyACM2");
    EXPECT_EQ(m_store.serialDevicePath(2), "/dev/ttyS2");
}

TEST_F(SettingsStoreTest, DevicesThatCannotBeSavedAreAnErrorAndChangeNothing)
{
    writeProductFile("[Dispositivi]\nCOM1=/dev/ttyACM0\n");
    ASSERT_TRUE(QFile::setPermissions(productFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    // The error names COM1, the first device key written. Both the file and the in-memory path
    // keep /dev/ttyACM0.
    EXPECT_EQ(errorOf([this] {
                  m_store.saveSerialDevicePaths({"/dev/ttyUSB0", "", "", ""});
              }),
              "Failed to set data for 'COM1'");
    QFile::setPermissions(productFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(productFileContent(), "[Dispositivi]\nCOM1=/dev/ttyACM0\n");
    EXPECT_EQ(m_store.serialDevicePath(0), "/dev/ttyACM0");

    // A damaged file is replaced, as a save of the call settings does.
    writeProductFile(QByteArray(64, '\0'));
    m_store.saveSerialDevicePaths({"/dev/ttyUSB0", "", "", ""});
    EXPECT_EQ(IniSettingsStore(m_settings.makerDirectory()).serialDevicePath(0), "/dev/ttyUSB0");
}

} // namespace
} // namespace telvox

namespace telvox {
namespace {

TEST_F(SettingsStoreTest, DialingRulesGoToTheirOwnSectionAndComeBack)
{
    writeProductFile("[Setup]\nPORTA=2\n\n[Dispositivi]\nCOM1=/dev/ttyACM0\n");
    DialingRules uk;
    uk.countryCode = "44";
    uk.trunkPrefix = "0";
    uk.outsideLine = "9,";
    uk.longestExtension = 3;
    // uk leaves the international access code unset, yet the file gets ACCESSOINTERNAZIONALE=00.
    // The outside line is quoted because it holds a comma.
    EXPECT_EQ(errorOf([&] { m_store.saveDialingRules(uk); }), "no error");

    const QByteArray file = productFileContent();
    for (const char* line : {"[Composizione]\n", "\nACCESSOINTERNAZIONALE=00\n", "\nPREFISSOPAESE=44\n",
                             "\nPREFISSONAZIONALE=0\n", "\nLINEAESTERNA=\"9,\"\n", "\nCIFREINTERNO=3\n"})
        EXPECT_TRUE(file.contains(line)) << line << " in\n" << file.toStdString();
    // The device and Setup sections survive the save: PORTA=2 still loads as Com3.
    EXPECT_EQ(m_store.serialDevicePath(0), "/dev/ttyACM0");
    CallSettings values;
    m_store.load(values);
    EXPECT_EQ(values.port, Com3);

    DialingRules read;
    m_store.loadDialingRules(read);
    EXPECT_EQ(read, uk);
}

TEST_F(SettingsStoreTest, HandEditedDialingRulesThatCannotBeDialledKeepTheirDefaults)
{
    struct Case
    {
        const char* name;
        QByteArray file;
        // A code holding anything but digits, an empty code, or a digit count such as 99 or -1
        // leaves the defaults in place. No case raises an error. The "US rules" case shows that
        // valid entries, including a count of 0, are read.
        DialingRules want;
    } cases[] = {
        {"no file section", "[Setup]\nPORTA=0\n", DialingRules{}},
        {"letters and a bad count",
         "[Composizione]\nACCESSOINTERNAZIONALE=+\nPREFISSOPAESE=abc\nPREFISSONAZIONALE=0x\n"
         "LINEAESTERNA=0w\nCIFREINTERNO=99\n",
         DialingRules{}},
        {"empty codes", "[Composizione]\nACCESSOINTERNAZIONALE=\nPREFISSOPAESE=\nCIFREINTERNO=-1\n", DialingRules{}},
        {"US rules",
         "[Composizione]\nACCESSOINTERNAZIONALE=011\nPREFISSOPAESE=1\nPREFISSONAZIONALE=1\nCIFREINTERNO=0\n",
         DialingRules{"011", "1", "1", "", 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeProductFile(c.file);
        DialingRules read;
        EXPECT_EQ(errorOf([&] { m_store.loadDialingRules(read); }), "no error");
        EXPECT_EQ(read, c.want);
    }
}

} // namespace
} // namespace telvox
