#pragma once

#include "report/reporttemplate.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;

// Page setup of the report designer: paper size (common sizes or any), orientation, margins in
// millimetres, roll paper, and the grid of a label sheet.
class DesignerPageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DesignerPageDialog(const ReportPage &page, QWidget *parent = nullptr);

    ReportPage page() const;
    void setPage(const ReportPage &page);

    QComboBox *paperBox() const { return m_paper; }

    // Refuses margins that leave no room to print, with a message.
    void accept() override;

private:
    void paperChosen(int index);
    void sizeEdited();
    QDoubleSpinBox *lengthBox(double min);

    QComboBox *m_paper = nullptr;
    QDoubleSpinBox *m_width = nullptr;
    QDoubleSpinBox *m_height = nullptr;
    QRadioButton *m_portrait = nullptr;
    QRadioButton *m_landscape = nullptr;
    QDoubleSpinBox *m_left = nullptr;
    QDoubleSpinBox *m_top = nullptr;
    QDoubleSpinBox *m_right = nullptr;
    QDoubleSpinBox *m_bottom = nullptr;
    QCheckBox *m_roll = nullptr;
    QGroupBox *m_labels = nullptr;
    QSpinBox *m_columns = nullptr;
    QSpinBox *m_rows = nullptr;
    QDoubleSpinBox *m_labelWidth = nullptr;
    QDoubleSpinBox *m_labelHeight = nullptr;
    QDoubleSpinBox *m_hGap = nullptr;
    QDoubleSpinBox *m_vGap = nullptr;
    bool m_updating = false;
};
