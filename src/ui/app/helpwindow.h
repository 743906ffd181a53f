#pragma once

#include <QString>

class QWidget;

// Shows the user guide (HelpFile, HTML pages with their pictures) in a window of the program:
// nothing depends on a desktop launcher being installed. One window, brought forward when
// shown again. `page` is a page of the guide's folder ("start.html"); empty for the first page.
void ShowHelp(QWidget *parent, const QString &page = QString());

// The guide's chapter on the first steps, which the home page's "如何使用" opens.
inline const QString GettingStartedPage = QStringLiteral("start.html");
