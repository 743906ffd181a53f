/*
 * Edits a ReportPage in a dialog: paper size from a fixed list or typed in millimetres,
 * orientation, margins, roll paper and a label grid. The constructor builds the widgets and loads
 * the page through setPage, and page() reads every widget back into a fresh ReportPage. Picking a
 * list entry fills width, height and roll through paperChosen. Any edit of those three runs
 * sizeEdited, which selects the matching entry. m_updating is set during programmatic filling so
 * these two handlers do not answer each other, and accept keeps the dialog open while the margins
 * leave no printable area.
 */
#include "designerpagedialog.h"

#include "ui/common/prompter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace {

// One entry of the paper list, in millimetres. Entries are added to the combo in order, so a combo
// index below the list size is also an index into Papers.
struct Paper
{
    const char16_t *name;
    double width;
    double height;
    bool roll;
};

// Sizes as the paper lies in the printer. The continuous forms of dot-matrix bill printers are
// 9.5 inches wide.
constexpr Paper Papers[] = {
    {u"A4（210×297）", 210, 297, false},
    {u"A5（148×210）", 148, 210, false},
    {u"B5（176×250）", 176, 250, false},
    {u"A3（297×420）", 297, 420, false},
    {u"连续纸 241×280（一等分）", 241.3, 279.4, false},
    {u"连续纸 241×140（二等分）", 241.3, 139.7, false},
    {u"连续纸 241×93（三等分）", 241.3, 93.1, false},
    {u"80 毫米小票（卷纸）", 80, 297, true},
    {u"58 毫米小票（卷纸）", 58, 297, true},
};

// Upper limit, in millimetres, of every length box in the dialog.
constexpr double MaxLength = 10000;

// Two lengths count as equal within 0.05 mm, half of the 0.1 mm the one-decimal boxes show. So
// 241.3 read back from a box still matches the list entry 241.3.
bool near(double a, double b)
{
    return std::abs(a - b) < 0.05;
}

} // namespace

DesignerPageDialog::DesignerPageDialog(const ReportPage &page, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("页面设置"));
    auto *layout = new QVBoxLayout(this);

    auto *paperGroup = new QGroupBox(QStringLiteral("纸张"), this);
    auto *paperForm = new QFormLayout(paperGroup);
    m_paper = new QComboBox(paperGroup);
    for (const Paper &p : Papers)
        m_paper->addItem(QString::fromUtf16(p.name));
    m_paper->addItem(QStringLiteral("自定义"));
    paperForm->addRow(QStringLiteral("纸张大小"), m_paper);
    // Paper sizes start at 1 mm so a page is never zero wide or high; margins and gaps below may
    // be 0.
    m_width = lengthBox(1);
    m_height = lengthBox(1);
    paperForm->addRow(QStringLiteral("宽度"), m_width);
    paperForm->addRow(QStringLiteral("高度"), m_height);
    auto *orientation = new QHBoxLayout;
    m_portrait = new QRadioButton(QStringLiteral("纵向"), paperGroup);
    m_landscape = new QRadioButton(QStringLiteral("横向"), paperGroup);
    // An exclusive group, so checking one orientation unchecks the other.
    auto *orientationGroup = new QButtonGroup(this);
    orientationGroup->addButton(m_portrait);
    orientationGroup->addButton(m_landscape);
    orientation->addWidget(m_portrait);
    orientation->addWidget(m_landscape);
    orientation->addStretch();
    paperForm->addRow(QStringLiteral("方向"), orientation);
    m_roll = new QCheckBox(QStringLiteral("卷纸（页高随内容）"), paperGroup);
    paperForm->addRow(QString(), m_roll);
    layout->addWidget(paperGroup);

    auto *marginGroup = new QGroupBox(QStringLiteral("页边距"), this);
    auto *margins = new QGridLayout(marginGroup);
    m_left = lengthBox(0);
    m_top = lengthBox(0);
    m_right = lengthBox(0);
    m_bottom = lengthBox(0);
    margins->addWidget(new QLabel(QStringLiteral("左"), marginGroup), 0, 0);
    margins->addWidget(m_left, 0, 1);
    margins->addWidget(new QLabel(QStringLiteral("右"), marginGroup), 0, 2);
    margins->addWidget(m_right, 0, 3);
    margins->addWidget(new QLabel(QStringLiteral("上"), marginGroup), 1, 0);
    margins->addWidget(m_top, 1, 1);
    margins->addWidget(new QLabel(QStringLiteral("下"), marginGroup), 1, 2);
    margins->addWidget(m_bottom, 1, 3);
    layout->addWidget(marginGroup);

    m_labels = new QGroupBox(QStringLiteral("按标签打印（每行数据一张标签）"), this);
    // Checking the group box turns label printing on, and its checked state is what page() stores
    // as labels.
    m_labels->setCheckable(true);
    auto *labels = new QGridLayout(m_labels);
    m_columns = new QSpinBox(m_labels);
    m_columns->setRange(1, 100);
    m_rows = new QSpinBox(m_labels);
    m_rows->setRange(1, 100);
    m_labelWidth = lengthBox(1);
    m_labelHeight = lengthBox(1);
    m_hGap = lengthBox(0);
    m_vGap = lengthBox(0);
    labels->addWidget(new QLabel(QStringLiteral("每行张数"), m_labels), 0, 0);
    labels->addWidget(m_columns, 0, 1);
    labels->addWidget(new QLabel(QStringLiteral("每页行数"), m_labels), 0, 2);
    labels->addWidget(m_rows, 0, 3);
    labels->addWidget(new QLabel(QStringLiteral("标签宽"), m_labels), 1, 0);
    labels->addWidget(m_labelWidth, 1, 1);
    labels->addWidget(new QLabel(QStringLiteral("标签高"), m_labels), 1, 2);
    labels->addWidget(m_labelHeight, 1, 3);
    labels->addWidget(new QLabel(QStringLiteral("横向间距"), m_labels), 2, 0);
    labels->addWidget(m_hGap, 2, 1);
    labels->addWidget(new QLabel(QStringLiteral("纵向间距"), m_labels), 2, 2);
    labels->addWidget(m_vGap, 2, 3);
    layout->addWidget(m_labels);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &DesignerPageDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DesignerPageDialog::reject);
    layout->addWidget(buttons);

    // activated fires only on the operator's choice, not on setCurrentIndex, so sizeEdited
    // selecting an entry never calls paperChosen back.
    connect(m_paper, &QComboBox::activated, this, &DesignerPageDialog::paperChosen);
    connect(m_width, &QDoubleSpinBox::valueChanged, this, &DesignerPageDialog::sizeEdited);
    connect(m_height, &QDoubleSpinBox::valueChanged, this, &DesignerPageDialog::sizeEdited);
    connect(m_roll, &QCheckBox::toggled, this, &DesignerPageDialog::sizeEdited);
    // Loaded after the connections are made, so the sizeEdited call at the end of setPage selects
    // the paper entry.
    setPage(page);
}

QDoubleSpinBox *DesignerPageDialog::lengthBox(double min)
{
    auto *box = new QDoubleSpinBox(this);
    box->setRange(min, MaxLength);
    box->setDecimals(1);
    box->setSingleStep(1);
    box->setSuffix(QStringLiteral(" 毫米"));
    return box;
}

void DesignerPageDialog::paperChosen(int index)
{
    // The trailing "自定义" entry lies past the list and leaves the typed size as it is.
    if (index < 0 || index >= int(std::size(Papers)))
        return;
    const Paper &p = Papers[index];
    // Setting the values fires valueChanged and toggled; m_updating makes sizeEdited ignore them,
    // so the combo keeps the entry just chosen.
    m_updating = true;
    m_width->setValue(p.width);
    m_height->setValue(p.height);
    m_roll->setChecked(p.roll);
    // A roll entry also forces portrait; a sheet entry leaves the orientation as it was.
    if (p.roll)
        m_portrait->setChecked(true);
    m_updating = false;
}

// A size typed by hand shows the paper it matches, or "自定义".
void DesignerPageDialog::sizeEdited()
{
    if (m_updating)
        return;
    // Defaults to one past the list, the "自定义" item. Example: 210 × 297 with roll unchecked
    // selects A4, but the same size with roll checked matches no entry and selects 自定义.
    int match = int(std::size(Papers));
    for (int i = 0; i < int(std::size(Papers)); ++i) {
        const Paper &p = Papers[i];
        if (near(p.width, m_width->value()) && near(p.height, m_height->value()) &&
            p.roll == m_roll->isChecked()) {
            match = i;
            break;
        }
    }
    m_paper->setCurrentIndex(match);
}

void DesignerPageDialog::setPage(const ReportPage &page)
{
    // Blocks sizeEdited while the boxes fill one by one, since a half-loaded size (new width, old
    // height) would select a wrong entry on the way.
    m_updating = true;
    m_width->setValue(page.width);
    m_height->setValue(page.height);
    (page.landscape ? m_landscape : m_portrait)->setChecked(true);
    m_left->setValue(page.leftMargin);
    m_top->setValue(page.topMargin);
    m_right->setValue(page.rightMargin);
    m_bottom->setValue(page.bottomMargin);
    m_roll->setChecked(page.rollPaper);
    m_labels->setChecked(page.labels);
    m_columns->setValue(page.label.columns);
    m_rows->setValue(page.label.rows);
    m_labelWidth->setValue(page.label.width);
    m_labelHeight->setValue(page.label.height);
    m_hGap->setValue(page.label.hGap);
    m_vGap->setValue(page.label.vGap);
    m_updating = false;
    sizeEdited();
}

// Values come back as the boxes hold them, rounded to one decimal; nothing is cross-checked here,
// only in accept.
ReportPage DesignerPageDialog::page() const
{
    ReportPage p;
    p.width = m_width->value();
    p.height = m_height->value();
    p.landscape = m_landscape->isChecked();
    p.leftMargin = m_left->value();
    p.topMargin = m_top->value();
    p.rightMargin = m_right->value();
    p.bottomMargin = m_bottom->value();
    p.rollPaper = m_roll->isChecked();
    p.labels = m_labels->isChecked();
    p.label.columns = m_columns->value();
    p.label.rows = m_rows->value();
    p.label.width = m_labelWidth->value();
    p.label.height = m_labelHeight->value();
    p.label.hGap = m_hGap->value();
    p.label.vGap = m_vGap->value();
    return p;
}

void DesignerPageDialog::accept()
{
    const ReportPage p = page();
    // Checked against ReportPage::pageWidth() rather than the raw width field. Equal counts as too
    // large: margins of 10 + 10 on a 20 mm width fail.
    if (p.leftMargin + p.rightMargin >= p.pageWidth()) {
        ShowWarning(QStringLiteral("左右页边距之和不能大于或等于纸张宽度。"));
        return;
    }
    // Roll paper has no fixed height to run out of, so only sheets get the top-to-bottom check.
    if (!p.rollPaper && p.topMargin + p.bottomMargin >= p.pageHeight()) {
        ShowWarning(QStringLiteral("上下页边距之和不能大于或等于纸张高度。"));
        return;
    }
    // Reached only when both checks pass; a warning returns early and leaves the dialog open with
    // the values as entered.
    QDialog::accept();
}
