#pragma once

#include "designeritems.h"
#include "report/reporttemplate.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class ReportData;

// The designer's property panel: the selected object's or band's settings, each edit handed
// to the designer as a change of the template (which puts it on the undo stack). Typing in one
// box and stepping one number make one undo step each, as the designer merges edits with the
// same key.
class DesignerProperties : public QWidget
{
    Q_OBJECT

public:
    using ObjectEdit = std::function<void(ReportObject &)>;
    using BandEdit = std::function<void(ReportBand &)>;

    explicit DesignerProperties(QWidget *parent = nullptr);

    void setReportData(const ReportData *data) { m_data = data; }
    // One object, one band, or how many are selected.
    void showSelection(const ReportTemplate &report, const QList<DesignerRef> &selection);

    // Puts an expression at the cursor of the text box; false when no text is shown.
    bool insertIntoText(const QString &expression);
    void focusText();
    QPlainTextEdit *textEdit() const { return m_text; }

signals:
    void objectEdited(const QString &what, const QString &mergeKey, const ObjectEdit &edit);
    void bandEdited(const QString &what, const QString &mergeKey, const BandEdit &edit);
    void imageRequested();

private:
    void buildObjectPage();
    void buildBandPage();
    void showObject(const ReportObject &o);
    void showBand(const ReportBand &b);
    void fillDataSets(QComboBox *combo, const QString &current);
    void fillFields(const QString &dataSet, const QString &current);
    void editObject(const QString &what, const QString &key, const ObjectEdit &edit);
    void editBand(const QString &what, const QString &key, const BandEdit &edit);
    QDoubleSpinBox *lengthBox(double min, double max);

    const ReportData *m_data = nullptr;
    QStringList m_templateSets;
    bool m_updating = false;

    QStackedWidget *m_pages = nullptr;
    QLabel *m_summary = nullptr;

    QFormLayout *m_objectForm = nullptr;
    QLabel *m_kind = nullptr;
    QLineEdit *m_name = nullptr;
    QDoubleSpinBox *m_x = nullptr;
    QDoubleSpinBox *m_y = nullptr;
    QDoubleSpinBox *m_w = nullptr;
    QDoubleSpinBox *m_h = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QComboBox *m_dataSet = nullptr;
    QComboBox *m_field = nullptr;
    QComboBox *m_format = nullptr;
    QCheckBox *m_wordWrap = nullptr;
    QCheckBox *m_canGrow = nullptr;
    QComboBox *m_symbology = nullptr;
    QCheckBox *m_showText = nullptr;
    QDoubleSpinBox *m_headerHeight = nullptr;
    QCheckBox *m_keepAspect = nullptr;
    QPushButton *m_image = nullptr;
    QDoubleSpinBox *m_lineWidth = nullptr;
    QComboBox *m_textColor = nullptr;
    QComboBox *m_fillColor = nullptr;
    QCheckBox *m_visible = nullptr;

    QComboBox *m_bandKind = nullptr;
    QLineEdit *m_bandName = nullptr;
    QDoubleSpinBox *m_bandHeight = nullptr;
    QComboBox *m_bandDataSet = nullptr;
    QCheckBox *m_bandCanGrow = nullptr;
    QCheckBox *m_bandVisible = nullptr;
    QFormLayout *m_bandForm = nullptr;
};
