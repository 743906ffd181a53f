#pragma once

class QComboBox;
class Session;

// Replace the combo's items with every colour resp. size name. Database errors (DbError) reach
// the caller, whose message box reports them; the combo then keeps its items.
void FillColor(const Session &session, QComboBox *combobox);
void FillSize(const Session &session, QComboBox *combobox);
