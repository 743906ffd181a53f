#pragma once

#include "core/bills/billkinds.h"

#include <QString>

class QWidget;
class Services;

// Prints a stored goods bill through the report window (preview, printer, PDF or designer, as
// the operator chooses there); a database error is reported with the printing prefix.
void PrintBill(Services &services, QWidget *parent, BillKind kind, const QString &billCode);
