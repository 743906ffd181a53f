#pragma once

#include <QComboBox>

#include <functional>

// A combo box whose drop-down opens a picking dialog instead of a list: the text the dialog
// returns becomes the box's text; an empty answer leaves it unchanged.
class PickCombo : public QComboBox
{
public:
    explicit PickCombo(QWidget *parent = nullptr) : QComboBox(parent) { setEditable(true); }
    void setPicker(std::function<QString()> picker) { m_picker = std::move(picker); }
    void showPopup() override
    {
        if (!m_picker) {
            QComboBox::showPopup();
            return;
        }
        const QString picked = m_picker().trimmed();
        if (!picked.isEmpty())
            setEditText(picked);
    }

private:
    std::function<QString()> m_picker;
};
