#pragma once

#include "ui/common/services.h"

#include "core/printing/tbilltype.h"
#include "core/reports/report.h"
#include "ui/forms/base/tfrmbasequerymanager.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QRadioButton;
class QToolButton;

// The report windows with a period, the left panel's filters (each a tick box that enables its
// box), the state buttons and the sales source: the in-out report, the sales and profit
// statistics and the bill detail reports. A member gives its query and columns (report());
// refreshing, printing under its print kind and opening the bill of a row are here.
class TfrmStatReport : public TfrmBaseQueryLeftManager
{
    Q_OBJECT
public:
    // The filters a member shows, in this order on the panel.
    enum Filter
    {
        Unit = 1 << 0,
        Man = 1 << 1,
        SpCode = 1 << 2,
        SpName = 1 << 3,
        SpKg = 1 << 4,
        Color = 1 << 5,
        Size = 1 << 6,
        Stock = 1 << 7,
        State = 1 << 8,  // "统计已审核单据", "统计未审核单据", "统计全部单据"
        Source = 1 << 9, // "销售来源": 全部, 批发销售, 前台销售
    };

    void RefreshRecord() override;
    void PrintRecord() override;
    void ViewRecord() override;

    Reports::Filters filters() const;
    QCheckBox *tick(Filter f) const { return m_ticks.value(f); }
    QComboBox *box(Filter f) const { return m_boxes.value(f); }
    QRadioButton *stateButton(Reports::State s) const { return m_states.value(int(s)); }
    // The style box's picker: ">>" beside it, or F2 in it, opens the goods picker; a chosen
    // style fills the box and ticks its filter.
    QToolButton *spPickerButton() const { return m_spPicker; }
    void pickSpCode();

protected:
    struct Texts
    {
        const char *moduleKey, *className, *caption;
        TBillType printKind;
        const char *errorPrefix;
        const char *noRow = nullptr; // viewing with no row; nullptr: the report has no bills
    };
    TfrmStatReport(Services &services, const Texts &texts, int filters, QWidget *parent);
    virtual Reports::Report report() const = 0;
    Engine engine() const;
    QFormLayout *leftForm() const;
    // Captions of the tick boxes that differ from the family's ("往来单位", "经手人", ...).
    void setTickText(Filter f, const QString &text);
    // The current month, then the first run.
    void start();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addFilter(Filter f, const QString &caption, bool editable);
    void fill();

    Texts m_texts;
    QHash<int, QCheckBox *> m_ticks;
    QHash<int, QComboBox *> m_boxes;
    QHash<int, QRadioButton *> m_states;
    QComboBox *m_source = nullptr;
    QToolButton *m_spPicker = nullptr;
};
