#include "datafill.h"

#include "core/app/session.h"
#include "core/data/tdm.h"
#include "ui/common/prompter.h"

#include <QComboBox>
#include <array>

namespace {

void replaceItems(QComboBox *combobox, const QStringList &names)
{
    // What the operator typed into an editable box stays.
    const QString typed = combobox->isEditable() ? combobox->currentText() : QString();
    combobox->clear();
    combobox->addItems(names);
    if (combobox->isEditable())
        combobox->setEditText(typed);
}

std::function<void()> &editorOf(AddEditor kind)
{
    static std::array<std::function<void()>, std::size_t(AddEditor::Size) + 1> registry;
    return registry.at(std::size_t(kind));
}

void runEditor(AddEditor kind)
{
    // A copy: the editor may register or remove editors while it runs.
    const std::function<void()> editor = editorOf(kind);
    if (!editor) {
        ShowInfo(QStringLiteral("该资料的编辑窗口尚在建设中，请稍后版本再使用。"));
        return;
    }
    editor();
}

} // namespace

void FillColor(const Session &session, QComboBox *combobox)
{
    replaceItems(combobox, session.data().colorNames());
}

void FillSize(const Session &session, QComboBox *combobox)
{
    replaceItems(combobox, session.data().sizeNames());
}

void registerAddEditor(AddEditor kind, std::function<void()> editor)
{
    editorOf(kind) = std::move(editor);
}

bool hasAddEditor(AddEditor kind)
{
    return bool(editorOf(kind));
}

void AddEmp()
{
    runEditor(AddEditor::Employee);
}
void AddCus()
{
    runEditor(AddEditor::Custom);
}
void AddSp()
{
    runEditor(AddEditor::Sp);
}
void AddStock()
{
    runEditor(AddEditor::Stock);
}
void AddColor()
{
    runEditor(AddEditor::Color);
}
void AddSize()
{
    runEditor(AddEditor::Size);
}
