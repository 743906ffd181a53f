#include "listcommands.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace ListCommands {
namespace {

constexpr ListCommand Master[] = {
    {"btnAdd", "新增", "打开新增记录窗体", "新增记录", "Ctrl+A"},
    {"btnMod", "修改", "打开修改当前记录的窗体", "修改记录", "Ctrl+M"},
    {"btnDel", "删除", "删除记录选中的记录", "删除记当", "Ctrl+D"},
    {"btnView", "查看", "打开查看当前记录的窗体", "查看记录", ""},
    {"btnRefresh", "刷新", "刷新当前数据列表", "刷新记录", ""},
    {"btnExcel", "导出", "把当前数据列表中的所有记录导出到EXCEL文件", "导出EXCEL文件", "Ctrl+E"},
    {"btnPrint", "打印", "打印当前数据列表中的所有记录", "打印报表", ""},
    {"-", "", "", "", ""},
    {"btnFirst", "首笔", "定位到第一条记录", "定位到首笔记录", ""},
    {"btnUp", "上笔", "当前记录的上一条记录", "定位到上笔记录", ""},
    {"btnNext", "下笔", "当前记录的下一条记录", "定位到下笔记录", ""},
    {"btnLast", "尾笔", "定位到最后一条记录", "定位到尾笔记录", ""},
    {"-", "", "", "", ""},
    {"btnClose", "退出", "退出当前窗体", "关闭当前窗口", ""},
};

constexpr ListCommand Bill[] = {
    {"btnAdd", "新建", "打开新增记录窗体", "新增单据", "Ctrl+A"},
    {"btnMod", "修改", "打开修改当前记录的窗体", "修改单据", "Ctrl+M"},
    {"btnDel", "删除", "删除记录选中的记录", "删除单据", "Ctrl+D"},
    {"btnView", "查看", "打开查看当前记录的窗体", "查看单据", ""},
    {"btnRefresh", "刷新", "刷新当前数据列表", "刷新单据", ""},
    {"btnExcel", "导出", "把当前数据列表中的所有记录导出到EXCEL文件", "导出EXCEL文件", ""},
    {"btnPrint", "打印", "打印当前数据列表中的所有记录", "打印报表", ""},
    {"btnSh", "审核", "过帐(审核)当前记录", "审核当前单据", "Ctrl+S"},
    {"btnNoSh", "去审", "出帐(去审)当前记录", "去审当前单据", "Ctrl+O"},
    {"btnClose", "退出", "退出当前窗体", "关闭当前窗口", ""},
    {"-", "", "", "", ""},
    {"btnFirst", "首笔", "定位到第一条记录", "定位到首笔单据", ""},
    {"btnUp", "上笔", "当前记录的上一条记录", "定位到上笔单据", ""},
    {"btnNext", "下笔", "当前记录的下一条记录", "定位到下笔单据", ""},
    {"btnLast", "尾笔", "定位到最后一条记录", "定位到尾笔单据", ""},
};

constexpr ListCommand Report[] = {
    {"btnView", "查看", "", "", ""},
    {"btnRefresh", "刷新", "", "", ""},
    {"btnExcel", "导出", "", "", ""},
    {"btnPrint", "打印", "", "", ""},
    {"btnClose", "退出", "", "", ""},
};

} // namespace

bool searchPanelKey(QObject *watched, QEvent *event, QComboBox *field, QLineEdit *value,
                    const std::function<void()> &search)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == value && enter) {
        search();
        return true;
    }
    if (watched != field)
        return false;
    if (enter) {
        value->setFocus();
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_F4:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        return true;
    }
}

std::span<const ListCommand> masterList() { return Master; }
std::span<const ListCommand> billList() { return Bill; }
std::span<const ListCommand> report() { return Report; }

} // namespace ListCommands
