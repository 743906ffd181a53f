#pragma once

#include "ui/common/services.h"

#include "ui/forms/base/tfrmbasebaseinfomanager.h"
#include "ui/forms/base/tfrmbaseinput.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

// What the two opening-balance windows say: one row per side (1 receivable, 2 payable).
struct OpeningTexts
{
    int type;
    const char *className, *caption, *moduleKey;
    const char *amountTitle, *settledTitle;
    const char *changeRefused, *deleteRefused;
};

// The opening receivables or payables of one side.
class TfrmInitMoneyList : public TfrmBaseBaseInfoNotLeftManager
{
    Q_OBJECT
public:
    TfrmInitMoneyList(Services &services, int type, QWidget *parent = nullptr);

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;

private:
    QString currentCode(); // empty after the no-row message
    const OpeningTexts &m_texts;
};

class TfrmYsMoney : public TfrmInitMoneyList
{
public:
    explicit TfrmYsMoney(Services &services, QWidget *parent = nullptr) : TfrmInitMoneyList(services, 1, parent) {}
};
class TfrmYfMoney : public TfrmInitMoneyList
{
public:
    explicit TfrmYfMoney(Services &services, QWidget *parent = nullptr) : TfrmInitMoneyList(services, 2, parent) {}
};

// One opening balance: partner, person in charge, amount. Shared by both sides (iBillType).
class TfrmEditInitMoney : public TfrmBaseBaseInfoInput
{
    Q_OBJECT
public:
    TfrmEditInitMoney(Services &services, int billType, QWidget *parent = nullptr);

    int iBillType() const { return m_type; }
    QLineEdit *edtUnit() const { return m_edtUnit; }
    QLineEdit *edtMan() const { return m_edtMan; }
    QLineEdit *edtMoney() const { return m_edtMoney; }
    void SpeedButton1Click(); // the partner picker
    void SpeedButton2Click(); // the employee picker

protected:
    bool CheckInput() override;
    bool SaveNew() override;
    bool SaveChange() override;
    bool LoadRecord(const QString &code) override;
    void clearForNew() override;

private:
    int m_type;
    QDateEdit *m_dDate;
    QLineEdit *m_edtUnit, *m_edtMan, *m_edtMoney, *m_edtNote;
    QPushButton *m_btnUnit, *m_btnMan;
};
