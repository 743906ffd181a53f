#pragma once

#include "core/bills/billkinds.h"

#include <QString>

#include <functional>

struct BillTexts;
class LinkLost;
class QLineEdit;
class TfrmBillBase;

// The draft-save-confirm cycle of a bill window: the code a new bill shows, the save as a new
// bill or as the change of the stored one, the confirmation that posts it, the print, and
// whether the window holds edits that are not saved. The window owns it and its commands call
// it; the checks of what the operator entered stay with the window.
class BillController
{
public:
    // `store` stores the header shown and the document's lines (the window's storeBill):
    // as a new bill, returning the code it was stored under, or as a change. Throws DbError.
    BillController(TfrmBillBase &window, std::function<QString(bool asChange)> store);

    // Puts the next free code of the kind into the code field (a peek: the save draws the
    // code for real); false after the message.
    bool drawCode();
    // Whether the window's bill is stored: saved since it was started as new.
    bool stored() const { return m_stored; }
    void startNew()
    {
        m_stored = false;
        m_inDoubt = {};
    }
    // Stores the bill as new or, once stored or loaded, as its change; takes what is shown
    // as saved. False after the messages.
    bool save();
    // Confirms the stored bill when nothing was edited since its save; false after the
    // messages.
    bool confirm();
    void print() const;

    // What the operator can change, as one text: compared with the text taken when the bill
    // was last new, loaded or saved. Widgets with the property "tool" (a scan box) and the
    // grid's own editors are not part of the bill; the lines come from the document.
    QString snapshot() const;
    void markClean();
    bool hasUnsavedChanges() const;

private:
    QLineEdit *edtCode() const;
    bool saveNew();
    bool saveChange();
    bool confirmStored();
    void reportConfirmError(const QString &error);
    bool settleInDoubt();
    void reportLinkLost(const LinkLost &e, const QString &notDone, const QString &inDoubt);

    TfrmBillBase &m_window;
    std::function<QString(bool)> m_store;
    BillKind m_kind;
    const BillTexts &m_texts;
    bool m_stored = false;
    QString m_cleanSnapshot;
    // A first save whose COMMIT went out when the link dropped, while the server could not be
    // asked whether it landed: its unit of work and the code it drew. The next save asks first.
    struct InDoubt
    {
        qint64 transactionId = 0;
        QString code;
    } m_inDoubt;
};
