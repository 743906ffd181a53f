#pragma once

#include <QString>

#include <memory>

class QWidget;

// The small "下载数据" window with the hourglass cursor, shown while the program waits for
// the database. Shown on construction, removed on destruction, whatever happens in between.
class BusyWindow
{
public:
    explicit BusyWindow(
        const QString &text = QStringLiteral(
            "正在从数据库读取数据...因使用环境因素，需少许时间，请稍后！ "));
    ~BusyWindow();
    BusyWindow(const BusyWindow &) = delete;
    BusyWindow &operator=(const BusyWindow &) = delete;

private:
    std::unique_ptr<QWidget> m_window;
};
