#pragma once

#include "ui/common/services.h"

#include <QDialog>

class DataGrid;
class QPushButton;

// The small name lists kept by hand and picked from by the goods dialog, one at a time:
// 1 sizes, 2 brands, 3 规格 (SpKg) names, 4 in/out kinds, 5 seasons, 6 units. A double click
// picks the row's name (FClassName); closing in any other way picks nothing.
class TfrmGroup : public QDialog, public WithServices
{
    Q_OBJECT
public:
    explicit TfrmGroup(Services &services, QWidget *parent = nullptr);

    int FTableType() const { return m_tableType; }
    const QString &FClassName() const { return m_className; }

    // Opens list `tableType` and shows the dialog modally; the caller then reads FClassName.
    // (The old program's "show me"; the goods dialog and the tests call it by this name.)
    void ShowME(int tableType);
    // The same without the modal loop: caption and list of the type. False (and nothing
    // opened) for a type outside 1 to 6 or when the list cannot be read.
    bool openList(int tableType);

    DataGrid *DBGrid() const { return m_grid; }
    QPushButton *btnAdd() const { return m_btnAdd; }
    QPushButton *btnMod() const { return m_btnMod; }
    QPushButton *btnDel() const { return m_btnDel; }
    QPushButton *btnClose() const { return m_btnClose; }

    void btnAddClick();
    void btnModClick();
    void btnDelClick();
    void DBGridDblClick();

    void done(int result) override;

private:
    // Reloads the list and moves to the row with key `id` (0: stays on the same row number).
    void reload(int id = 0);
    QString currentName() const;

    int m_tableType = 0;
    int m_index = -1; // the row of the type table
    QString m_className;
    DataGrid *m_grid;
    QPushButton *m_btnAdd, *m_btnMod, *m_btnDel, *m_btnClose;
};
