/*
 * Tests IniFile, a reader and writer of INI settings files. Each test works in its own empty
 * temporary folder: it writes raw bytes with writeBytes, drives IniFile through value lookups,
 * setValue plus save, or the one-shot writeOne, and then checks the result. Results are checked
 * either as exact bytes with readBytes or as contentLines, which ignores blank lines and line ends
 * so it shows what a reader of the file sees. The cases cover case-blind lookup, edits that keep
 * the file's own spelling, order and foreign lines, damaged, missing and oversized files, failed
 * saves that leave the old file untouched, and keeping a file's encoding and line ends across
 * saves.
 */
#include "core/app/inifile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate makes the file hold exactly these bytes, even when the path held a longer file
    // before.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty, so a missing file and an empty one compare the
// same.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The lines of a file that carry anything, without line ends: what a reader of the file sees.
QStringList contentLines(const QByteArray &bytes)
{
    // Splitting on LF and chopping one trailing CR makes CRLF and LF files give the same lines. A
    // line that is blank after trimming is dropped, but kept lines are not trimmed. For example,
    // "a\r\n\r\n b\n" gives {"a", " b"}.
    QStringList out;
    for (QString line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            out << line;
    }
    return out;
}

QStringList fileLines(const QString &path)
{
    return contentLines(readBytes(path));
}

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void lookupIgnoresCase_data();
    void lookupIgnoresCase();
    void setExistingKeyKeepsSpellingAndPlace();
    void newKeysAndSectionsFollowCallOrder();
    void roundTripKeepsForeignLines_data();
    void roundTripKeepsForeignLines();
    void intValue_data();
    void intValue();
    void damagedFilesLoad_data();
    void damagedFilesLoad();
    void saveLeavesNoTemporaryFiles();
    void saveIntoMissingFolderFails();
    void saveIntoReadOnlyFolderFails();
    void writeOneKeepsOtherLines();
    void writeOneCreatesMissingFile();
    void repeatedSavesDoNotGrow();
    void systemCodePageSurvivesSave_data();
    void systemCodePageSurvivesSave();
    void tooLargeFileIsRefusedAndKept();

private:
    QString iniPath() const { return m_dir->filePath(QStringLiteral("SysSet.ini")); }
    // Replaced in init before each test function, and before each row of a data-driven one.
    // Replacing it deletes the previous folder and everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestIniFile::init()
{
    // A fresh folder means SysSet.ini never exists at the start, which writeOneCreatesMissingFile
    // relies on.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestIniFile::lookupIgnoresCase_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");

    // Both the section and the key change case together, so no row can pass by matching only one
    // of them case-blind.
    QTest::newRow("as written") << "SysSet" << "MultiDB";
    QTest::newRow("lower") << "sysset" << "multidb";
    QTest::newRow("upper") << "SYSSET" << "MULTIDB";
    QTest::newRow("mixed") << "sYsSeT" << "mULTIdb";
}

void TestIniFile::lookupIgnoresCase()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    // [Other] also holds MultiDB with another value. Reading 929 shows the lookup picks the
    // section first and does not take any key of that name.
    writeBytes(iniPath(), "[SysSet]\r\nMultiDB=929\r\n[Other]\r\nMultiDB=1\r\n");

    const IniFile ini(iniPath());
    QVERIFY(ini.hasSection(section));
    QVERIFY(ini.hasKey(section, key));
    QCOMPARE(ini.value(section, key), QStringLiteral("929"));
    QCOMPARE(ini.intValue(section, key, -1), 929);
    // A trailing "x" checks that names must match whole, not as prefixes. A missing section
    // returns the given default.
    QVERIFY(!ini.hasKey(section, key + QLatin1Char('x')));
    QVERIFY(!ini.hasSection(section + QLatin1Char('x')));
    QCOMPARE(ini.value(section + QLatin1Char('x'), key, QStringLiteral("def")), QStringLiteral("def"));
}

void TestIniFile::setExistingKeyKeepsSpellingAndPlace()
{
    // The file spells the names differently from the calls below, so the saved lines show whose
    // spelling wins.
    writeBytes(iniPath(), "[sysset]\r\nMULTIDB=326\r\nDBType=326\r\n[Servercfg]\r\nLinkFlag=1\r\n");

    IniFile ini(iniPath());
    ini.setValue(QStringLiteral("SysSet"), QStringLiteral("MultiDB"), QStringLiteral("929"));
    // An int value is written as its decimal text, here "LinkFlag=0".
    ini.setValue(QStringLiteral("SERVERCFG"), QStringLiteral("linkflag"), 0);
    QVERIFY(ini.save());

    QCOMPARE(fileLines(iniPath()),
             QStringList({"[sysset]", "MULTIDB=929", "DBType=326", "[Servercfg]", "LinkFlag=0"}));
    // sections() reports names as the file spells them, not as the caller did.
    QCOMPARE(ini.sections(), QStringList({"sysset", "Servercfg"}));
}

void TestIniFile::newKeysAndSectionsFollowCallOrder()
{
    writeBytes(iniPath(), "[A]\r\nx=1\r\n");

    IniFile ini(iniPath());
    // New sections are appended in the order they are first set. "b" at the fourth call joins the
    // "B" made by the first, so k1 lands after k2. "y" goes after x, the last key of the existing
    // [A].
    ini.setValue(QStringLiteral("B"), QStringLiteral("k2"), QStringLiteral("2"));
    ini.setValue(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("y"));
    ini.setValue(QStringLiteral("C"), QStringLiteral("z"), QStringLiteral(""));
    ini.setValue(QStringLiteral("b"), QStringLiteral("k1"), QStringLiteral("1"));
    QVERIFY(ini.save());

    QCOMPARE(fileLines(iniPath()),
             QStringList({"[A]", "x=1", "y=y", "[B]", "k2=2", "k1=1", "[C]", "z="}));

    const IniFile again(iniPath());
    QCOMPARE(again.sections(), QStringList({"A", "B", "C"}));
    QCOMPARE(again.keys(QStringLiteral("b")), QStringList({"k2", "k1"}));
    QVERIFY(again.hasKey(QStringLiteral("C"), QStringLiteral("z")));
    // A key with an empty value exists: value() returns the empty string, not the default.
    QCOMPARE(again.value(QStringLiteral("C"), QStringLiteral("z"), QStringLiteral("def")), QString());
}

void TestIniFile::roundTripKeepsForeignLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section"); // a key that must still read the same afterwards
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // Each row's content must come back from an unchanged save with the same content lines, and
    // the named key must still read the same.
    QTest::newRow("unknown sections")
        << QByteArray("[SysSet]\r\nHelpTip=1\r\n[Plugin]\r\nColour=red\r\n[Zzz]\r\nq=\r\n")
        << "Plugin" << "Colour" << "red";
    // ";HelpTip=0" is a comment, not a key, so HelpTip must still read 1.
    QTest::newRow("comments")
        << QByteArray("; written by hand\r\n[SysSet]\r\n; keep me\r\n# and me\r\nHelpTip=1\r\n"
                      ";HelpTip=0\r\n")
        << "SysSet" << "HelpTip" << "1";
    // Lines with no key, an empty header and an unclosed header must all be written back as they
    // were.
    QTest::newRow("unreadable lines")
        << QByteArray("[SysSet]\r\nthis is not a key\r\n=no key\r\n[]\r\nHelpTip=1\r\n"
                      "[half header\r\n")
        << "SysSet" << "HelpTip" << "1";
    // The HelpTip=2 line under the blank header must not become the value read for [SysSet].
    QTest::newRow("blank section header")
        << QByteArray("[SysSet]\r\nHelpTip=1\r\n[ ]\r\nHelpTip=2\r\n")
        << "SysSet" << "HelpTip" << "1";
    QTest::newRow("lines before any section")
        << QByteArray("stray=1\r\nnote\r\n[SysSet]\r\nHelpTip=1\r\n")
        << "SysSet" << "HelpTip" << "1";
    // Only the first "=" separates key from value; the rest belongs to the value.
    QTest::newRow("value holding =")
        << QByteArray("[Servercfg]\r\nOptions=a=b;c=d\r\n")
        << "Servercfg" << "Options" << "a=b;c=d";
    QTest::newRow("chinese text")
        << QByteArray("[公司]\r\n名称=米雷洛服装\r\n; 注释\r\n")
        << QStringLiteral("公司") << QStringLiteral("名称") << QStringLiteral("米雷洛服装");
    QTest::newRow("unix line ends")
        << QByteArray("[SysSet]\nHelpTip=1\n; note\n[Other]\nk=v\n")
        << "Other" << "k" << "v";
}

void TestIniFile::roundTripKeepsForeignLines()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    writeBytes(iniPath(), content);

    IniFile ini(iniPath());
    QString error;
    QVERIFY2(ini.save(&error), qPrintable(error));

    // Only content lines are compared here, so blank lines and line-end style are left to
    // repeatedSavesDoNotGrow and systemCodePageSurvivesSave.
    QCOMPARE(fileLines(iniPath()), contentLines(content));
    const IniFile again(iniPath());
    QCOMPARE(again.value(section, key, QStringLiteral("<missing>")), value);
}

void TestIniFile::intValue_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("expected");

    // 42 is the default passed to intValue. A row expects 42 whenever the value is not a whole
    // int.
    QTest::newRow("number") << QByteArray("n=7") << 7;
    QTest::newRow("negative") << QByteArray("n=-3") << -3;
    QTest::newRow("zero") << QByteArray("n=0") << 0;
    // Blanks around both the key and the value are ignored.
    QTest::newRow("blanks around") << QByteArray("n =  8  ") << 8;
    QTest::newRow("missing key") << QByteArray("other=5") << 42;
    QTest::newRow("empty value") << QByteArray("n=") << 42;
    QTest::newRow("letters") << QByteArray("n=abc") << 42;
    // A number followed by letters is refused whole, not read as its leading digits.
    QTest::newRow("number then letters") << QByteArray("n=12abc") << 42;
    QTest::newRow("decimal") << QByteArray("n=1.5") << 42;
    // Above the int range, so it falls back to the default rather than wrapping or clamping.
    QTest::newRow("too large") << QByteArray("n=99999999999") << 42;
}

void TestIniFile::intValue()
{
    QFETCH(QByteArray, line);
    QFETCH(int, expected);
    writeBytes(iniPath(), "[S]\r\n" + line + "\r\n");

    const IniFile ini(iniPath());
    QCOMPARE(ini.intValue(QStringLiteral("S"), QStringLiteral("n"), 42), expected);
    // A missing section also gives the default.
    QCOMPARE(ini.intValue(QStringLiteral("NoSuchSection"), QStringLiteral("n"), 42), 42);
}

void TestIniFile::damagedFilesLoad_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QByteArray>("content");
    // The create column false means no file exists at all, which differs from an empty file.
    QTest::addColumn<QString>("multiDB"); // [SysSet] MultiDB afterwards, empty when absent

    QTest::newRow("missing file") << false << QByteArray() << QString();
    QTest::newRow("empty file") << true << QByteArray() << QString();

    QRandomGenerator gen(20240229); // fixed seed: the same bytes on every run
    QByteArray noise(4096, Qt::Uninitialized);
    for (char &c : noise)
        c = char(gen.bounded(256));
    QTest::newRow("random bytes") << true << noise << QString();

    // The byte-order mark must not become part of the first section's name.
    QTest::newRow("UTF-8 BOM")
        << true << QByteArray("\xEF\xBB\xBF[SysSet]\r\nMultiDB=929\r\n") << QStringLiteral("929");
    // Damaged bytes before a good section must not hide it or come before it in sections(), as
    // checked after load.
    QTest::newRow("NUL bytes and a good section")
        << true << QByteArray(3, '\0') + "\r\n[SysSet]\r\nMultiDB=929\r\n" << QStringLiteral("929");
    QTest::newRow("invalid UTF-8 before a good section")
        << true << QByteArray("\xC3\x28\xFF\xFE\r\n[SysSet]\r\nMultiDB=929\r\n") << QStringLiteral("929");
    // A GB18030 character cut at the end of a value, in a file with LF line ends: the save
    // writes the line without its stray CR, and the value must read the same without it.
    QTest::newRow("cut character before a stray CR")
        << true << QByteArray("[SysSet]\nMultiDB=\xE6" "0\r\r\n")
        << QString(QChar(0xFFFD)) + QLatin1Char('0');
}

void TestIniFile::damagedFilesLoad()
{
    QFETCH(bool, create);
    QFETCH(QByteArray, content);
    QFETCH(QString, multiDB);
    if (create)
        writeBytes(iniPath(), content);

    IniFile ini(iniPath());
    // load() must succeed for every row, missing file, empty file and noise included.
    QVERIFY(ini.load());
    QCOMPARE(ini.value(QStringLiteral("SysSet"), QStringLiteral("MultiDB")), multiDB);
    if (!multiDB.isEmpty())
        QCOMPARE(ini.sections().value(0), QStringLiteral("SysSet"));

    // Whatever was read, the program can still set its value and save.
    ini.setValue(QStringLiteral("SysSet"), QStringLiteral("HelpTip"), 1);
    QString error;
    QVERIFY2(ini.save(&error), qPrintable(error));
    const IniFile again(iniPath());
    QCOMPARE(again.intValue(QStringLiteral("SysSet"), QStringLiteral("HelpTip"), -1), 1);
    // The save must keep whatever value MultiDB had: present stays the same, absent stays absent.
    QCOMPARE(again.value(QStringLiteral("SysSet"), QStringLiteral("MultiDB")), multiDB);
}

void TestIniFile::saveLeavesNoTemporaryFiles()
{
    IniFile ini(iniPath());
    // Five saves in a row, then a writeOne: none of them may leave an extra file behind.
    for (int i = 0; i < 5; ++i) {
        ini.setValue(QStringLiteral("SysSet"), QStringLiteral("UpdataCnt"), i);
        QVERIFY(ini.save());
    }
    QVERIFY(IniFile::writeOne(iniPath(), QStringLiteral("SysSet"), QStringLiteral("HelpTip"),
                              QStringLiteral("1")));

    const QStringList entries =
        QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QCOMPARE(entries, QStringList({"SysSet.ini"}));
    // UpdataCnt holds 4, the last value saved, and writeOne appended HelpTip after it.
    QCOMPARE(fileLines(iniPath()), QStringList({"[SysSet]", "UpdataCnt=4", "HelpTip=1"}));
}

void TestIniFile::saveIntoMissingFolderFails()
{
    const QString path = m_dir->filePath(QStringLiteral("no/such/folder/SysSet.ini"));
    IniFile ini(path);
    // The folder does not exist either, yet load still succeeds with no settings.
    QVERIFY(ini.load()); // a missing file is not an error
    ini.setValue(QStringLiteral("SysSet"), QStringLiteral("HelpTip"), 1);
    QString error;
    QVERIFY(!ini.save(&error));
    QVERIFY(!error.isEmpty());

    error.clear();
    QVERIFY(!IniFile::writeOne(path, QStringLiteral("SysSet"), QStringLiteral("HelpTip"),
                               QStringLiteral("1"), &error));
    QVERIFY(!error.isEmpty());
    // The failed writes must not leave a file at the path.
    QVERIFY(!QFile::exists(path));
}

void TestIniFile::saveIntoReadOnlyFolderFails()
{
    // Root ignores folder permissions, so the failure below could not be produced.
    if (geteuid() == 0)
        QSKIP("running as root: every folder is writable");

    const QByteArray original("[SysSet]\r\nHelpTip=0\r\n");
    writeBytes(iniPath(), original);
    const QString folder = m_dir->path();
    const QFileDevice::Permissions before = QFile::permissions(folder);
    // Only the folder loses write and delete rights; the file keeps its own write permission. The
    // save is still expected to fail, so it must need to create an entry in the folder.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // The destructor puts the permissions back on every exit, including an early return from a
    // failed QVERIFY. That lets the temporary folder be deleted afterwards.
    struct Restore
    {
        QString folder;
        QFileDevice::Permissions perms;
        ~Restore() { QFile::setPermissions(folder, perms); }
    } restore{folder, before};

    IniFile ini(iniPath());
    ini.setValue(QStringLiteral("SysSet"), QStringLiteral("HelpTip"), 1);
    QString error;
    QVERIFY(!ini.save(&error));
    QVERIFY(!error.isEmpty());
    // After the failure the file must hold its original bytes, and no other entry may appear in
    // the folder.
    QCOMPARE(readBytes(iniPath()), original);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"SysSet.ini"}));
}

void TestIniFile::writeOneKeepsOtherLines()
{
    const QByteArray content("; settings\r\n"
                             "[FloatSet]\r\nPriceSet=0.00\r\n\r\n"
                             "[sysset]\r\nMultiDB=326\r\n; the help\r\nhelptip=0\r\nNoShow0=0\r\n\r\n"
                             "[Servercfg]\r\nServerIP=10.0.0.5\r\n");
    writeBytes(iniPath(), content);

    QString error;
    // "SysSet"/"HelpTip" must find "[sysset]"/"helptip" and change that line in place with its own
    // spelling. The comment line above it and the other sections stay put.
    QVERIFY2(IniFile::writeOne(iniPath(), QStringLiteral("SysSet"), QStringLiteral("HelpTip"),
                               QStringLiteral("1"), &error),
             qPrintable(error));
    QVERIFY2(IniFile::writeOne(iniPath(), QStringLiteral("SysSet"), QStringLiteral("LastLoginUser"),
                               QStringLiteral("张三"), &error),
             qPrintable(error));

    // The new key follows NoShow0=0, the last key of its section, and comes before [Servercfg].
    // Blank lines are not compared here.
    QCOMPARE(fileLines(iniPath()),
             QStringList({"; settings", "[FloatSet]", "PriceSet=0.00", "[sysset]", "MultiDB=326",
                          "; the help", "helptip=1", "NoShow0=0", QStringLiteral("LastLoginUser=张三"),
                          "[Servercfg]", "ServerIP=10.0.0.5"}));
}

void TestIniFile::writeOneCreatesMissingFile()
{
    QVERIFY(!QFile::exists(iniPath()));
    QVERIFY(IniFile::writeOne(iniPath(), QStringLiteral("SysSet"), QStringLiteral("DBType"),
                              QStringLiteral("929")));
    QCOMPARE(fileLines(iniPath()), QStringList({"[SysSet]", "DBType=929"}));
}

void TestIniFile::repeatedSavesDoNotGrow()
{
    writeBytes(iniPath(), "; head\r\n\r\n\r\n[A]\r\nx=1\r\n\r\n\r\n\r\n[B]\r\n; c\r\ny=2\r\n\r\n\r\n");

    // The first writeOne sets the baseline bytes. Five more rounds of a full save plus writeOne
    // must reproduce them exactly, so the runs of blank lines never multiply.
    QVERIFY(IniFile::writeOne(iniPath(), QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
    const QByteArray first = readBytes(iniPath());
    for (int i = 0; i < 5; ++i) {
        IniFile ini(iniPath());
        QVERIFY(ini.save());
        QVERIFY(IniFile::writeOne(iniPath(), QStringLiteral("A"), QStringLiteral("x"),
                                  QStringLiteral("1")));
    }
    QCOMPARE(readBytes(iniPath()), first);
    QCOMPARE(fileLines(iniPath()), QStringList({"; head", "[A]", "x=1", "[B]", "; c", "y=2"}));
}

void TestIniFile::systemCodePageSurvivesSave_data()
{
    // A file that is not valid UTF-8 is the Chinese system code page: read as GB18030, saved
    // with every untouched line byte for byte and our own values in GB18030 too. A UTF-8 file
    // stays UTF-8 (with its byte-order mark when it had one).
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("company"); // [公司] 名称 as read
    QTest::addColumn<QString>("encoding"); // of what we write

    // The test needs a GB18030 codec from Qt. Without one, this data function fails rather than
    // producing rows.
    QStringEncoder gbk("GB18030");
    QVERIFY(gbk.isValid());
    // The spaces around "名称 = ... " are there to show the value is read trimmed: the expected
    // company text has none.
    const QByteArray gbText = gbk.encode(QStringLiteral("[SysSet]\r\nLastLoginUser=admin\r\n; 上次登录的操作员\r\n"
                                                        "[公司]\r\n名称 = 米雷洛服装 \r\n备注=深圳·福田\r\n"));
    QTest::newRow("GBK, CRLF") << gbText << QStringLiteral("米雷洛服装") << QStringLiteral("GB18030");
    QByteArray gbUnix = gbText;
    gbUnix.replace("\r\n", "\n");
    QTest::newRow("GBK, LF") << gbUnix << QStringLiteral("米雷洛服装") << QStringLiteral("GB18030");
    const QByteArray utf8 = QStringLiteral("[SysSet]\r\nLastLoginUser=admin\r\n[公司]\r\n名称=米雷洛服装\r\n").toUtf8();
    QTest::newRow("UTF-8") << utf8 << QStringLiteral("米雷洛服装") << QStringLiteral("UTF-8");
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + utf8 << QStringLiteral("米雷洛服装")
                                    << QStringLiteral("UTF-8");
    // Cut inside its last character ("; 注" losing its last byte, leaving D7, which could begin
    // a UTF-8 character too): not UTF-8, though every complete character before it is.
    QTest::newRow("GBK cut inside a character")
        << QByteArray("[SysSet]\r\nLastLoginUser=admin\r\n; \xD7") << QString()
        << QStringLiteral("GB18030");
    // A line of one lead byte is a damaged line, not a blank one: it is kept like the others.
    QTest::newRow("GBK, a line of one lead byte")
        << gbText + QByteArray("\xB9\r\n") << QStringLiteral("米雷洛服装") << QStringLiteral("GB18030");
}

void TestIniFile::systemCodePageSurvivesSave()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, company);
    QFETCH(QString, encoding);
    writeBytes(iniPath(), content);

    const IniFile read(iniPath());
    QCOMPARE(read.value(QStringLiteral("公司"), QStringLiteral("名称")), company);
    // LastLoginUser already exists in [SysSet], so it is replaced. 电话 is new in [公司], so it is
    // added.
    QVERIFY(IniFile::writeOne(iniPath(), QStringLiteral("SysSet"), QStringLiteral("LastLoginUser"),
                              QStringLiteral("张三")));
    QVERIFY(IniFile::writeOne(iniPath(), QStringLiteral("公司"), QStringLiteral("电话"),
                              QStringLiteral("电话号码")));
    const QByteArray saved = readBytes(iniPath());
    // Every line we did not touch is still there, byte for byte.
    const QByteArray eol = content.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    QByteArray body = content;
    // The mark is compared on its own: it must still lead the saved file, and is stripped here so
    // the first body line can match.
    if (body.startsWith("\xEF\xBB\xBF")) {
        QVERIFY(saved.startsWith("\xEF\xBB\xBF"));
        body.remove(0, 3);
    }
    // CRs are chopped before the line compare, so line-end style is checked separately below.
    QList<QByteArray> savedLines = saved.split('\n');
    for (QByteArray &l : savedLines)
        if (l.endsWith('\r'))
            l.chop(1);
    for (QByteArray line : body.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // LastLoginUser lines are skipped because the writeOne above replaced them.
        if (!line.isEmpty() && !line.startsWith("LastLoginUser"))
            QVERIFY2(savedLines.contains(line) || savedLines.contains("\xEF\xBB\xBF" + line), line.toHex().constData());
    }
    QVERIFY(saved.contains(eol));
    // An LF file must gain no CR anywhere, not even on the lines that were written.
    if (eol == "\n")
        QVERIFY(!saved.contains('\r'));
    // What we wrote is in the file's own encoding, and reads back.
    QStringEncoder enc(encoding == QLatin1String("UTF-8") ? "UTF-8" : "GB18030");
    QVERIFY(saved.contains(QByteArray(enc.encode(QStringLiteral("LastLoginUser=张三")))));
    QVERIFY(saved.contains(QByteArray(enc.encode(QStringLiteral("电话=电话号码")))));
    QVERIFY(!saved.contains("\xEF\xBF\xBD")); // no U+FFFD in UTF-8
    const IniFile again(iniPath());
    QCOMPARE(again.value(QStringLiteral("SysSet"), QStringLiteral("LastLoginUser")), QStringLiteral("张三"));
    QCOMPARE(again.value(QStringLiteral("公司"), QStringLiteral("名称")), company);
    QCOMPARE(again.value(QStringLiteral("公司"), QStringLiteral("电话")), QStringLiteral("电话号码"));
    // The encoding detected after the save must equal the one detected at first read.
    QCOMPARE(int(again.encoding()), int(read.encoding()));
}

void TestIniFile::tooLargeFileIsRefusedAndKept()
{
    // A file over 1 MB is not read (one runaway line stalled the start) and never replaced.
    QByteArray big("[SysSet]\r\nHelpTip=1\r\nNote=");
    // The Note value alone is MaxFileBytes long, so the whole file is over the limit by the length
    // of its first lines.
    big += QByteArray(IniFile::MaxFileBytes, 'x');
    big += "\r\n";
    writeBytes(iniPath(), big);

    IniFile ini(iniPath());
    // The size is known on construction, before any load is called.
    QVERIFY(ini.tooLarge());
    QVERIFY(!ini.load());
    QVERIFY(ini.sections().isEmpty());
    // Nothing is read, so every lookup returns its default.
    QCOMPARE(ini.intValue(QStringLiteral("SysSet"), QStringLiteral("HelpTip"), 0), 0);
    QCOMPARE(ini.tooLargeMessage(), QStringLiteral("配置文件 SysSet.ini 过大（超过 1 MB），已使用默认设置。"));
    ini.setValue(QStringLiteral("SysSet"), QStringLiteral("HelpTip"), 0);
    QString error;
    QVERIFY(!ini.save(&error));
    // The refused save reports the same message as tooLargeMessage().
    QCOMPARE(error, ini.tooLargeMessage());
    QVERIFY(!IniFile::writeOne(iniPath(), QStringLiteral("SysSet"), QStringLiteral("LastLoginUser"),
                               QStringLiteral("admin")));
    // Neither save nor writeOne touched the file.
    QCOMPARE(readBytes(iniPath()), big);

    // Exactly at the limit is still read.
    QByteArray fits("[SysSet]\r\nHelpTip=1\r\n");
    // The padding brings the total to exactly MaxFileBytes. It is one line of ";" characters, so
    // it reads as a comment and HelpTip stays 1.
    fits += QByteArray(IniFile::MaxFileBytes - fits.size(), ';');
    writeBytes(iniPath(), fits);
    const IniFile ok(iniPath());
    QVERIFY(!ok.tooLarge());
    QCOMPARE(ok.intValue(QStringLiteral("SysSet"), QStringLiteral("HelpTip"), 0), 1);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
