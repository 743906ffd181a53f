#pragma once

#include <QByteArray>
#include <QString>
#include <QTreeWidget>
#include <optional>

class ReportData;
struct ReportTemplate;

// One entry of the designer's insert list: a field of a data set, or a text holding a
// variable or a function of fields. The operator picks it; the designer writes the expression.
struct DesignerInsert
{
    enum class Kind
    {
        Field, // a data field object
        Text   // a text object with `text`
    };

    Kind kind = Kind::Text;
    QString dataSet;
    QString field;
    QString text;
    bool numeric = false;

    // What goes into a text: "[主表.BillCode]", "[CompanyName]", "第[Page#]页".
    QString expression() const;

    QByteArray encode() const;
    static std::optional<DesignerInsert> decode(const QByteArray &bytes);
};

// The insert list: every data set the report binds with its columns and their titles, the
// variables by category, and the page numbers and print date. A double-click or Enter inserts
// the entry as a new object; the context menu also puts it into the selected text, or inserts
// the total of a number column, in figures or in Chinese capitals. Entries can be dragged onto
// a band.
class DesignerFieldTree : public QTreeWidget
{
    Q_OBJECT

public:
    explicit DesignerFieldTree(QWidget *parent = nullptr);

    // `data` may be null: the data sets the template names are listed with the fields it uses,
    // and the variables every print sets.
    void populate(const ReportData *data, const ReportTemplate &report);

    std::optional<DesignerInsert> insertOf(const QTreeWidgetItem *item) const;
    std::optional<DesignerInsert> currentInsert() const { return insertOf(currentItem()); }

    QTreeWidgetItem *fieldItem(const QString &dataSet, const QString &field) const;
    QTreeWidgetItem *variableItem(const QString &name) const;

signals:
    void insertRequested(const DesignerInsert &insert);
    void insertIntoTextRequested(const DesignerInsert &insert);

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QTreeWidgetItem *addEntry(QTreeWidgetItem *parent, const QString &name, const QString &title,
                              const DesignerInsert &insert);
};
