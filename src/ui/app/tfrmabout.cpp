/*
 * Builds the About dialog from the current state: the executable's file version, the edition
 * label, the account set and the data folder. The last two are HTML-escaped because the label
 * shows rich text. The text can be selected with the mouse for copying.
 */
#include "tfrmabout.h"

#include "core/app/appstate.h"
#include "core/util/routines.h"
#include "ui/common/formhelpers.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于Mirelo服装进销存"));
    const AppState &s = appState();
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(
        QStringLiteral("<h2>Mirelo服装进销存</h2>"
                       "<p>版本 %1（%2）</p>"
                       "<p>服装店与服装批发的进货、销售、库存、前台收银与报表管理。</p>"
                       "<p>当前帐套：%3<br>数据文件夹：%4</p>")
            .arg(GetFileVersion(QApplication::applicationFilePath()),
                 s.DBType == Edition::Single ? QStringLiteral("单机版") : QStringLiteral("网络版"),
                 s.AccountSetName.toHtmlEscaped(), s.AppPath.toHtmlEscaped()),
        this);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    FormHelpers::centre(this);
}
