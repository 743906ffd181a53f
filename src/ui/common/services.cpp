/*
 * Gives Services its three lookups: opening a record editor in add mode, finding a bill kind's
 * opener, and listing every hook still unconnected. All three treat an empty std::function the
 * same as an absent one, so a slot that exists but holds nothing counts as missing.
 */
#include "services.h"

#include "ui/common/prompter.h"

void Services::addRecord(AddEditor kind) const
{
    // A copy: the editor may replace editors while it runs.
    const std::function<void()> editor = addEditors.at(std::size_t(kind));
    // An empty slot shows the under-construction notice instead of calling an empty std::function,
    // which would throw std::bad_function_call.
    if (!editor) {
        ShowInfo(QStringLiteral("该资料的编辑窗口尚在建设中，请稍后版本再使用。"));
        return;
    }
    editor();
}

const BillOpener *Services::billOpener(BillKind kind) const
{
    const auto it = billOpeners.find(kind);
    // A map entry that holds an empty function also gives nullptr, so a caller that gets a pointer
    // can always call it.
    return it == billOpeners.cend() || !it->second ? nullptr : &it->second;
}

QStringList Services::missing() const
{
    QStringList out;
    for (AddEditor kind : AllAddEditors) {
        if (!addEditors.at(std::size_t(kind)))
            out << QStringLiteral("AddEditor %1").arg(int(kind));
    }
    const std::pair<const char *, bool> hooks[] = {
        {"pickers.goods", bool(pickers.goods)},
        {"pickers.partner", bool(pickers.partner)},
        {"pickers.employee", bool(pickers.employee)},
        {"pickers.employeeName", bool(pickers.employeeName)},
        {"pickers.bill", bool(pickers.bill)},
        {"pickers.fee", bool(pickers.fee)},
        {"pickers.masterClass", bool(pickers.masterClass)},
        {"pickers.nameListEntry", bool(pickers.nameListEntry)},
        {"designer", bool(designer)},
    };
    for (const auto &[name, set] : hooks) {
        if (!set)
            out << QString::fromLatin1(name);
    }
    // Each kind in BillKinds::all is checked through billOpener, so a kind with no entry and a
    // kind with an empty entry are both listed.
    for (const BillKindInfo &k : BillKinds::all()) {
        if (!billOpener(k.kind))
            out << QStringLiteral("BillWindows %1").arg(QString::fromUtf8(k.name));
    }
    return out;
}
