#pragma once

#include <QMainWindow>

class QLabel;

// The main window: menu bar from the menu table, status bar with account set, operator,
// version and edition.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);

    // The item of the menu bar with this component name, or nullptr.
    QAction *menuAction(const QString &component) const;

private:
    void buildMenu();
    void buildStatusBar();
};
