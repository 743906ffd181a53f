/*
 * Lays compiled bands out onto pages and produces a PreparedReport of positioned items. prepare
 * copies and expands the template's bands, chooses the data set that page-footer totals follow,
 * and compiles the visible bands; it then runs a Layout, which walks the data rows, measures each
 * band's text, starts a new page when a band does not fit, and places the items. Page and label
 * layouts share one evaluation context that tracks current rows, line and page number. Texts that
 * need the total page count are recorded while placing and evaluated again once all pages exist.
 * Too many pages or items, or a progress callback that returns false, stop the layout by
 * exception, which prepare turns into a failure or a cancellation.
 */
#include "reportengine.h"

#include "report/reportcompiler.h"
#include "report/reportdata.h"
#include "report/reportexpression.h"
#include "report/reportstyle.h"
#include "report/reporttemplate.h"
#include "report/textmeasure.h"

#include <QHash>
#include <limits>

namespace {

using ReportCompile::CompiledBand;
using ReportCompile::CompiledObject;
using ReportCompile::Compiler;

// Tolerance for position comparisons, so that rounding in sums of heights does not force a page
// break or clipping.
constexpr double Epsilon = 0.001;

// A report that cannot be finished: the reason goes back to prepare().
struct LayoutAbort
{
    QString reason;
};

// The operator stopped the layout.
struct LayoutCancelled
{
};

// Layout -----------------------------------------------------------------------------------

struct ObjectState
{
    QStringList lines;
    double height = 0; // needed by the text
    // Stays null for non-barcode objects and for barcodes whose text is empty.
    std::shared_ptr<const BarcodePattern> barcode;
};

class Layout
{
public:
    Layout(const ReportPage &page, std::vector<CompiledBand> &bands, const ExpressionScope &scope,
           PreparedReport &out, const ProgressFn &progress);
    void run();

private:
    const CompiledBand *firstBand(BandKind kind) const;
    void runPages();
    void runLabels();
    void runMaster(const CompiledBand &master, bool primary, bool withDetails);
    void runDetails();
    void beginRows(const CompiledBand &firstRowBand);

    double measure(const CompiledBand &band, std::vector<ObjectState> &states);
    void place(const CompiledBand &band, const std::vector<ObjectState> &states, double height,
               double left, double top);
    // Prints a band at the current position, starting a new page first when it does not fit.
    void printBand(const CompiledBand *band, bool body, bool primaryRow = false);
    void startPage();
    void finishPage();
    void newPage();
    void evaluateText(const CompiledObject &o, ObjectState &state);
    std::shared_ptr<const BarcodePattern> barcode(Symbology s, const QString &data);
    void fillTotalPages();
    // The rows the data bands print in all, and the step after each of them.
    qint64 dataRowsInAll() const;
    void rowDone();

    const ReportPage &m_page;
    std::vector<CompiledBand> &m_bands;
    const ExpressionScope &m_scope;
    PreparedReport &m_out;

    const CompiledBand *m_title = nullptr;
    const CompiledBand *m_pageHeader = nullptr;
    const CompiledBand *m_columnHeader = nullptr;
    const CompiledBand *m_detailFooter = nullptr;
    const CompiledBand *m_pageFooter = nullptr;
    const CompiledBand *m_summary = nullptr;
    std::vector<const CompiledBand *> m_masters;
    std::vector<const CompiledBand *> m_details;
    // The first detail band, or else the first master band; its rows are recorded as each page's
    // first and last row for the page footer's range.
    const CompiledBand *m_primary = nullptr;

    EvalContext m_ctx;
    double m_y = 0;     // from the top margin
    double m_limit = 0; // where the page footer begins, from the top margin
    // True between the column header and the detail footer, so a page started in that span repeats
    // the column header.
    bool m_inRows = false;
    // A band that does not fit starts a new page only when the page already holds a body band, so
    // a band too tall for any page cannot start empty pages forever.
    bool m_pageHasBody = false;
    // Rows of the primary band printed on the current page, -1 while there are none.
    int m_pageFirstRow = -1;
    int m_pageLastRow = -1;
    // Items placed across all pages, checked against ReportEngine::MaxItems.
    qsizetype m_items = 0;
    std::vector<ObjectState> m_states;
    const ProgressFn &m_progress;
    qint64 m_rowsDone = 0;
    qint64 m_rowsInAll = 0;

    // An item whose text uses the total page count: the page and item index it was stored at, and
    // a copy of the context it was evaluated in, for fillTotalPages.
    struct Deferred
    {
        int page;
        size_t item;
        const CompiledObject *object;
        EvalContext context;
    };
    std::vector<Deferred> m_deferred;
    QHash<QString, std::shared_ptr<const BarcodePattern>> m_barcodes;
};

Layout::Layout(const ReportPage &page, std::vector<CompiledBand> &bands,
               const ExpressionScope &scope, PreparedReport &out, const ProgressFn &progress)
    : m_page(page), m_bands(bands), m_scope(scope), m_out(out), m_progress(progress)
{
    m_title = firstBand(BandKind::ReportTitle);
    m_pageHeader = firstBand(BandKind::PageHeader);
    m_columnHeader = firstBand(BandKind::ColumnHeader);
    m_detailFooter = firstBand(BandKind::DetailFooter);
    m_pageFooter = firstBand(BandKind::PageFooter);
    m_summary = firstBand(BandKind::ReportSummary);
    // Master and detail bands are all collected in template order; the other kinds use only their
    // first band.
    for (const CompiledBand &b : m_bands) {
        if (b.kind == BandKind::MasterData)
            m_masters.push_back(&b);
        else if (b.kind == BandKind::DetailData)
            m_details.push_back(&b);
    }
    m_primary =
        !m_details.empty() ? m_details.front() : (!m_masters.empty() ? m_masters.front() : nullptr);
    // One current-row index per data set, all starting at 0.
    m_ctx.rows.assign(size_t(m_scope.dataSetCount()), 0);
}

const CompiledBand *Layout::firstBand(BandKind kind) const
{
    for (const CompiledBand &b : m_bands) {
        if (b.kind == kind)
            return &b;
    }
    return nullptr;
}

void Layout::run()
{
    if (m_progress) {
        m_rowsInAll = dataRowsInAll();
        // The callback first gets 0 of the total; returning false cancels before any page is made.
        if (!m_progress(0, m_rowsInAll))
            throw LayoutCancelled{};
    }
    if (m_page.labels)
        runLabels();
    else
        runPages();
    fillTotalPages();
}

qint64 Layout::dataRowsInAll() const
{
    auto rowsOf = [this](const CompiledBand *b) -> qint64 {
        // A band bound to no data set prints once.
        return b->set >= 0 ? m_scope.dataSet(b->set)->rowCount() : 1;
    };
    if (m_page.labels)
        return m_primary ? rowsOf(m_primary) : 0;
    qint64 details = 0;
    for (const CompiledBand *d : m_details)
        details += rowsOf(d);
    if (m_masters.empty())
        return details;
    // The detail bands print again for every row of the first master band.
    qint64 rows = 0;
    for (const CompiledBand *m : m_masters)
        rows += rowsOf(m) * (1 + (m == m_masters.front() ? details : 0));
    return rows;
}

void Layout::rowDone()
{
    if (!m_progress)
        return;
    ++m_rowsDone;
    if (!m_progress(m_rowsDone, m_rowsInAll))
        throw LayoutCancelled{};
}

std::shared_ptr<const BarcodePattern> Layout::barcode(Symbology s, const QString &data)
{
    // The symbology number is part of the key, so the same text in two symbologies is cached
    // twice.
    const QString key = QString::number(int(s)) + QLatin1Char(':') + data;
    auto it = m_barcodes.constFind(key);
    if (it != m_barcodes.constEnd())
        return *it;
    // Past 10000 patterns the whole cache is dropped, which bounds memory for reports with many
    // distinct codes.
    if (m_barcodes.size() > 10000)
        m_barcodes.clear();
    auto pattern = encodeBarcode(s, data);
    m_barcodes.insert(key, pattern);
    return pattern;
}

void Layout::evaluateText(const CompiledObject &o, ObjectState &state)
{
    const QString text = o.text.evaluate(m_scope, m_ctx, o.format);
    state.barcode.reset();
    if (o.kind == ObjectKind::Barcode) {
        state.lines.clear();
        state.height = 0;
        // Empty text leaves no pattern, and place then skips the item.
        if (!text.isEmpty())
            state.barcode = barcode(o.symbology, text);
        return;
    }
    if (o.wordWrap)
        state.lines = o.measure->wrap(text, o.geometry.width() - 2 * TextPadding);
    else
        state.lines = text.split(QLatin1Char('\n'));
    // Example: 3 lines at a line height of 4.5 give 13.5.
    state.height = state.lines.size() * o.measure->lineHeight();
}

double Layout::measure(const CompiledBand &band, std::vector<ObjectState> &states)
{
    states.resize(band.objects.size());
    // The designed height is the minimum; text can only make the band taller.
    double height = band.height;
    for (size_t i = 0; i < band.objects.size(); ++i) {
        const CompiledObject &o = band.objects[i];
        if (!o.hasText())
            continue;
        evaluateText(o, states[i]);
        // Only an object that can grow, in a band that can grow, raises the height, to its top
        // plus its text height: an object at top 5 with text 20 high in a band 15 high gives 25.
        if (band.canGrow && o.canGrow && states[i].height > o.geometry.height())
            height = std::max(height, o.geometry.top() + states[i].height);
    }
    return height;
}

void Layout::place(const CompiledBand &band, const std::vector<ObjectState> &states, double height,
                   double left, double top)
{
    PreparedPage &page = m_out.pages.back();
    const double growth = height - band.height;
    for (size_t i = 0; i < band.objects.size(); ++i) {
        const CompiledObject &o = band.objects[i];
        const ObjectState &state = states[i];
        QRectF rect = o.geometry.translated(left, top);
        if (growth > Epsilon) {
            // Objects that reach the band's bottom stretch to the new bottom; the others grow only
            // to their own text, and only when they can grow.
            if (o.geometry.bottom() >= band.height - Epsilon)
                rect.setBottom(top + height); // cells of a row stretch together
            else if (o.canGrow && state.height > rect.height())
                rect.setHeight(state.height);
        }

        PreparedItem item;
        item.style = o.style;
        item.rect = rect;
        if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Field) {
            const bool empty = state.lines.size() == 1 && state.lines.front().isEmpty();
            // An empty text with no frame and no fill prints nothing and is skipped, except when
            // it waits for the total page count, because its later text may not be empty.
            if (empty && !o.style->frame && !o.style->fillColor.isValid() && !o.usesTotalPages)
                continue;
            item.lines = state.lines;
            // One line a little taller than its box stays whole, centred on it.
            bool clip = state.lines.size() > 1 && state.height > rect.height() + Epsilon;
            // A single line is also clipped when any line is wider than the box less its padding.
            for (qsizetype l = 0; !clip && l < item.lines.size(); ++l)
                clip =
                    o.measure->width(item.lines.at(l)) > rect.width() - 2 * TextPadding + Epsilon;
            item.clip = clip;
        } else if (o.kind == ObjectKind::Barcode) {
            if (!state.barcode)
                continue;
            item.barcode = state.barcode;
        }
        // The item is counted before it is stored, so the limit applies to the item that would
        // exceed it.
        if (++m_items > ReportEngine::MaxItems)
            throw LayoutAbort{QStringLiteral("报表内容太多，无法生成")};
        if (o.usesTotalPages)
            m_deferred.push_back({int(m_out.pages.size()) - 1, page.items.size(), &o, m_ctx});
        page.items.push_back(std::move(item));
    }
}

void Layout::startPage()
{
    if (int(m_out.pages.size()) >= ReportEngine::MaxPages)
        throw LayoutAbort{QStringLiteral("报表超过 %1 页，无法生成").arg(ReportEngine::MaxPages)};
    PreparedPage page;
    page.size = QSizeF(m_page.pageWidth(), m_page.pageHeight());
    m_out.pages.push_back(std::move(page));
    // Page numbers seen by expressions start at 1.
    m_ctx.page = int(m_out.pages.size());
    m_y = 0;
    m_pageHasBody = false;
    m_pageFirstRow = m_pageLastRow = -1;
    const double printable = m_page.pageHeight() - m_page.topMargin - m_page.bottomMargin;
    const double footer = m_pageFooter ? m_pageFooter->height : 0;
    // Roll paper never breaks pages: the limit is unbounded and finishPage sets the page height
    // from the content.
    m_limit = m_page.rollPaper ? std::numeric_limits<double>::max() : printable - footer;
    // The title is printed only on the first page and counts as body.
    if (m_out.pages.size() == 1 && m_title)
        printBand(m_title, true);
    if (m_pageHeader)
        printBand(m_pageHeader, false);
    if (m_inRows && m_columnHeader)
        printBand(m_columnHeader, false);
}

void Layout::finishPage()
{
    if (m_pageFooter) {
        // The footer sees the rows printed on this page as its range; the saved context is
        // restored so body rows are unaffected.
        const EvalContext saved = m_ctx;
        if (m_primary && m_primary->set >= 0) {
            m_ctx.rangeSet = m_primary->set;
            m_ctx.rangeFirst = m_pageFirstRow;
            m_ctx.rangeLast = m_pageFirstRow < 0 ? -1 : m_pageLastRow;
        }
        const double height = measure(*m_pageFooter, m_states);
        // On roll paper the footer follows the content and may grow; otherwise it sits at the page
        // bottom at its designed height.
        const double top = m_page.rollPaper
                               ? m_page.topMargin + m_y
                               : m_page.pageHeight() - m_page.bottomMargin - m_pageFooter->height;
        place(*m_pageFooter, m_states, m_page.rollPaper ? height : m_pageFooter->height,
              m_page.leftMargin, top);
        if (m_page.rollPaper)
            m_y += height;
        m_ctx = saved;
    }
    if (m_page.rollPaper) {
        PreparedPage &page = m_out.pages.back();
        // Roll paper pages shrink to the content plus both margins.
        page.size.setHeight(m_page.topMargin + m_y + m_page.bottomMargin);
    }
}

void Layout::newPage()
{
    finishPage();
    startPage();
}

void Layout::printBand(const CompiledBand *band, bool body, bool primaryRow)
{
    if (!band)
        return;
    double height = measure(*band, m_states);
    // A band that overflows a page already holding a body band moves to a new page; on a page
    // without body it is cut off instead.
    if (m_y + height > m_limit + Epsilon && m_pageHasBody) {
        newPage();
        height = measure(*band, m_states); // the page number has changed
    }
    // Taller than a whole page: it is cut off at the page footer.
    if (m_y + height > m_limit + Epsilon)
        height = std::max(0.0, m_limit - m_y);
    place(*band, m_states, height, m_page.leftMargin, m_page.topMargin + m_y);
    m_y += height;
    if (body)
        m_pageHasBody = true;
    if (primaryRow) {
        // The band's own data-set row is recorded as the page's first and last row for the footer
        // range.
        const int row = m_ctx.rows[size_t(band->set)];
        if (m_pageFirstRow < 0)
            m_pageFirstRow = row;
        m_pageLastRow = row;
    }
}

void Layout::beginRows(const CompiledBand &firstRowBand)
{
    m_inRows = true;
    if (!m_columnHeader)
        return;
    // The header never stays alone at the bottom of a page.
    const double header = measure(*m_columnHeader, m_states);
    double firstRow = 0;
    // The first row is measured as row 0 only when the band has no data set or its set has rows;
    // an empty set counts as height 0.
    if (firstRowBand.set < 0 || m_scope.dataSet(firstRowBand.set)->rowCount() > 0) {
        // Current rows are saved and restored so this measurement does not move the real position.
        const std::vector<int> saved = m_ctx.rows;
        if (firstRowBand.set >= 0)
            m_ctx.rows[size_t(firstRowBand.set)] = 0;
        firstRow = measure(firstRowBand, m_states);
        m_ctx.rows = saved;
    }
    // m_inRows is already true, so the new page's startPage prints the column header.
    if (m_pageHasBody && m_y + header + firstRow > m_limit + Epsilon)
        newPage(); // prints the header
    else
        printBand(m_columnHeader, false);
}

void Layout::runDetails()
{
    if (m_details.empty())
        return;
    beginRows(*m_details.front());
    for (const CompiledBand *d : m_details) {
        // Each detail band prints all its rows in turn before the next band starts.
        const int rows = d->set >= 0 ? m_scope.dataSet(d->set)->rowCount() : 1;
        for (int r = 0; r < rows; ++r) {
            if (d->set >= 0)
                m_ctx.rows[size_t(d->set)] = r;
            // Line numbers restart at 1 for each band.
            m_ctx.line = r + 1;
            printBand(d, true, d == m_primary && d->set >= 0);
            rowDone();
        }
    }
    m_inRows = false;
    // Runs at the end of every call, so under a master band the detail footer follows the details
    // of each master row.
    printBand(m_detailFooter, true);
}

void Layout::runMaster(const CompiledBand &master, bool primary, bool withDetails)
{
    const int rows = master.set >= 0 ? m_scope.dataSet(master.set)->rowCount() : 1;
    // Only the primary master band with at least one row opens a row run with a column header.
    if (primary && rows > 0)
        beginRows(master);
    for (int r = 0; r < rows; ++r) {
        if (master.set >= 0)
            m_ctx.rows[size_t(master.set)] = r;
        m_ctx.line = r + 1;
        printBand(&master, true, primary && master.set >= 0);
        rowDone();
        // The details run once for each master row, while that master row is current.
        if (withDetails)
            runDetails();
    }
    if (primary) {
        m_inRows = false;
        printBand(m_detailFooter, true);
    }
}

void Layout::runPages()
{
    startPage();
    if (m_masters.empty()) {
        runDetails();
    } else {
        // The detail bands belong to the first master band.
        for (const CompiledBand *m : m_masters)
            runMaster(*m, m == m_primary, m == m_masters.front() && !m_details.empty());
    }
    // The summary follows all data; finishing the page then prints the last footer.
    printBand(m_summary, true);
    finishPage();
}

void Layout::runLabels()
{
    const LabelLayout &l = m_page.label;
    if (!m_primary)
        return;
    const CompiledBand &band = *m_primary;
    const int rows = band.set >= 0 ? m_scope.dataSet(band.set)->rowCount() : 1;
    // prepare has already rejected layouts where this product is not positive, so the modulo below
    // cannot divide by zero.
    const int perPage = l.columns * l.rows;
    for (int r = 0; r < rows; ++r) {
        // Example: 3 columns and 2 rows give 6 per page; row 7 gives cell 1, on the second page,
        // in column 1 of the first label row.
        const int cell = r % perPage;
        if (cell == 0) {
            if (int(m_out.pages.size()) >= ReportEngine::MaxPages)
                throw LayoutAbort{
                    QStringLiteral("报表超过 %1 页，无法生成").arg(ReportEngine::MaxPages)};
            PreparedPage page;
            page.size = QSizeF(m_page.pageWidth(), m_page.pageHeight());
            m_out.pages.push_back(std::move(page));
            m_ctx.page = int(m_out.pages.size());
        }
        const double left = m_page.leftMargin + (cell % l.columns) * (l.width + l.hGap);
        const double top = m_page.topMargin + (cell / l.columns) * (l.height + l.vGap);
        if (band.set >= 0)
            m_ctx.rows[size_t(band.set)] = r;
        m_ctx.line = r + 1;
        measure(band, m_states);
        // A band taller than the label is cut to the label height.
        place(band, m_states, std::min(band.height, l.height), left, top);
        rowDone();
    }
}

void Layout::fillTotalPages()
{
    const int total = int(m_out.pages.size());
    for (Deferred &d : m_deferred) {
        // Each item is evaluated again with its own saved context plus the total; only its lines
        // change, while its rect and clipping stay as first placed.
        d.context.totalPages = total;
        ObjectState state;
        m_ctx = d.context;
        evaluateText(*d.object, state);
        PreparedItem &item = m_out.pages[size_t(d.page)].items[d.item];
        item.lines = state.lines;
    }
}

} // namespace

QString PreparedPage::text() const
{
    QStringList lines;
    for (const PreparedItem &item : items) {
        // Text items give their lines and barcodes their encoded text, in item order.
        if (!item.lines.isEmpty())
            lines.append(item.lines.join(QLatin1Char('\n')));
        else if (item.barcode)
            lines.append(item.barcode->text);
    }
    return lines.join(QLatin1Char('\n'));
}

namespace ReportEngine {

bool prepare(const ReportTemplate &report, const ReportData &data, PreparedReport *out,
             QString *error)
{
    // With no progress callback the layout cannot be cancelled, so the result is true only for
    // Done.
    return prepare(report, data, out, error, ProgressFn()) == WorkResult::Done;
}

WorkResult prepare(const ReportTemplate &report, const ReportData &data, PreparedReport *out,
                   QString *error, const ProgressFn &progress)
{
    QString why;
    auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return WorkResult::Failed;
    };
    ExpressionScope scope(data);
    // The bands are copied so that expanding tables leaves the template unchanged.
    QList<ReportBand> bands = report.bands;
    if (!ReportCompile::expandTables(bands, scope, &why))
        return fail(why);
    // Page-footer totals and COUNT() follow the first detail band, or the first master band.
    for (BandKind kind : {BandKind::DetailData, BandKind::MasterData}) {
        const auto b = std::find_if(bands.cbegin(), bands.cend(), [kind](const ReportBand &x) {
            return x.kind == kind && x.visible;
        });
        // A visible detail band whose data set is known wins, then a master band; if neither
        // exists, primaryDataSet keeps the value the scope started with.
        if (b != bands.cend() && scope.dataSetIndex(b->dataSet) >= 0) {
            scope.primaryDataSet = scope.dataSetIndex(b->dataSet);
            break;
        }
    }

    PreparedReport result;
    result.styles = std::make_shared<std::deque<PreparedStyle>>();
    std::vector<CompiledBand> compiled;
    Compiler compiler(scope, *result.styles);
    for (const ReportBand &band : std::as_const(bands)) {
        // Hidden bands are not compiled, so the layout never sees them.
        if (!band.visible)
            continue;
        CompiledBand c;
        if (!compiler.compile(band, &c, &why))
            return fail(why);
        compiled.push_back(std::move(c));
    }
    // Checked before the layout, which divides by this product.
    if (report.page.labels && report.page.label.columns * report.page.label.rows <= 0)
        return fail(QStringLiteral("标签的行数和列数必须大于零"));

    try {
        Layout layout(report.page, compiled, scope, result, progress);
        layout.run();
    } catch (const LayoutAbort &abort) {
        return fail(abort.reason);
    } catch (const LayoutCancelled &) {
        return WorkResult::Cancelled;
    }
    *out = std::move(result);
    return WorkResult::Done;
}

} // namespace ReportEngine
