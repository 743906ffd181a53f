// The user guide inside the program: every page loads in the help window, every link between
// pages (and to a place in a page) and every picture resolves inside the shipped resources,
// the chapters are there by their headings, "系统帮助手册" and "如何使用" open it, and a newer
// shipped guide replaces an older unchanged copy while pages a user edited stay.
#include "testservices.h"
#include "core/app/appstate.h"
#include "core/app/apppaths.h"
#include "scriptedprompter.h"
#include "testdb.h"
#include "ui/app/helpwindow.h"
#include "ui/app/tfrmhelptip.h"
#include "ui/app/tfrmmain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace {

const QString GuideRoot = QStringLiteral(":/shipped/Guide/");

QStringList guidePages()
{
    return QDir(GuideRoot).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

// What a page refers to and offers, read from the document Qt builds from it (the same
// reading the help window does).
struct PageParts
{
    QStringList links, images, anchors, headings;
};

PageParts partsOf(const QTextDocument &doc)
{
    PageParts p;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().headingLevel() > 0)
            p.headings << b.text().trimmed();
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat())
                p.images << f.toImageFormat().name();
            else if (f.isAnchor()) {
                if (!f.anchorHref().isEmpty())
                    p.links << f.anchorHref();
            }
            p.anchors << f.anchorNames();
        }
    }
    p.links.removeDuplicates();
    return p;
}

PageParts partsOfPage(const QString &page)
{
    QFile f(GuideRoot + page);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(f.readAll()));
    return partsOf(doc);
}

QString write(const QString &file, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write ") + file;
    f.write(text);
    return {};
}

QByteArray read(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

QTextBrowser *helpBrowser()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmHelp") && w->isVisible())
            return w->findChild<QTextBrowser *>(QStringLiteral("tbHelp"));
    return nullptr;
}

void closeHelp()
{
    if (QTextBrowser *b = helpBrowser())
        b->window()->close();
    QApplication::processEvents();
}

} // namespace

class TstUserGuide : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_home = std::make_unique<DemoShop>();
        QVERIFY(m_home->ok());
        appState().HelpTip = 1;
        AppPaths::installShippedFiles(appState().AppPath);
    }
    void cleanup()
    {
        closeHelp();
        m_home.reset();
    }

    void guideHasPages();
    void pageLoadsInTheHelpWindow_data();
    void pageLoadsInTheHelpWindow();
    void linksAndPicturesResolve_data();
    void linksAndPicturesResolve();
    void chapterIsThere_data();
    void chapterIsThere();
    void menuAndHomePageOpenTheGuide();
    void dataFolderIsNamed();
    void shippedGuideFollowsTheProgram();

private:
    std::unique_ptr<DemoShop> m_home;
};

void TstUserGuide::guideHasPages()
{
    QVERIFY(guidePages().contains(AppPaths::GuidePage));
    QVERIFY(guidePages().contains(GettingStartedPage));
    QCOMPARE(QFileInfo(appState().HelpFile).fileName(), AppPaths::GuidePage);
    QVERIFY2(QFileInfo(appState().HelpFile).isFile(), qPrintable(appState().HelpFile));
}

void TstUserGuide::pageLoadsInTheHelpWindow_data()
{
    QTest::addColumn<QString>("page");
    for (const QString &page : guidePages())
        QTest::newRow(qPrintable(page)) << page;
}

// The page as copied into the application folder, shown by the help window: its title, some
// Chinese text, and every picture it shows loaded from beside it.
void TstUserGuide::pageLoadsInTheHelpWindow()
{
    QFETCH(QString, page);
    ScriptedPrompter p;
    ShowHelp(nullptr, page);
    QVERIFY2(p.shown.isEmpty(), qPrintable(p.texts().join(QLatin1Char('|'))));
    QTextBrowser *browser = helpBrowser();
    QVERIFY(browser);
    QCOMPARE(browser->source().fileName(), page);
    QCOMPARE(QFileInfo(browser->source().toLocalFile()).absolutePath(),
             QFileInfo(appState().HelpFile).absolutePath());
    QTextDocument *doc = browser->document();
    QFile shipped(GuideRoot + page);
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QTextDocument expected;
    expected.setHtml(QString::fromUtf8(shipped.readAll()));
    QVERIFY(!doc->metaInformation(QTextDocument::DocumentTitle).isEmpty());
    QCOMPARE(doc->metaInformation(QTextDocument::DocumentTitle),
             expected.metaInformation(QTextDocument::DocumentTitle));
    QCOMPARE(doc->toPlainText(), expected.toPlainText());
    for (const QString &image : partsOf(*doc).images) {
        const QVariant loaded = browser->loadResource(QTextDocument::ImageResource,
                                                      browser->source().resolved(QUrl(image)));
        QImage picture;
        if (loaded.canConvert<QImage>())
            picture = loaded.value<QImage>();
        else
            picture.loadFromData(loaded.toByteArray());
        QVERIFY2(!picture.isNull(), qPrintable(page + QStringLiteral(": ") + image));
    }
}

void TstUserGuide::linksAndPicturesResolve_data()
{
    pageLoadsInTheHelpWindow_data();
}

// Inside the resources the program carries: a link names an existing page (and a place that
// page marks), a picture an existing, readable image.
void TstUserGuide::linksAndPicturesResolve()
{
    QFETCH(QString, page);
    const PageParts parts = partsOfPage(page);
    const QUrl base(QStringLiteral("qrc") + GuideRoot + page);
    QVERIFY(!parts.links.isEmpty());
    for (const QString &link : parts.links) {
        const QUrl target = base.resolved(QUrl(link));
        QVERIFY2(target.scheme() == QLatin1String("qrc"), qPrintable(page + QStringLiteral(" links out: ") + link));
        const QString file = QLatin1Char(':') + target.path();
        QVERIFY2(QFile::exists(file), qPrintable(page + QStringLiteral(": no page ") + link));
        if (target.hasFragment())
            QVERIFY2(partsOfPage(QFileInfo(file).fileName()).anchors.contains(target.fragment()),
                     qPrintable(page + QStringLiteral(": no place ") + link));
    }
    for (const QString &image : parts.images) {
        const QString file = QLatin1Char(':') + base.resolved(QUrl(image)).path();
        QVERIFY2(!QImage(file).isNull(), qPrintable(page + QStringLiteral(": no picture ") + image));
    }
}

void TstUserGuide::chapterIsThere_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("heading");
    const struct
    {
        const char *page, *heading;
    } chapters[] = {
        {"start.html", "一、快速入门"},
        {"start.html", "账套"},
        {"start.html", "数据文件夹"},
        {"start.html", "登陆"},
        {"start.html", "建立第一个商品"},
        {"start.html", "第一张采购入库单"},
        {"start.html", "在前台收银卖出第一件商品"},
        {"daily.html", "二、日常工作"},
        {"daily.html", "单据"},
        {"daily.html", "审核"},
        {"daily.html", "库存"},
        {"daily.html", "收款和付款"},
        {"daily.html", "条码标签"},
        {"daily.html", "从EXCEL文件导入"},
        {"network.html", "三、网络版"},
        {"network.html", "在服务器上安装 PostgreSQL"},
        {"network.html", "工作站的设置"},
        {"backup.html", "四、备份与恢复"},
        {"backup.html", "单机版的备份和恢复"},
        {"backup.html", "网络版的备份和恢复"},
        {"chain.html", "五、连锁店：总部服务器"},
        {"chain.html", "总部的服务器"},
        {"chain.html", "开启 SSL 加密"},
        {"chain.html", "工作站的加密设置"},
        {"chain.html", "收银台离线销售"},
    };
    for (const auto &c : chapters)
        QTest::newRow(c.heading) << QString::fromLatin1(c.page) << QString::fromUtf8(c.heading);
}

// Each chapter is a heading of its page, and the contents page links to it.
void TstUserGuide::chapterIsThere()
{
    QFETCH(QString, page);
    QFETCH(QString, heading);
    QVERIFY2(partsOfPage(page).headings.contains(heading), qPrintable(partsOfPage(page).headings.join(QLatin1Char('|'))));
    const PageParts contents = partsOfPage(AppPaths::GuidePage);
    const bool listed = std::any_of(contents.links.cbegin(), contents.links.cend(),
                                    [&](const QString &l) { return l.startsWith(page); });
    QVERIFY(listed);
}

// The menu item opens the contents, the home page's "如何使用" the first steps; "目录" leads
// to the contents and "后退" back through the pages seen.
void TstUserGuide::menuAndHomePageOpenTheGuide()
{
    ScriptedPrompter p;
    TfrmMain m(testServices());
    m.showHomePage();
    m.runCommand(CommandId::MenuHelp);
    QVERIFY2(p.shown.isEmpty(), qPrintable(p.texts().join(QLatin1Char('|'))));
    QTextBrowser *browser = helpBrowser();
    QVERIFY(browser);
    QCOMPARE(browser->window()->windowTitle(), QStringLiteral("系统帮助手册"));
    QCOMPARE(browser->source(), QUrl::fromLocalFile(appState().HelpFile));
    QVERIFY(browser->toPlainText().contains(QStringLiteral("目录")));
    closeHelp();

    auto *howTo = m.findChild<QLabel *>(QStringLiteral("lblHowTo"));
    QVERIFY(howTo);
    QVERIFY(howTo->text().contains(QStringLiteral("如何使用")));
    emit howTo->linkActivated(QStringLiteral("help"));
    browser = helpBrowser();
    QVERIFY(browser);
    QCOMPARE(browser->source().fileName(), GettingStartedPage);
    QVERIFY(browser->toPlainText().contains(QStringLiteral("一、快速入门")));
    QWidget *window = browser->window();
    window->findChild<QPushButton *>(QStringLiteral("btnContents"))->click();
    QCOMPARE(browser->source(), QUrl::fromLocalFile(appState().HelpFile));
    browser->setSource(browser->source().resolved(QUrl(QStringLiteral("backup.html#network"))));
    QCOMPARE(browser->source().fileName(), QStringLiteral("backup.html"));
    auto *back = window->findChild<QPushButton *>(QStringLiteral("btnBack"));
    QVERIFY(back->isEnabled());
    back->click();
    back->click();
    QCOMPARE(browser->source().fileName(), GettingStartedPage);
    closeHelp();

    // The usage tips of the first start ("如何使用") open the same chapter.
    TfrmHelpTip tip(&m);
    tip.show();
    tip.findChild<QPushButton *>(QStringLiteral("btnHelp"))->click();
    browser = helpBrowser();
    QVERIFY(browser);
    QCOMPARE(browser->source().fileName(), GettingStartedPage);
}

// Data, settings and backups live in the data folder, which for an installed program is not
// where the program is: no page sends the user to a "程序文件夹", the guide names the
// installed program's folder (~/.local/share/Mirelo, as the package test finds it), and the
// place it points to, 【关于...】's "数据文件夹", shows the folder this run uses.
void TstUserGuide::dataFolderIsNamed()
{
    QStringList pages;
    for (const QString &page : guidePages())
        pages << GuideRoot + page;
    pages << QStringLiteral(":/shipped/Help.html");
    for (const QString &page : pages) {
        QFile f(page);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(page));
        QTextDocument doc;
        doc.setHtml(QString::fromUtf8(f.readAll()));
        QVERIFY2(!doc.toPlainText().contains(QStringLiteral("程序文件夹")), qPrintable(page));
    }
    QFile start(GuideRoot + GettingStartedPage);
    QVERIFY(start.open(QIODevice::ReadOnly));
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(start.readAll()));
    const QString text = doc.toPlainText();
    QVERIFY(text.contains(QStringLiteral("~/.local/share/Mirelo")));
    QVERIFY(text.contains(QStringLiteral("【系统帮助】-【关于...】窗口的“数据文件夹”")));
    for (const char *name : {"SysSet.ini", "data", "Backup", "MIRELO_HOME"})
        QVERIFY2(text.contains(QString::fromLatin1(name)), name);

    ScriptedPrompter p;
    TfrmMain m(testServices());
    QString about;
    QTimer::singleShot(0, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            for (const QLabel *l : w->findChildren<QLabel *>())
                about += l->text();
            w->close();
        }
    });
    m.menuAction(QStringLiteral("N65"))->trigger();
    QVERIFY2(about.contains(QStringLiteral("数据文件夹：") + appState().AppPath), qPrintable(about));
}

// Shipped files stay as the shop left them; the guide's pages and pictures follow the program
// unless the user edited them. A folder with only the old Help.html gets the whole guide.
void TstUserGuide::shippedGuideFollowsTheProgram()
{
    QTemporaryDir from, app;
    const QString to = app.path() + QLatin1Char('/');
    const QString guide = AppPaths::GuideFolder;
    for (const QString &name : {guide + QStringLiteral("a.html"), guide + QStringLiteral("b.html"),
                                QStringLiteral("Reports/r.xml")})
        QCOMPARE(write(from.filePath(name), "first"), QString());
    AppPaths::installShippedFiles(to, from.path());
    QCOMPARE(read(to + guide + QStringLiteral("a.html")), QByteArray("first"));
    // The user edits a page and a template; the next program ships new copies of all.
    QCOMPARE(write(to + guide + QStringLiteral("b.html"), "mine"), QString());
    QCOMPARE(write(to + QStringLiteral("Reports/r.xml"), "mine"), QString());
    for (const QString &name : {guide + QStringLiteral("a.html"), guide + QStringLiteral("b.html"),
                                QStringLiteral("Reports/r.xml"), guide + QStringLiteral("c.html")})
        QCOMPARE(write(from.filePath(name), "second"), QString());
    AppPaths::installShippedFiles(to, from.path());
    QCOMPARE(read(to + guide + QStringLiteral("a.html")), QByteArray("second"));
    QCOMPARE(read(to + guide + QStringLiteral("b.html")), QByteArray("mine"));
    QCOMPARE(read(to + guide + QStringLiteral("c.html")), QByteArray("second"));
    QCOMPARE(read(to + QStringLiteral("Reports/r.xml")), QByteArray("mine"));
    // And again: nothing the user wrote is lost on a later start either.
    AppPaths::installShippedFiles(to, from.path());
    QCOMPARE(read(to + guide + QStringLiteral("b.html")), QByteArray("mine"));

    QTemporaryDir old;
    const QString oldFolder = old.path() + QLatin1Char('/');
    QCOMPARE(write(oldFolder + QStringLiteral("Help.html"), "<html>our own notes</html>"), QString());
    AppPaths::installShippedFiles(oldFolder);
    QCOMPARE(read(oldFolder + QStringLiteral("Help.html")), QByteArray("<html>our own notes</html>"));
    for (const QString &page : guidePages())
        QVERIFY2(QFile::exists(oldFolder + guide + page), qPrintable(page));
    for (const QString &image : partsOfPage(GettingStartedPage).images)
        QVERIFY2(!QImage(oldFolder + guide + image).isNull(), qPrintable(image));
}

QTEST_MAIN(TstUserGuide)
#include "tst_userguide.moc"
