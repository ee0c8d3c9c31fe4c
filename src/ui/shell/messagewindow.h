#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// The temporary message window: shows a notice that closes by itself after a number of
// seconds (200 ticks of seconds x 5 ms), unless the user freezes it.
class MessageWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageWindow)

public:
    explicit MessageWindow(QWidget *parent = nullptr);
    ~MessageWindow() override;

    // Shows text modally; returns when the window has closed (by itself, "Remove" or the
    // close box).
    void showTimedMessage(const QString &text, int seconds);

    QPlainTextEdit *memo() const { return m_memo; }
    QProgressBar *bar() const { return m_bar; }
    QPushButton *freezeButton() const { return m_freeze; }
    QPushButton *removeButton() const { return m_remove; }
    QTimer *timer() const { return m_timer; }

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void start();
    void tick();
    void setLines(const QStringList &lines);

    QPlainTextEdit *m_memo;
    QProgressBar *m_bar;
    QPushButton *m_freeze;
    QPushButton *m_remove;
    QTimer *m_timer;
    QStringList m_lines{QString()}; // the memo starts with one empty line
    int m_interval = 100;           // the tick interval, taken when the window becomes active
    bool m_started = false;         // the countdown of this showing has begun
};
