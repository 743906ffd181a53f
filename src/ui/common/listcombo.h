#pragma once

#include <QComboBox>

#include <functional>

// A list combo that reads its entries again each time it drops down, so a warehouse or type
// added meanwhile can be chosen without reopening the window.
class ListCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override
    {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};
