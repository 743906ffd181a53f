#pragma once

class QWidget;

// Shows the help file (HelpFile, HTML) in a window of the program: nothing depends on a
// desktop launcher being installed. One window, brought forward when shown again.
void ShowHelp(QWidget *parent);
