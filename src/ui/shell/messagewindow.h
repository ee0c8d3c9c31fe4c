#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// The temporary message window: shows notices that close by themselves after a number of
// seconds (200 ticks of seconds x 5 ms), unless the user freezes them. Showing a notice never
// holds up the work that says it: the window stays beside the program's windows without taking
// the keyboard, and a notice that comes while it is open is added below the others and starts
// the countdown anew, so many notices in a row (a retrieval over many texts) make one window.
class MessageWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageWindow)

public:
    explicit MessageWindow(QWidget *parent = nullptr);
    ~MessageWindow() override;

    // Shows text, below the notices still open, for at least the given number of seconds from
    // now; returns at once.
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
    int m_interval = 100;           // the tick interval of this showing
    bool m_started = false;         // the countdown of this showing has begun
};
