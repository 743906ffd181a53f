/*
 * Property panel of the report designer. A QStackedWidget holds three pages in a fixed order:
 * index 0 a summary label, 1 the object form and 2 the band form; showSelection picks one and
 * fills it from the template. Filling runs with m_updating set, and editObject and editBand drop
 * anything emitted meanwhile. So only the operator's own changes leave the panel, each as a
 * closure in objectEdited or bandEdited, with a label naming the change and a property key. Data
 * set and field lists come from m_data when it is set and from the names the template already
 * uses.
 */
#include "designerproperties.h"

#include "designerpainter.h"
#include "report/barcode.h"
#include "report/reportdata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Positions may go this far negative as well as positive.
constexpr double MaxLength = 10000; // as template files allow

// Order of the band kind combo; each item stores its enum as an int.
constexpr BandKind AllBandKinds[] = {
    BandKind::ReportTitle, BandKind::PageHeader,   BandKind::ColumnHeader, BandKind::MasterData,
    BandKind::DetailData,  BandKind::DetailFooter, BandKind::PageFooter,   BandKind::ReportSummary,
};

// Order of the symbology combo; each item stores its enum as an int.
constexpr Symbology AllSymbologies[] = {Symbology::Auto, Symbology::Code128, Symbology::Ean13,
                                        Symbology::Code39, Symbology::QrCode};

void addColors(QComboBox *combo, const QList<std::pair<QString, QColor>> &colors)
{
    for (const auto &[name, color] : colors)
        combo->addItem(name, color);
}

// Selects the item whose colour equals color, with two invalid colours counting as equal, so an
// object with no fill selects 无. A colour outside the list is appended under its #AARRGGBB name
// and stays in the combo for later objects.
void setColor(QComboBox *combo, const QColor &color)
{
    for (int i = 0; i < combo->count(); ++i) {
        const QColor c = combo->itemData(i).value<QColor>();
        if (c == color || (!c.isValid() && !color.isValid())) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    combo->addItem(color.name(QColor::HexArgb), color);
    combo->setCurrentIndex(combo->count() - 1);
}

// Writes only when the text differs, so an unchanged box keeps its cursor and selection.
void setText(QComboBox *combo, const QString &text)
{
    if (combo->currentText() != text)
        combo->setCurrentText(text);
}

void setValue(QDoubleSpinBox *box, double value)
{
    // qFuzzyCompare does not work for values at or near zero, so both sides are shifted by 1; 0
    // and 0.0000001 then compare equal. An equal value is not written back, which leaves the box's
    // editing state alone.
    if (!qFuzzyCompare(box->value() + 1, value + 1))
        box->setValue(value);
}

} // namespace

// The summary label is added first so it is index 0, before the builders add pages 1 and 2;
// showSelection relies on this order.
DesignerProperties::DesignerProperties(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *title = new QLabel(QStringLiteral("属性"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);

    m_summary = new QLabel(this);
    m_summary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_summary->setWordWrap(true);
    m_pages->addWidget(m_summary);
    buildObjectPage();
    buildBandPage();
    m_pages->setCurrentIndex(0);
    m_summary->setText(QStringLiteral("点击对象或区域查看属性。"));
}

// Two decimals in steps of 0.5 mm. With keyboard tracking off, valueChanged fires when a typed
// value is committed (Enter or leaving the box) or stepped, so typing 12.5 makes one edit, not one
// per keystroke.
QDoubleSpinBox *DesignerProperties::lengthBox(double min, double max)
{
    auto *box = new QDoubleSpinBox(this);
    box->setRange(min, max);
    box->setDecimals(2);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" 毫米"));
    box->setKeyboardTracking(false);
    return box;
}

// Every object control goes through here. While showSelection fills the form m_updating is set and
// the change is dropped, so loading an object never edits it.
void DesignerProperties::editObject(const QString &what, const QString &key, const ObjectEdit &edit)
{
    if (!m_updating)
        emit objectEdited(what, key, edit);
}

void DesignerProperties::editBand(const QString &what, const QString &key, const BandEdit &edit)
{
    if (!m_updating)
        emit bandEdited(what, key, edit);
}

void DesignerProperties::buildObjectPage()
{
    auto *page = new QWidget(this);
    // The rows keep their own heights; the room left over stays below them.
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    m_objectForm = new QFormLayout;
    column->addLayout(m_objectForm);
    column->addStretch(1);
    QFormLayout *form = m_objectForm;

    m_kind = new QLabel(page);
    form->addRow(QStringLiteral("类型"), m_kind);
    m_name = new QLineEdit(page);
    m_name->setObjectName(QStringLiteral("edtName"));
    m_name->setMaxLength(200);
    form->addRow(QStringLiteral("名称"), m_name);
    // editingFinished fires on Enter or focus loss, so a rename is one edit; the name is trimmed
    // first.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        const QString name = m_name->text().trimmed();
        editObject(QStringLiteral("改名"), QString(), [name](ReportObject &o) { o.name = name; });
    });

    // Position ranges from −MaxLength to MaxLength; width and height start at 0.
    m_x = lengthBox(-MaxLength, MaxLength);
    m_y = lengthBox(-MaxLength, MaxLength);
    m_w = lengthBox(0, MaxLength);
    m_h = lengthBox(0, MaxLength);
    form->addRow(QStringLiteral("左"), m_x);
    form->addRow(QStringLiteral("上"), m_y);
    form->addRow(QStringLiteral("宽"), m_w);
    form->addRow(QStringLiteral("高"), m_h);
    connect(m_x, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editObject(QStringLiteral("移动对象"), QStringLiteral("x"),
                   [v](ReportObject &o) { o.geometry.moveLeft(v); });
    });
    connect(m_y, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editObject(QStringLiteral("移动对象"), QStringLiteral("y"),
                   [v](ReportObject &o) { o.geometry.moveTop(v); });
    });
    connect(m_w, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editObject(QStringLiteral("调整大小"), QStringLiteral("w"),
                   [v](ReportObject &o) { o.geometry.setWidth(v); });
    });
    connect(m_h, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editObject(QStringLiteral("调整大小"), QStringLiteral("h"),
                   [v](ReportObject &o) { o.geometry.setHeight(v); });
    });

    m_text = new QPlainTextEdit(page);
    m_text->setObjectName(QStringLiteral("edtText"));
    m_text->setTabChangesFocus(true);
    m_text->setMinimumHeight(70);
    m_text->setMaximumHeight(160);
    m_text->setPlaceholderText(QStringLiteral("从左边的列表插入字段和变量"));
    form->addRow(QStringLiteral("文本"), m_text);
    // textChanged fires on every keystroke and on insertIntoText, each time sending the whole
    // text.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_text->toPlainText();
        editObject(QStringLiteral("修改文本"), QStringLiteral("text"),
                   [text](ReportObject &o) { o.text = text; });
    });

    m_dataSet = new QComboBox(page);
    m_dataSet->setEditable(true);
    form->addRow(QStringLiteral("数据集"), m_dataSet);
    // Checked here as well as in editObject because fillFields must not rebuild the field list
    // while showObject is filling the form. After the operator's change, the field list is
    // refilled from the new data set and keeps the current field text.
    connect(m_dataSet, &QComboBox::currentTextChanged, this, [this](const QString &set) {
        if (m_updating)
            return;
        fillFields(set, m_field->currentText());
        editObject(QStringLiteral("修改数据集"), QStringLiteral("dataSet"),
                   [set](ReportObject &o) { o.dataSet = set; });
    });
    m_field = new QComboBox(page);
    m_field->setEditable(true);
    form->addRow(QStringLiteral("字段"), m_field);
    // Fires both on typing and on picking from the list; fillFields blocks it while it rebuilds
    // the list.
    connect(m_field, &QComboBox::currentTextChanged, this, [this](const QString &field) {
        editObject(QStringLiteral("修改字段"), QStringLiteral("field"),
                   [field](ReportObject &o) { o.field = field; });
    });

    m_format = new QComboBox(page);
    m_format->setEditable(true);
    // The first item is empty, so the format can be cleared from the list.
    m_format->addItems({QString(), QStringLiteral("0"), QStringLiteral("0.00"),
                        QStringLiteral("#,##0.00"), QStringLiteral("yyyy-MM-dd"),
                        QStringLiteral("yyyy-MM-dd HH:mm")});
    form->addRow(QStringLiteral("格式"), m_format);
    connect(m_format, &QComboBox::currentTextChanged, this, [this](const QString &format) {
        editObject(QStringLiteral("修改格式"), QStringLiteral("format"),
                   [format](ReportObject &o) { o.format = format; });
    });

    m_wordWrap = new QCheckBox(QStringLiteral("自动换行"), page);
    form->addRow(QString(), m_wordWrap);
    connect(m_wordWrap, &QCheckBox::toggled, this, [this](bool on) {
        editObject(QStringLiteral("自动换行"), QString(),
                   [on](ReportObject &o) { o.wordWrap = on; });
    });
    m_canGrow = new QCheckBox(QStringLiteral("随内容增高"), page);
    form->addRow(QString(), m_canGrow);
    connect(m_canGrow, &QCheckBox::toggled, this, [this](bool on) {
        // Turning growth on also turns wrapping on, but turning it off leaves wrapping as it was.
        // The wrap box shows the change only when the panel is filled again.
        editObject(QStringLiteral("随内容增高"), QString(), [on](ReportObject &o) {
            o.canGrow = on;
            if (on)
                o.wordWrap = true; // growing follows the wrapped lines
        });
    });

    m_symbology = new QComboBox(page);
    for (Symbology s : AllSymbologies)
        m_symbology->addItem(symbologyTitle(s), int(s));
    form->addRow(QStringLiteral("条码类型"), m_symbology);
    // activated fires only for the operator's choice, so setting the index while filling sends
    // nothing even before m_updating is checked.
    connect(m_symbology, &QComboBox::activated, this, [this](int index) {
        const auto s = Symbology(m_symbology->itemData(index).toInt());
        editObject(QStringLiteral("条码类型"), QString(),
                   [s](ReportObject &o) { o.symbology = s; });
    });
    m_showText = new QCheckBox(QStringLiteral("显示条码文字"), page);
    form->addRow(QString(), m_showText);
    connect(m_showText, &QCheckBox::toggled, this, [this](bool on) {
        editObject(QStringLiteral("显示条码文字"), QString(),
                   [on](ReportObject &o) { o.showText = on; });
    });

    m_headerHeight = lengthBox(0, MaxLength);
    form->addRow(QStringLiteral("标题行高"), m_headerHeight);
    connect(m_headerHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editObject(QStringLiteral("标题行高"), QStringLiteral("headerHeight"),
                   [v](ReportObject &o) { o.headerHeight = v; });
    });

    m_keepAspect = new QCheckBox(QStringLiteral("保持比例"), page);
    form->addRow(QString(), m_keepAspect);
    connect(m_keepAspect, &QCheckBox::toggled, this, [this](bool on) {
        editObject(QStringLiteral("保持比例"), QString(),
                   [on](ReportObject &o) { o.keepAspect = on; });
    });
    m_image = new QPushButton(QStringLiteral("选择图片…"), page);
    form->addRow(QString(), m_image);
    // The image is not chosen here; the button only emits imageRequested.
    connect(m_image, &QPushButton::clicked, this, &DesignerProperties::imageRequested);

    // Built by hand rather than by lengthBox: 0 to 50 mm in steps of 0.1.
    m_lineWidth = new QDoubleSpinBox(page);
    m_lineWidth->setRange(0, 50);
    m_lineWidth->setDecimals(2);
    m_lineWidth->setSingleStep(0.1);
    m_lineWidth->setSuffix(QStringLiteral(" 毫米"));
    m_lineWidth->setKeyboardTracking(false);
    form->addRow(QStringLiteral("线宽"), m_lineWidth);
    connect(m_lineWidth, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editObject(QStringLiteral("线宽"), QStringLiteral("lineWidth"),
                   [v](ReportObject &o) { o.lineWidth = v; });
    });

    m_textColor = new QComboBox(page);
    addColors(m_textColor, {{QStringLiteral("黑色"), QColor(Qt::black)},
                            {QStringLiteral("灰色"), QColor(0x80, 0x80, 0x80)},
                            {QStringLiteral("红色"), QColor(0xc0, 0, 0)},
                            {QStringLiteral("蓝色"), QColor(0, 0, 0xc0)},
                            {QStringLiteral("白色"), QColor(Qt::white)}});
    form->addRow(QStringLiteral("文字颜色"), m_textColor);
    // The colour comes from the item's data, so an item appended by setColor sends its exact
    // colour back.
    connect(m_textColor, &QComboBox::activated, this, [this](int index) {
        const QColor c = m_textColor->itemData(index).value<QColor>();
        editObject(QStringLiteral("文字颜色"), QString(),
                   [c](ReportObject &o) { o.textColor = c; });
    });
    m_fillColor = new QComboBox(page);
    addColors(m_fillColor, {{QStringLiteral("无"), QColor()},
                            {QStringLiteral("浅灰"), QColor(0xe8, 0xe8, 0xe8)},
                            {QStringLiteral("灰色"), QColor(0xc0, 0xc0, 0xc0)},
                            {QStringLiteral("浅黄"), QColor(0xff, 0xf2, 0xcc)},
                            {QStringLiteral("黑色"), QColor(Qt::black)}});
    form->addRow(QStringLiteral("填充"), m_fillColor);
    connect(m_fillColor, &QComboBox::activated, this, [this](int index) {
        const QColor c = m_fillColor->itemData(index).value<QColor>();
        editObject(QStringLiteral("填充颜色"), QString(),
                   [c](ReportObject &o) { o.fillColor = c; });
    });

    m_visible = new QCheckBox(QStringLiteral("显示（打印）"), page);
    form->addRow(QString(), m_visible);
    connect(m_visible, &QCheckBox::toggled, this, [this](bool on) {
        // The label follows the new state, show or hide.
        editObject(on ? QStringLiteral("显示对象") : QStringLiteral("隐藏对象"), QString(),
                   [on](ReportObject &o) { o.visible = on; });
    });
    m_pages->addWidget(page);
}

void DesignerProperties::buildBandPage()
{
    auto *page = new QWidget(this);
    // The rows keep their own heights; the room left over stays below them.
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    m_bandForm = new QFormLayout;
    column->addLayout(m_bandForm);
    column->addStretch(1);
    QFormLayout *form = m_bandForm;

    m_bandKind = new QComboBox(page);
    for (BandKind kind : AllBandKinds)
        m_bandKind->addItem(DesignerPainter::bandTitle(kind), int(kind));
    form->addRow(QStringLiteral("区域类型"), m_bandKind);
    // The kind is sent as chosen; whether the data set row shows is worked out again only in
    // showBand.
    connect(m_bandKind, &QComboBox::activated, this, [this](int index) {
        const auto kind = BandKind(m_bandKind->itemData(index).toInt());
        editBand(QStringLiteral("区域类型"), QString(), [kind](ReportBand &b) { b.kind = kind; });
    });
    m_bandName = new QLineEdit(page);
    m_bandName->setMaxLength(200);
    form->addRow(QStringLiteral("名称"), m_bandName);
    connect(m_bandName, &QLineEdit::editingFinished, this, [this] {
        const QString name = m_bandName->text().trimmed();
        editBand(QStringLiteral("区域改名"), QString(), [name](ReportBand &b) { b.name = name; });
    });
    m_bandHeight = lengthBox(0, MaxLength);
    form->addRow(QStringLiteral("高度"), m_bandHeight);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        editBand(QStringLiteral("区域高度"), QStringLiteral("height"),
                 [v](ReportBand &b) { b.height = v; });
    });
    m_bandDataSet = new QComboBox(page);
    m_bandDataSet->setEditable(true);
    form->addRow(QStringLiteral("数据集"), m_bandDataSet);
    // No field list depends on this box, so the check in editBand is enough here.
    connect(m_bandDataSet, &QComboBox::currentTextChanged, this, [this](const QString &set) {
        editBand(QStringLiteral("区域数据集"), QStringLiteral("dataSet"),
                 [set](ReportBand &b) { b.dataSet = set; });
    });
    m_bandCanGrow = new QCheckBox(QStringLiteral("随内容增高"), page);
    form->addRow(QString(), m_bandCanGrow);
    connect(m_bandCanGrow, &QCheckBox::toggled, this, [this](bool on) {
        editBand(QStringLiteral("随内容增高"), QString(), [on](ReportBand &b) { b.canGrow = on; });
    });
    m_bandVisible = new QCheckBox(QStringLiteral("显示（打印）"), page);
    form->addRow(QString(), m_bandVisible);
    connect(m_bandVisible, &QCheckBox::toggled, this, [this](bool on) {
        editBand(on ? QStringLiteral("显示区域") : QStringLiteral("隐藏区域"), QString(),
                 [on](ReportBand &b) { b.visible = on; });
    });
    m_pages->addWidget(page);
}

void DesignerProperties::showSelection(const ReportTemplate &report,
                                       const QList<DesignerRef> &selection)
{
    // Collects each data set name the template uses, with no repeats and in order of first use (a
    // band before its objects). The combos can then offer names the current data lacks.
    m_templateSets.clear();
    for (const ReportBand &b : report.bands) {
        if (!b.dataSet.isEmpty() && !m_templateSets.contains(b.dataSet))
            m_templateSets.append(b.dataSet);
        for (const ReportObject &o : b.objects) {
            if (!o.dataSet.isEmpty() && !m_templateSets.contains(o.dataSet))
                m_templateSets.append(o.dataSet);
        }
    }
    m_updating = true;
    // A reference is valid when its band exists and its object index is below that band's object
    // count.
    auto valid = [&report](const DesignerRef &r) {
        return r.band >= 0 && r.band < report.bands.size() &&
               r.object < report.bands.at(r.band).objects.size();
    };
    // Only a single valid reference gets a form; no selection, several, or one that no longer fits
    // the template shows the summary page.
    if (selection.size() == 1 && valid(selection.first())) {
        const DesignerRef ref = selection.first();
        const ReportBand &band = report.bands.at(ref.band);
        if (ref.isBand()) {
            showBand(band);
            m_pages->setCurrentIndex(2);
        } else {
            showObject(band.objects.at(ref.object));
            m_pages->setCurrentIndex(1);
        }
    } else {
        // Several objects show their count and a note that font, alignment, frame and visibility
        // apply to all of them.
        m_summary->setText(selection.isEmpty()
                               ? QStringLiteral("点击对象或区域查看属性。")
                               : QStringLiteral("已选择 %1 个对象。\n字体、对齐、边框和显示对全部"
                                                "所选对象有效。")
                                     .arg(selection.size()));
        m_pages->setCurrentIndex(0);
    }
    // Cleared only after every widget holds the new values.
    m_updating = false;
}

void DesignerProperties::fillDataSets(QComboBox *combo, const QString &current)
{
    // Names from the live data come first, then names found only in the template. The empty entry
    // at the top lets the data set be cleared.
    QStringList names = m_data ? m_data->dataSetNames() : QStringList();
    for (const QString &s : std::as_const(m_templateSets)) {
        if (!names.contains(s))
            names.append(s);
    }
    names.prepend(QString());
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown.append(combo->itemText(i));
    // Rebuilt only when the list differs, since clearing an editable combo drops its text and
    // fires change signals; otherwise only the text is set.
    if (shown != names) {
        combo->clear();
        combo->addItems(names);
    }
    setText(combo, current);
}

void DesignerProperties::fillFields(const QString &dataSet, const QString &current)
{
    QStringList names;
    // With no data, or a data set the data lacks, the list stays empty and only the stored field
    // text shows.
    if (const ReportDataSet *ds = m_data ? m_data->dataSet(dataSet) : nullptr) {
        for (int c = 0; c < ds->columnCount(); ++c)
            names.append(ds->columnName(c));
    }
    // Saves and restores the flag instead of clearing it, because showObject calls this while
    // showSelection already has it set. Clearing and refilling m_field fires currentTextChanged,
    // which must not become a field edit.
    const bool was = m_updating;
    m_updating = true;
    m_field->clear();
    m_field->addItems(names);
    setText(m_field, current);
    m_updating = was;
}

void DesignerProperties::showObject(const ReportObject &o)
{
    const ObjectKind k = o.kind;
    auto is = [k](std::initializer_list<ObjectKind> kinds) {
        return std::find(kinds.begin(), kinds.end(), k) != kinds.end();
    };
    using K = ObjectKind;
    QFormLayout *f = m_objectForm;
    // Rows for other kinds are hidden, not removed. Name, position, size, line width and
    // visibility rows show for every kind.
    f->setRowVisible(m_text, is({K::Text, K::Barcode}));
    f->setRowVisible(m_dataSet, is({K::Field, K::Table}));
    f->setRowVisible(m_field, is({K::Field}));
    f->setRowVisible(m_format, is({K::Text, K::Field}));
    f->setRowVisible(m_wordWrap, is({K::Text, K::Field, K::Table}));
    f->setRowVisible(m_canGrow, is({K::Text, K::Field, K::Table}));
    f->setRowVisible(m_symbology, is({K::Barcode}));
    f->setRowVisible(m_showText, is({K::Barcode}));
    f->setRowVisible(m_headerHeight, is({K::Table}));
    f->setRowVisible(m_keepAspect, is({K::Image}));
    f->setRowVisible(m_image, is({K::Image}));
    f->setRowVisible(m_textColor, is({K::Text, K::Field, K::Table}));
    f->setRowVisible(m_fillColor, is({K::Text, K::Field, K::Rect}));
    // The same box holds a barcode's data, so its label changes with the kind.
    if (auto *label = qobject_cast<QLabel *>(f->labelForField(m_text)))
        label->setText(k == K::Barcode ? QStringLiteral("条码数据") : QStringLiteral("文本"));

    m_kind->setText(DesignerPainter::objectTitle(k));
    // A name box that has focus and already shows this name is left untouched, keeping the
    // operator's cursor.
    if (!m_name->hasFocus() || m_name->text() != o.name)
        m_name->setText(o.name);
    setValue(m_x, o.geometry.x());
    setValue(m_y, o.geometry.y());
    setValue(m_w, o.geometry.width());
    setValue(m_h, o.geometry.height());
    // Rewriting the box while the operator types would move the cursor.
    if (m_text->toPlainText() != o.text)
        m_text->setPlainText(o.text);
    fillDataSets(m_dataSet, o.dataSet);
    // The field list is rebuilt for every shown object, from that object's own data set.
    fillFields(o.dataSet, o.field);
    setText(m_format, o.format);
    m_wordWrap->setChecked(o.wordWrap);
    m_canGrow->setChecked(o.canGrow);
    // findData gives -1 for a value not in the list, which leaves the combo with no item selected.
    m_symbology->setCurrentIndex(m_symbology->findData(int(o.symbology)));
    m_showText->setChecked(o.showText);
    setValue(m_headerHeight, o.headerHeight);
    m_keepAspect->setChecked(o.keepAspect);
    setValue(m_lineWidth, o.lineWidth);
    // May append a new item for a colour outside the list.
    setColor(m_textColor, o.textColor);
    setColor(m_fillColor, o.fillColor);
    m_visible->setChecked(o.visible);
}

void DesignerProperties::showBand(const ReportBand &b)
{
    m_bandKind->setCurrentIndex(m_bandKind->findData(int(b.kind)));
    if (!m_bandName->hasFocus() || m_bandName->text() != b.name)
        m_bandName->setText(b.name);
    setValue(m_bandHeight, b.height);
    const bool data = b.kind == BandKind::MasterData || b.kind == BandKind::DetailData;
    // Shown for master and detail bands, and for any other band that already has a data set, so
    // that value stays visible and can be cleared.
    m_bandForm->setRowVisible(m_bandDataSet, data || !b.dataSet.isEmpty());
    fillDataSets(m_bandDataSet, b.dataSet);
    m_bandCanGrow->setChecked(b.canGrow);
    m_bandVisible->setChecked(b.visible);
}

// Inserts at the text box's cursor and returns true only while the object page shows a text row
// (text or barcode objects); otherwise it returns false and changes nothing. The insertion fires
// textChanged, so it reaches the template as an ordinary text edit.
bool DesignerProperties::insertIntoText(const QString &expression)
{
    if (m_pages->currentIndex() != 1 || !m_objectForm->isRowVisible(m_text))
        return false;
    m_text->insertPlainText(expression);
    m_text->setFocus();
    return true;
}

void DesignerProperties::focusText()
{
    // Same condition as insertIntoText; otherwise focus stays where it is.
    if (m_pages->currentIndex() == 1 && m_objectForm->isRowVisible(m_text)) {
        m_text->setFocus();
        // All text is selected, so typing replaces it.
        m_text->selectAll();
    }
}
