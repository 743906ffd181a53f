#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

// Presses 取消 of the progress window as soon as one shows, the way an operator would: from
// the event loop, which the window keeps running while the work goes on. Also shortens the
// progress window's delay to nothing while it lives, so that short test work shows it.
class CancelPresser : public QObject
{
public:
    enum class How
    {
        Button, // 取消
        Escape, // the Esc key
        Close   // the window's close box
    };

    explicit CancelPresser(How how = How::Button);
    ~CancelPresser() override;

    // Whether a progress window showed and was cancelled.
    bool pressed() const { return m_pressed; }
    // Whether it was application-modal and held its texts: "取消" and `text`.
    bool looked(const QString &text) const { return m_texts.contains(text) && m_modal; }

private:
    void look();

    How m_how;
    QTimer m_timer;
    bool m_pressed = false;
    bool m_modal = false;
    QStringList m_texts;
    int m_savedDelay;
};
