#include "daydriver.h"

#include "core/data/tdm.h"
#include "ui/app/tfrmmain.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include <algorithm>

namespace {

QString plain(QString text)
{
    // A button's caption without its mnemonic: "保存(&S)" is "保存(S)", "&Yes" is "Yes".
    return text.remove(QLatin1Char('&'));
}

QWidget *focusOrTop()
{
    if (QWidget *f = QApplication::focusWidget())
        return f;
    return DayDriver::topWindow();
}

// A visible widget of the window on top named `name`, or a button whose caption is `name` or
// starts with it ("保存" finds "保存(S)").
QWidget *findIn(QWidget *top, const QString &name)
{
    if (!top)
        return nullptr;
    for (QWidget *w : top->findChildren<QWidget *>()) {
        if (w->isVisible() && w->objectName() == name && w->window() == top)
            return w;
    }
    for (QAbstractButton *b : top->findChildren<QAbstractButton *>()) {
        if (b->isVisible() && b->window() == top && plain(b->text()).trimmed().startsWith(name))
            return b;
    }
    return nullptr;
}

QMessageBox *boxOnTop()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

// The grid of the window on top that has the focus, else the first visible one.
QAbstractItemView *gridOnTop()
{
    if (auto *v = qobject_cast<QAbstractItemView *>(QApplication::focusWidget()))
        return v;
    QWidget *top = DayDriver::topWindow();
    if (!top)
        return nullptr;
    for (QTableView *v : top->findChildren<QTableView *>()) {
        if (v->isVisible() && v->window() == top)
            return v;
    }
    return nullptr;
}

struct Verb
{
    const char *name;
    const char *what;
    void (*run)(DayDriver &d, const QString &arg);
};

void menu(DayDriver &d, const QString &arg)
{
    if (!d.mainWindow())
        return d.fail(QStringLiteral("the main window is not open"));
    QAction *item = d.mainWindow()->menuAction(arg);
    if (!item)
        return d.fail(QStringLiteral("no menu item ") + arg);
    auto *m = qobject_cast<QMenu *>(item->parent());
    if (!m)
        return d.fail(QStringLiteral("menu item outside a menu: ") + arg);
    if (!item->isEnabled())
        return d.fail(QStringLiteral("menu item greyed: ") + arg);
    m->popup(d.mainWindow()->mapToGlobal(QPoint(0, 0)));
    if (!QTest::qWaitForWindowExposed(m))
        return d.fail(QStringLiteral("menu did not show"));
    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(item).center());
    if (m->isVisible())
        m->close();
}

// "greyed? mmPos": the main menu's item, or a button of the window on top, is there to see
// at most: it cannot be chosen.
void greyed(DayDriver &d, const QString &arg)
{
    if (QAction *item = d.mainWindow() ? d.mainWindow()->menuAction(arg) : nullptr) {
        if (item->isEnabled())
            d.fail(QStringLiteral("the menu item can be chosen: ") + arg);
        return;
    }
    if (QWidget *w = findIn(DayDriver::topWindow(), arg); w && w->isEnabled())
        d.fail(QStringLiteral("it can be clicked: ") + arg);
}

void key(DayDriver &d, const QString &arg)
{
    const QKeySequence seq = QKeySequence::fromString(arg);
    if (seq.isEmpty())
        return d.fail(QStringLiteral("not a key: ") + arg);
    for (int i = 0; i < seq.count(); ++i) {
        const QKeyCombination k = seq[i];
        QTest::keyClick(focusOrTop(), k.key(), k.keyboardModifiers());
    }
}

// Latin text is typed key by key; Chinese arrives as the input method commits it, a word at
// a time.
void typeText(const QString &text)
{
    QString run;
    auto flush = [&run] {
        if (run.isEmpty())
            return;
        QInputMethodEvent e;
        e.setCommitString(run);
        QApplication::sendEvent(focusOrTop(), &e);
        run.clear();
    };
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            flush();
            QTest::keyClick(focusOrTop(), c.toLatin1());
        } else {
            run += c;
        }
    }
    flush();
}

void type(DayDriver &, const QString &arg)
{
    typeText(arg);
}

void scan(DayDriver &, const QString &arg)
{
    // A scanner types its characters and Enter faster than any hand: no pause between.
    QWidget *target = focusOrTop();
    typeText(arg);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : target,
                    Qt::Key_Return);
}

// "burst A B C": several barcodes back to back, nothing else happening between them, as a
// scanner emptying its buffer.
void burst(DayDriver &, const QString &arg)
{
    for (const QString &code : arg.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        typeText(code);
        QTest::keyClick(focusOrTop(), Qt::Key_Return);
    }
}

void click(DayDriver &d, const QString &arg)
{
    QWidget *w = findIn(DayDriver::topWindow(), arg);
    if (!w)
        return d.fail(QStringLiteral("nothing to click named ") + arg);
    if (!w->isEnabled())
        return d.fail(QStringLiteral("greyed: ") + arg);
    // A tick box reacts on its box and caption, not on the empty width a form gives it.
    const QPoint at = qobject_cast<QCheckBox *>(w) ? QPoint(std::min(8, w->width() / 2), w->height() / 2)
                                                   : w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
}

// "cell 2 数量": the second line's cell under the column titled 数量, clicked.
void cell(DayDriver &d, const QString &arg)
{
    const qsizetype space = arg.indexOf(QLatin1Char(' '));
    bool ok = false;
    const int row = arg.left(space).toInt(&ok) - 1;
    const QString title = arg.mid(space + 1);
    QAbstractItemView *v = gridOnTop();
    if (!ok || space < 0 || !v || !v->model())
        return d.fail(QStringLiteral("no grid or no such cell: ") + arg);
    QAbstractItemModel *m = v->model();
    int column = -1;
    for (int c = 0; c < m->columnCount(); ++c) {
        if (m->headerData(c, Qt::Horizontal).toString().trimmed() == title)
            column = c;
    }
    if (column < 0 || row < 0 || row >= m->rowCount())
        return d.fail(QStringLiteral("no such cell: ") + arg);
    const QModelIndex index = m->index(row, column);
    v->scrollTo(index);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(index).center());
}

// "row JH.20261214-00002": the line of the grid on top that shows this text, clicked.
void row(DayDriver &d, const QString &arg)
{
    QAbstractItemView *v = gridOnTop();
    if (!v || !v->model())
        return d.fail(QStringLiteral("no grid on top"));
    QAbstractItemModel *m = v->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        for (int c = 0; c < m->columnCount(); ++c) {
            if (m->index(r, c).data().toString().trimmed() == arg) {
                const QModelIndex index = m->index(r, c);
                v->scrollTo(index);
                QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(index).center());
                return;
            }
        }
    }
    d.fail(QStringLiteral("no line shows ") + arg);
}

void answer(DayDriver &d, const QString &arg)
{
    QMessageBox *box = boxOnTop();
    if (!box)
        return d.fail(QStringLiteral("no question on the screen to answer ") + arg);
    for (QAbstractButton *b : box->buttons()) {
        if (plain(b->text()).startsWith(arg)) {
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
            return;
        }
    }
    d.fail(QStringLiteral("the question has no button ") + arg + QStringLiteral(": ") + box->text());
}

void ok(DayDriver &d, const QString &arg)
{
    QMessageBox *box = boxOnTop();
    if (!box)
        return d.fail(QStringLiteral("no message on the screen; expected: ") + arg);
    if (!box->text().contains(arg))
        return d.fail(QStringLiteral("the message says \"%1\", expected \"%2\"").arg(box->text(), arg));
    // A question is answered, not waved away with Enter.
    if (box->buttons().size() > 1)
        return d.fail(QStringLiteral("a question, not a message: ") + box->text());
    QTest::keyClick(box, Qt::Key_Return);
}

void expectFocus(DayDriver &d, const QString &arg)
{
    QWidget *f = QApplication::focusWidget();
    const QString name = f ? f->objectName() : QString();
    if (name != arg)
        d.fail(QStringLiteral("the focus is on \"%1\", expected \"%2\"").arg(name, arg));
}

void expectWindow(DayDriver &d, const QString &arg)
{
    QWidget *top = DayDriver::topWindow();
    const QString title = top ? top->windowTitle() : QString();
    if (!title.contains(arg))
        d.fail(QStringLiteral("the window on top is \"%1\", expected \"%2\"").arg(title, arg));
}

void expectPage(DayDriver &d, const QString &arg)
{
    if (!d.mainWindow())
        return d.fail(QStringLiteral("the main window is not open"));
    QTabBar *tabs = d.mainWindow()->mainPage();
    const QString title = tabs->currentIndex() < 0 ? QString() : tabs->tabText(tabs->currentIndex());
    if (!title.contains(arg))
        d.fail(QStringLiteral("the page in front is \"%1\", expected \"%2\"").arg(title, arg));
}

// "sees edtMoney 170.00": a field of the window on top shows this text.
void sees(DayDriver &d, const QString &arg)
{
    const qsizetype space = arg.indexOf(QLatin1Char(' '));
    const QString name = space < 0 ? arg : arg.left(space);
    const QString want = space < 0 ? QString() : arg.mid(space + 1);
    // An edit field, or a label the window shows a figure in.
    QWidget *w = findIn(DayDriver::topWindow(), name);
    QString text;
    if (auto *e = qobject_cast<QLineEdit *>(w))
        text = e->text();
    else if (auto *l = qobject_cast<QLabel *>(w))
        text = l->text();
    else
        return d.fail(QStringLiteral("no field ") + name);
    if (text != want)
        d.fail(QStringLiteral("%1 shows \"%2\", expected \"%3\"").arg(name, text, want));
}

// Prints the fields and the grid of the window on top: for writing a day, not for checking.
void show(DayDriver &, const QString &)
{
    QWidget *top = DayDriver::topWindow();
    if (!top)
        return;
    QStringList fields;
    for (QLineEdit *e : top->findChildren<QLineEdit *>()) {
        if (e->isVisible() && !e->objectName().isEmpty())
            fields << e->objectName() + QLatin1Char('=') + e->text();
    }
    for (QComboBox *c : top->findChildren<QComboBox *>()) {
        if (c->isVisible())
            fields << c->objectName() + QLatin1Char('=') + c->currentText();
    }
    for (QAbstractButton *b : top->findChildren<QAbstractButton *>()) {
        if (b->isVisible() && !b->text().isEmpty())
            fields << QLatin1Char('[') + b->objectName() + QLatin1Char(':') + plain(b->text()) + QLatin1Char(']');
    }
    qInfo("%s: %s", qPrintable(top->windowTitle()), qPrintable(fields.join(QStringLiteral(", "))));
    for (QTableView *v : top->findChildren<QTableView *>()) {
        if (!v->isVisible() || !v->model())
            continue;
        QAbstractItemModel *m = v->model();
        QStringList head;
        for (int c = 0; c < m->columnCount(); ++c)
            head << m->headerData(c, Qt::Horizontal).toString();
        qInfo("  %s [%s]", qPrintable(v->objectName()), qPrintable(head.join(QLatin1Char('|'))));
        for (int r = 0; r < std::min(m->rowCount(), 8); ++r) {
            QStringList row;
            for (int c = 0; c < m->columnCount(); ++c)
                row << m->index(r, c).data().toString();
            qInfo("   %s", qPrintable(row.join(QLatin1Char('|'))));
        }
    }
}

// Prints the rows of a query on the program's connection: for writing a day, not for checking.
void sql(DayDriver &, const QString &arg)
{
    QSqlQuery q(dm().ADOCon());
    if (!q.exec(arg))
        qInfo("sql: %s", qPrintable(q.lastError().text()));
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i).toString();
        qInfo("  %s", qPrintable(row.join(QLatin1Char('|'))));
    }
}

const Verb Verbs[] = {
    {"sql", "prints the rows of a query (for writing a day)", sql},
    {"show", "prints the window on top (for writing a day)", show},
    {"menu", "the main menu's item of this name, clicked", menu},
    {"greyed?", "the menu item or button of this name must be greyed or hidden", greyed},
    {"key", "a key or shortcut (Tab, Return, Esc, F10, Alt+S, Ctrl+A), to the focus", key},
    {"type", "text typed into the focus", type},
    {"scan", "a barcode typed at scanner speed and Enter", scan},
    {"burst", "barcodes scanned back to back, each with Enter", burst},
    {"click", "a button or field of the window on top, by name or caption, clicked", click},
    {"cell", "a grid cell by line number and column title, clicked", cell},
    {"row", "the grid's line that shows this text, clicked", row},
    {"answer", "the question on top answered with the button of this caption", answer},
    {"ok", "the message on top, which must say this, closed with Enter", ok},
    {"focus?", "the focus must be on the widget of this name", expectFocus},
    {"window?", "the window on top must have this in its title", expectWindow},
    {"page?", "the main window's page in front must have this in its title", expectPage},
    {"sees", "a field of the window on top must show this text", sees},
};

} // namespace

QHash<QString, DayDriver::ExtraVerb> &DayDriver::extraVerbs()
{
    static QHash<QString, ExtraVerb> extra;
    return extra;
}

void DayDriver::addVerb(const QString &name, const ExtraVerb &run)
{
    extraVerbs().insert(name, run);
}

namespace {

const Verb *verbNamed(const QString &name)
{
    for (const Verb &v : Verbs) {
        if (name == QLatin1String(v.name))
            return &v;
    }
    return nullptr;
}

} // namespace

DayDriver::DayDriver(TfrmMain *main) : m_main(main)
{
    m_trace = qEnvironmentVariableIsSet("MIRELO_DAY_TRACE");
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &DayDriver::pump);
    qApp->installEventFilter(this);
}

DayDriver::~DayDriver()
{
    qApp->removeEventFilter(this);
}

QStringList DayDriver::verbs()
{
    QStringList out;
    for (const Verb &v : Verbs)
        out << QString::fromLatin1(v.name);
    out += extraVerbs().keys();
    return out;
}

QWidget *DayDriver::topWindow()
{
    if (QWidget *m = QApplication::activeModalWidget())
        return m;
    if (QWidget *a = QApplication::activeWindow())
        return a;
    return nullptr;
}

bool DayDriver::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        if (auto *box = qobject_cast<QMessageBox *>(watched))
            m_boxes << box->windowTitle() + QStringLiteral(": ") + box->text();
    }
    return QObject::eventFilter(watched, event);
}

QString DayDriver::expand(const QString &arg) const
{
    // Longer names first, so $P10 is not read as $P1 and a 0.
    QStringList names = m_vars.keys();
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QString out = arg;
    for (const QString &name : names)
        out.replace(QLatin1Char('$') + name, m_vars.value(name));
    return out;
}

void DayDriver::fail(const QString &why)
{
    if (!m_failure.isEmpty())
        return;
    const qsizetype at = m_next - 1;
    m_failedAt = int(at);
    const DayStep &s = m_steps.value(at);
    m_failure = QStringLiteral("step %1 (line %2) \"%3\": %4")
                    .arg(at + 1)
                    .arg(s.line)
                    .arg(s.isFact() ? QStringLiteral("= ") + s.arg : s.text(), why);
}

bool DayDriver::readyForNext(QString *waitingFor) const
{
    // A step that is still running must be waiting in a window it opened.
    if (!m_modalAtStart.isEmpty() &&
        QApplication::activeModalWidget() == m_modalAtStart.last()) {
        *waitingFor = QStringLiteral("the step to finish");
        return false;
    }
    for (QWidget *w : QApplication::allWidgets()) {
        // An Alt shortcut presses a push button and lets it up a moment later (tool buttons
        // that stay down show a mode, as the file dialog's view buttons do).
        auto *b = qobject_cast<QPushButton *>(w);
        if (b && b->isDown() && b->isVisible()) {
            *waitingFor = QStringLiteral("the button ") + b->objectName() + QStringLiteral(" to come up");
            return false;
        }
    }
    return true;
}

void DayDriver::pump()
{
    if (!m_failure.isEmpty())
        return unwind();
    QString waiting;
    if (!readyForNext(&waiting)) {
        // Nothing here is timed: this only stops a day that hangs.
        if (++m_waits > 2000)
            fail(QStringLiteral("stuck waiting for ") + waiting);
        m_timer.start(5);
        return;
    }
    m_waits = 0;
    // The facts under the last user step describe its effect; then the checks.
    while (m_next < m_steps.size() && m_steps.at(m_next).isFact()) {
        const DayStep &s = m_steps.at(m_next++);
        if (fact) {
            const QString why = fact(expand(s.arg), *this);
            if (!why.isEmpty()) {
                fail(why);
                return unwind();
            }
        }
        m_checkDue = true;
    }
    if (m_checkDue) {
        m_checkDue = false;
        runChecks();
        if (!m_failure.isEmpty())
            return unwind();
    }
    if (m_next >= m_steps.size()) {
        // A day ends where it began: nothing left open on top of the main window.
        if (QWidget *open = QApplication::activeModalWidget()) {
            fail(QStringLiteral("the day ended with a window still open: \"%1\" %2")
                     .arg(open->windowTitle(), qobject_cast<QMessageBox *>(open)
                                                   ? qobject_cast<QMessageBox *>(open)->text()
                                                   : QString()));
            return unwind();
        }
        if (m_modalAtStart.isEmpty() && m_loop)
            m_loop->quit();
        else
            m_timer.start(5);
        return;
    }
    const DayStep step = m_steps.at(m_next++);
    if (QMessageBox *box = boxOnTop();
        box && step.verb != QLatin1String("ok") && step.verb != QLatin1String("answer")) {
        fail(QStringLiteral("a box nobody expected: ") + box->text());
        return unwind();
    }
    m_checkDue = true;
    activateAsWindowManager();
    if (m_trace) {
        QWidget *f = QApplication::focusWidget();
        QWidget *top = topWindow();
        qInfo("%5lld ms  %-30s top \"%s\" focus %s", qint64(m_clock.elapsed()), qPrintable(step.text()),
              top ? qPrintable(top->windowTitle()) : "-",
              f ? qPrintable(QString::fromLatin1(f->metaObject()->className()) + QLatin1Char(':') + f->objectName()) : "-");
    }
    execute(step);
    m_timer.start(0);
}

void DayDriver::activateAsWindowManager()
{
    // When a window closes, the window manager gives the keyboard to the window under it;
    // the offscreen platform has none, so the driver does that part.
    QWidget *active = QApplication::activeWindow();
    QWidget *next = QApplication::activeModalWidget();
    if (active && active->isVisible() && (!next || next == active))
        return;
    if (!next) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->isWindow() && !qobject_cast<QMenu *>(w) && w != static_cast<QWidget *>(m_main) &&
                !w->inherits("QTipLabel"))
                next = w;
        }
    }
    if (!next)
        next = m_main;
    if (!next)
        return;
    next->activateWindow();
    QApplication::setActiveWindow(next);
}

void DayDriver::execute(const DayStep &step)
{
    const Verb *v = verbNamed(step.verb);
    const ExtraVerb extra = extraVerbs().value(step.verb);
    if (!v && !extra)
        return fail(QStringLiteral("no such step"));
    m_modalAtStart << QApplication::activeModalWidget();
    // The next step may have to run inside a window this one opens.
    m_timer.start(0);
    if (v)
        v->run(*this, expand(step.arg));
    else
        extra(*this, expand(step.arg));
    m_modalAtStart.removeLast();
}

void DayDriver::runChecks()
{
    if (!check)
        return;
    const QStringList problems = check();
    if (!problems.isEmpty())
        fail(problems.join(QStringLiteral("\n    ")));
}

void DayDriver::unwind()
{
    // After a failure every window the day opened closes, innermost first, so the steps
    // still running return and the day ends.
    if (QWidget *m = QApplication::activeModalWidget()) {
        // Closed without their questions (the day is over, nothing more is to be saved); the
        // timer first, in case a window asks anyway in a loop of its own.
        m_timer.start(0);
        if (auto *dialog = qobject_cast<QDialog *>(m))
            dialog->done(QDialog::Rejected);
        else
            m->hide();
        return;
    }
    if (m_modalAtStart.isEmpty() && m_loop)
        m_loop->quit();
    else
        m_timer.start(5);
}

bool DayDriver::run(const QList<DayStep> &steps)
{
    m_steps = steps;
    m_next = 0;
    m_failure.clear();
    m_failedAt = -1;
    m_checkDue = false;
    QEventLoop loop;
    m_loop = &loop;
    m_timer.start(0);
    loop.exec();
    m_loop = nullptr;
    m_timer.stop();
    if (m_failure.isEmpty() && check) {
        runChecks();
    }
    return m_failure.isEmpty();
}
