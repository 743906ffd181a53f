#pragma once

#include <functional>

class QComboBox;
class Session;

// Replace the combo's items with every colour resp. size name. Database errors (DbError) reach
// the caller, whose message box reports them; the combo then keeps its items.
void FillColor(const Session &session, QComboBox *combobox);
void FillSize(const Session &session, QComboBox *combobox);

// The shortcuts that add a missing master record on the spot: a picker or bill window finds a
// master table empty (Tdm::CheckEmp and the like), asks, and opens the record editor in add
// mode. The editors register themselves here; until one has, the shortcut only says so.
enum class AddEditor
{
    Employee,
    Custom,
    Sp,
    Stock,
    Color,
    Size
};

// Registers the add-mode entry of an editor; an empty function removes it.
void registerAddEditor(AddEditor kind, std::function<void()> editor);
bool hasAddEditor(AddEditor kind);
inline constexpr AddEditor AllAddEditors[] = {AddEditor::Employee, AddEditor::Custom, AddEditor::Sp,
                                             AddEditor::Stock,    AddEditor::Color,  AddEditor::Size};

void AddEmp();
void AddCus();
void AddSp();
void AddStock();
void AddColor();
void AddSize();
