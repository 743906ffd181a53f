#pragma once

#include <QAbstractItemView>
#include <QComboBox>

#include <functional>

// A list combo that reads its entries again each time it drops down, so a warehouse or type
// added meanwhile can be chosen without reopening the window. With nothing chosen yet (a new
// bill after 新增), the list opens on its first entry, as in a new window: Enter takes it and
// Down goes to the second, whatever the bill before had chosen.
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
        if (currentIndex() < 0 && count() > 0)
            view()->setCurrentIndex(model()->index(0, modelColumn(), rootModelIndex()));
    }
};
