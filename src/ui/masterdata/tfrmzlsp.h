#pragma once

#include "ui/common/services.h"

#include "ui/forms/base/tfrmbasebaseinfomanager.h"

class DataGrid;

// "商品资料管理": the styles of the chosen class and, beneath them, the variants of the
// current style.
class TfrmZlSp : public TfrmBaseBaseInfoLeftManager
{
    Q_OBJECT
public:
    explicit TfrmZlSp(Services &services, QWidget *parent = nullptr);

    QList<TFieldObj> FillComboBoxField() override;
    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    void PrintRecord() override;
    void RefreshRecord(const Condition &AWhere) override;
    // "删除当前商品信息" of the variant grid's menu (menu item object name N17, the old
    // program's, kept for tests and layout files): deletes the current colour/size variant.
    void N17Click();

    DataGrid *variantGrid() const { return m_variants; }

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void MainAfterScroll();
    QString currentCode(bool warn);

    DataGrid *m_variants;
};
