#pragma once

#include "ui/common/services.h"

#include "core/masterdata/codenamelist.h"
#include "ui/forms/base/tfrmbaseinput.h"
#include "ui/forms/base/tfrmbasebaseinfomanager.h"

class QLineEdit;

// Colours and sizes are kept by the same list and dialog; what differs is this table row.
struct CodeNameTexts
{
    const CodeNameList::Kind *kind;
    const char *word;        // "颜色", "尺码": every text of the windows is built from it
    const char *listObject;  // component name of the list (its saved layout)
    const char *listCaption;
    const char *moduleKey;
    const char *editObject;
    const char *extraColumn; // a hidden column of the table, or nullptr
};

namespace CodeNameWindows {
extern const CodeNameTexts Colours;
extern const CodeNameTexts Sizes;
} // namespace CodeNameWindows

// The dialog: code ("…条码") and name ("…名称"). A saved name never changes (goods variants,
// bills and stock store it); the code may.
class TfrmEditCodeName : public TfrmBaseBaseInfoInput
{
    Q_OBJECT
public:
    TfrmEditCodeName(Services &services, const CodeNameTexts &texts, QWidget *parent = nullptr);
    QLineEdit *edtName() const { return m_edtName; }
    void EditRecord(const QString &ACode) override;

protected:
    bool CheckInput() override;
    bool SaveNew() override;
    bool SaveChange() override;
    bool LoadRecord(const QString &code) override;

private:
    QString text(const char *pattern) const;

    const CodeNameTexts &m_texts;
    QLineEdit *m_edtName;
    int m_id = 0;
};

// The list: code and name, add, change, view, delete (names stay in the records that stored them,
// so a delete makes no reference check).
class TfrmCodeNameList : public TfrmBaseBaseInfoNotLeftManager
{
    Q_OBJECT
public:
    TfrmCodeNameList(Services &services, const CodeNameTexts &texts, QWidget *parent = nullptr);
    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;

private:
    int currentId();
    const CodeNameTexts &m_texts;
};

class TfrmEditColor : public TfrmEditCodeName
{
    Q_OBJECT
public:
    explicit TfrmEditColor(Services &services, QWidget *parent = nullptr) : TfrmEditCodeName(services, CodeNameWindows::Colours, parent) {}
};
class TfrmEditSize : public TfrmEditCodeName
{
    Q_OBJECT
public:
    explicit TfrmEditSize(Services &services, QWidget *parent = nullptr) : TfrmEditCodeName(services, CodeNameWindows::Sizes, parent) {}
};
// "颜色管理"
class TfrmZlColor : public TfrmCodeNameList
{
    Q_OBJECT
public:
    explicit TfrmZlColor(Services &services, QWidget *parent = nullptr) : TfrmCodeNameList(services, CodeNameWindows::Colours, parent) {}
};
// "商品尺码管理"
class TfrmSize : public TfrmCodeNameList
{
    Q_OBJECT
public:
    explicit TfrmSize(Services &services, QWidget *parent = nullptr) : TfrmCodeNameList(services, CodeNameWindows::Sizes, parent) {}
};
